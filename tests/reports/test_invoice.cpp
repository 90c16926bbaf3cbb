// The invoices of one shop and of every shop of a day, read back from the PDF they
// print: the supplier's and buyer's requisites, the lines with their three computed
// values, the totals, the numbering of the day's invoices and of their continuation
// pages.

#include "data/open.h"
#include "pdf_words.h"
#include "report_fixtures.h"
#include "reports/invoice.h"
#include "text/dates.h"
#include "work_dir.h"

#include <QRegularExpression>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

using namespace lurm;
using namespace lurm::test;

namespace {

const std::int64_t day = dates::dayNumber(QDate(2026, 3, 5));
constexpr double left = 22; // the layout's x = 0 on the paper

// Runs the invoice as its window starts it, with the preview writing the pages to a PDF.
PreviewSeen printInvoice(const WorkDir& dir, ShopScope scope, const QString& shop = {},
                         std::int64_t date = day) {
    Parameters window;
    window.data = date;
    window.nomer = QStringLiteral("0042");
    window.mag = shop;
    ReportJob job = invoiceJob(scope, reports::ReportInput{window}, defaultSupplier());
    return renderedToPdf(std::move(job), dir.file(QStringLiteral("invoice.pdf")));
}

void storeShops() {
    Store& store = Store::instance();
    EXPECT_EQ(store.create(Table::Magazin), 0);
    EXPECT_EQ(store.open(Table::Magazin), 0);
    Record r(Table::Magazin);
    r.setText(MAG::MAGAZIN, QStringLiteral("Ромашка"));
    r.setText(MAG::ADREC, QStringLiteral("ул. Цветочная, 5"));
    r.setText(MAG::TELEFON, QStringLiteral("21-23-39"));
    r.setText(MAG::PASH_SH, QStringLiteral("40702810100010004711"));
    r.setText(MAG::BANK, QStringLiteral("Промстройбанк"));
    r.setText(MAG::VILL, QStringLiteral("Энск"));
    r.setText(MAG::INN, QStringLiteral("5401010327"));
    r.setText(MAG::OKOHX, QStringLiteral("71100"));
    r.setText(MAG::OKPO, QStringLiteral("40100523"));
    EXPECT_EQ(store.add(r), 0);
    std::ignore = store.close(Table::Magazin);
}

const std::vector<Product> products = {
    {QStringLiteral("Батон"), "0.40", "1.60", {}, {}, "1.45", QStringLiteral("шт")},
    {QStringLiteral("Ватрушка"), "0.10", "0.94", {}, {}, "0.85", QStringLiteral("шт")},
    {QStringLiteral("Сушки"), "0.20", "1.40", {}, {}, "1.27", QStringLiteral("кг")},
    {QStringLiteral("Хлеб белый"), "0.70", "4.40", {}, {}, "4.00", QStringLiteral("шт")},
};

} // namespace

