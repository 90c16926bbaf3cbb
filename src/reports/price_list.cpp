#include "reports/price_list.h"

namespace lurm {

using namespace reports;

namespace {

Band header(const SupplierRequisites& supplier) {
    Band band;
    band.top = 5;
    band.height = 73;
    band.texts = {
        label(8, 4, QStringLiteral("ООО << КОРУН >>")).font(16, true),
        label(90, 6, QStringLiteral(" << КОРУН  -  ЗНАЧИТ  ЛУЧШЕЕ >>")).size(16),
        label(8, 13, supplier.postcodeTown).font(12, true),
        label(8, 19, supplier.street).font(12, true),
        label(8, 25, QStringLiteral("тел/факс ") + supplier.phoneFax).font(12, true),
        label(75, 33, QStringLiteral("ПРАЙС - ЛИСТ")).font(20, true),
        label(44, 44, QStringLiteral("на хлебо - булочные изделия"))
            .font(14, true)
            .wide(115)
            .centred(),
        label(81, 50, QStringLiteral("на ")).font(14, true).wide(13).centred(),
        field(
            98, 51, [](const ReportRow& row) { return Value(DayNumber{row.input().data}); },
            QStringLiteral("@d6.")),
        label(22, 65, QStringLiteral("Наименование")).font(12, true),
        label(78, 65, QStringLiteral("Вес")).font(12, true),
        label(93, 65, QStringLiteral("Цена")).font(12, true),
        label(105, 65, QStringLiteral("Сорт")).font(12, true),
        label(133, 65, QStringLiteral("Стандарт")).font(12, true),
    };
    band.lines = {hline(0, 188, 60)};
    return band;
}

Band detail(int count) {
    Band band;
    band.height = 5;
    band.texts = {
        // Five places rather than two, so that the hundredth product is not shown as 10.
        totalField(2, 0, count, QStringLiteral("@s5")).wide(8),
        field(17, 0, recordField(LUR::LURM), QStringLiteral("@s25")),
        field(79, 0, recordField(LUR::VES), QStringLiteral("@n4.2b")),
        field(96, 0, recordField(LUR::CENA), QStringLiteral("@n4.2b")),
        field(108, 0, recordField(LUR::SORT), QStringLiteral("@s3")),
        field(121, 0, recordField(LUR::STAND), QStringLiteral("@s35")).wide(66),
    };
    return band;
}

Band form() {
    Band band;
    band.top = 25;
    band.height = 220;
    band.lines = {vline(0, 40, 220), vline(188, 40, 220), hline(0, 188, 220)};
    return band;
}

} // namespace

ReportLayout priceListLayout(const SupplierRequisites& supplier) {
    ReportLayout layout;
    layout.module = QStringLiteral("LURM007");
    layout.name = QStringLiteral("P1$REPORT");
    layout.title = QStringLiteral("Прайс-лист");
    layout.page.orientation = QPageLayout::Portrait;
    layout.page.left = 11; // the 188 mm of the layout in the middle of the A4 sheet
    const int count = layout.addTotal(TotalDef::count());
    layout.pageHeader = header(supplier);
    layout.pageForm = form();
    layout.pageFooter = Band{225, 25, {}, {}};
    layout.detail = detail(count);
    return layout;
}

ReportJob priceListJob(std::int64_t date) {
    ReportJob job;
    job.input.data = date;
    job.tables = {Table::Lurm};
    job.scanned = Table::Lurm;
    job.key = LUR::LUR_KEY;
    job.estimate = Estimate::recordsInTable();
    job.perCycle = 25;
    job.layout = [] { return priceListLayout(supplier()); };
    return job;
}

} // namespace lurm
