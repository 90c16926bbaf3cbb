#include "reports/invoice.h"

#include "data/record.h"
#include "data/store.h"
#include "text/tax.h"

#include <set>

namespace lurm {

using namespace reports;

InvoiceAmounts invoiceAmounts(Decimal amount, int ratePercent) {
    amount = amount.rounded(2);
    return {amount, tax::vatOf(amount, ratePercent), tax::withVat(amount, ratePercent)};
}

void addToRateSums(RateSums& sums, int ratePercent, const InvoiceAmounts& line) {
    auto [at, added] = sums.try_emplace(ratePercent, line);
    if (added)
        return;
    at->second.amount += line.amount;
    at->second.vat += line.vat;
    at->second.withVat += line.withVat;
}

QString rateTotalsLabel(int ratePercent) {
    return QStringLiteral("в т.ч. по ставке %1 % :").arg(ratePercent);
}

QString innAndKpp(const QString& inn, const QString& kpp) {
    return kpp.isEmpty() ? inn : inn + QLatin1Char('/') + kpp;
}

QStringList invoiceSupplierLines(const SupplierRequisites& s) {
    const auto joined = [](const QString& a, const QString& b) {
        return a.isEmpty() || b.isEmpty() ? a + b : a + QStringLiteral("  ") + b;
    };
    const QString phone = s.phoneFax.isEmpty() ? QString() : QStringLiteral("тел. ") + s.phoneFax;
    return {
        QStringLiteral("Поставщик      ") + s.name,
        QStringLiteral("Адрес :  ") + joined(s.postalAddress(), phone),
        QStringLiteral("Р/с №  ") + joined(s.settlementAccount, s.bank),
        joined(QStringLiteral("БИК ") + s.bankBik, s.bankTown),
        QStringLiteral("ИНН/КПП поставщика  ") + innAndKpp(s.inn, s.kpp),
        QStringLiteral("Код по ОКОНХ  ") + s.okonh,
        QStringLiteral("Код по ОКПО  ") + s.okpo,
        QStringLiteral("К/с  ") + s.correspondentAccount,
        QStringLiteral("Грузоотправитель и его адрес  ") + s.consignor(),
        QStringLiteral("Грузополучатель и его адрес  "),
        QStringLiteral("К платежно - расчетному документу № ______ от _________"),
    };
}

RowReader invoiceConsignee() {
    return [](const ReportRow& r) {
        const Record& shop = r.joined(Table::Magazin);
        const QString address =
            shop.text(MAG::DOSTAVKA).isEmpty() ? shop.text(MAG::ADREC) : shop.text(MAG::DOSTAVKA);
        const QString name = trimmedRight(r.record.text(PRA::MAGAZIN));
        return Value(address.isEmpty() ? name : name + QStringLiteral(", ") + address);
    };
}

std::span<const BuyerRequisite> invoiceBuyerRequisites() {
    static const BuyerRequisite requisites[] = {
        {"Адрес", joinedField(Table::Magazin, MAG::ADREC), "@s35"},
        {"Телефон", joinedField(Table::Magazin, MAG::TELEFON), "@s10"},
        {"Р/с", joinedField(Table::Magazin, MAG::PASH_SH), "@s20"},
        {"в", joinedField(Table::Magazin, MAG::BANK), "@s30"},
        {"Город", joinedField(Table::Magazin, MAG::VILL), "@s20"},
        {"ИНН/КПП покупателя",
         [](const ReportRow& r) {
             const Record& shop = r.joined(Table::Magazin);
             return Value(innAndKpp(shop.text(MAG::INN), shop.text(MAG::KPP)));
         },
         "@s22"},
        {"Код по ОКОНХ", joinedField(Table::Magazin, MAG::OKOHX), "@s5"},
        {"Код по ОКПО", joinedField(Table::Magazin, MAG::OKPO), "@s8"},
    };
    return requisites;
}

namespace {

// The column borders of the table, from the line number to the amount with VAT.
const std::vector<double> columns = {1, 8, 83, 93, 115, 134, 158, 181, 201, 225, 251};
constexpr double tableRight = 251;

Band pageHeader(ShopScope scope, const SupplierRequisites& supplier, int page) {
    Band band;
    band.top = 10;
    band.height = 55;
    band.texts.push_back(label(13, 0, QStringLiteral("Счет - фактура №")).strong());
    // The invoices of the day read the number and the page number as one: "0042" on
    // page 3 is "00423". The invoice of one shop is numbered as the clerk typed it.
    TextItem number = field(46, 0, inputNumber(), QStringLiteral("@s7")).wide(20).right();
    if (scope == ShopScope::AllShops)
        number = std::move(number).followedBy(page, pageNumberPicture);
    band.texts.push_back(std::move(number));
    band.texts.push_back(label(69, 0, QStringLiteral("от")).strong());
    band.texts.push_back(field(76, 0, recordField(PRA::DATA), QStringLiteral("@d6.")).right());
    band.texts.push_back(
        label(162, 1, QStringLiteral("Приложение №1 к Порядку ведения  журналов счетов-фактур"))
            .size(8));
    band.texts.push_back(
        label(162, 6, QStringLiteral("при расчетах по налогу на добавленную стоимость")).size(8));

    const double supplierY[] = {5, 10, 14, 19, 23, 27, 32, 36, 41, 45, 49};
    const QStringList lines = invoiceSupplierLines(supplier);
    Q_ASSERT(std::size_t(lines.size()) == std::size(supplierY));
    for (int i = 0; i < lines.size(); ++i) {
        TextItem line = label(13, supplierY[i], lines[i]);
        band.texts.push_back(i == 0 ? std::move(line).strong() : std::move(line).size(8));
    }
    // The consignee after its label: the shop and where its goods go.
    band.texts.push_back(field(53, 45, invoiceConsignee(), QStringLiteral("@s60")).size(8));
    // Line 5а: the delivery note the goods went with, numbered as the invoice is.
    band.texts.push_back(label(153, 52, QStringLiteral("Документ об отгрузке №")).size(8));
    TextItem note = field(186, 52, inputShippingNumber(), QStringLiteral("@s7")).size(8);
    if (scope == ShopScope::AllShops)
        note = std::move(note).followedBy(page, pageNumberPicture);
    band.texts.push_back(std::move(note));
    band.texts.push_back(label(199, 52, QStringLiteral("от")).size(8));
    band.texts.push_back(field(204, 52, inputShippingDate(), QStringLiteral("@d6.")).size(8));

    band.texts.push_back(label(153, 11, QStringLiteral("Покупатель")).strong());
    band.texts.push_back(
        field(179, 11, recordField(PRA::MAGAZIN), QStringLiteral("@s20")).wide(38).strong());
    struct Place {
        double x, y, valueX;
    };
    // Where each of the buyer's requisites goes: the telephone and the account share a line.
    const Place places[] = {{153, 17, 173}, {153, 22, 173}, {196, 22, 204}, {153, 27, 159},
                            {153, 32, 168}, {153, 37, 187}, {153, 42, 183}, {153, 47, 179}};
    const auto requisites = invoiceBuyerRequisites();
    Q_ASSERT(requisites.size() == std::size(places));
    for (std::size_t i = 0; i < requisites.size(); ++i) {
        const BuyerRequisite& r = requisites[i];
        const Place& at = places[i];
        band.texts.push_back(label(at.x, at.y, QString::fromUtf8(r.label)).font(8, true));
        band.texts.push_back(
            field(at.valueX, at.y, r.value, QString::fromLatin1(r.picture)).size(8));
    }
    return band;
}

// The column titles, centred in their columns, in a box with the column borders.
Band titles() {
    static const ColumnTitle all[] = {
        {1, 8, "№"},
        {8, 83, "Наименование товара"},
        {83, 93, "Ед.", "изм."},
        {93, 115, "Количество"},
        {115, 134, "Цена", "руб."},
        {134, 158, "В т.ч. акциз"},
        {158, 181, "Сумма"},
        {181, 201, "Ставка", "НДС ( % )"},
        {201, 225, "Сумма НДС"},
        {225, 251, "Всего с НДС"},
    };
    return columnTitles(all);
}

// The line's VAT rate as the rate column prints it.
RowReader lineRate() {
    return [](const ReportRow& r) {
        return Value(QString::number(r.joined(Table::Lurm).number(LUR::NDS)));
    };
}

Band detail(int count) {
    Band band;
    band.height = 7;
    const double y = 1.5;
    band.texts = {
        totalField(1, y, count, QStringLiteral("@s3")).wide(7).centred(),
        field(9, y, recordField(PRA::LURM), QStringLiteral("@s25")).wide(73).fitting(),
        field(83, y, joinedField(Table::Lurm, LUR::STYC), QStringLiteral("@s3")).wide(10).centred(),
        fittedInColumn(field(0, y, recordField(PRA::SHTUK), piecesPicture), 93, 115),
        fittedInColumn(field(0, y, joinedField(Table::Lurm, LUR::CENA1), QStringLiteral("@n4.2b")),
                       115, 134),
        fittedInColumn(field(0, y, computedValue(InvoiceValue::Amount), moneyPicture), 158, 181),
        field(181, y, lineRate(), QStringLiteral("@s3")).wide(20).centred(),
        fittedInColumn(field(0, y, computedValue(InvoiceValue::Vat), moneyPicture), 201, 225),
        fittedInColumn(field(0, y, computedValue(InvoiceValue::WithVat), moneyPicture), 225, 251),
    };
    band.columnLines = columns;
    // Ruled above and below, so that an invoice continued on a new page has its grid
    // closed at the top as well.
    band.lines = {hline(1, tableRight, 0), hline(1, tableRight, 7)};
    return band;
}

// The totals of a shop's lines at its `index`-th rate (from the lowest), when its lines
// hold more than one rate; nothing otherwise.
struct RateLine {
    std::shared_ptr<const std::map<QString, RateSums>> sums;
    std::size_t index;