TEST(Invoice, AShopsLinesWithAmountVatAndAmountWithVatAndTheirTotals) {
    WorkDir dir;
    storeProducts(products);
    storeShops();
    storeOrderLines({
        {QStringLiteral("Ромашка"), QStringLiteral("Батон"), 7, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Хлеб белый"), 0, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Ватрушка"), 3, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Пряник"), 5, day}, // not a product
        {QStringLiteral("Берёзка"), QStringLiteral("Батон"), 3, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Сушки"), 9, day - 1},
    });
    const PreviewSeen seen = printInvoice(dir, ShopScope::OneShop, QStringLiteral("Ромашка"));
    ASSERT_EQ(seen.calls, 1);
    ASSERT_EQ(seen.pages, 1);
    EXPECT_EQ(seen.title, QStringLiteral("Счет-фактура № 0042 от 05.03.2026"));
    EXPECT_TRUE(pdfPageSize(seen.pdf).startsWith(QStringLiteral("842 x 595")))
        << pdfPageSize(seen.pdf).toStdString();
    const auto words = pdfWords(seen.pdf);

    // In the order they were written; every amount rounded half up to kopecks: 7 at 1.45
    // is 10.15, with VAT 1.015 -> 1.02 and 11.165 -> 11.17; 3 at 0.85 is 2.55, 0.26,
    // 2.81. A quantity of 0 prints blank, and so do a missing product's unit, price and
    // amounts.
    EXPECT_EQ(lineOf(words, QStringLiteral("Батон")),
              QStringList({"1", "Батон", "шт", "7", "1.45", "10.15", "10", "1.02", "11.17"}));
    EXPECT_EQ(lineOf(words, QStringLiteral("Хлеб")),
              QStringList({"2", "Хлеб", "белый", "шт", "4.00", "10"}));
    EXPECT_EQ(lineOf(words, QStringLiteral("Ватрушка")),
              QStringList({"3", "Ватрушка", "шт", "3", "0.85", "2.55", "10", "0.26", "2.81"}));
    EXPECT_EQ(lineOf(words, QStringLiteral("Пряник")), QStringList({"4", "Пряник", "5", "10"}));
    EXPECT_EQ(findWord(words, QStringLiteral("Сушки")), nullptr) << "another day";
    EXPECT_EQ(findWord(words, QStringLiteral("Берёзка")), nullptr) << "another shop";
    EXPECT_EQ(lineOf(words, QStringLiteral("оплате")),
              QStringList({"Всего", "к", "оплате", ":", "15", "12.70", "1.28", "13.98"}));

    // The numbers stand right justified in their columns, 1 mm inside the border.
    const struct {
        const char* text;
        double right;
    } columns[] = {{"1.45", 134},  {"10.15", 181}, {"1.02", 225},
                   {"11.17", 251}, {"12.70", 181}, {"13.98", 251}};
    for (const auto& c : columns) {
        const PdfWord* w = findWord(words, QString::fromUtf8(c.text));
        ASSERT_NE(w, nullptr) << c.text;
        EXPECT_NEAR(w->xMax, left + c.right - 1, 1.0) << c.text;
    }

    // The heading: number and date, the supplier's requisites from the settings, the
    // buyer's from the shop's record.
    const QString text = pdfLayoutText(seen.pdf);
    const SupplierRequisites supplier = defaultSupplier();
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("Счет - фактура №\\s+0042\\s+от\\s+5\\.03\\.2026"))))
        << text.toStdString();
    for (const QString& requisite :
         {supplier.inn, supplier.okonh, supplier.okpo, supplier.correspondentAccount,
          supplier.settlementAccount, supplier.bankBik, supplier.street})
        EXPECT_TRUE(text.contains(requisite)) << requisite.toStdString();
    for (const char* requisite : {"ул. Цветочная, 5", "21-23-39", "40702810100010004711",
                                  "Промстройбанк", "Энск", "5401010327", "71100", "40100523"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(requisite))) << requisite;
    const PdfWord* number = findWord(words, QStringLiteral("0042"));
    ASSERT_NE(number, nullptr);
    EXPECT_NEAR(number->xMax, left + 66, 1.0);
    EXPECT_NEAR(number->yMin, 10, 1.0);
    const PdfWord* buyer = findWord(words, QStringLiteral("Ромашка"));
    ASSERT_NE(buyer, nullptr);
    EXPECT_NEAR(buyer->xMin, left + 179, 1.0);
    EXPECT_NEAR(buyer->yMin, 10 + 11, 1.0);
    const PdfWord* inn = findWord(words, QStringLiteral("5401010327"));
    ASSERT_NE(inn, nullptr);
    EXPECT_NEAR(inn->xMin, left + 187, 1.0) << "after the longer label ИНН/КПП покупателя";
    EXPECT_GE(findWord(words, QStringLiteral("Батон"))->yMin, 65 + 12) << "under the titles";
}

