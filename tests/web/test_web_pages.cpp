// The ordering pages on a real lurm-web over the test's tables (the files, or the test
// server's database): a shop logs in, orders for tomorrow, changes its order, meets a
// clerk's change and a closed day, fetches a past day's documents; and every safety rule
// of the pages, each by a request that tries to break it.

#include "data/bakery_settings.h"
#include "orders/cut_off.h"
#include "orders/history.h"
#include "orders/orders.h"
#include "orders/standing_orders.h"
#include "pdf_words.h"
#include "web/login_limits.h"
#include "web_client.h"

#include <QTemporaryFile>

using namespace lurm;
using namespace lurm::test;

namespace {

// The fixture opens these tables in its constructor and releases the same ones in its destructor;
// a table added here gets both.
const std::vector<Table> tables{Table::Region,   Table::Magazin, Table::Lurm,
                                Table::Nezaj,    Table::Prais,   Table::Nastroj,
                                Table::Istorija, Table::Sajt,    Table::Postzaj};

// Asks the clock at each call, whereas the fixture's tomorrow is fixed when a test begins.
std::int64_t today() {
    return QDate::currentDate().toJulianDay();
}
QString addressOf(std::int64_t day) {
    return QDate::fromJulianDay(day).toString(Qt::ISODate);
}

// Gives each test the same bakery: three products, the shops Весна and Заря with a login each, and
// three past orders. The server is not started here, so that a test can first write a setting, a
// standing order or a block and start lurm-web on the result.
struct WebPages : ::testing::Test {
    // As a member it exists before the constructor's body opens the tables, and it is destroyed
    // only after the destructor's body has released them.
    WorkDir dir;
    QString password;
    std::int64_t tomorrow = today() + 1;

    // The checks here and in the helpers are EXPECT and not ASSERT, because a fatal check returns
    // from its function, which a constructor and a function with a result do not allow.
    WebPages() {
        for (Table t : tables)
            QCoro::waitFor(openCounted(t));
        const char* products[] = {"Батон", "Хлеб", "Бублик"};
        for (int i = 0; i < 3; ++i) {
            Record r(Table::Lurm);
            r.setNumber(LUR::N, i + 1);
            r.setText(LUR::LURM, qs(products[i]));
            // Units with two decimals: CENA1 becomes 1.00, 1.10 and 1.20, CENA becomes 1.10, 1.21
            // and 1.32.
            r.setDecimal(LUR::CENA1, Decimal::fromUnits(100 + 10 * i, 2));
            r.setDecimal(LUR::CENA, Decimal::fromUnits(110 + 11 * i, 2));
            EXPECT_EQ(Store::instance().add(r), 0);
        }
        shop("Весна");
        shop("Заря");
        // A week before tomorrow: what tomorrow's page is pre-filled with. Yesterday: the
        // documents. Заря alone two days ago.
        order("Весна", tomorrow - 7, {5, 0, 2});
        order("Весна", today() - 1, {3, 4, 0});
        // Весна has no order on this day, so the day can serve as the one its list and its
        // addresses must not give away.
        order("Заря", today() - 2, {1, 1, 1});
        const users::ShopLoginOutcome given =
            users::giveShopLogin(qs("Весна"), qs("vesna"), password);
        EXPECT_TRUE(given.written());
        // This password is dropped at once. A test that logs in as Заря has to give the shop a
        // login again to learn a password.
        QString other;
        EXPECT_TRUE(users::giveShopLogin(qs("Заря"), qs("zarja"), other).written());
    }
    ~WebPages() override {
        for (Table t : tables)
            releaseCounted(t);
    }