    const std::pair<const int, InvoiceAmounts>* of(const ReportRow& r) const {
        if (!sums)
            return nullptr;
        const auto shop = sums->find(foldKey(r.record.text(PRA::MAGAZIN)));
        if (shop == sums->end() || shop->second.size() < 2 || index >= shop->second.size())
            return nullptr;
        return &*std::next(shop->second.begin(), std::ptrdiff_t(index));
    }
    RowReader label() const {
        return [line = *this](const ReportRow& r) {
            const auto* at = line.of(r);
            return Value(at ? rateTotalsLabel(at->first) : QString());
        };
    }
    RowReader figure(Decimal InvoiceAmounts::*f) const {
        return [line = *this, f](const ReportRow& r) {
            const auto* at = line.of(r);
            return Value(at ? at->second.*f : Decimal());
        };
    }
};

// The totals, then the totals at each of `rates` rates (5 mm a line; blank for a shop
// whose lines hold one rate), then the signatures.
Band footer(int pieces, int amounts, int vat, int withVat, int rates,
            const std::shared_ptr<const std::map<QString, RateSums>>& sums) {
    Band band;
    const double below = 5.0 * rates; // the signatures move down under the rates' lines
    band.height = 42 + below;
    const double y = 2;
    band.texts = {
        label(4, 1, QStringLiteral("Всего к оплате :")),
        fittedInColumn(totalField(0, y, pieces, piecesTotalPicture), 93, 115),
        fittedInColumn(totalField(0, y, amounts, moneyTotalPicture), 158, 181),
        fittedInColumn(totalField(0, y, vat, moneyTotalPicture), 201, 225),
        fittedInColumn(totalField(0, y, withVat, moneyTotalPicture), 225, 251),
        label(5, 12 + below, QStringLiteral("Руководитель предприятия")),
        label(168, 12 + below, QStringLiteral("Гл.бухгалтер")),
        label(34, 20 + below, QStringLiteral("Получил")),
        label(116, 20 + below, QStringLiteral("М.П.")).font(14, true),
        label(178, 20 + below, QStringLiteral("Выдал")),
    };
    for (int i = 0; i < rates; ++i) {
        const RateLine line{sums, std::size_t(i)};
        const double at = y + 5 * (i + 1);
        band.texts.push_back(field(12, at, line.label(), QStringLiteral("@s30")).size(8));
        band.texts.push_back(fittedInColumn(
            field(0, at, line.figure(&InvoiceAmounts::amount), moneyTotalPicture), 158, 181));
        band.texts.push_back(fittedInColumn(
            field(0, at, line.figure(&InvoiceAmounts::vat), moneyTotalPicture), 201, 225));
        band.texts.push_back(fittedInColumn(
            field(0, at, line.figure(&InvoiceAmounts::withVat), moneyTotalPicture), 225, 251));
    }
    band.lines = {hline(50, 85, 17 + below), hline(192, 227, 17 + below), hline(50, 85, 25 + below),
                  hline(192, 227, 25 + below)};
    return band;
}

// The amounts of a line at its product's VAT rate.
InvoiceAmounts lineAmounts(const ReportRow& row) {
    const Record& product = row.joined(Table::Lurm);
    return invoiceAmounts(product.decimal(LUR::CENA1) * row.record.decimal(PRA::SHTUK),
                          int(product.number(LUR::NDS)));
}

// The amounts of each line read, by shop and line, with the line's rate.
using LineSums = std::map<QString, std::map<std::int64_t, std::pair<int, InvoiceAmounts>>>;

// Looks up the line's product and shop and computes its amount, VAT and amount with VAT
// at the product's rate; `sums` gathers them by shop and rate, each line once (a line
// read again, in a run repeated, replaces what it gave before). A line whose product is
// gone adds nothing.
void computeLine(ReportRow& row, LineSums& lines, std::map<QString, RateSums>& sums) {
    lookUpProduct(row);
    lookUpShop(row);
    const InvoiceAmounts a = lineAmounts(row);
    row.setValue(InvoiceValue::Amount, a.amount);
    row.setValue(InvoiceValue::Vat, a.vat);
    row.setValue(InvoiceValue::WithVat, a.withVat);
    const Record& product = row.joined(Table::Lurm);
    if (product.text(LUR::LURM).isEmpty())
        return;
    const int rate = int(product.number(LUR::NDS));
    const QString shop = foldKey(row.record.text(PRA::MAGAZIN));
    auto& shopLines = lines[shop];
    const auto [at, added] = shopLines.insert_or_assign(row.record.rowId(), std::pair{rate, a});
    Q_UNUSED(at);
    RateSums& shopSums = sums[shop];
    if (added) {
        addToRateSums(shopSums, rate, a);
        return;
    }
    shopSums.clear();
    for (const auto& [id, line] : shopLines)
        addToRateSums(shopSums, line.first, line.second);
}

// The VAT rates a document can hold: those of the products.
std::set<int> documentRates() {
    std::set<int> rates;
    View products(Table::Lurm, LUR::N_KEY);
    Record product(Table::Lurm);
    StoreError e = products.set();
    while (!e.failed() && !(e = products.next(product)).failed())
        rates.insert(int(product.number(LUR::NDS)));
    return rates;
}

} // namespace

ReportLayout invoiceLayout(ShopScope scope, const SupplierRequisites& supplier, int rates,
                           std::shared_ptr<const std::map<QString, RateSums>> sums) {
    ReportLayout layout;
    layout.module =
        scope == ShopScope::AllShops ? QStringLiteral("LURM043") : QStringLiteral("LURM046");
    layout.name = QStringLiteral("P1$REPORT");
    layout.page.orientation = QPageLayout::Landscape;
    layout.page.left = 22; // the 251 mm of the table in the middle of the sheet
    layout.page.bodyTop = 65;
    // Every shop's invoice numbers its lines and adds its totals from the start.
    const int page = layout.addTotal(TotalDef::pageNumber());
    const int count = layout.addTotal(TotalDef::count(0));
    const auto sumOf = [&](auto addend) { return layout.addTotal(TotalDef::sum(addend, 0)); };
    const int pieces = sumOf([](const ReportRow& r) { return r.record.decimal(PRA::SHTUK); });
    const int amounts = sumOf([](const ReportRow& r) { return r.value(InvoiceValue::Amount); });
    const int vat = sumOf([](const ReportRow& r) { return r.value(InvoiceValue::Vat); });
    const int withVat = sumOf([](const ReportRow& r) { return r.value(InvoiceValue::WithVat); });
    layout.pageHeader = pageHeader(scope, supplier, page);

    Group shop;
    shop.breakValue = [](const ReportRow& r) { return r.record.text(PRA::MAGAZIN); };
    shop.header = titles();
    shop.footer = footer(pieces, amounts, vat, withVat, rates, sums);
    shop.newPageAfterFooter = true;
    layout.groups.push_back(std::move(shop));
    layout.detail = detail(count);
    return layout;
}

ReportJob invoiceJob(ShopScope scope, ReportInput input, const SupplierRequisites& supplier) {
    ReportJob job = dayLinesJob(scope, PRA::MAG_KEY, {Table::Prais, Table::Lurm, Table::Magazin},
                                std::move(input));
    // The sums by rate of every shop, gathered as its lines are read; the footers read
    // them when the shop's last line is printed.
    auto lines = std::make_shared<LineSums>();
    auto sums = std::make_shared<std::map<QString, RateSums>>();
    job.layout = [scope, supplier, sums,
                  title = numberedTitle(QStringLiteral("Счет-фактура"), job.input)] {
        const std::size_t rates = documentRates().size();
        ReportLayout layout = invoiceLayout(scope, supplier, rates > 1 ? int(rates) : 0, sums);
        layout.title = title;
        return layout;
    };
    job.perRecord = [lines, sums](ReportRow& row) { computeLine(row, *lines, *sums); };
    return job;
}

} // namespace lurm
