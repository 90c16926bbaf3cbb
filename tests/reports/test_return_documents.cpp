// The documents that correct a delivery, read back from the PDF they print: the return
// note of a shop's day and the correction invoice, their figures worked out again here
// from what the tables hold, to the kopeck.

#include "data/open.h"
#include "pdf_words.h"
#include "report_fixtures.h"
#include "reports/correction_invoice.h"
#include "reports/delivery_note.h"
#include "text/dates.h"
#include "work_dir.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace lurm;
using namespace lurm::test;

namespace {

const std::int64_t day = dates::dayNumber(QDate(2026, 3, 5));
const QString shop = QStringLiteral("Ромашка");

// A product of the day: its prices in kopecks with and without VAT, what the shop was
// delivered and what it returned.
struct Row {
    const char* name;
    std::int64_t price, netPrice;
    int delivered, returned;
};

// Prices whose tenths of a kopeck round both ways, a product returned whole, one not
// returned at all, and one returned in part.
const std::vector<Row> rows = {
    {"Батон", 160, 145, 7, 3},     // 4 kept at 1.45: 5.80, VAT 0.58
    {"Бублик", 127, 115, 13, 13},  // all returned
    {"Сушки", 88, 77, 9, 0},       // nothing returned
    {"Хлеб", 440, 399, 150, 17},   // 133 kept: 530.67, VAT 53.067
    {"Ватрушка", 905, 823, 21, 5}, // 16 kept: 131.68, VAT 13.168
};

// A line of words as one text, for messages that read.
std::string joined(const QStringList& words) {
    return words.join(QLatin1Char(' ')).toStdString();
}

QString name(const Row& r) {
    return QString::fromUtf8(r.name);
}

QString money(std::int64_t kopecks) {
    return QStringLiteral("%1.%2").arg(kopecks / 100).arg(kopecks % 100, 2, 10, QLatin1Char('0'));
}

// Half away from zero, as the stored amounts round (all amounts here are positive).
std::int64_t roundedDiv(std::int64_t n, std::int64_t d) {
    return (2 * n + d) / (2 * d);
}

// The amount without VAT, its VAT and the amount with VAT, in kopecks.
struct Amounts {
    std::int64_t amount, vat, withVat;
};
Amounts amountsOf(std::int64_t netPrice, int pieces) {
    const std::int64_t amount = netPrice * pieces;
    return {amount, roundedDiv(amount, 10), roundedDiv(amount * 11, 10)};
}

// A blank for zero, as the pictures with b print it.
QString shown(std::int64_t kopecks) {
    return kopecks == 0 ? QString() : money(kopecks);
}

void storeTheDay() {
    std::vector<Product> products;
    std::vector<OrderLine> delivered, returned;
    for (const Row& r : rows) {
        products.push_back({name(r), "0.50", "", {}, {}, nullptr, QStringLiteral("шт")});
        delivered.push_back({shop, name(r), r.delivered, day});
        if (r.returned)
            returned.push_back({shop, name(r), r.returned, day});
    }
    // Store the prices as text, as the product form does.
    std::vector<QByteArray> prices;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        prices.push_back(money(rows[i].price).toLatin1());
        prices.push_back(money(rows[i].netPrice).toLatin1());
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        products[i].price = prices[2 * i].constData();
        products[i].netPrice = prices[2 * i + 1].constData();
    }
    storeProducts(products);
    // Another shop's and another day's deliveries and returns stay out.
    delivered.push_back({QStringLiteral("Берёзка"), QStringLiteral("Батон"), 40, day});
    delivered.push_back({shop, QStringLiteral("Батон"), 30, day + 1});
    returned.push_back({QStringLiteral("Берёзка"), QStringLiteral("Батон"), 4, day});
    returned.push_back({shop, QStringLiteral("Батон"), 2, day + 1});
    storeOrderLines(delivered);
    storeReturnLines(returned);
    Store& store = Store::instance();
    EXPECT_EQ(store.create(Table::Magazin), 0);
    EXPECT_EQ(store.open(Table::Magazin), 0);
    Record r(Table::Magazin);
    r.setText(MAG::MAGAZIN, shop);
    r.setText(MAG::INN, QStringLiteral("6625099999"));
    EXPECT_EQ(store.add(r), 0);
    std::ignore = store.close(Table::Magazin);
}

reports::ReportInput input() {
    Parameters window;
    window.data = day;
    window.nomer = QStringLiteral("0042");
    window.mag = shop;
    return reports::ReportInput{window};
}

} // namespace