    static void shop(const char* name) {
        Record r(Table::Magazin);
        r.setText(MAG::MAGAZIN, qs(name));
        r.setText(MAG::REGION, qs("Центр"));
        EXPECT_EQ(Store::instance().add(r), 0);
    }
    // Saves through the orders code and not through the pages, so that a test can also use it as
    // the clerk's hand while the server runs. The array counts from 0 and the places from 1: {5,
    // 0, 2} puts 5 at place 1, 0 at place 2 and 2 at place 3.
    static void order(const char* shop, std::int64_t day, std::array<int, 3> q) {
        Record r(Table::Nezaj);
        r.setText(NEZ::MAGAZIN, qs(shop));
        r.setText(NEZ::REGION, qs("Центр"));
        r.setNumber(NEZ::DATA, day);
        for (int i = 0; i < 3; ++i)
            r.setDecimal(NEZ::SHTUK, Decimal(q[i]), i + 1);
        EXPECT_TRUE(orders::saveOrder(r, places()).saved());
    }
    static Parameters places() {
        Parameters p;
        p.izd[1] = qs("Батон");
        p.izd[2] = qs("Хлеб");
        p.izd[3] = qs("Бублик");
        return p;
    }
    // The stored quantities of a shop's order of a day; empty when there is none.
    static std::vector<int> stored(const char* shop, std::int64_t day) {
        // Reads the tables directly and not a page, so that a check shows what was really saved,
        // whatever the server answered.
        Record r(Table::Nezaj);
        bool found = false;
        EXPECT_EQ(orders::findOrder(qs(shop), day, r, found), 0);
        // No order and an order of nothing stay apart: the first gives an empty vector, the second
        // {0, 0, 0}.
        if (!found)
            return {};
        return {int(r.decimal(NEZ::SHTUK, 1).units()), int(r.decimal(NEZ::SHTUK, 2).units()),
                int(r.decimal(NEZ::SHTUK, 3).units())};
    }

    // Quantities, token and version are taken as text and put in unchecked, so that a test can
    // send what no browser form would. The fields are named q1, q2 and q3 after the places.
    static QUrlQuery orderForm(const QString& token, const QString& version,
                               std::array<QString, 3> q) {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("token"), token);
        form.addQueryItem(QStringLiteral("version"), version);
        for (int i = 0; i < 3; ++i)
            form.addQueryItem(QStringLiteral("q%1").arg(i + 1), q[i]);
        return form;
    }
    // Returns the page's version to send back with the form; a page without the field gives an
    // empty string.
    static QString version(const HttpReply& page) {
        const auto m = QRegularExpression(QStringLiteral("name=\"version\" value=\"(\\d+)\""))
                           .match(page.text());
        return m.captured(1);
    }
};

TEST_F(WebPages, AShopOrdersForTomorrowAndChangesItsOrder) {
    WebServerProcess server(dir.path());
    ASSERT_NE(server.port(), 0) << server.log().toStdString();
    WebClient web(server.port());
    const HttpReply login = web.logIn(qs("vesna"), password);
    ASSERT_EQ(login.status, 303) << server.log().toStdString() << password.toStdString();
    EXPECT_EQ(login.location, "/days");

    const HttpReply days = web.get(QStringLiteral("/days"));
    ASSERT_EQ(days.status, 200);
    EXPECT_TRUE(days.text().contains(qs("Весна")));
    EXPECT_TRUE(days.text().contains(QStringLiteral("/order/") + addressOf(tomorrow)));

    // Pre-filled from the order a week before, and marked so.
    const QString path = QStringLiteral("/order/") + addressOf(tomorrow);
    HttpReply page = web.get(path);
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.text().contains(qs("Заполнено как в прошлый раз")));
    // The 5 is place 1 of the order {5, 0, 2} saved seven days before tomorrow.
    EXPECT_TRUE(page.text().contains(QStringLiteral("name=\"q1\" value=\"5\"")));
    EXPECT_TRUE(page.text().contains(qs("1,10")));
    EXPECT_TRUE(stored("Весна", tomorrow).empty()) << "nothing is saved before the button";

    // The empty field for place 2 is stored as 0, hence {6, 0, 2}. Token and version both come
    // from the page just fetched.
    HttpReply saved =
        web.post(path, orderForm(web.token(page), version(page), {qs("6"), qs(""), qs("2")}));
    ASSERT_EQ(saved.status, 303) << saved.text().toStdString();
    EXPECT_EQ(stored("Весна", tomorrow), (std::vector<int>{6, 0, 2}));
    // The page is fetched again at the address the server redirects to, not only for its message:
    // the second change must carry the version the order has after the first one.
    page = web.get(QString::fromUtf8(saved.location));
    EXPECT_TRUE(page.text().contains(qs("Заявка сохранена")));
    saved = web.post(path, orderForm(web.token(page), version(page), {qs("7"), qs("1"), qs("0")}));
    ASSERT_EQ(saved.status, 303);
    EXPECT_EQ(stored("Весна", tomorrow), (std::vector<int>{7, 1, 0}));

    // The history names the shop's login, as from the web.
    Record order(Table::Nezaj);
    bool found = false;
    // The history is asked for by the order's row id, so the order has to be found first.
    ASSERT_EQ(orders::findOrder(qs("Весна"), tomorrow, order, found), 0);
    std::vector<orders::HistoryEntry> history;
    ASSERT_EQ(orders::historyOfOrder(order.rowId(), history), 0);
    // An empty history would let the loop below pass without checking an entry.
    ASSERT_FALSE(history.empty());
    for (const orders::HistoryEntry& e : history) {
        EXPECT_EQ(e.login, qs("vesna"));
        EXPECT_TRUE(e.web);
    }
    // The log has a line per request and never the password.
    EXPECT_EQ(server.stop(), 0);
    // Read after stop(), which has waited for the process and taken its last output; the line
    // about the clean end could be missing before that.
    const QString log = server.log();
    EXPECT_TRUE(log.contains(QStringLiteral("POST /order/") + addressOf(tomorrow) +
                             QStringLiteral(" 303")));
    EXPECT_FALSE(log.contains(password));
    EXPECT_TRUE(log.contains(qs("lurm-web: stopped"))) << "ends cleanly on SIGTERM";
}

