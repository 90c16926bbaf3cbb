/*
 * Builds the landscape listing of order changes: a run that scans the history table, and a layout
 * that prints one row per entry. orderHistoryJob chooses the key and filter from the scope, one
 * order or one day, and makes the title. The layout callback hands that title to
 * orderHistoryLayout, which puts it in the page header and leaves the rows to the detail band.
 * Each field of a row reads the current record when the row is printed.
 */
#include "reports/order_history.h"

#include "orders/history.h"
#include "reports/engine/report_row.h"
#include "text/picture.h"

#include <QDateTime>

namespace lurm {

using namespace reports;

namespace {

// The picture's result is trimmed so that the day can stand inside a sentence of the title.
QString shownDay(std::int64_t day) {
    return format(*Picture::parse(QStringLiteral("@d6.")), day).trimmed();
}

// Decodes the entry anew from the row's record on each read. The reader keeps its own copy of
// `text`, because it is called after detail() has returned.
RowReader entryText(std::function<QString(const orders::HistoryEntry&)> text) {
    return [text](const ReportRow& row) { return Value(text(orders::entryOf(row.record))); };
}

// The columns of the table, in millimetres from the left margin.
struct Column {
    double x;
    const char* heading;
};
// detail() picks these entries by index, so a column inserted or moved here needs the same change
// in the indexes there.
constexpr Column columns[] = {{2, "Время"},     {34, "Пользователь"}, {74, "Станция"},
                              {110, "Магазин"}, {150, "Действие"},    {188, "Изделие"},
                              {232, "Было"},    {248, "Стало"},       {262, "Отметка"}};

Band header(const QString& title) {
    Band band;
    band.height = 22;
    band.texts.push_back(label(0, 4, title).font(12, true).wide(275).centred());
    for (const Column& c : columns)
        band.texts.push_back(label(c.x, 15, QString::fromUtf8(c.heading)).font(9, true));
    band.lines = {hline(0, 275, 14), hline(0, 275, 21)};
    return band;
}

Band detail() {
    Band band;
    band.height = 5;
    const QString text20 = QStringLiteral("@s20");
    band.texts = {
        field(columns[0].x, 0, entryText([](const orders::HistoryEntry& e) {
                  return QDateTime::fromMSecsSinceEpoch(e.at).toString(
                      QStringLiteral("dd.MM.yy hh:mm:ss"));
              }),
              QStringLiteral("@s17")),
        field(columns[1].x, 0, entryText([](const orders::HistoryEntry& e) {
                  return e.web ? QStringLiteral("%1 (сайт)").arg(e.login) : e.login;
              }),
              text20)
            .wide(38)
            .fitting(),
        field(columns[2].x, 0, recordField(IST::STANCIJA), text20).wide(34).fitting(),
        field(columns[3].x, 0, recordField(IST::MAGAZIN), text20).wide(38).fitting(),
        field(columns[4].x, 0,
              entryText([](const orders::HistoryEntry& e) { return orders::actionText(e.what); }),
              QStringLiteral("@s25"))
            .wide(36)
            .fitting(),
        field(columns[5].x, 0, recordField(IST::LURM), QStringLiteral("@s25")).wide(42).fitting(),
        field(columns[6].x + 12, 0, entryText([](const orders::HistoryEntry& e) {
                  // Place 0 marks an entry that concerns no product place, and its quantities stay
                  // blank; with a place, a quantity of zero is printed as "0".
                  return e.place ? QString::number(e.before) : QString();
              }),
              QStringLiteral("@s9"))
            .wide(12)
            .right(),
        field(columns[7].x + 12, 0, entryText([](const orders::HistoryEntry& e) {
                  return e.place ? QString::number(e.after) : QString();
              }),
              QStringLiteral("@s9"))
            .wide(12)
            .right(),
        field(columns[8].x, 0, entryText([](const orders::HistoryEntry& e) {
                  return e.late ? QStringLiteral("после закрытия") : QString();
              }),
              QStringLiteral("@s15")),
    };
    return band;
}

} // namespace

QString historyTitle(const HistoryScope& scope) {
    QString title = scope.order != 0
                        ? QStringLiteral("История заявки магазина %1 на %2")
                              .arg(scope.shop, shownDay(scope.day))
                        : QStringLiteral("История заявок на %1").arg(shownDay(scope.day));
    // The user is named only for a whole day. No login means every user and adds nothing; a login
    // that is present but empty adds "(без входа)".
    if (scope.order == 0 && scope.login)
        title += QStringLiteral(", пользователь %1")
                     .arg(scope.login->isEmpty() ? QStringLiteral("(без входа)") : *scope.login);
    return title;
}

ReportLayout orderHistoryLayout(const QString& title) {
    ReportLayout layout;
    layout.module = QStringLiteral("HISTORY");
    layout.name = QStringLiteral("P1$REPORT");
    layout.title = title;
    layout.page.orientation = QPageLayout::Landscape;
    layout.page.left = 10;
    layout.pageHeader = header(title);
    layout.detail = detail();
    return layout;
}

ReportJob orderHistoryJob(const HistoryScope& scope) {
    ReportJob job;
    job.input.data = scope.day;
    job.tables = {Table::Istorija};
    job.scanned = Table::Istorija;
    if (scope.order != 0) {
        // The order's position is a number of the document's own: written into the filter
        // as a constant, which the filter compiler binds as a value.
        job.key = IST::ZAJ_KEY;
        job.filter = QStringLiteral("IST:zajavka = %1").arg(scope.order);
    } else {
        job.key = IST::DATA_KEY;
        job.filter = QStringLiteral("IST:data = data");
        if (scope.login) {
            // The login travels in the input's `mag`, the name the filter compares with, instead
            // of being written into the filter text, so its characters cannot change the filter's
            // meaning. An empty login still narrows the run.
            job.input.mag = *scope.login;
            job.filter += QStringLiteral(" and IST:kto = mag");
        }
    }
    job.estimate = Estimate::fixed(500);
    job.perCycle = 100;
    const QString title = historyTitle(scope);
    // The title is captured by value, since `scope` is a reference that may be gone when the
    // layout is built.
    job.layout = [title] { return orderHistoryLayout(title); };
    return job;
}

} // namespace lurm
