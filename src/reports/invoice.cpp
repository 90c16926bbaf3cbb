#include "reports/invoice.h"

#include "data/record.h"

namespace lurm {

using namespace reports;

InvoiceAmounts invoiceAmounts(Decimal amount) {
    amount = amount.rounded(2);
    return {amount, Decimal::divide(amount, Decimal(10), 2),
            (amount * Decimal::fromUnits(11, 1)).rounded(2)};
}

QStringList invoiceSupplierLines(const SupplierRequisites& s, int shipperUnderscores,
                                 int consigneeUnderscores) {
    const auto joined = [](const QString& a, const QString& b) {
        return a.isEmpty() || b.isEmpty() ? a + b : a + QStringLiteral("  ") + b;
    };
    const QString phone = s.phoneFax.isEmpty() ? QString() : QStringLiteral("тел. ") + s.phoneFax;
    return {
        QStringLiteral("Поставщик      ") + s.name,
        QStringLiteral("Адрес :  ") + joined(s.postalAddress(), phone),
        QStringLiteral("Р/с №  ") + joined(s.settlementAccount, s.bank),
        joined(QStringLiteral("БИК ") + s.bankBik, s.bankTown),
        QStringLiteral("Идентификационный номер поставщика (ИНН)  ") + s.inn,
        QStringLiteral("Код по ОКОНХ  ") + s.okonh,
        QStringLiteral("Код по ОКПО  ") + s.okpo,
        QStringLiteral("К/с  ") + s.correspondentAccount,
        QStringLiteral("Грузоотправитель и его адрес  ") +
            QString(shipperUnderscores, QLatin1Char('_')),
        QStringLiteral("Грузополучатель и его адрес  ") +
            QString(consigneeUnderscores, QLatin1Char('_')),
        QStringLiteral("К платежно - расчетному документу № ______ от _________"),
    };
}

std::span<const BuyerRequisite> invoiceBuyerRequisites() {
    static const BuyerRequisite requisites[] = {
        {"Адрес", MAG::ADREC, "@s35"},       {"Телефон", MAG::TELEFON, "@s10"},
        {"Р/с", MAG::PASH_SH, "@s20"},       {"в", MAG::BANK, "@s30"},
        {"Город", MAG::VILL, "@s20"},        {"ИНН покупателя", MAG::INN, "@s10"},
        {"Код по ОКОНХ", MAG::OKOHX, "@s5"}, {"Код по ОКПО", MAG::OKPO, "@s8"},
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
    const QStringList lines = invoiceSupplierLines(supplier, 61, 62);
    Q_ASSERT(std::size_t(lines.size()) == std::size(supplierY));
    for (int i = 0; i < lines.size(); ++i) {
        TextItem line = label(13, supplierY[i], lines[i]);
        band.texts.push_back(i == 0 ? std::move(line).strong() : std::move(line).size(8));
    }

    band.texts.push_back(label(153, 11, QStringLiteral("Покупатель")).strong());
    band.texts.push_back(
        field(179, 11, recordField(PRA::MAGAZIN), QStringLiteral("@s20")).wide(38).strong());
    struct Place {
        double x, y, valueX;
    };
    // Where each of the buyer's requisites goes: the telephone and the account share a line.
    const Place places[] = {{153, 17, 173}, {153, 22, 173}, {196, 22, 204}, {153, 27, 159},
                            {153, 32, 168}, {153, 37, 184}, {153, 42, 183}, {153, 47, 179}};
    const auto requisites = invoiceBuyerRequisites();
    Q_ASSERT(requisites.size() == std::size(places));
    for (std::size_t i = 0; i < requisites.size(); ++i) {
        const BuyerRequisite& r = requisites[i];
        const Place& at = places[i];
        band.texts.push_back(label(at.x, at.y, QString::fromUtf8(r.label)).font(8, true));
        band.texts.push_back(field(at.valueX, at.y, joinedField(Table::Magazin, r.field),
                                   QString::fromLatin1(r.picture))
                                 .size(8));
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
        label(181, y, QStringLiteral("10")).wide(20).centred(),
        fittedInColumn(field(0, y, computedValue(InvoiceValue::Vat), moneyPicture), 201, 225),
        fittedInColumn(field(0, y, computedValue(InvoiceValue::WithVat), moneyPicture), 225, 251),
    };
    band.columnLines = columns;
    // Ruled above and below, so that an invoice continued on a new page has its grid
    // closed at the top as well.
    band.lines = {hline(1, tableRight, 0), hline(1, tableRight, 7)};
    return band;
}

Band footer(int pieces, int amounts, int vat, int withVat) {
    Band band;
    band.height = 42;
    const double y = 2;
    band.texts = {
        label(4, 1, QStringLiteral("Всего к оплате :")),
        fittedInColumn(totalField(0, y, pieces, piecesTotalPicture), 93, 115),
        fittedInColumn(totalField(0, y, amounts, moneyTotalPicture), 158, 181),
        fittedInColumn(totalField(0, y, vat, moneyTotalPicture), 201, 225),
        fittedInColumn(totalField(0, y, withVat, moneyTotalPicture), 225, 251),
        label(5, 12, QStringLiteral("Руководитель предприятия")),
        label(168, 12, QStringLiteral("Гл.бухгалтер")),
        label(34, 20, QStringLiteral("Получил")),
        label(116, 20, QStringLiteral("М.П.")).font(14, true),
        label(178, 20, QStringLiteral("Выдал")),
    };
    band.lines = {hline(50, 85, 17), hline(192, 227, 17), hline(50, 85, 25), hline(192, 227, 25)};
    return band;
}

// Looks up the line's product and shop and computes its amount, VAT and amount with VAT.
void computeLine(ReportRow& row) {
    lookUpProduct(row);
    lookUpShop(row);
    const Decimal net = row.joined(Table::Lurm).decimal(LUR::CENA1);
    const InvoiceAmounts a = invoiceAmounts(net * row.record.decimal(PRA::SHTUK));
    row.setValue(InvoiceValue::Amount, a.amount);
    row.setValue(InvoiceValue::Vat, a.vat);
    row.setValue(InvoiceValue::WithVat, a.withVat);
}

} // namespace

ReportLayout invoiceLayout(ShopScope scope, const SupplierRequisites& supplier) {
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
    shop.footer = footer(pieces, amounts, vat, withVat);
    shop.newPageAfterFooter = true;
    layout.groups.push_back(std::move(shop));
    layout.detail = detail(count);
    return layout;
}

ReportJob invoiceJob(ShopScope scope, ReportInput input, const SupplierRequisites& supplier) {
    ReportJob job = dayLinesJob(scope, PRA::MAG_KEY, {Table::Prais, Table::Lurm, Table::Magazin},
                                std::move(input));
    job.layout = [scope, supplier,
                  title = numberedTitle(QStringLiteral("Счет-фактура"), job.input)] {
        ReportLayout layout = invoiceLayout(scope, supplier);
        layout.title = title;
        return layout;
    };
    job.perRecord = computeLine;
    return job;
}

} // namespace lurm