// The order of a week before is still in the tables, so both sources could fill the page and the
// test shows which one wins.
TEST_F(WebPages, AStandingOrderOfTheWeekdayComesBeforeTheLastOrder) {
    Record standing(Table::Postzaj);
    standing.setText(POS::MAGAZIN, qs("Весна"));
    standing.setNumber(POS::DEN, orders::weekdayOf(tomorrow));
    // The index is the place, so index 0 belongs to no product and the 9 goes to place 2, the
    // field q2.
    orders::setStandingQuantities(standing, {0, 0, 9, 0}, places());
    ASSERT_EQ(Store::instance().add(standing), 0);
    WebServerProcess server(dir.path());
    WebClient web(server.port());
    ASSERT_EQ(web.logIn(qs("vesna"), password).status, 303);
    const HttpReply page = web.get(QStringLiteral("/order/") + addressOf(tomorrow));
    EXPECT_TRUE(page.text().contains(qs("Заполнено по постоянной заявке")))
        << page.text().toStdString();
    EXPECT_TRUE(page.text().contains(QStringLiteral("name=\"q2\" value=\"9\"")));
    // The last order would have put 5 here. The standing order has 0 at this place, which the page
    // shows as an empty field.
    EXPECT_TRUE(page.text().contains(QStringLiteral("name=\"q1\" value=\"\"")));
}

// The page is read while tomorrow has no order, so its version is out of date once the clerk has
// saved. The post must then be refused with 409, show the clerk's 9 and leave the 9s in the table;
// a server that ignored the version would store the 1s over them.
TEST_F(WebPages, AChangeMeetingAClerksChangeIsRefusedWithTheOrderAsItIsNow) {
    WebServerProcess server(dir.path());
    WebClient web(server.port());
    ASSERT_EQ(web.logIn(qs("vesna"), password).status, 303);
    const QString path = QStringLiteral("/order/") + addressOf(tomorrow);
    const HttpReply page = web.get(path);
    // Meanwhile a clerk types the order at a station.
    order("Весна", tomorrow, {9, 9, 9});
    const HttpReply refused =
        web.post(path, orderForm(web.token(page), version(page), {qs("1"), qs("1"), qs("1")}));
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(refused.text().contains(qs("изменили в пекарне")));
    EXPECT_TRUE(refused.text().contains(QStringLiteral("name=\"q1\" value=\"9\"")));
    EXPECT_EQ(stored("Весна", tomorrow), (std::vector<int>{9, 9, 9}));
}

// The setting belongs to a weekday, so the test writes the one of tomorrow's weekday, and does so
// before the server starts.
TEST_F(WebPages, AfterTheCutOffTheDayIsReadOnly) {
    // Tomorrow's orders are taken until midnight before today: closed already.
    const int weekday = QDate::fromJulianDay(tomorrow).dayOfWeek();
    ASSERT_EQ(
        writeBakerySettings({{orders::cutOffSettingName(weekday), QStringLiteral("2 00:00")}}), 0);
    WebServerProcess server(dir.path());
    WebClient web(server.port());
    ASSERT_EQ(web.logIn(qs("vesna"), password).status, 303);
    const QString path = QStringLiteral("/order/") + addressOf(tomorrow);
    const HttpReply page = web.get(path);
    EXPECT_TRUE(page.text().contains(qs("приём заявок закрыт")));
    EXPECT_FALSE(page.text().contains(QStringLiteral("name=\"q1\"")));
    // A form posted anyway changes nothing.
    const HttpReply refused = web.post(path, orderForm(web.token(web.get(QStringLiteral("/days"))),
                                                       qs("0"), {qs("1"), qs("1"), qs("1")}));
    // The token was taken from the list of days and belongs to the same session. The answer is
    // therefore 409, for the closed day, and not the 403 of a wrong token.
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(stored("Весна", tomorrow).empty());
}

