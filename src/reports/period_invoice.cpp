/*
 * Prints one shop's invoice for a period on a portrait page, from the 30 places held in the run's
 * input. periodInvoiceJob sets up the scan and a callback that builds the layout;
 * periodInvoiceLayout has the add functions append texts and rules to a single header band. The
 * texts that depend on the run are readers, evaluated against the input when the page is printed.
 * Rows, totals and totals by rate all take their money from periodInvoiceRow, so they agree to the
 * kopeck.
 */
#include "reports/period_invoice.h"

#include "data/record.h"
#include "data/store.h"
#include "orders/orders.h"
#include "reports/invoice.h"
#include "reports/net_of_returns.h"

#include <optional>

namespace lurm {

using namespace reports;

namespace {

// Places are numbered from 1, so the loops over them run from 1 to `places`, and the same number
// goes into the input's arrays.
constexpr int places = 30;

// The column borders of the table, from the row number to the amount with VAT; the
// quantity is told three times: delivered, returned, and what remains to be paid for.
const std::vector<double> columns = {1, 9, 42, 50, 63, 75, 90, 107, 121, 138, 153, 175, 196};
constexpr double titlesTop = 54.5;
constexpr double rowsTop = 69.3; // the top of row 1; its text stands at 70
constexpr double rowHeight = 5;
// 69.3 + 30 * 5 = 219.3, just above the text of the totals, which stands at 220.
constexpr double totalsTop = rowsTop + places * rowHeight;

// The figures of a period run to millions: pictures wide enough for any quantity of a
// place (seven digits) at any price, so that no figure prints as '#'.
const QString quantityPicture = QStringLiteral("@n_7b");
const QString amountPicture = QStringLiteral("@n_12.2b");
const QString totalQuantityPicture = QStringLiteral("@n_9b");
const QString totalPicture = QStringLiteral("@n_14.2b");

// A figure right justified to end at `right`, where it was designed to stand, in the
// column whose left border is at `border`; one too wide for the column is printed
// smaller, clear of that border.
TextItem endingAt(TextItem item, double border, double right) {
    // The x the item came with is overwritten, which is why callers pass 0. For border 50 and
    // right edge 62 the box starts at 50.5 and is 11.5 wide.
    item.x = border + 0.5;
    return std::move(item).wide(right - item.x).right().fitting();
}

// The sum over the 30 places of one figure.
Decimal totalOf(const ReportInput& input, Decimal InvoiceAmounts::*figure) {
    // Adds up amounts already rounded row by row, so that the total equals the sum of the printed
    // rows. Two rows of 10.15 at 10 % carry 1.02 of VAT each and total 2.04, where the VAT on
    // 20.30 taken at once would be 2.03.
    Decimal sum = Decimal::fromUnits(0, 2);
    for (int k = 1; k <= places; ++k)
        sum += periodInvoiceRow(input, k).*figure;
    return sum;
}

void addHeading(Band& band, const SupplierRequisites& supplier) {
    band.texts.push_back(label(13, 0, QStringLiteral("Счет - фактура №")).strong());
    band.texts.push_back(field(46, 0, inputNumber(), QStringLiteral("@s7")).wide(16).right());
    band.texts.push_back(label(69, 0, QStringLiteral("от")).strong());
    // The invoice is dated with the last day of its period, the same `dk` that is printed after
    // "по" further down.
    band.texts.push_back(field(
                             76, 0,
                             [](const ReportRow& r) { return Value(DayNumber{r.input().dk}); },
                             QStringLiteral("@d6."))
                             .wide(22)
                             .right());
    band.texts.push_back(
        label(116, 1, QStringLiteral("Приложение №1 к Порядку ведения  журналов счетов-фактур"))
            .size(7));
    band.texts.push_back(
        label(116, 6, QStringLiteral("при расчетах по налогу на добавленную стоимость")).size(7));

    // One height for each line of invoiceSupplierLines(), matched by index. The loop below runs
    // over the lines, so this array must have at least as many entries as there are lines.
    const double supplierY[] = {5, 10, 14, 19, 23, 27, 32, 36, 40, 45, 49};
    const QStringList lines = invoiceSupplierLines(supplier);
    for (qsizetype i = 0; i < lines.size(); ++i)
        band.texts.push_back(i == 0 ? label(13, supplierY[i], lines[i]).strong()
                                    : label(13, supplierY[i], lines[i]).size(7));
    // Stands at the height of the tenth supplier line, the consignee's label at 45, and has to
    // move together with it.
    band.texts.push_back(field(47, 45, invoiceConsignee(), QStringLiteral("@s60")).size(7));

    // The buyer: the shop of the invoice, with its requisites.
    band.texts.push_back(label(117, 11, QStringLiteral("Покупатель")).strong());
    band.texts.push_back(field(142, 10, inputShop(), QStringLiteral("@s20")).strong());
    // Where each requisite of the buyer stands on the portrait page: its label, then
    // its value.
    struct Place {
        double x, y, valueX;
    };
    // Matched by index with invoiceBuyerRequisites(), so a change of order there moves values to
    // other spots here. The second and third entries share the line at 22. The loop stops at the
    // shorter of the two lists, so a requisite added there needs a spot here to be printed.
    const Place spots[] = {{117, 17, 136}, {117, 22, 136}, {158, 22, 165}, {117, 27, 123},
                           {117, 32, 132}, {117, 37, 150}, {117, 42, 147}, {117, 47, 142}};
    const auto requisites = invoiceBuyerRequisites();
    for (std::size_t i = 0; i < requisites.size() && i < std::size(spots); ++i) {
        const BuyerRequisite& q = requisites[i];
        const Place& at = spots[i];
        band.texts.push_back(label(at.x, at.y, QString::fromUtf8(q.label)).font(8, true));
        band.texts.push_back(
            field(at.valueX, at.y + 0.4, q.value, QString::fromLatin1(q.picture)).size(7));
    }

    // The period stands clear of the end of the payment document's line.
    band.texts.push_back(label(88, 50.3, QStringLiteral("с")).size(7));
    band.texts.push_back(field(
                             90, 50.3,
                             [](const ReportRow& r) { return Value(DayNumber{r.input().dn}); },
                             QStringLiteral("@d6."))
                             .font(7, true));
    band.texts.push_back(label(104, 50.3, QStringLiteral("по")).size(7));
    band.texts.push_back(field(
                             108, 50.3,
                             [](const ReportRow& r) { return Value(DayNumber{r.input().dk}); },
                             QStringLiteral("@d6."))
                             .font(7, true));
}

void addTitles(Band& band) {
    struct Title {
        double x;
        const char* first;
        const char* second;
    };
    const Title titles[] = {
        {10, "Наименование товара", nullptr},
        {43, "Ед.", "изм."},
        {51, "Отпу-", "щено"},
        {64, "Воз-", "врат"},
        {76, "Коли-", "чество"},
        {94, "Цена", "руб."},
        {109, "В т. ч.", "акциз"},
        {123, "Сумма", nullptr},
        {139, "Ставка", "НДС %"},
        {155, "Сумма НДС ", nullptr},
        {177, "Всего с НДС", nullptr},
    };
    band.texts.push_back(label(2, 59.5, QStringLiteral("№")).strong());
    for (const Title& t : titles) {
        // A title of two parts takes the heights 57.5 and 61.5; a single one stands between them
        // at 59.6.
        if (t.second) {
            band.texts.push_back(label(t.x, 57.5, QString::fromUtf8(t.first)).font(8, true));
            band.texts.push_back(label(t.x, 61.5, QString::fromUtf8(t.second)).font(8, true));
        } else {
            band.texts.push_back(label(t.x, 59.6, QString::fromUtf8(t.first)).font(8, true));
        }
    }
    band.lines.push_back(hline(columns.front(), columns.back(), titlesTop));
    // These borders end where the totals row begins; addTotals() draws its own, because that row
    // has fewer columns.
    for (double x : columns)
        band.lines.push_back(vline(x, titlesTop, totalsTop));
}

// This and returned() give the input's arrays the same signature as netQuantity(), so that one
// wrapper in addRows() serves all three quantity columns.
Decimal delivered(const ReportInput& input, int k) {
    return input.kol[k];
}

Decimal returned(const ReportInput& input, int k) {
    return input.returned[k];
}

void addRows(Band& band) {
    for (int k = 1; k <= places; ++k) {
        // The rule and the text advance separately: row 1 has its top at 69.3 and its text at 70,
        // row 30 at 214.3 and 215. A change of rowHeight therefore needs the same change in the 5
        // of `y`. Each row draws only its upper rule; the one under row 30 comes from addTotals().
        const double top = rowsTop + (k - 1) * rowHeight;
        const double y = 65 + 5 * k;
        // The readers run long after this loop has ended, so the place and the chosen figure are
        // captured by value. Each reader works out its row again from the input.
        const auto figure = [k](Decimal InvoiceAmounts::*f) {
            return [k, f](const ReportRow& r) { return Value(periodInvoiceRow(r.input(), k).*f); };
        };
        band.texts.push_back(label(1, y, QString::number(k)).size(8).wide(8).centred());
        band.texts.push_back(field(
                                 10, y + 0.4,
                                 [k](const ReportRow& r) { return Value(r.input().izd[k]); },
                                 QStringLiteral("@s25"))
                                 .size(7)
                                 .wide(31)
                                 .fitting());
        band.texts.push_back(field(
                                 43, y, [k](const ReportRow& r) { return Value(r.input().edi[k]); },
                                 QStringLiteral("@s3"))
                                 .size(8));
        const auto quantity = [k](Decimal (*of)(const ReportInput&, int)) {
            return [k, of](const ReportRow& r) { return Value(of(r.input(), k)); };
        };
        band.texts.push_back(
            endingAt(field(0, y, quantity(delivered), quantityPicture).size(8), 50, 62));
        band.texts.push_back(
            endingAt(field(0, y, quantity(returned), quantityPicture).size(8), 63, 74));
        band.texts.push_back(
            endingAt(field(0, y, quantity(netQuantity), quantityPicture).size(8), 75, 89));
        band.texts.push_back(field(
                                 95, y, [k](const ReportRow& r) { return Value(r.input().cen[k]); },
                                 QStringLiteral("@n4.2b"))
                                 .size(8)
                                 .wide(7)
                                 .right());
        band.texts.push_back(endingAt(
            field(0, y, figure(&InvoiceAmounts::amount), amountPicture).size(8), 121, 137));
        // The rate stands only on the rows of a product.
        band.texts.push_back(field(
                                 143, y,
                                 [k](const ReportRow& r) {
                                     // Trailing spaces are dropped before the test, so a name made
                                     // only of blanks counts as an empty place too.
                                     return Value(trimmedRight(r.input().izd[k]).isEmpty()
                                                      ? QString()
                                                      : r.input().nds[k].toString());
                                 },
                                 QStringLiteral("@s2"))
                                 .size(8));
        band.texts.push_back(
            endingAt(field(0, y, figure(&InvoiceAmounts::vat), amountPicture).size(8), 153, 172));
        band.texts.push_back(endingAt(
            field(0, y, figure(&InvoiceAmounts::withVat), amountPicture).size(8), 175, 194));
        band.lines.push_back(hline(columns.front(), columns.back(), top));
    }
}

void addTotals(Band& band) {
    const double y = 220;
    band.texts.push_back(label(12, y, QStringLiteral("Всего к оплате :")).size(8));
    // Wraps a sum over the whole input, as the wrapper in addRows() does for a single place. The
    // three sums keep the relation of the rows: delivered less returned is what remains.
    const auto quantity = [](Decimal (*of)(const ReportInput&)) {
        return [of](const ReportRow& r) { return Value(of(r.input())); };
    };
    band.texts.push_back(
        endingAt(field(0, y, quantity(totalOfPlaces), totalQuantityPicture).size(8), 50, 62));
    band.texts.push_back(
        endingAt(field(0, y, quantity(totalReturned), totalQuantityPicture).size(8), 63, 74));
    band.texts.push_back(
        endingAt(field(0, y, quantity(totalNet), totalQuantityPicture).size(8), 75, 89));
    const auto total = [](Decimal InvoiceAmounts::*f) {
        return [f](const ReportRow& r) { return Value(totalOf(r.input(), f)); };
    };
    band.texts.push_back(
        endingAt(field(0, y, total(&InvoiceAmounts::amount), totalPicture), 121, 137));
    band.texts.push_back(
        endingAt(field(0, y, total(&InvoiceAmounts::vat), totalPicture).size(8), 153, 171));
    band.texts.push_back(
        endingAt(field(0, y, total(&InvoiceAmounts::withVat), totalPicture).size(8), 175, 194));
    band.lines.push_back(hline(columns.front(), columns.back(), totalsTop));
    band.lines.push_back(hline(columns.front(), columns.back(), totalsTop + rowHeight));
    // The borders at 9 and 42 are left out, so that the caption has one cell from 1 to 50, across
    // the number, name and unit columns.
    for (double x : {1.0, 50.0, 63.0, 75.0, 90.0, 107.0, 121.0, 138.0, 153.0, 175.0, 196.0})
        band.lines.push_back(vline(x, totalsTop, totalsTop + rowHeight));
}

// The totals at each rate of the places with an amount, when they hold more than one.
RateSums periodRateSums(const ReportInput& input) {
    // A place whose amount is zero is passed over, whether it is empty, has no price or was
    // returned in full. Otherwise its rate could make an invoice of one rate look like one of two.
    RateSums sums;
    for (int k = 1; k <= places; ++k)
        if (const InvoiceAmounts a = periodInvoiceRow(input, k); !a.amount.isZero())
            addToRateSums(sums, int(input.nds[k].toWhole()), a);
    // With a single rate the totals row already says everything, so nothing is returned. Places at
    // 22 % and 10 % give two entries, and the map keeps them by ascending rate: 10 first, then 22.
    return sums.size() > 1 ? sums : RateSums{};
}

// Under the totals, in the room above the signatures: a line per rate.
void addRateTotals(Band& band) {
    // Room for six rates: the lines stand at 226, 231 and so on to 251, and the signatures begin
    // at 257.
    constexpr int lines = 6;
    for (int i = 0; i < lines; ++i) {
        const double y = 226 + 5 * i;
        const auto at = [i](const ReportRow& r) -> std::optional<std::pair<int, InvoiceAmounts>> {
            const RateSums sums = periodRateSums(r.input());
            if (i >= int(sums.size()))
                return std::nullopt;
            // The entry is returned as a copy, because the map it comes from ends with this call.
            return *std::next(sums.begin(), i);
        };
        band.texts.push_back(field(
                                 30, y,
                                 [at](const ReportRow& r) {
                                     const auto line = at(r);
                                     return Value(line ? rateTotalsLabel(line->first) : QString());
                                 },
                                 QStringLiteral("@s30"))
                                 .size(7));
        const auto figure = [at](Decimal InvoiceAmounts::*f) {
            return [at, f](const ReportRow& r) {
                const auto line = at(r);
                // A line without a rate gives a zero here, beside the empty text of its label.
                return Value(line ? line->second.*f : Decimal());
            };
        };
        band.texts.push_back(
            endingAt(field(0, y, figure(&InvoiceAmounts::amount), totalPicture).size(8), 121, 137));
        band.texts.push_back(
            endingAt(field(0, y, figure(&InvoiceAmounts::vat), totalPicture).size(8), 153, 171));
        band.texts.push_back(endingAt(
            field(0, y, figure(&InvoiceAmounts::withVat), totalPicture).size(8), 175, 194));
    }
}

// Positions are measured inside the header band, and the lowest rule, at 269, has to stay within
// the band's height of 272.
void addSignatures(Band& band) {
    band.texts.push_back(label(10, 257, QStringLiteral("Руководитель предприятия")));
    band.texts.push_back(label(135, 257, QStringLiteral("Гл.бухгалтер")));
    band.texts.push_back(label(39, 265, QStringLiteral("Получил")));
    band.texts.push_back(label(108, 264, QStringLiteral("М.П.")).font(14, true));
    band.texts.push_back(label(144, 265, QStringLiteral("Выдал")));
    // Each rule lies 4 mm below the height of its caption: 261 for the captions at 257, and 269
    // for those at 265.
    band.lines.push_back(hline(58, 98, 261));
    band.lines.push_back(hline(159, 194, 261));
    band.lines.push_back(hline(55, 95, 269));
    band.lines.push_back(hline(157, 194, 269));
}

} // namespace

// For place k, from 1 to 30. With 12 delivered, 2 returned, a price of 25.50 and a rate of 10, the
// amount is 255.00, the VAT 25.50 and the sum with VAT 280.50. The rate is passed on as a whole
// percent. A place where everything came back gives zeros.
InvoiceAmounts periodInvoiceRow(const ReportInput& input, int k) {
    // The shop pays for what it kept: the delivery less its returns.
    return invoiceAmounts(input.cen[k] * netQuantity(input, k), int(input.nds[k].toWhole()));
}

ReportLayout periodInvoiceLayout(const SupplierRequisites& supplier) {
    ReportLayout layout;
    layout.module = QStringLiteral("LURM048");
    layout.name = QStringLiteral("P1$REPORT");
    layout.title = QStringLiteral("Счет - фактура за период");
    layout.page.orientation = QPageLayout::Portrait;
    layout.page.left = 7; // the 196 mm of the invoice in the middle of the sheet
    // The whole invoice is the page header. The order lines print nothing of their own:
    // their detail takes no room, so that every line of the period fits under the one
    // invoice and none begins a page that would print it again.
    Band header;
    header.top = 8;
    header.height = 272;
    // Each of these calls only appends items at fixed positions in the band, so none depends on
    // the position of what another has placed.
    addHeading(header, supplier);
    addTitles(header);
    addRows(header);
    addTotals(header);
    addRateTotals(header);
    addSignatures(header);
    layout.pageHeader = std::move(header);
    layout.detail = Band{};
    return layout;
}

ReportJob periodInvoiceJob(ReportInput input, const SupplierRequisites& supplier) {
    ReportJob job;
    job.tables = {Table::Prais, Table::Magazin};
    job.scanned = Table::Prais;
    job.key = PRA::MAG_KEY;
    job.filter = orders::periodLines(orders::PeriodScope::OneShop);
    job.estimate = Estimate::fixed(500);
    job.perCycle = 25;
    // The rows print the arrays of this input. It is moved into the job, so the parameter must not
    // be read after this line.
    job.input = std::move(input);
    // The callback keeps its own copy of the supplier, since the job is returned to the caller and
    // may outlive the reference.
    job.layout = [supplier] { return periodInvoiceLayout(supplier); };
    job.perRecord = lookUpShop;
    return job;
}

} // namespace lurm
