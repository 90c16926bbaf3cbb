#include "reports/day_lines.h"

#include "data/dates.h"
#include "data/record.h"
#include "data/store.h"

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
    Record& shop = row.join(Table::Magazin);
    shop.setText(MAG::MAGAZIN, row.record.text(PRA::MAGAZIN));
    if (Store::instance().get(shop, MAG::MAG_KEY) != 0)
        shop.clear();
}

RowReader inputDate() {
    return [](const ReportRow& row) { return Value(DayNumber{row.input().data}); };
}

RowReader inputNumber() {
    return [](const ReportRow& row) { return Value(row.input().nomer); };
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