TEST(Invoice, EveryShopOfTheDayOnPagesNumberedByThePage) {
    WorkDir dir;
    storeProducts(products);
    storeShops();
    std::vector<OrderLine> lines = {
        {QStringLiteral("Берёзка"), QStringLiteral("Батон"), 2, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Сушки"), 1, day + 1},
    };
    // Ромашка's 20 lines run onto a second page.
    for (int i = 0; i < 20; ++i)
        lines.push_back({QStringLiteral("Ромашка"), QStringLiteral("Ватрушка"), 1, day});
    storeOrderLines(lines);
    const PreviewSeen seen = printInvoice(dir, ShopScope::AllShops);
    ASSERT_EQ(seen.pages, 3);
    const auto words = pdfWords(seen.pdf);
    const QStringList pages = pdfPagesText(seen.pdf);
    struct Expected {
        const char* buyer;
        const char* product;   // of the page's first line
        const char* firstLine; // its number
        bool titles;
        const char* total; // with VAT, on the page that ends the shop's invoice
    };
    const Expected expected[] = {
        {"Берёзка", "Батон", "1", true, "3.19"},
        {"Ромашка", "Ватрушка", "1", true, nullptr},
        {"Ромашка", "Ватрушка", "18", false, "18.80"},
    };
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const Expected& e = expected[p - 1];
        const QString& page = pages[p - 1];
        EXPECT_TRUE(page.contains(
            QRegularExpression(QStringLiteral("Счет - фактура №\\s+0042%1\\s+от").arg(p))))
            << page.toStdString();
        EXPECT_TRUE(page.contains(
            QRegularExpression(QStringLiteral("Покупатель\\s+") + QString::fromUtf8(e.buyer))));
        EXPECT_EQ(page.count(QStringLiteral("Наименование товара")), e.titles ? 1 : 0);
        const QStringList first = lineOf(words, QString::fromUtf8(e.product), p);
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(first.front(), QString::fromUtf8(e.firstLine));
        if (e.total)
            EXPECT_EQ(lineOf(words, QStringLiteral("оплате"), p).back(),
                      QString::fromUtf8(e.total));
        else
            EXPECT_EQ(findWord(words, QStringLiteral("оплате"), p), nullptr);
    }
    // The continuation starts at the top of the body, its lines numbered on.
    const PdfWord* next = nullptr;
    for (const PdfWord& w : words)
        if (w.page == 3 && w.text == QStringLiteral("Ватрушка") && (!next || w.yMin < next->yMin))
            next = &w;
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->yMin, 65 + 1.5, 1.0);
    EXPECT_EQ(lineOf(words, QStringLiteral("оплате"), 3),
              QStringList({"Всего", "к", "оплате", ":", "20", "17.00", "1.80", "18.80"}));
    for (const PdfWord& w : words)
        EXPECT_LE(w.yMax, 200.5) << w.text.toStdString();
    EXPECT_EQ(findWord(words, QStringLiteral("Сушки")), nullptr) << "another day";
}

TEST(Invoice, AShopTotalOfThousandsPrintsInFull) {
    WorkDir dir;
    storeProducts(products);
    storeOrderLines({{QStringLiteral("Ромашка"), QStringLiteral("Сушки"), 9721, day}});
    const PreviewSeen seen = printInvoice(dir, ShopScope::OneShop, QStringLiteral("Ромашка"));
    const auto words = pdfWords(seen.pdf);
    EXPECT_EQ(lineOf(words, QStringLiteral("Сушки")),
              QStringList({"1", "Сушки", "кг", "9,721", "1.27", "12,345.67", "10", "1,234.57",
                           "13,580.24"}));
    EXPECT_EQ(
        lineOf(words, QStringLiteral("оплате")),
        QStringList({"Всего", "к", "оплате", ":", "9,721", "12,345.67", "1,234.57", "13,580.24"}));
    EXPECT_FALSE(pdfLayoutText(seen.pdf).contains(QLatin1Char('#')));
    // A shop missing from the shops: its name all the same, its requisites blank.
    EXPECT_TRUE(pdfLayoutText(seen.pdf).contains(
        QRegularExpression(QStringLiteral("Покупатель\\s+Ромашка"))));
}