// Looks at the list, at both kinds of document and at a direct address, because a day left out of
// the list could still be reached by typing it.
TEST_F(WebPages, ThePastDaysDocumentsAsPdfOfTheShopAlone) {
    WebServerProcess server(dir.path());
    WebClient web(server.port());
    ASSERT_EQ(web.logIn(qs("vesna"), password).status, 303);
    const HttpReply list = web.get(QStringLiteral("/documents"));
    const QString yesterday = addressOf(today() - 1);
    EXPECT_TRUE(list.text().contains(QStringLiteral("/documents/%1/invoice.pdf").arg(yesterday)));
    EXPECT_FALSE(list.text().contains(addressOf(today() - 2))) << "Заря's day";
    for (const char* kind : {"note", "invoice"}) {
        const HttpReply pdf =
            web.get(QStringLiteral("/documents/%1/%2.pdf").arg(yesterday, qs(kind)));
        ASSERT_EQ(pdf.status, 200) << kind;
        EXPECT_EQ(pdf.type, "application/pdf");
        // pdfLayoutText() reads a file by name, so the body of the reply has to be put into one
        // first.
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(pdf.body);
        // Without the flush the bytes could still wait in the buffer of this QTemporaryFile when
        // the reader opens the file by its name.
        file.flush();
        const QString text = pdfLayoutText(file.fileName());
        EXPECT_TRUE(text.contains(qs("Весна"))) << kind;
        EXPECT_TRUE(text.contains(qs("Батон"))) << kind;
    }
    // Another shop's day, by changing the day in the address: nothing.
    EXPECT_EQ(web.get(QStringLiteral("/documents/%1/note.pdf").arg(addressOf(today() - 2))).status,
              404);
}

// ---- safety, each rule by a request that tries to break it ------------------------

TEST_F(WebPages, SessionCookiesAreHttpOnlyStrictSecureAndNewAtEveryLogin) {
    {
        // The false leaves out --insecure-http, the way of running in which the cookies must carry
        // Secure. The block ends this server before the next one starts.
        WebServerProcess server(dir.path(), false);
        WebClient web(server.port());
        const HttpReply form = web.get(QStringLiteral("/login"));
        // Without a cookie the loop would check nothing and still pass.
        ASSERT_FALSE(form.setCookies.isEmpty());
        for (const QByteArray& cookie : form.setCookies) {
            EXPECT_TRUE(cookie.contains("; Secure")) << cookie.constData();
            EXPECT_TRUE(cookie.contains("HttpOnly")) << cookie.constData();
            EXPECT_TRUE(cookie.contains("SameSite=Strict")) << cookie.constData();
        }
    }
    WebServerProcess server(dir.path());
    WebClient web(server.port());
    ASSERT_EQ(web.logIn(qs("vesna"), password).status, 303);
    const QByteArray first = web.cookies["lurm_session"];
    ASSERT_FALSE(first.isEmpty());
    // A session id planted before the login is never taken on.
    web.cookies["lurm_session"] = "planted";
    ASSERT_EQ(web.logIn(qs("vesna"), password).status, 303);
    const QByteArray second = web.cookies["lurm_session"];
    // Two comparisons, for two ways to go wrong: handing out the earlier session again, and
    // keeping the id the client brought along.
    EXPECT_NE(second, first);
    EXPECT_NE(second, "planted");
    // After log out the session is gone on the server too.
    const HttpReply days = web.get(QStringLiteral("/days"));
    QUrlQuery out;
    out.addQueryItem(QStringLiteral("token"), web.token(days));
    EXPECT_EQ(web.post(QStringLiteral("/logout"), out).status, 303);
    // A second client presents the old id, since the first may have dropped its cookie at log out.
    // The 303 in place of a 200 shows that the id is refused by the server and not merely
    // forgotten by the browser.
    WebClient replay(server.port());
    replay.cookies["lurm_session"] = second;
    EXPECT_EQ(replay.get(QStringLiteral("/days")).status, 303);
}

