/*
 * Builds complete HTML pages by filling string templates and returns them as UTF-8 bytes. The page
 * functions assemble a body from their rows and hand it to page(), which adds the head, the style
 * sheet, the title and, when the frame names a shop, the navigation header. Outside text has to be
 * escaped where it enters a template, because page() inserts the finished body as it stands. Days
 * arrive as Julian day numbers and become Russian text for reading or ISO dates for links. Nothing
 * is kept between calls.
 */
#include "web/html.h"

#include <QDate>

namespace lurm::web {

namespace {

// The class names are tied to the page functions: orderPage picks error or note for its message
// and marks its price and quantity cells with n, so a rename has to be made in both places.
const char* const style = R"(
body{font-family:sans-serif;margin:0 auto;max-width:40em;padding:0 1em;line-height:1.4}
header{display:flex;justify-content:space-between;align-items:center;flex-wrap:wrap;
border-bottom:1px solid #888;margin-bottom:1em}
nav a{margin-right:1em}
table{border-collapse:collapse;width:100%}
td,th{padding:.3em;border-bottom:1px solid #ddd;text-align:left}
td.n{text-align:right}
input[type=number]{width:5em;font-size:1.1em}
input,button{font-size:1.1em;padding:.3em}
.error{color:#a00;font-weight:bold}
.note{color:#333;background:#eef;padding:.5em}
label{display:block;margin-top:.5em}
)";

// In the genitive, as the names follow a day number; indexed by month() - 1.
const char* const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                              "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
// In the nominative and starting with Monday, because QDate::dayOfWeek() counts Monday as 1.
const char* const weekdays[] = {"понедельник", "вторник", "среда",      "четверг",
                                "пятница",     "суббота", "воскресенье"};

// The log-out, login and order forms all take their hidden token field from here, so its name
// stays the same in each of them.
QString tokenField(const QByteArray& token) {
    return QStringLiteral("<input type=\"hidden\" name=\"token\" value=\"%1\">")
        .arg(escaped(QString::fromLatin1(token)));
}

} // namespace

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    // Replacing character by character over the whole string would need the ampersand done first.
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The day must be one QDate can represent: month() of an invalid date is 0, which would index
// before the table.
QString longDate(std::int64_t day) {
    const QDate d = QDate::fromJulianDay(day);
    return QStringLiteral("%1 %2 %3")
        .arg(d.day())
        .arg(QString::fromUtf8(months[d.month() - 1]))
        .arg(d.year());
}

// Needs a valid day, as longDate does. For example, day 2461409 is Sunday, 3 January 2027:
// dayOfWeek() is 7 and month() is 1, which pick the last weekday and the first month.
QString weekdayDate(std::int64_t day) {
    const QDate d = QDate::fromJulianDay(day);
    return QStringLiteral("%1, %2 %3")
        .arg(QString::fromUtf8(weekdays[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QString::fromUtf8(months[d.month() - 1]));
}

// The result is digits and hyphens, which is why the callers put it into links without escaping
// it.
QString addressDate(std::int64_t day) {
    return QDate::fromJulianDay(day).toString(Qt::ISODate);
}

QByteArray page(const PageFrame& frame, const QString& body) {
    QString header;
    // The login and error pages pass an empty shop name and so get neither links nor a log-out
    // form.
    if (!frame.shop.isEmpty())
        header = QStringLiteral(
                     "<header><p><strong>%1</strong></p><nav><a href=\"/days\">Заявки</a>"
                     "<a href=\"/documents\">Документы</a></nav>"
                     "<form method=\"post\" action=\"/logout\">%2<button>Выйти</button></form>"
                     "</header>")
                     .arg(escaped(frame.shop), tokenField(frame.token));
    // All four strings go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a "%4" typed into a title or a product name would itself be taken for a
    // marker. The title fills both places of %1.
    const QString html =
        QStringLiteral("<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>%1</title><style>%2</style></head><body>%3<main><h1>%1</h1>%4</main>"
                       "</body></html>")
            .arg(escaped(frame.title), QString::fromUtf8(style), header, body);
    return html.toUtf8();
}

QByteArray loginPage(const QByteArray& token, const QString& message) {
    QString body;
    if (!message.isEmpty())
        body += QStringLiteral("<p class=\"error\" role=\"alert\">%1</p>").arg(escaped(message));
    body += QStringLiteral(
                "<form method=\"post\" action=\"/login\">%1"
                "<label for=\"login\">Логин</label>"
                "<input id=\"login\" name=\"login\" autocomplete=\"username\" required autofocus>"
                "<label for=\"password\">Пароль</label>"
                "<input id=\"password\" name=\"password\" type=\"password\" "
                "autocomplete=\"current-password\" required>"
                "<p><button>Войти</button></p></form>")
                .arg(tokenField(token));
    // The empty shop name keeps the header away; the token the browser posts back is the one in
    // the form above.
    return page({QStringLiteral("Заявки магазина: вход"), {}, token}, body);
}

QByteArray daysPage(const PageFrame& frame, const std::vector<DayLink>& days) {
    QString rows;
    // The date in the link is what identifies the day; the other three cells are text for reading
    // and are escaped.
    for (const DayLink& d : days)
        rows +=
            QStringLiteral("<tr><td><a href=\"/order/%1\">%2</a></td><td>%3</td><td>%4</td></tr>")
                .arg(addressDate(d.day), escaped(weekdayDate(d.day)), escaped(d.state),
                     escaped(d.cutOff));
    return page(frame, QStringLiteral("<table><thead><tr><th>День</th><th>Заявка</th>"
                                      "<th>Приём</th></tr></thead><tbody>%1</tbody></table>")
                           .arg(rows));
}

QByteArray orderPage(const PageFrame& frame, const OrderPage& order) {
    QString body;
    if (!order.message.isEmpty())
        body += QStringLiteral("<p class=\"%1\" role=\"status\">%2</p>")
                    .arg(order.error ? QStringLiteral("error") : QStringLiteral("note"),
                         escaped(order.message));
    // The cut-off line is shown for read-only orders too, while the message and the origin appear
    // only when they are set.
    body += QStringLiteral("<p>%1</p>").arg(escaped(order.cutOff));
    if (!order.origin.isEmpty())
        body += QStringLiteral("<p class=\"note\">%1</p>").arg(escaped(order.origin));
    QString rows;
    for (const OrderLine& l : order.lines) {
        // A read-only order shows the quantity as plain text, with no input to post. Otherwise the
        // field is named by the product's place, so place 7 gives q7. The min and max only guide
        // the browser; parseQuantity checks the typed text again.
        const QString field = order.readOnly
                                  ? escaped(l.quantity)
                                  : QStringLiteral("<input type=\"number\" min=\"0\" max=\"9999\" "
                                                   "step=\"1\" inputmode=\"numeric\" id=\"q%1\" "
                                                   "name=\"q%1\" value=\"%2\" aria-label=\"%3\">")
                                        .arg(l.place)
                                        .arg(escaped(l.quantity), escaped(l.product));
        // The place goes in first, as a number that cannot contain a marker; the three texts then
        // follow in one pass. The field is HTML already escaped above and must not be escaped
        // again.
        rows += QStringLiteral("<tr><td><label for=\"q%1\">%2</label></td><td class=\"n\">%3</td>"
                               "<td class=\"n\">%4</td></tr>")
                    .arg(l.place)
                    .arg(escaped(l.product), escaped(l.price), field);
    }
    const QString table = QStringLiteral("<table><thead><tr><th>Изделие</th><th>Цена, руб.</th>"
                                         "<th>Штук</th></tr></thead><tbody>%1</tbody></table>")
                              .arg(rows);
    if (order.readOnly) {
        body += table;
    } else {
        // The version travels with the form so that a save can tell whether the order has changed
        // since it was shown. The table is filled in last because it holds outside text, and a
        // percent sign with a digit in it would be replaced by any later arg().
        body += QStringLiteral("<form method=\"post\" action=\"/order/%1\">%2"
                               "<input type=\"hidden\" name=\"version\" value=\"%3\">%4"
                               "<p><button>Сохранить заявку</button></p></form>")
                    .arg(addressDate(order.day), tokenField(frame.token))
                    .arg(order.version)
                    .arg(table);
    }
    return page(frame, body);
}

QByteArray documentsPage(const PageFrame& frame, const std::vector<DocumentDay>& days) {
    QString rows;
    for (const DocumentDay& d : days)
        rows += QStringLiteral(
                    "<tr><td>%1</td><td><a href=\"/documents/%2/note.pdf\">Накладная</a>"
                    "</td><td><a href=\"/documents/%2/invoice.pdf\">Счет-фактура</a></td></tr>")
                    .arg(escaped(weekdayDate(d.day)), addressDate(d.day));
    // With no days, one row across the three columns says so instead of leaving the table blank.
    if (days.empty())
        rows = QStringLiteral("<tr><td colspan=\"3\">Документов за последние дни нет</td></tr>");
    return page(frame, QStringLiteral("<table><tbody>%1</tbody></table>").arg(rows));
}

// The title is passed on unescaped because page() escapes it; escaping it here as well would show
// entities to the reader.
QByteArray errorPage(const QString& title, const QString& text) {
    return page(
        {title, {}, {}},
        QStringLiteral("<p>%1</p><p><a href=\"/days\">К заявкам</a></p>").arg(escaped(text)));
}

} // namespace lurm::web
