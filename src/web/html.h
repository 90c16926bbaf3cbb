#pragma once
// The HTML of the ordering pages, in Russian, written on the server: each page works
// without JavaScript, reads on a phone (one column, large fields) and with the keyboard
// alone (every control a form field or link in reading order, labels tied to fields).
// Every text that comes from the tables or the request is escaped here, and nowhere else
// is HTML put together.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace lurm::web {

// `text` with &, <, >, " and ' written as entities: safe in element content and in quoted
// attribute values.
QString escaped(const QString& text);

// What a page of a logged-in shop needs besides its content: the shop's name and the
// session's form token for the log-out form.
struct PageFrame {
    QString title;
    QString shop;     // empty on the login page
    QByteArray token; // the form token of the session (or of the login page)
};

// A whole page around `body` (HTML already escaped where it holds outside text).
QByteArray page(const PageFrame& frame, const QString& body);

// The login page, with a message when the last attempt failed.
QByteArray loginPage(const QByteArray& token, const QString& message);

struct DayLink {
    std::int64_t day = 0;
    QString state; // "заявка есть", "как в прошлый понедельник", ...
    QString cutOff; // "заявка принимается до 18:00 3 января", or "приём заявок закрыт"
    bool closed = false;
};
QByteArray daysPage(const PageFrame& frame, const std::vector<DayLink>& days);

struct OrderLine {
    int place = 0;
    QString product;
    QString price;    // "12,50"
    QString quantity; // as shown in the field: empty for none
};
struct OrderPage {
    std::int64_t day = 0;
    QString origin; // where the quantities shown come from, when not from the order itself
    QString cutOff;
    bool readOnly = false;
    QString message; // the outcome of the last save, or why it was refused
    bool error = false;
    std::int64_t version = 0; // of the order shown (0: none yet)
    std::vector<OrderLine> lines;
};
QByteArray orderPage(const PageFrame& frame, const OrderPage& order);

struct DocumentDay {
    std::int64_t day = 0;
};
QByteArray documentsPage(const PageFrame& frame, const std::vector<DocumentDay>& days);

// An error page that says only what the shop can act on: no trace, no SQL.
QByteArray errorPage(const QString& title, const QString& text);

// "3 января 2027" and "пятница, 3 января".
QString longDate(std::int64_t day);
QString weekdayDate(std::int64_t day);
// "2027-01-03", as the pages' addresses name a day.
QString addressDate(std::int64_t day);

} // namespace lurm::web
