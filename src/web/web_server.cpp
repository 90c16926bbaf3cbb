/*
 * Answers the ordering pages' requests, turning each into one Reply. handleRequest copies what is
 * needed out of Qt's request and starts the coroutine answer, which refuses oversized requests,
 * awaits route and sends the result if the client is still there. route serves the login page
 * without a session; beyond it a session must be found, and a POST must also carry that session's
 * form token. Handlers read and write orders through shop_orders.h, with the shop taken from the
 * session. Requests share m_sessions, m_limits and the clock, and may interleave wherever a
 * coroutine waits.
 */
#include "web/web_server.h"

#include "data/bakery_settings.h"
#include "data/record.h"
#include "reports/delivery_note.h"
#include "reports/invoice.h"
#include "reports/render.h"
#include "text/dates.h"
#include "users/shop_logins.h"
#include "web/html.h"
#include "web/shop_orders.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTemporaryDir>
#include <QTextStream>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace lurm::web {

namespace {

// Two cookies with separate lives: the login cookie pairs with a login form before there is a
// session and goes to /login only, the session cookie goes with requests for the whole site.
const QByteArray sessionCookie = "lurm_session";
const QByteArray loginCookie = "lurm_login";

std::map<QByteArray, QByteArray> cookiesOf(const QByteArray& header) {
    std::map<QByteArray, QByteArray> cookies;
    // Splits at the first '=' only, so "a=1; b=x=y" gives a the value 1 and b the value x=y. Parts
    // with no '=' or no name are dropped, and a repeated name keeps its last value.
    for (const QByteArray& part : header.split(';')) {
        const qsizetype eq = part.indexOf('=');
        if (eq > 0)
            cookies[part.left(eq).trimmed()] = part.mid(eq + 1).trimmed();
    }
    return cookies;
}

// A form as browsers send it (application/x-www-form-urlencoded): '+' stands for a blank.
QUrlQuery formOf(QByteArray body) {
    // Must come before the parsing, since QUrlQuery leaves '+' as it is. A plus the user typed
    // arrives as %2B and is not touched: "a+b%2Bc" ends as "a b+c".
    body.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(body));
}

// A name the form lacks gives an empty string, and a repeated name gives its first value.
QString field(const QUrlQuery& form, const QString& name) {
    return form.queryItemValue(name, QUrl::FullyDecoded);
}

// The day a page's address names ("2027-01-03"); none for anything else.
std::optional<std::int64_t> dayOfAddress(const QString& text) {
    // Holds the text to a bare date: "2027-01-03T10:00" has 16 characters and is refused here.
    // Text of the right length that is no real day, such as 2027-02-30, fails the validity check
    // below.
    if (text.size() != 10)
        return std::nullopt;
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d.toJulianDay();
}

