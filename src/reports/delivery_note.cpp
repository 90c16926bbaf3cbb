#include "reports/delivery_note.h"

#include "data/record.h"

namespace lurm {

using namespace reports;

namespace {

// A return line is laid out as an order line, so that the note prints either: the same
// field numbers read the same values.
static_assert(int(VOZ::DATA) == int(PRA::DATA) && int(VOZ::REGION) == int(PRA::REGION) &&
              int(VOZ::MAGAZIN) == int(PRA::MAGAZIN) && int(VOZ::LURM) == int(PRA::LURM) &&
              int(VOZ::SHTUK) == int(PRA::SHTUK));

// What the note accompanies: bread going to the shop, or coming back from it.
enum class NoteKind { Delivery, Return };

// The right copy's tables stand this far to the right of the left copy's.
constexpr double copyOffset = 150;

// The column borders of the table of one copy, from the line number to the amount.
const std::vector<double> columns = {1, 8, 62, 73, 83, 93, 104, 115, 134};

// Adds `item` at its place in the left copy and again at `rightX` in the right copy
// (the heading's two copies are not simply shifted: the designed places differ).
void addBoth(Band& band, TextItem item, double rightX) {
    TextItem right = item;
    right.x = rightX;
    band.texts.push_back(std::move(item));
    band.texts.push_back(std::move(right));
}

Band pageHeader(ShopScope scope, NoteKind kind, const SupplierRequisites& supplier, int page) {
    const bool all = scope == ShopScope::AllShops;
    Band band;
    band.top = 10;
    band.height = 32;
    const QString company = QStringLiteral("ООО \"КОРУН\"");
    addBoth(band, label(2, 1, company), 153);
    // The address and telephone end at the copy's right edge however long they are.
    addBoth(band, label(89, 0, supplier.postalAddress()).size(8).wide(45).right(), 239);
    addBoth(band,
            label(115, 5, QStringLiteral("тел. ") + supplier.phoneFax).size(8).wide(19).right(),
            265);
    addBoth(band, label(2, 7, QStringLiteral("\"КОРУН\" значит лучшее !")).strong(), 153);
    if (all) {
        addBoth(band, label(45, 13, QStringLiteral("НАКЛАДНАЯ №")).font(14, true), 192);
        // The number and the page number read as one: "0042" on page 3 is "00423".
        addBoth(band,
                field(84, 14, inputNumber(), QStringLiteral("@s7"))
                    .followedBy(page, pageNumberPicture)
                    .wide(20)
                    .right(),
                231);
    } else if (kind == NoteKind::Return) {
        // The longer title ends where the delivery note's does, before the number.
        addBoth(band, label(12, 13, QStringLiteral("НАКЛАДНАЯ НА ВОЗВРАТ №")).font(14, true), 159);
        addBoth(band, field(90, 14, inputNumber(), QStringLiteral("@s7")), 236);
    } else {
        addBoth(band, label(50, 13, QStringLiteral("НАКЛАДНАЯ №")).font(14, true), 196);
        addBoth(band, field(90, 14, inputNumber(), QStringLiteral("@s7")), 236);
    }
    addBoth(band, label(107, 13, QStringLiteral("от")).font(12, true), 254);
    addBoth(band, field(113, 14, inputDate(), QStringLiteral("@d6.")).right(), 260);
    const double x = all ? 45 : 50;
    const double rightX = all ? 192 : 196;
    if (kind == NoteKind::Return) {
        // The bread comes back from the shop to the bakery.
        addBoth(band, label(x, 20, QStringLiteral("Кому :         ") + company).font(12, true),
                rightX);
        addBoth(band, label(x, 26, QStringLiteral("От кого :")).font(12, true), rightX);
        addBoth(band, field(71, 26, inputShop(), QStringLiteral("@s20")), 217);
        return band;
    }
    addBoth(band, label(x, 20, QStringLiteral("Кому :")).font(12, true), rightX);
    if (all)
        addBoth(band, field(62, 20, recordField(PRA::MAGAZIN), QStringLiteral("@s20")), 209);
    else
        addBoth(band, field(67, 20, inputShop(), QStringLiteral("@s20")), 213);
    addBoth(band, label(x, 26, QStringLiteral("От кого :         ") + company).font(12, true),
            rightX);
    return band;
}

// The column titles, centred in their columns, in a box with the column borders.
Band titles() {
    static const ColumnTitle all[] = {
        {1, 8, "№"},
        {8, 62, "Наименование изделия"},
        {62, 73, "Вес"},
        {73, 83, "Сорт"},
        {83, 93, "Ед.", "изм."},
        {93, 104, "Колич"},
        {104, 115, "Цена", "руб."},
        {115, 134, "Сумма"},
    };
    Band band = columnTitles(all);
    band.copyOffsets = {copyOffset};
    return band;
}

Band detail(int count) {
    Band band;
    band.height = 6;
    band.texts = {
        totalField(1, 1, count, QStringLiteral("@s3")).wide(7).centred(),
        field(9, 1, recordField(PRA::LURM), QStringLiteral("@s25")).wide(52).fitting(),
        field(62, 1, joinedField(Table::Lurm, LUR::VES), QStringLiteral("@n4.2b")).wide(10).right(),
        field(73, 1, joinedField(Table::Lurm, LUR::SORT), QStringLiteral("@s3")).wide(10).centred(),
        field(83, 1, joinedField(Table::Lurm, LUR::STYC), QStringLiteral("@s3")).wide(10).centred(),
        fittedInColumn(field(0, 1, recordField(PRA::SHTUK), piecesPicture), 93, 104),
        field(104, 1, joinedField(Table::Lurm, LUR::CENA), QStringLiteral("@n4.2b"))
            .wide(10)
            .right(),
        fittedInColumn(field(0, 1, computedValue(NoteValue::Amount), moneyPicture), 115, 134),
    };
    band.columnLines = columns;
    // Ruled above and below, so that a note continued on a new page has its grid closed
    // at the top as well.
    band.lines = {hline(1, 134, 0), hline(1, 134, 6)};
    band.copyOffsets = {copyOffset};
    return band;
}

// "В том числе НДС 10%" under a note whose lines share one rate; a note of several
// rates says only what its VAT part is.
RowReader vatLabel(std::shared_ptr<const ShopRates> rates) {
    return [rates](const ReportRow& r) {
        const auto shop =
            rates ? rates->find(foldKey(r.record.text(PRA::MAGAZIN))) : ShopRates::const_iterator{};
        if (!rates || shop == rates->end() || shop->second.size() != 1)
            return Value(QStringLiteral("В том числе НДС"));
        return Value(QStringLiteral("В том числе НДС %1%").arg(*shop->second.begin()));
    };
}

Band footer(int amounts, int vat, std::shared_ptr<const ShopRates> rates) {
    Band band;
    band.height = 42;
    band.texts = {
        label(4, 1, QStringLiteral("ИТОГО :")),
        totalField(116, 1, amounts, moneyTotalPicture).wide(17).right(),
        field(4, 10, vatLabel(std::move(rates)), QStringLiteral("@s20")),
        totalField(116, 10, vat, moneyTotalPicture).wide(17).right(),
        label(6, 23, QStringLiteral("ДИРЕКТОР")),
        label(75, 23, QStringLiteral("ОТПУСТИЛ")),
        label(6, 32, QStringLiteral("ГЛ.БУХГАЛТЕР")),
        label(75, 32, QStringLiteral("ПРИНЯЛ")),
    };
    band.lines = {hline(27, 62, 27), hline(95, 130, 27), hline(31, 66, 35), hline(95, 130, 35)};
    band.copyOffsets = {copyOffset};
    return band;
}

// Looks up the line's product and computes the amount and its VAT part, each rounded to
// kopecks; `rates` gathers the product's VAT rate.
void computeLine(ReportRow& row, ShopRates& rates) {
    lookUpProduct(row);
    const Record& product = row.joined(Table::Lurm);
    if (!product.text(LUR::LURM).isEmpty()) // a line of a product gone has no VAT
        rates[foldKey(row.record.text(PRA::MAGAZIN))].insert(product.number(LUR::NDS));
    const Decimal pieces = row.record.decimal(PRA::SHTUK);
    const Decimal price = product.decimal(LUR::CENA);
    const Decimal vat = price - product.decimal(LUR::CENA1);
    row.setValue(NoteValue::Amount, (price * pieces).rounded(2));
    row.setValue(NoteValue::Vat, (vat * pieces).rounded(2));
}

} // namespace

namespace {

ReportLayout noteLayout(ShopScope scope, NoteKind kind, const SupplierRequisites& supplier,
                        std::shared_ptr<const ShopRates> rates) {
    const bool all = scope == ShopScope::AllShops;
    ReportLayout layout;
    layout.module = kind == NoteKind::Return ? QStringLiteral("RETURN_NOTE")
                    : all                    ? QStringLiteral("LURM042")
                                             : QStringLiteral("LURM006");
    layout.name = QStringLiteral("P1$REPORT");
    layout.page.orientation = QPageLayout::Landscape;
    layout.page.left = 5; // the 287 mm of the two copies in the middle of the sheet
    layout.page.bodyTop = 45;
    // The notes of the day restart their numbering and sums with every shop.
    const int reset = all ? 0 : -1;
    const int page = layout.addTotal(TotalDef::pageNumber());
    const int count = layout.addTotal(TotalDef::count(reset));
    const int amounts = layout.addTotal(
        TotalDef::sum([](const ReportRow& r) { return r.value(NoteValue::Amount); }, reset));
    const int vat = layout.addTotal(
        TotalDef::sum([](const ReportRow& r) { return r.value(NoteValue::Vat); }, reset));
    layout.pageHeader = pageHeader(scope, kind, supplier, page);

    Group shop;
    shop.breakValue = [](const ReportRow& r) { return r.record.text(PRA::MAGAZIN); };
    shop.header = titles();
    shop.footer = footer(amounts, vat, std::move(rates));
    shop.newPageAfterFooter = all;
    layout.groups.push_back(std::move(shop));
    layout.detail = detail(count);
    return layout;
}

} // namespace

ReportLayout deliveryNoteLayout(ShopScope scope, const SupplierRequisites& supplier,
                                std::shared_ptr<const ShopRates> rates) {
    return noteLayout(scope, NoteKind::Delivery, supplier, std::move(rates));
}

ReportLayout returnNoteLayout(const SupplierRequisites& supplier,
                              std::shared_ptr<const ShopRates> rates) {
    return noteLayout(ShopScope::OneShop, NoteKind::Return, supplier, std::move(rates));
}

ReportJob deliveryNoteJob(ShopScope scope, ReportInput input, const SupplierRequisites& supplier) {
    ReportJob job = dayLinesJob(scope, PRA::LUR_KEY, {Table::Prais, Table::Lurm}, std::move(input));
    auto rates = std::make_shared<ShopRates>();
    job.layout = [scope, supplier, rates,
                  title = numberedTitle(QStringLiteral("Накладная"), job.input)] {
        ReportLayout layout = deliveryNoteLayout(scope, supplier, rates);
        layout.title = title;
        return layout;
    };
    job.perRecord = [rates](ReportRow& row) { computeLine(row, *rates); };
    return job;
}

ReportJob returnNoteJob(ReportInput input, const SupplierRequisites& supplier) {
    ReportJob job;
    job.tables = {Table::Vozvrat, Table::Lurm};
    job.scanned = Table::Vozvrat;
    job.key = VOZ::LUR_KEY;
    job.filter = QStringLiteral("VOZ:magazin=mag and VOZ:data=data");
    job.estimate = Estimate::fixed(500);
    job.perCycle = 25;
    job.input = std::move(input);
    auto rates = std::make_shared<ShopRates>();
    job.layout = [supplier, rates,
                  title = numberedTitle(QStringLiteral("Накладная на возврат"), job.input)] {
        ReportLayout layout = returnNoteLayout(supplier, rates);
        layout.title = title;
        return layout;
    };
    // The amounts of what comes back, at the prices and VAT rates of the delivery.
    job.perRecord = [rates](ReportRow& row) { computeLine(row, *rates); };
    return job;
}

} // namespace lurm