TEST_F(WebPages, AFormWithoutItsTokenIsRefused) {
    WebServerProcess server(dir.path());
    // Two clients have two cookie maps, and so two sessions on one server.
    WebClient web(server.port()), other(server.port());
    ASSERT_EQ(web.logIn(qs("vesna"), password).status, 303);
    QString otherPassword;
    // The fixture threw away Заря's password, so the login is given anew while the server is
    // already running.
    ASSERT_TRUE(users::giveShopLogin(qs("Заря"), qs("zarja"), otherPassword).written());
    ASSERT_EQ(other.logIn(qs("zarja"), otherPassword).status, 303);
    const QString path = QStringLiteral("/order/") + addressOf(tomorrow);
    const QString anotherSessionsToken = other.token(other.get(path));
    // An empty token, an invented one and a real one of another session. The last shows that a
    // token counts only together with the session it was made for.
    for (const QString& token : {QString(), qs("forged"), anotherSessionsToken}) {
        const HttpReply refused =
            web.post(path, orderForm(token, qs("0"), {qs("1"), qs("2"), qs("3")}));
        EXPECT_EQ(refused.status, 403) << token.toStdString();
    }
    EXPECT_TRUE(stored("Весна", tomorrow).empty());
    // The login form too: posted without the token of its cookie.
    WebClient stranger(server.port());
    // Built by hand because logIn() would fetch the form and its token first. Login and password
    // are right, so only the missing token can be the cause of the 403.
    QUrlQuery login;
    login.addQueryItem(QStringLiteral("login"), qs("vesna"));
    login.addQueryItem(QStringLiteral("password"), password);
    EXPECT_EQ(stranger.post(QStringLiteral("/login"), login).status, 403);
}