void send(QHttpServerResponder& responder, const Reply& reply) {
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    responder.writeHeader("Content-Type", reply.type);
    // Counts bytes, not letters: the body is already UTF-8, where a Cyrillic letter takes two.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    // Nothing of the pages is cached, framed, sniffed or run from elsewhere.
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    responder.writeHeader("Referrer-Policy", "same-origin");
    // With default-src 'none' a page can use no script, image or outside stylesheet, only inline
    // styles and forms posted back to this server. A page that needs more needs this policy
    // widened too.
    responder.writeHeader("Content-Security-Policy",
                          "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                          "frame-ancestors 'none'; base-uri 'none'");
    // The headers are a list rather than a map because a name may repeat: a successful login sends
    // two Set-Cookie headers.
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeBody(reply.body);
}

void logRequest(const Request& r, int status, qsizetype bytes, double ms) {
    // The path only: a query or a form may hold what is nobody's business.
    QTextStream(stderr) << r.address << ' ' << r.method << ' ' << r.path << ' ' << status << ' '
                        << bytes << ' ' << QString::number(ms, 'f', 1) << "ms\n";
}

// Picks the quantity fields out of the order form: q5=12 becomes typed[5] = "12". The values stay
// as typed, since saveShopOrder judges them.
std::map<int, QString> typedQuantities(const QUrlQuery& form) {
    std::map<int, QString> typed;
    for (const auto& [name, value] : form.queryItems(QUrl::FullyDecoded)) {
        if (!name.startsWith(QLatin1Char('q')))
            continue;
        bool ok = false;
        const int place = name.mid(1).toInt(&ok);
        // A name such as "qx" has no place number and is kept under -1, outside the places 1 to
        // 30, so that saveShopOrder still gets to see it instead of its being dropped here.
        // Several such fields share that one entry, the last one winning.
        typed[ok ? place : -1] = value;
    }
    return typed;
}

QString priceText(const Decimal& price) {
    return price.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

// Lets a request's answer go on by itself: QCoro keeps its frame until it ends.
void goOn(QCoro::Task<void> answer) {
    Q_UNUSED(answer);
}

} // namespace

// A missing cookie reads the same as one sent empty.
QByteArray Request::cookie(const QByteArray& name) const {
    const auto it = cookies.find(name);
    return it == cookies.end() ? QByteArray() : it->second;
}

// The default clock is the system's, in milliseconds since the epoch. The code here takes the time
// through now(), so setClock moves session expiry, login limits and cut-offs together.
WebServer::WebServer(bool secureCookies, QObject* parent)
    : QAbstractHttpServer(parent), m_secure(secureCookies),
      m_now([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

// The calendar day in the server's local time zone, as a Julian day number, the same count
// dayOfAddress gives. The range of days on offer therefore shifts at local midnight.
std::int64_t WebServer::today() const {
    return QDateTime::fromMSecsSinceEpoch(now()).date().toJulianDay();
}

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    Request r;
    // Methods other than GET and POST, HEAD among them, become OTHER, which route refuses with 405
    // on the login page and on pages behind a session.
    r.method = request.method() == QHttpServerRequest::Method::Post  ? QByteArray("POST")
               : request.method() == QHttpServerRequest::Method::Get ? QByteArray("GET")
                                                                     : QByteArray("OTHER");
    r.path = request.url().path();
    r.query = request.query();
    r.cookies = cookiesOf(request.value("Cookie"));
    r.bodySize = request.body().size();
    // A body over 16384 bytes is not parsed. Its size alone goes on, and answer turns that into a
    // 413.
    if (r.method == "POST" && r.bodySize <= largestBody)
        r.form = formOf(request.body());
    r.address = request.remoteAddress().toString();
    // The coroutine takes its arguments by value, so they live in its frame after this function
    // has returned and Qt's request is gone. The QPointer becomes null if the socket is deleted
    // meanwhile.
    goOn(answer(std::move(r), QPointer<QTcpSocket>(socket), makeResponder(request, socket)));
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    send(responder,
         problem(404, QStringLiteral("Нет такой страницы"), QStringLiteral("Нет такой страницы.")));
}

QCoro::Task<void> WebServer::answer(Request request, QPointer<QTcpSocket> socket,
                                    QHttpServerResponder responder) {
    QElapsedTimer timer;
    timer.start();
    Reply reply;
    // The size checks come before route, so an oversized request reaches neither the session
    // lookup nor a handler. The limits themselves still pass: a path of 1024 characters is
    // accepted, one of 1025 gets a 414.
    if (request.bodySize > largestBody)
        reply = problem(413, QStringLiteral("Слишком большой запрос"),
                        QStringLiteral("Запрос слишком велик."));
    else if (request.path.size() > longestPath)
        reply = problem(414, QStringLiteral("Слишком длинный адрес"),
                        QStringLiteral("Адрес слишком длинный."));
    else {
        // route and the handlers below it hold the request by reference. It stays in this
        // coroutine's frame until the await ends.
        QCoro::Task<Reply> routing = route(request);
        reply = co_await routing;
    }
    // A client that left meanwhile gets nothing.
    if (!socket)
        co_return;
    send(responder, reply);
    // The time includes what the answer waited for, so a slowed login or a PDF shows a long one. A
    // client that left gets no line, as the return above comes first.
    logRequest(request, reply.status, reply.body.size(), double(timer.nsecsElapsed()) / 1e6);
}

QCoro::Task<Reply> WebServer::route(const Request& r) {
    const QString& path = r.path;
    if (path == QLatin1String("/"))
        co_return redirect(QStringLiteral("/days"));
    // Handled before the session lookup, which redirects here when it finds none; after it, the
    // login page would redirect to itself.
    if (path == QLatin1String("/login")) {
        if (r.method == "POST") {
            QCoro::Task<Reply> checking = logIn(r);
            co_return co_await checking;
        }
        if (r.method == "GET")
            co_return loginForm({});
        co_return problem(405, QStringLiteral("Так нельзя"),
                          QStringLiteral("Такой запрос не принимается."));
    }
    const Session* found = m_sessions.find(r.cookie(sessionCookie), now());
    if (!found)
        co_return redirect(QStringLiteral("/login"));
    // A copy, because the pointer leads into m_sessions and another request, a logout for
    // instance, may change that while document is waiting for its PDF.
    const Session session = *found;
    // Empty parts are skipped, so "/order/2027-01-03/" and "/order/2027-01-03" are the same page.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (r.method == "POST") {
        // Stands ahead of the POST handlers, so logout and saving an order need no check of their
        // own.
        if (!formTokenAgrees(r, session))
            co_return problem(403, QStringLiteral("Форма устарела"),
                              QStringLiteral("Форма устарела: откройте страницу снова."));
        if (parts == QStringList{QStringLiteral("logout")})
            co_return logOut(r, session);
        // The range of days is not checked here, unlike for GET below: saveShopOrder does it and
        // reports NotAnOrderDay, which saveOrder answers with a 404.
        if (parts.size() == 2 && parts[0] == QLatin1String("order"))
            if (const auto day = dayOfAddress(parts[1]))
                co_return saveOrder(r, session, *day);
        co_return problem(404, QStringLiteral("Нет такой страницы"),
                          QStringLiteral("Нет такой страницы."));
    }
    if (r.method != "GET")
        co_return problem(405, QStringLiteral("Так нельзя"),
                          QStringLiteral("Такой запрос не принимается."));
    if (parts == QStringList{QStringLiteral("days")})
        co_return days(session);
    if (parts == QStringList{QStringLiteral("documents")})
        co_return documents(session);
    // The presence of "saved" in the query is what counts, not its value. saveOrder's redirect
    // puts it there.
    if (parts.size() == 2 && parts[0] == QLatin1String("order"))
        if (const auto day = dayOfAddress(parts[1]); day && isOrderDay(*day, today()))
            co_return orderOfDay(session, *day,
                                 r.query.hasQueryItem(QStringLiteral("saved"))
                                     ? QStringLiteral("Заявка сохранена")
                                     : QString(),
                                 false);
    // Only these two file names pass, and document relies on it: it takes whatever is not note.pdf
    // for the invoice.
    if (parts.size() == 3 && parts[0] == QLatin1String("documents"))
        if (const auto day = dayOfAddress(parts[1]);
            day && isDocumentDay(*day, today()) &&
            (parts[2] == QLatin1String("note.pdf") || parts[2] == QLatin1String("invoice.pdf"))) {
            QCoro::Task<Reply> printing = document(session, *day, parts[2]);
            co_return co_await printing;
        }
    co_return problem(404, QStringLiteral("Нет такой страницы"),
                      QStringLiteral("Нет такой страницы."));
}

// A typical result is "lurm_session=abc; Path=/; HttpOnly; SameSite=Strict; Secure". To remove a
// cookie, the name and path must be those it was set with, or the browser keeps the old one.
QByteArray WebServer::cookieHeader(const QByteArray& name, const QByteArray& value,
                                   const QString& path, bool expire) const {
    QByteArray header =
        name + '=' + value + "; Path=" + path.toUtf8() + "; HttpOnly; SameSite=Strict";
    if (m_secure)
        header += "; Secure";
    if (expire)
        header += "; Max-Age=0";
    return header;
}

// The browser sends the session cookie by itself, so a POST must also carry the token that days,
// orderOfDay and documents hand to their pages.
bool WebServer::formTokenAgrees(const Request& r, const Session& session) const {
    return sameToken(field(r.form, QStringLiteral("token")).toLatin1(), session.formToken);
}

Reply WebServer::loginForm(const QString& message, int status) {
    // Each showing makes a new token and replaces the cookie, so a login page left open in another
    // tab no longer agrees and gets the 403 in logIn.
    const QByteArray token = randomToken();
    Reply reply{status, "text/html; charset=utf-8", loginPage(token, message), {}};
    reply.headers.push_back(
        {"Set-Cookie", cookieHeader(loginCookie, token, QStringLiteral("/login"))});
    return reply;
}

QCoro::Task<Reply> WebServer::logIn(const Request& r) {
    // The login form's token, in its cookie and in the form: a form posted from another
    // site has neither.
    if (!sameToken(field(r.form, QStringLiteral("token")).toLatin1(), r.cookie(loginCookie)))
        co_return problem(403, QStringLiteral("Форма устарела"),
                          QStringLiteral("Форма устарела: откройте страницу входа снова."));
    // The login is trimmed but the password is not: blanks at its ends are part of it.
    const QString login = field(r.form, QStringLiteral("login")).trimmed();
    QString password = field(r.form, QStringLiteral("password"));
    // Below zero means refused outright, before the password is looked at; above zero is a delay
    // in milliseconds, so 1500 waits a second and a half; zero goes straight on.
    const std::int64_t wait = m_limits.waitBeforeCheck(login, r.address, now());
    if (wait < 0)
        co_return loginForm(
            QStringLiteral("Слишком много неудачных попыток. Попробуйте через 15 минут"), 429);
    // Suspends this login only; the event loop goes on serving other requests.
    if (wait > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(wait));
    users::ShopLogin shop;
    const users::ShopLoginCheck check = users::checkShopLogin(login, password, now(), shop);
    password.fill(QLatin1Char(' '));
    switch (check) {
    case users::ShopLoginCheck::LoggedIn: {
        m_limits.noteRight(login);
        // A reference into m_sessions, used up before the function returns with no await in
        // between. Keep it so, or copy the session first.
        const Session& session = m_sessions.start(shop.shop, shop.login, now());
        Reply reply = redirect(QStringLiteral("/days"));
        reply.headers.push_back(
            {"Set-Cookie", cookieHeader(sessionCookie, session.id, QStringLiteral("/"))});
        reply.headers.push_back(
            {"Set-Cookie", cookieHeader(loginCookie, {}, QStringLiteral("/login"), true)});
        co_return reply;
    }
    case users::ShopLoginCheck::Blocked:
        co_return loginForm(QStringLiteral("Доступ магазина закрыт. Обратитесь в пекарню"), 403);
    case users::ShopLoginCheck::Wrong:
        // Of the outcomes, only this one counts against the login and the address. A blocked shop
        // or a failed check leaves the limits alone.
        m_limits.noteWrong(login, r.address, now());
        QTextStream(stderr) << r.address << " login refused\n";
        co_return loginForm(QStringLiteral("Неверный логин или пароль"), 401);
    case users::ShopLoginCheck::Failed:
        // Leaves the switch for the 503 below: a failed check says nothing about the password, so
        // the shop is not told it was wrong.
        break;
    }
    co_return problem(503, QStringLiteral("Вход не удался"),
                      QStringLiteral("Вход сейчас не удался. Попробуйте позже."));
}

Reply WebServer::logOut(const Request& r, const Session& session) {
    Q_UNUSED(r);
    // session is route's copy, so its id can still be read once the entry has ended. Ending it on
    // the server matters most: a browser that kept the cookie would find no session.
    m_sessions.end(session.id);
    Reply reply = redirect(QStringLiteral("/login"));
    reply.headers.push_back(
        {"Set-Cookie", cookieHeader(sessionCookie, {}, QStringLiteral("/"), true)});
    return reply;
}

Reply WebServer::days(const Session& session) {
    Parameters places;
    std::vector<Product> products;
    // Comes first because it fills places, which shopDay needs below.
    if (orderableProducts(products, places).failed())
        return problem(503, QStringLiteral("Ошибка"),
                       QStringLiteral("Заявки сейчас не прочитать. Попробуйте позже."));
    // Read once for the whole list, so that its days are judged by the same settings.
    orders::CutOffWeek week;
    if (readCutOffWeek(week).failed())
        return problem(503, QStringLiteral("Ошибка"),
                       QStringLiteral("Заявки сейчас не прочитать. Попробуйте позже."));
    std::vector<DayLink> links;
    for (std::int64_t day : orderDays(today())) {
        ShopDay d;
        // One day that cannot be read fails the page, rather than leaving a gap the shop might
        // take for a day without an order.
        if (shopDay(session.shop, day, places, week, now(), d).failed())
            return problem(503, QStringLiteral("Ошибка"),
                           QStringLiteral("Заявки сейчас не прочитать. Попробуйте позже."));
        // A non-empty origin without an order means the quantities were pre-filled from elsewhere,
        // so the day is shown as having no order but an earlier one to start from.
        const QString state = d.ordered            ? QStringLiteral("заявка есть")
                              : d.origin.isEmpty() ? QStringLiteral("заявки нет")
                                                   : QStringLiteral("заявки нет, есть прошлая");
        links.push_back({day, state, d.cutOff, d.closed});
    }
    return {200,
            "text/html; charset=utf-8",
            daysPage({QStringLiteral("Заявки на ближайшие дни"), session.shop, session.formToken},
                     links),
            {}};
}

// Reads the day afresh from the store, also when saveOrder calls it after a refusal. The page then
// shows the stored or pre-filled quantities and the current version, not what was typed.
Reply WebServer::orderOfDay(const Session& session, std::int64_t day, const QString& message,
                            bool error, int status) {
    Parameters places;
    std::vector<Product> products;
    ShopDay d;
    orders::CutOffWeek week;
    // The order matters: places and week must be filled before shopDay uses them, and || stops at
    // the first failure.
    if (orderableProducts(products, places).failed() || readCutOffWeek(week).failed() ||
        shopDay(session.shop, day, places, week, now(), d).failed())
        return problem(503, QStringLiteral("Ошибка"),
                       QStringLiteral("Заявку сейчас не прочитать. Попробуйте позже."));
    OrderPage p{day, d.origin, d.cutOff, d.closed, message, error, d.version, {}};
    for (const Product& product : products) {
        // Indexed by place, 1 to 30; element 0 belongs to no product. A zero is shown as an empty
        // field.
        const Decimal q = d.quantity[product.place];
        p.lines.push_back({product.place, product.name, priceText(product.price),
                           q.isZero() ? QString() : q.toString()});
    }
    return {
        status,
        "text/html; charset=utf-8",
        orderPage(
            {QStringLiteral("Заявка на ") + weekdayDate(day), session.shop, session.formToken}, p),
        {}};
}

Reply WebServer::saveOrder(const Request& r, const Session& session, std::int64_t day) {
    Parameters places;
    std::vector<Product> products;
    if (orderableProducts(products, places).failed())
        return problem(503, QStringLiteral("Ошибка"),
                       QStringLiteral("Заявку сейчас не сохранить. Попробуйте позже."));
    bool ok = false;
    const std::int64_t version = field(r.form, QStringLiteral("version")).toLongLong(&ok);
    // toLongLong gives 0 when it fails, and 0 is also the version meaning "no order then". Without
    // this check a form lacking its version would pass for one shown before any order existed.
    if (!ok)
        return orderOfDay(session, day,
                          QStringLiteral("Форма устарела: проверьте заявку и сохраните снова"),
                          true, 400);
    // Shop and login come from the session; the form supplies just the quantities and the version.
    const WebSave saved = saveShopOrder(session.shop, session.login, day, typedQuantities(r.form),
                                        version, places, today());
    switch (saved.outcome) {
    case WebSaved::Saved:
        // After a save the page is fetched anew, so that reloading it sends nothing again.
        return redirect(QStringLiteral("/order/%1?saved=1").arg(addressDate(day)));
    case WebSaved::NotAnOrderDay:
        return problem(404, QStringLiteral("Нет такой страницы"), saved.message);
    case WebSaved::BadQuantity:
        return orderOfDay(session, day, saved.message, true, 400);
    case WebSaved::Closed:
    // The page is built anew with the current version, so after a change by the bakery the shop
    // sees the order as it now stands and can save against that.
    case WebSaved::Changed:
        return orderOfDay(session, day, saved.message, true, 409);
    case WebSaved::Failed:
        break;
    }
    // If the store cannot be read either, orderOfDay answers with its own error page in place of
    // this message.
    return orderOfDay(session, day, saved.message, true, 503);
}

Reply WebServer::documents(const Session& session) {
    std::vector<std::int64_t> found;
    if (documentDays(session.shop, today(), found).failed())
        return problem(503, QStringLiteral("Ошибка"),
                       QStringLiteral("Документы сейчас не прочитать. Попробуйте позже."));
    std::vector<DocumentDay> daysShown;
    for (std::int64_t day : found)
        daysShown.push_back({day});
    return {
        200,
        "text/html; charset=utf-8",
        documentsPage({QStringLiteral("Документы"), session.shop, session.formToken}, daysShown),
        {}};
}

QCoro::Task<Reply> WebServer::document(const Session& session, std::int64_t day,
                                       const QString& kind) {
    reports::ReportInput input;
    input.data = day;
    // With ShopScope::OneShop this limits the document to the session's shop.
    input.mag = session.shop;
    const bool note = kind == QLatin1String("note.pdf");
    ReportJob job = note ? deliveryNoteJob(ShopScope::OneShop, input, supplier())
                         : invoiceJob(ShopScope::OneShop, input, supplier());
    // Each request has its own directory, so two PDFs printed at once do not collide under the
    // same file name. It lives in the coroutine's frame across the await and is deleted with its
    // contents at the end.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("document.pdf"));
    QCoro::Task<PdfRendering> rendering = renderToPdf(std::move(job), file);
    const PdfRendering rendered = co_await rendering;
    // A day within the allowed range can still have no order when its address is typed by hand,
    // hence a 404 rather than a failure.
    if (rendered.outcome == PdfRendering::Outcome::NothingToPrint)
        co_return problem(404, QStringLiteral("Документа нет"),
                          QStringLiteral("За этот день заявки не было."));
    QFile pdf(file);
    if (rendered.outcome != PdfRendering::Outcome::Written || !pdf.open(QIODevice::ReadOnly))
        co_return problem(503, QStringLiteral("Ошибка"),
                          QStringLiteral("Документ сейчас не напечатать. Попробуйте позже."));
    // Read whole into memory, since the file disappears with dir when this coroutine ends.
    Reply reply{200, "application/pdf", pdf.readAll(), {}};
    // The names are in Latin letters, for example nakladnaja-2027-01-03.pdf, so toLatin1 below
    // loses nothing.
    const QString name =
        QStringLiteral("%1-%2.pdf")
            .arg(note ? QStringLiteral("nakladnaja") : QStringLiteral("schet-faktura"),
                 addressDate(day));
    reply.headers.push_back(
        {"Content-Disposition", "attachment; filename=\"" + name.toLatin1() + "\""});
    co_return reply;
}

Reply WebServer::redirect(const QString& to) {
    // 303 makes the browser fetch the new address with GET, even after a POST.
    return {303, "text/plain; charset=utf-8", {}, {{"Location", to.toUtf8()}}};
}

// Needs no session, so it also serves requests refused before one is looked up.
Reply WebServer::problem(int status, const QString& title, const QString& text) {
    return {status, "text/html; charset=utf-8", errorPage(title, text), {}};
}

} // namespace lurm::web
