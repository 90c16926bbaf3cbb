/*
 * Builds the correction invoice of one shop for a day, setting each delivered line against what
 * the shop returned of that product. correctionInvoiceJob() selects the day's lines and hands over
 * two callbacks: one makes the layout, the other, computeLine(), fills the row's CorrectionValue
 * slots. The detail band prints those slots and the layout's totals sum them for the footer, so a
 * slot that computeLine() does not set has nothing to show in either. The bands share one set of
 * column borders, repeated as numbers in the titles, the detail and the footer.
 */
#include "reports/correction_invoice.h"

#include "data/filter.h"
#include "data/record.h"
#include "data/store.h"
#include "reports/invoice.h"

#include <algorithm>

namespace lurm {

using namespace reports;

namespace {

// The column borders of the table, from the line number to the decrease with VAT.
const std::vector<double> columns = {1,   8,   58,  67,  82,  97,  111, 134,
                                     157, 180, 191, 211, 231, 251, 271};
// Equals the last entry of `columns`; the horizontal rules end here, so the two must change
// together.
constexpr double tableRight = 271;

// The band starts at 10 and is 50 high, so it ends at 60, just short of the bodyTop of 62 set in
// correctionInvoiceLayout(). A taller header needs a larger bodyTop too.
Band pageHeader(const SupplierRequisites& supplier) {
    Band band;
    band.top = 10;
    band.height = 50;
    band.texts.push_back(label(13, 0, QStringLiteral("Корректировочный счет-фактура №")).strong());
    band.texts.push_back(field(75, 0, inputNumber(), QStringLiteral("@s7")).wide(20).right());
    band.texts.push_back(label(98, 0, QStringLiteral("от")).strong());
    band.texts.push_back(field(104, 0, inputDate(), QStringLiteral("@d6.")).wide(22).right());
    band.texts.push_back(label(13, 5, QStringLiteral("к счету-фактуре № ________ от")).size(8));
    band.texts.push_back(field(56, 5, inputDate(), QStringLiteral("@d6.")).size(8));

    // The supplier as the day's invoice names it, without the shipment's lines: a
    // correction ships nothing.
    const QStringList lines = invoiceSupplierLines(supplier).mid(0, 8);
    // One height for each of the at most eight lines kept above; keeping more lines without adding
    // heights would read past the end of this array.
    const double supplierY[] = {11, 16, 20, 25, 29, 33, 38, 42};
    for (int i = 0; i < lines.size(); ++i) {
        TextItem line = label(13, supplierY[i], lines[i]);
        band.texts.push_back(i == 0 ? std::move(line).strong() : std::move(line).size(8));
    }

    band.texts.push_back(label(153, 11, QStringLiteral("Покупатель")).strong());
    band.texts.push_back(field(179, 11, inputShop(), QStringLiteral("@s20")).wide(38).strong());
    struct Place {
        double x, y, valueX;
    };
    // Paired by index with invoiceBuyerRequisites(), so the order here must follow the order
    // there. The second and third share the row at 22, side by side. The loop stops at the shorter
    // of the two lists, so a ninth requisite would not be printed.
    const Place places[] = {{153, 17, 173}, {153, 22, 173}, {196, 22, 204}, {153, 27, 159},
                            {153, 32, 168}, {153, 37, 184}, {153, 42, 183}, {153, 47, 179}};
    const auto requisites = invoiceBuyerRequisites();
    for (std::size_t i = 0; i < requisites.size() && i < std::size(places); ++i) {
        const BuyerRequisite& r = requisites[i];
        const Place& at = places[i];
        band.texts.push_back(label(at.x, at.y, QString::fromUtf8(r.label)).font(8, true));
        band.texts.push_back(
            field(at.valueX, at.y, r.value, QString::fromLatin1(r.picture)).size(8));
    }
    return band;
}

// Two rows of titles: what a group of columns holds, then each column's own.
Band titles() {
    Band band;
    band.height = 14;
    // Centres a text between two column borders. The borders are passed as numbers, so moving one
    // in `columns` means moving its titles here as well.
    const auto title = [&band](double from, double to, double y, const char* text, int size) {
        band.texts.push_back(
            label(from, y, QString::fromUtf8(text)).size(size).wide(to - from).centred());
    };
    // Columns titled across both rows.
    title(1, 8, 5, "№", 10);
    title(8, 58, 5, "Наименование товара", 10);
    title(58, 67, 3, "Ед.", 8);
    title(58, 67, 7, "изм.", 8);
    title(97, 111, 3, "Цена,", 8);
    title(97, 111, 7, "руб.", 8);
    title(180, 191, 3, "Ставка", 7);
    title(180, 191, 7, "НДС, %", 7);
    title(251, 271, 3, "Всего с НДС:", 7);
    title(251, 271, 7, "уменьшение", 7);
    // Groups, and their columns under them.
    title(67, 97, 2, "Количество", 8);
    title(111, 180, 2, "Сумма без НДС", 8);
    title(191, 251, 2, "Сумма НДС", 8);
    // Draws the rule between a group's title and its column titles, from the group's left border
    // to its right one: 67 to 97, 111 to 180 and 191 to 251.
    for (double from : {67.0, 111.0, 191.0}) {
        const double to = from == 67.0 ? 97 : from == 111.0 ? 180 : 251;
        band.lines.push_back(hline(from, to, 6.5));
    }
    title(67, 82, 8.5, "до", 8);
    title(82, 97, 8.5, "после", 8);
    title(111, 134, 8.5, "до", 8);
    title(134, 157, 8.5, "после", 8);
    title(157, 180, 8.5, "уменьшение", 8);
    title(191, 211, 8.5, "до", 8);
    title(211, 231, 8.5, "после", 8);
    title(231, 251, 8.5, "уменьшение", 8);
    band.lines.push_back(hline(1, tableRight, 1));
    band.lines.push_back(hline(1, tableRight, band.height));
    // The borders inside a group start under its title.
    for (double x : columns) {
        // These are the borders that divide a group, such as 82 between 67 and 97; drawn from the
        // top they would cut through the group's title. Comparing doubles exactly works because
        // both sides are the same whole numbers, so a border changed in `columns` must be changed
        // here too.
        const bool insideGroup = x == 82 || x == 134 || x == 157 || x == 211 || x == 231;
        band.lines.push_back(vline(x, insideGroup ? 6.5 : 1, band.height));
    }
    return band;
}

Band detail(int count) {
    Band band;
    band.height = 7;
    const double y = 1.5;
    // The x of 0 is the same for every column; the place comes from the two borders given to
    // fittedInColumn().
    const auto value = [y](int v, double from, double to, const QString& picture) {
        return fittedInColumn(field(0, y, computedValue(v), picture), from, to);
    };
    // The line number is the running count total, printed while it grows. The pieces before the
    // correction come straight from the order line, the price and VAT rate from the joined
    // product, and the other figures from the slots computeLine() filled.
    band.texts = {
        totalField(1, y, count, QStringLiteral("@s3")).wide(7).centred(),
        field(9, y, recordField(PRA::LURM), QStringLiteral("@s25")).wide(48).fitting(),
        field(58, y, joinedField(Table::Lurm, LUR::STYC), QStringLiteral("@s3")).wide(9).centred(),
        fittedInColumn(field(0, y, recordField(PRA::SHTUK), piecesPicture), 67, 82),
        value(CorrectionValue::After, 82, 97, piecesPicture),
        fittedInColumn(field(0, y, joinedField(Table::Lurm, LUR::CENA1), QStringLiteral("@n4.2b")),
                       97, 111),
        value(CorrectionValue::AmountBefore, 111, 134, moneyPicture),
        value(CorrectionValue::AmountAfter, 134, 157, moneyPicture),
        value(CorrectionValue::AmountDecrease, 157, 180, moneyPicture),
        field(
            180, y,
            [](const ReportRow& r) {
                return Value(QString::number(r.joined(Table::Lurm).number(LUR::NDS)));
            },
            QStringLiteral("@s2"))
            .wide(11)
            .centred(),
        value(CorrectionValue::VatBefore, 191, 211, moneyPicture),
        value(CorrectionValue::VatAfter, 211, 231, moneyPicture),
        value(CorrectionValue::VatDecrease, 231, 251, moneyPicture),
        value(CorrectionValue::WithVatDecrease, 251, 271, moneyPicture),
    };
    band.columnLines = columns;
    band.lines = {hline(1, tableRight, 0), hline(1, tableRight, 7)};
    return band;
}

// Holds the numbers that addTotal() gave the totals, not the sums themselves; footer() uses them
// to name the total each cell prints.
struct Totals {
    int before, after, amountBefore, amountAfter, amountDecrease, vatBefore, vatAfter, vatDecrease,
        withVatDecrease;
};

// Each sum stands between the same borders as its detail column. Price and VAT rate get no sum,
// since adding them up would mean nothing.
Band footer(const Totals& t) {
    Band band;
    band.height = 42;
    const double y = 2;
    const auto total = [y](int n, double from, double to, const QString& picture) {
        return fittedInColumn(totalField(0, y, n, picture), from, to);
    };
    band.texts = {
        label(4, 2, QStringLiteral("Итого :")),
        total(t.before, 67, 82, piecesTotalPicture),
        total(t.after, 82, 97, piecesTotalPicture),
        total(t.amountBefore, 111, 134, moneyTotalPicture),
        total(t.amountAfter, 134, 157, moneyTotalPicture),
        total(t.amountDecrease, 157, 180, moneyTotalPicture),
        total(t.vatBefore, 191, 211, moneyTotalPicture),
        total(t.vatAfter, 211, 231, moneyTotalPicture),
        total(t.vatDecrease, 231, 251, moneyTotalPicture),
        total(t.withVatDecrease, 251, 271, moneyTotalPicture),
        label(5, 14, QStringLiteral("Руководитель предприятия")),
        label(168, 14, QStringLiteral("Гл.бухгалтер")),
        label(116, 22, QStringLiteral("М.П.")).font(14, true),
    };
    band.lines = {hline(1, tableRight, 8), hline(50, 85, 19), hline(192, 227, 19)};
    // The borders at 8 and 58 are left out, so the first three columns and the unit's join into
    // one wide cell for the caption.
    for (double x :
         {1.0, 67.0, 82.0, 97.0, 111.0, 134.0, 157.0, 180.0, 191.0, 211.0, 231.0, 251.0, 271.0})
        band.lines.push_back(vline(x, 0, 8));
    return band;
}

// What the shop returned that day of the line's product (at most the line's pieces). A
// read that fails credits nothing: the document shows the delivery unchanged.
Decimal returnedOf(const ReportRow& row, Decimal delivered) {
    // `mag` and `data` in the filter are variables taken from the run's input, so the returns are
    // those of the shop and day the document was asked for.
    const CompiledFilter ofDay =
        compileFilter(QStringLiteral("(VOZ:magazin=mag and VOZ:data=data)"), Table::Vozvrat,
                      parameterVariables(row.input()));
    std::vector<GroupSum> products;
    std::int64_t lines = 0;
    // Adds up the pieces by product, so several return lines of one product count as one sum. This
    // is read from the store again for each order line.
    if (Store::instance()
            .sumBy(Table::Vozvrat, ofDay.filter, VOZ::LURM, VOZ::SHTUK, products, lines, false)
            .failed())
        return Decimal();
    // Trailing blanks are cut from the order line's product name before it is compared with the
    // group's value.
    const QString product = trimmedRight(row.record.text(PRA::LURM));
    for (const GroupSum& p : products)
        if (p.value == product)
            return std::min(p.sum, delivered);
    // A product with no returns gets zero, so its line is still printed, with equal figures before
    // and after and decreases of zero.
    return Decimal();
}

// The look-ups come first because the price and the VAT rate are read from the joined product.
// With 20 pieces delivered, 3 returned and a price of 30, 17 are kept, and invoiceAmounts() is
// given 600 for before and 510 for after.
void computeLine(ReportRow& row) {
    lookUpProduct(row);
    lookUpShop(row);
    const Decimal delivered = row.record.decimal(PRA::SHTUK);
    const Decimal back = returnedOf(row, delivered);
    const Decimal kept = delivered - back;
    const Record& product = row.joined(Table::Lurm);
    const Decimal price = product.decimal(LUR::CENA1);
    const int rate = int(product.number(LUR::NDS));
    // Before and after as the day's invoice would compute each, at the product's VAT rate,
    // each rounded to kopecks; the decrease is their difference, so that the columns add
    // up on the page.
    const InvoiceAmounts before = invoiceAmounts(price * delivered, rate);
    const InvoiceAmounts after = invoiceAmounts(price * kept, rate);
    row.setValue(CorrectionValue::Returned, back);
    row.setValue(CorrectionValue::After, kept);
    row.setValue(CorrectionValue::AmountBefore, before.amount);
    row.setValue(CorrectionValue::AmountAfter, after.amount);
    row.setValue(CorrectionValue::AmountDecrease, before.amount - after.amount);
    row.setValue(CorrectionValue::VatBefore, before.vat);
    row.setValue(CorrectionValue::VatAfter, after.vat);
    row.setValue(CorrectionValue::VatDecrease, before.vat - after.vat);
    row.setValue(CorrectionValue::WithVatDecrease, before.withVat - after.withVat);
}

} // namespace

// The totals are added before the bands are built, because detail() and footer() take their
// numbers.
ReportLayout correctionInvoiceLayout(const SupplierRequisites& supplier) {
    ReportLayout layout;
    layout.module = QStringLiteral("CORRECTION_INVOICE");
    layout.name = QStringLiteral("P1$REPORT");
    layout.page.orientation = QPageLayout::Landscape;
    // A4 landscape is 297 mm wide, which leaves 26 mm beside the table, 13 on each side.
    layout.page.left = 13; // the 271 mm of the table in the middle of the sheet
    layout.page.bodyTop = 62;
    const int count = layout.addTotal(TotalDef::count(-1));
    const auto sumOf = [&](int value) {
        // `value` is captured by copy because the total keeps this function after sumOf() has
        // returned.
        return layout.addTotal(
            TotalDef::sum([value](const ReportRow& r) { return r.value(value); }, -1));
    };
    Totals totals{};
    // Summed from the order line's own field, as the detail prints it; the other sums read
    // computed slots.
    totals.before = layout.addTotal(
        TotalDef::sum([](const ReportRow& r) { return r.record.decimal(PRA::SHTUK); }, -1));
    totals.after = sumOf(CorrectionValue::After);
    totals.amountBefore = sumOf(CorrectionValue::AmountBefore);
    totals.amountAfter = sumOf(CorrectionValue::AmountAfter);
    totals.amountDecrease = sumOf(CorrectionValue::AmountDecrease);
    totals.vatBefore = sumOf(CorrectionValue::VatBefore);
    totals.vatAfter = sumOf(CorrectionValue::VatAfter);
    totals.vatDecrease = sumOf(CorrectionValue::VatDecrease);
    totals.withVatDecrease = sumOf(CorrectionValue::WithVatDecrease);
    layout.pageHeader = pageHeader(supplier);

    Group shop;
    // The titles and the totals belong to the shop's group. The job selects a single shop, so they
    // frame the whole table.
    shop.breakValue = [](const ReportRow& r) { return r.record.text(PRA::MAGAZIN); };
    shop.header = titles();
    shop.footer = footer(totals);
    layout.groups.push_back(std::move(shop));
    layout.detail = detail(count);
    return layout;
}

ReportJob correctionInvoiceJob(ReportInput input, const SupplierRequisites& supplier) {
    // The returns table is listed with the others because returnedOf() reads it for each line,
    // although it is not joined to the row.
    ReportJob job =
        dayLinesJob(ShopScope::OneShop, PRA::LUR_KEY,
                    {Table::Prais, Table::Vozvrat, Table::Lurm, Table::Magazin}, std::move(input));
    // The title is made from job.input, since `input` has already been moved into the job. The
    // supplier is captured by copy because the layout is made later, when the caller's reference
    // may be gone.
    job.layout = [supplier, title = numberedTitle(QStringLiteral("Корректировочный счет-фактура"),
                                                  job.input)] {
        ReportLayout layout = correctionInvoiceLayout(supplier);
        layout.title = title;
        return layout;
    };
    job.perRecord = computeLine;
    return job;
}

} // namespace lurm