TEST_F(WebPages, EveryParameterIsChecked) {
    WebServerProcess server(dir.path());
    WebClient web(server.port());
    ASSERT_EQ(web.logIn(qs("vesna"), password).status, 303);
    const QString path = QStringLiteral("/order/") + addressOf(tomorrow);
    const HttpReply page = web.get(path);
    const QString token = web.token(page);
    // Only q1 is bad in each form; token, version and the other two quantities are good, so the
    // 400 must come from that value.
    for (const char* bad : {"10000", "-1", "1.5", "abc", "1e3", " 99999"}) {
        const HttpReply refused =
            web.post(path, orderForm(token, version(page), {qs(bad), qs("1"), qs("1")}));
        EXPECT_EQ(refused.status, 400) << bad;
    }
    // A product that does not exist, and another shop named in the form.
    QUrlQuery form = orderForm(token, version(page), {qs("1"), qs("1"), qs("1")});
    // The bakery has products at places 1 to 3 only. The field must be refused, not passed over,
    // and the good quantities beside it must not be saved.
    form.addQueryItem(QStringLiteral("q29"), QStringLiteral("5"));
    EXPECT_EQ(web.post(path, form).status, 400);
    form = orderForm(token, version(page), {qs("1"), qs("1"), qs("1")});
    // Unlike an unknown product, these fields do not stop the form. The order is saved for the
    // shop of the session, Весна, and Заря gets none.
    form.addQueryItem(QStringLiteral("shop"), qs("Заря"));
    form.addQueryItem(QStringLiteral("magazin"), qs("Заря"));
    EXPECT_EQ(web.post(path, form).status, 303);
    EXPECT_EQ(stored("Весна", tomorrow), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(stored("Заря", tomorrow).empty());
    EXPECT_TRUE(stored("Весна", tomorrow).size() == 3);
    // Days outside the open window, and addresses that are no day.
    for (const QString& day : {addressOf(today()), addressOf(today() - 1), addressOf(today() + 30),
                               qs("2027-02-30"), qs("../etc"), qs("1; DROP TABLE nezaj")}) {
        // Reading and posting are both tried, since a day without a page could still take an
        // order. 2027-02-30 has the shape of a date but is no day of the calendar.
        EXPECT_EQ(web.get(QStringLiteral("/order/") + day).status, 404) << day.toStdString();
        EXPECT_EQ(web.post(QStringLiteral("/order/") + day,
                           orderForm(token, qs("0"), {qs("1"), qs(""), qs("")}))
                      .status,
                  404)
            << day.toStdString();
    }
    EXPECT_TRUE(stored("Весна", today() + 30).empty());
}

TEST_F(WebPages, OutputIsEscaped) {
    // A shop whose name is markup.
    const QString markup = qs("<script>x</script>");
    shop("<script>x</script>");
    QString markupPassword;
    ASSERT_TRUE(users::giveShopLogin(markup, qs("markup"), markupPassword).written());
    WebServerProcess server(dir.path());
    WebClient web(server.port());
    ASSERT_EQ(web.logIn(qs("markup"), markupPassword).status, 303);
    const HttpReply days = web.get(QStringLiteral("/days"));
    // Both checks are needed: the raw name must be absent, and the escaped one present, as a page
    // that left the name out would pass the first alone.
    EXPECT_FALSE(days.text().contains(markup));
    EXPECT_TRUE(days.text().contains(qs("&lt;script&gt;x&lt;/script&gt;")));
    // A login typed as markup comes back escaped too.
    WebClient stranger(server.port());
    // The quote and the bracket would end an attribute value and its tag if the form repeated the
    // typed login as it is.
    const HttpReply wrong = stranger.logIn(qs("\"><b>x"), qs("nothing"));
    EXPECT_FALSE(wrong.text().contains(qs("\"><b>x")));
}

TEST_F(WebPages, LoginsAreSlowedAndThenRefused) {
    WebServerProcess server(dir.path());
    WebClient web(server.port());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(web.logIn(qs("vesna"), qs("wrong-password")).status, 401);
    // Started after three wrong logins that are answered with 401, so that it times the fourth
    // alone.
    QElapsedTimer slowed;
    slowed.start();
    EXPECT_EQ(web.logIn(qs("vesna"), qs("wrong-password")).status, 401);
    EXPECT_GE(slowed.elapsed(), 900) << "the fourth wrong login waits";
    // Guessing on with other logins from the same address: each is checked at once, and
    // once the address has tried too many, the right password of another login is refused.
    for (int i = 0; i < web::LoginLimits::refusedFromAddress - 4; ++i)
        web.logIn(QStringLiteral("guess%1").arg(i), qs("wrong-password"));
    // Four wrong tries as vesna and refusedFromAddress - 4 guesses make refusedFromAddress tries
    // from this address, so this is the first one beyond them. Each guess uses a new login, which
    // keeps the wait for a repeated login out of the loop.
    const HttpReply refused = web.logIn(qs("vesna"), password);
    EXPECT_EQ(refused.status, 429) << "even the right password, once the limit is reached";
    // A refused login must not leave a session behind either.
    EXPECT_TRUE(web.cookies.find("lurm_session") == web.cookies.end());
}

TEST_F(WebPages, LargeRequestsAndUnknownPagesSayNothingOfTheInside) {
    WebServerProcess server(dir.path());
    WebClient web(server.port());
    ASSERT_EQ(web.logIn(qs("vesna"), password).status, 303);
    // The body is 3 + 200 * 1024 = 204803 bytes and holds no token. The answer 413 and not 403
    // shows that the size is judged first.
    const HttpReply large = web.postRaw(QStringLiteral("/order/") + addressOf(tomorrow),
                                        "q1=" + QByteArray(200 * 1024, '1'));
    EXPECT_EQ(large.status, 413);
    EXPECT_TRUE(stored("Весна", tomorrow).empty());
    for (const QString& path :
         {qs("/nothing"), qs("/order/x'"), QStringLiteral("/") + QString(3000, QLatin1Char('a'))}) {
        const HttpReply missing = web.get(path);
        // The addresses differ in kind, one of them being 3001 characters long, so the test
        // accepts 404 and any status above it.
        EXPECT_GE(missing.status, 404) << path.left(20).toStdString();
        // Pieces of text that would show a database, a source file or a name of the program in an
        // error page.
        for (const char* inside :
             {"SQL", "sqlite", "SELECT ", "Error:", "Store Error", ".cpp", "lurm::"})
            EXPECT_FALSE(missing.text().contains(qs(inside))) << inside;
    }
    // The server stays up.
    EXPECT_EQ(web.get(QStringLiteral("/days")).status, 200);
}

// The password is the right one, so the 403 comes from the block; a wrong password gets 401.
TEST_F(WebPages, ABlockedShopCannotLogIn) {
    ASSERT_TRUE(users::blockShopLogin(qs("Весна"), true).written());
    WebServerProcess server(dir.path());
    WebClient web(server.port());
    EXPECT_EQ(web.logIn(qs("vesna"), password).status, 403);
    std::optional<users::ShopLogin> login;
    ASSERT_EQ(users::readShopLogin(qs("Весна"), login), 0);
    ASSERT_TRUE(login.has_value());
    EXPECT_TRUE(login->blocked);
    // The refused attempt must not be recorded as a login of the shop.
    EXPECT_EQ(login->lastLoginMs, 0);
}

} // namespace
