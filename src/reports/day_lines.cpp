#include "reports/day_lines.h"

#include "data/record.h"
#include "data/store.h"
#include "text/dates.h"

namespace lurm {

using namespace reports;

ReportJob dayLinesJob(ShopScope scope, int oneShopKey, std::vector<Table> tables,
                      ReportInput input) {
    const bool all = scope == ShopScope::AllShops;
    ReportJob job;
    job.tables = std::move(tables);
    job.scanned = Table::Prais;
    job.key = all ? PRA::MAG_KEY : oneShopKey;
    job.filter =
        all ? QStringLiteral("PRA:data=data") : QStringLiteral("PRA:magazin=mag and PRA:data=data");
    job.estimate = Estimate::fixed(500);
    job.perCycle = 25;
    job.input = std::move(input);
    return job;
}

void lookUpProduct(ReportRow& row) {
    Record& product = row.join(Table::Lurm);
    product.setText(LUR::LURM, row.record.text(PRA::LURM));
    if (Store::instance().get(product, LUR::LUR_KEY) != 0)
        product.clear();
}

void lookUpShop(ReportRow& row) {
    // The lines of a day come shop by shop: a line of the shop the line before found keeps
    // the record that look-up read.
    const QString name = row.record.text(PRA::MAGAZIN);
    if (!name.isEmpty() && row.joined(Table::Magazin).text(MAG::MAGAZIN) == name)
        return;
    Record& shop = row.join(Table::Magazin);
    shop.setText(MAG::MAGAZIN, name);
    if (Store::instance().get(shop, MAG::MAG_KEY) != 0)
        shop.clear();
}

Band columnTitles(std::span<const ColumnTitle> titles) {
    Band band;
    band.height = 12;
    if (titles.empty())
        return band;
    for (const ColumnTitle& t : titles) {
        const double width = t.to - t.from;
        if (t.second) {
            band.texts.push_back(
                label(t.from, 1.8, QString::fromUtf8(t.first)).wide(width).centred());
            band.texts.push_back(
                label(t.from, 6.2, QString::fromUtf8(t.second)).wide(width).centred());
        } else {
            band.texts.push_back(
                label(t.from, 4, QString::fromUtf8(t.first)).wide(width).centred());
        }
        band.lines.push_back(vline(t.from, 1, band.height));
    }
    const double left = titles.front().from;
    const double right = titles.back().to;
    band.lines.push_back(vline(right, 1, band.height));
    band.lines.push_back(hline(left, right, 1));
    band.lines.push_back(hline(left, right, band.height));
    return band;
}

TextItem fittedInColumn(TextItem item, double from, double to) {
    item.x = from + 0.5;
    return std::move(item).wide(to - from - 1.5).right().fitting();
}

RowReader inputDate() {
    return [](const ReportRow& row) { return Value(DayNumber{row.input().data}); };
}

RowReader inputNumber() {
    return [](const ReportRow& row) { return Value(row.input().nomer); };
}

RowReader inputShippingNumber() {
    return [](const ReportRow& row) {
        const QString& number = row.input().nomnak;
        return Value(trimmedRight(number).isEmpty() ? row.input().nomer : number);
    };
}

RowReader inputShippingDate() {
    return [](const ReportRow& row) {
        const std::int64_t day = row.input().datnak;
        return Value(DayNumber{day == 0 ? row.input().data : day});
    };
}

RowReader inputShop() {
    return [](const ReportRow& row) { return Value(row.input().mag); };
}

QString titleDate(std::int64_t day) {
    return dates::toDate(day).toString(QStringLiteral("dd.MM.yyyy"));
}

QString numberedTitle(const QString& kind, const ReportInput& input) {
    return QStringLiteral("%1 № %2 от %3").arg(kind, input.nomer.trimmed(), titleDate(input.data));
}

} // namespace lurm