TEST(ReturnNote, TheShopsReturnsOfTheDayAtTheDeliverysPrices) {
    WorkDir dir;
    storeTheDay();
    const PreviewSeen seen =
        renderedToPdf(returnNoteJob(input(), defaultSupplier()), dir.file(QStringLiteral("r.pdf")));
    ASSERT_EQ(seen.calls, 1);
    ASSERT_EQ(seen.pages, 1);
    EXPECT_EQ(seen.title, QStringLiteral("Накладная на возврат № 0042 от 05.03.2026"));
    const auto words = pdfWords(seen.pdf);
    // The lines by product name; amounts at the price with VAT, the VAT part at the
    // difference of the prices.
    std::int64_t total = 0, vat = 0;
    std::map<QString, const Row*> byName;
    for (const Row& r : rows)
        if (r.returned)
            byName[name(r)] = &r;
    int number = 0;
    for (const auto& [product, r] : byName) {
        const std::int64_t amount = r->price * r->returned;
        total += amount;
        vat += (r->price - r->netPrice) * r->returned;
        EXPECT_EQ(joined(lineOf(words, product, 1, 1.5, 5 + 140)),
                  joined({QString::number(++number), product, "0.50", "шт",
                          QString::number(r->returned), money(r->price), money(amount)}));
    }
    EXPECT_EQ(findWord(words, QStringLiteral("Сушки")), nullptr) << "nothing of it came back";
    EXPECT_EQ(joined(lineOf(words, QStringLiteral("ИТОГО"), 1, 1.5, 5 + 140)),
              joined({"ИТОГО", ":", money(total)}));
    EXPECT_EQ(joined(lineOf(words, QStringLiteral("том"), 1, 1.5, 5 + 140)),
              joined({"В", "том", "числе", "НДС", "10%", money(vat)}));
    // Both copies, from the shop to the bakery.
    const QString text = pdfLayoutText(seen.pdf);
    EXPECT_EQ(text.count(QRegularExpression(
                  QStringLiteral("НАКЛАДНАЯ НА ВОЗВРАТ №\\s+0042\\s+от\\s+5\\.03\\.2026"))),
              2)
        << text.toStdString();
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("От кого :\\s+Ромашка"))), 2);
}

TEST(CorrectionInvoice, TheInvoicesLinesBeforeAndAfterTheReturnsAndTheDecrease) {
    WorkDir dir;
    storeTheDay();
    const PreviewSeen seen = renderedToPdf(correctionInvoiceJob(input(), defaultSupplier()),
                                           dir.file(QStringLiteral("c.pdf")));
    ASSERT_EQ(seen.calls, 1);
    ASSERT_EQ(seen.pages, 1);
    EXPECT_EQ(seen.title, QStringLiteral("Корректировочный счет-фактура № 0042 от 05.03.2026"));
    const auto words = pdfWords(seen.pdf);
    std::map<QString, const Row*> byName;
    for (const Row& r : rows)
        byName[name(r)] = &r;
    int number = 0;
    int before = 0, after = 0;
    Amounts sumBefore{}, sumAfter{};
    for (const auto& [product, r] : byName) {
        const Amounts was = amountsOf(r->netPrice, r->delivered);
        const Amounts is = amountsOf(r->netPrice, r->delivered - r->returned);
        before += r->delivered;
        after += r->delivered - r->returned;
        sumBefore = {sumBefore.amount + was.amount, sumBefore.vat + was.vat,
                     sumBefore.withVat + was.withVat};
        sumAfter = {sumAfter.amount + is.amount, sumAfter.vat + is.vat,
                    sumAfter.withVat + is.withVat};
        QStringList expected{
            QString::number(++number),
            product,
            "шт",
            QString::number(r->delivered),
            r->delivered == r->returned ? QString() : QString::number(r->delivered - r->returned),
            money(r->netPrice),
            money(was.amount),
            shown(is.amount),
            shown(was.amount - is.amount),
            "10",
            money(was.vat),
            shown(is.vat),
            shown(was.vat - is.vat),
            shown(was.withVat - is.withVat)};
        expected.removeAll(QString());
        EXPECT_EQ(joined(lineOf(words, product)), joined(expected));
    }
    QStringList totals{"Итого",
                       ":",
                       QString::number(before),
                       QString::number(after),
                       money(sumBefore.amount),
                       money(sumAfter.amount),
                       money(sumBefore.amount - sumAfter.amount),
                       money(sumBefore.vat),
                       money(sumAfter.vat),
                       money(sumBefore.vat - sumAfter.vat),
                       money(sumBefore.withVat - sumAfter.withVat)};
    EXPECT_EQ(joined(lineOf(words, QStringLiteral("Итого"))), joined(totals));
    // Worked out by hand once, so that the arithmetic above is not merely repeated.
    EXPECT_EQ(joined(totals.mid(4)),
              joined({"803.36", "675.08", "128.28", "80.34", "67.51", "12.83", "141.11"}));
    const QString text = pdfLayoutText(seen.pdf);
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("Корректировочный счет-фактура №\\s+0042\\s+от\\s+5\\.03\\.2026"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("6625099999"))) << "the buyer's requisites";
    EXPECT_FALSE(text.contains(QLatin1Char('#')));
}

TEST(CorrectionInvoice, NoDeliveryOfTheShopOnTheDayGivesNone) {
    WorkDir dir;
    storeTheDay();
    reports::ReportInput other = input();
    other.data = day + 2;
    EXPECT_EQ(renderedToPdf(correctionInvoiceJob(other, defaultSupplier()),
                            dir.file(QStringLiteral("c.pdf")))
                  .calls,
              0);
    EXPECT_EQ(
        renderedToPdf(returnNoteJob(other, defaultSupplier()), dir.file(QStringLiteral("r.pdf")))
            .calls,
        0);
}