TEST(Invoice, NoLineForTheShopAndDayShowsNoPreview) {
    WorkDir dir;
    storeProducts(products);
    storeOrderLines({
        {QStringLiteral("Берёзка"), QStringLiteral("Батон"), 7, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Батон"), 7, day - 1},
    });
    EXPECT_EQ(printInvoice(dir, ShopScope::OneShop, QStringLiteral("Ромашка")).calls, 0);
    EXPECT_EQ(printInvoice(dir, ShopScope::AllShops, {}, day + 1).calls, 0);
    EXPECT_EQ(useCount(Table::Prais), 0);
    EXPECT_EQ(useCount(Table::Magazin), 0);
}

// A tenth of an amount and the amount with it, each rounded half away from zero, add up.
TEST(Invoice, VatAndAmountWithVatAddUpOnEveryAmount) {
    for (std::int64_t kopecks = 0; kopecks <= 200000; kopecks += 7) {
        const InvoiceAmounts a = invoiceAmounts(Decimal::fromUnits(kopecks, 2), 10);
        ASSERT_EQ(a.amount + a.vat, a.withVat) << kopecks;
        ASSERT_EQ(a.vat, Decimal::fromUnits((kopecks + 5) / 10, 2)) << kopecks;
    }
}

namespace {

// A shop of an organisation with its КПП, and one that takes its goods elsewhere.
void storeOrganisation(const QString& name, const QString& delivery) {
    Store& store = Store::instance();
    if (!store.isOpen(Table::Magazin)) {
        EXPECT_EQ(store.create(Table::Magazin), 0);
        EXPECT_EQ(store.open(Table::Magazin), 0);
    }
    Record r(Table::Magazin);
    r.setText(MAG::MAGAZIN, name);
    r.setText(MAG::ADREC, QStringLiteral("ул. Цветочная, 5"));
    r.setText(MAG::DOSTAVKA, delivery);
    r.setText(MAG::INN, QStringLiteral("7707083893"));
    r.setText(MAG::KPP, QStringLiteral("773601001"));
    EXPECT_EQ(store.add(r), 0);
    std::ignore = store.close(Table::Magazin);
}

// The sums of the shop's lines of the day at each rate, recomputed from the stored
// products and lines in whole kopecks: amount, VAT and amount with VAT, each line rounded
// half up on its own.
std::map<int, std::array<std::int64_t, 3>> sumsFromTheTables(const QString& shop) {
    Store& store = Store::instance();
    EXPECT_EQ(store.open(Table::Lurm), 0);
    EXPECT_EQ(store.open(Table::Prais), 0);
    std::map<int, std::array<std::int64_t, 3>> sums;
    View lines(Table::Prais, PRA::MAG_KEY);
    Record line(Table::Prais);
    EXPECT_EQ(lines.set(), 0);
    while (lines.next(line) == 0) {
        if (line.text(PRA::MAGAZIN) != shop || line.number(PRA::DATA) != day)
            continue;
        Record product(Table::Lurm);
        product.setText(LUR::LURM, line.text(PRA::LURM));
        EXPECT_EQ(store.get(product, LUR::LUR_KEY), 0);
        const std::int64_t amount =
            product.decimal(LUR::CENA1).units() * line.decimal(PRA::SHTUK).toWhole();
        const std::int64_t rate = product.number(LUR::NDS);
        const std::int64_t vat = (amount * rate + 50) / 100;
        const std::int64_t withVat = (amount * (100 + rate) + 50) / 100;
        auto& s = sums[int(rate)];
        s[0] += amount;
        s[1] += vat;
        s[2] += withVat;
    }
    std::ignore = store.close(Table::Lurm);
    std::ignore = store.close(Table::Prais);
    return sums;
}

QString kopecks(std::int64_t units) {
    return Decimal::fromUnits(units, 2).toString();
}

} // namespace

// Goods at 10 % and at 22 % on one invoice: each line at its own rate, the totals, and
// under them the totals by rate, which the tables give again to the kopeck. The buyer's
// and supplier's ИНН/КПП, the consignor and the consignee print on their lines.
TEST(Invoice, LinesAtTenAndTwentyTwoPercentWithTheTotalsByRate) {
    WorkDir dir;
    storeProducts({
        {QStringLiteral("Батон"), "0.40", "1.60", {}, {}, "1.45", QStringLiteral("шт")},
        {QStringLiteral("Торт"), "1.00", "2.75", {}, {}, "2.25", QStringLiteral("шт"), 22},
        {QStringLiteral("Пирожное"), "0.10", "1.04", {}, {}, "0.85", QStringLiteral("шт"), 22},
    });
    storeOrganisation(QStringLiteral("Ромашка"), QStringLiteral("ул. Складская, 1"));
    storeOrganisation(QStringLiteral("Берёзка"), QString());
    storeOrderLines({
        {QStringLiteral("Ромашка"), QStringLiteral("Батон"), 7, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Торт"), 3, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Пирожное"), 5, day},
        {QStringLiteral("Берёзка"), QStringLiteral("Батон"), 2, day},
    });
    Parameters window;
    window.data = day;
    window.nomer = QStringLiteral("0042");
    window.mag = QStringLiteral("Ромашка");
    SupplierRequisites supplier = defaultSupplier();
    supplier.kpp = QStringLiteral("662501001");
    const PreviewSeen seen =
        renderedToPdf(invoiceJob(ShopScope::OneShop, reports::ReportInput{window}, supplier),
                      dir.file(QStringLiteral("invoice.pdf")));
    ASSERT_EQ(seen.calls, 1);
    const auto words = pdfWords(seen.pdf);

    // 7 at 1.45: 10.15, 1.015 -> 1.02, 11.165 -> 11.17; 3 at 2.25: 6.75, 1.485 -> 1.49,
    // 8.235 -> 8.24; 5 at 0.85: 4.25, 0.935 -> 0.94, 5.185 -> 5.19.
    EXPECT_EQ(lineOf(words, QStringLiteral("Батон")),
              QStringList({"1", "Батон", "шт", "7", "1.45", "10.15", "10", "1.02", "11.17"}));
    EXPECT_EQ(lineOf(words, QStringLiteral("Торт")),
              QStringList({"2", "Торт", "шт", "3", "2.25", "6.75", "22", "1.49", "8.24"}));
    EXPECT_EQ(lineOf(words, QStringLiteral("Пирожное")),
              QStringList({"3", "Пирожное", "шт", "5", "0.85", "4.25", "22", "0.94", "5.19"}));
    EXPECT_EQ(lineOf(words, QStringLiteral("оплате")),
              QStringList({"Всего", "к", "оплате", ":", "15", "21.15", "3.45", "24.60"}));

    // The totals by rate, lowest rate first, each as the tables give it.
    const auto sums = sumsFromTheTables(QStringLiteral("Ромашка"));
    ASSERT_EQ(sums.size(), 2u);
    std::vector<QStringList> byRate;
    for (const PdfWord& w : words)
        if (w.text == QStringLiteral("ставке"))
            byRate.push_back(textsOf(wordsOnLine(words, w)));
    ASSERT_EQ(byRate.size(), 2u);
    int i = 0;
    for (const auto& [rate, s] : sums) {
        EXPECT_EQ(byRate[std::size_t(i++)],
                  QStringList({"в", "т.ч.", "по", "ставке", QString::number(rate), "%", ":",
                               kopecks(s[0]), kopecks(s[1]), kopecks(s[2])}));
    }
    EXPECT_EQ(byRate[0].mid(7), QStringList({"10.15", "1.02", "11.17"}));
    EXPECT_EQ(byRate[1].mid(7), QStringList({"11.00", "2.43", "13.43"}));
    // They sit in the columns of the totals, under them, above the signatures.
    const PdfWord* total = findWord(words, QStringLiteral("24.60"));
    const PdfWord* atTen = findWord(words, QStringLiteral("11.17"), 1);
    const PdfWord* at22 = findWord(words, QStringLiteral("13.43"));
    ASSERT_TRUE(total && at22 && atTen);
    EXPECT_NEAR(at22->xMax, total->xMax, 0.5);
    EXPECT_GT(at22->yMin, total->yMin + 8);
    EXPECT_LT(at22->yMin, findWord(words, QStringLiteral("Получил"))->yMin);

    // The numbers of both parties, the consignor (the supplier itself) and the consignee.
    const QString text = pdfLayoutText(seen.pdf).simplified();
    for (const char* printed :
         {"ИНН/КПП поставщика 6625012346/662501001", "ИНН/КПП покупателя 7707083893/773601001",
          "Грузоотправитель и его адрес он же",
          "Грузополучатель и его адрес Ромашка, ул. Складская, 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(printed))) << printed << "\n"
                                                               << text.toStdString();

    // A shop whose goods are all at one rate gets no totals by rate; its consignee's
    // address is its own.
    window.mag = QStringLiteral("Берёзка");
    const PreviewSeen other =
        renderedToPdf(invoiceJob(ShopScope::OneShop, reports::ReportInput{window}, supplier),
                      dir.file(QStringLiteral("other.pdf")));
    ASSERT_EQ(other.calls, 1);
    EXPECT_EQ(findWord(pdfWords(other.pdf), QStringLiteral("ставке")), nullptr);
    EXPECT_TRUE(pdfLayoutText(other.pdf).simplified().contains(
        QStringLiteral("Грузополучатель и его адрес Берёзка, ул. "
                       "Цветочная, 5")));
}
