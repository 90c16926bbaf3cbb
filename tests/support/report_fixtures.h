#pragma once
// Fixtures of the document tests: products, order lines and orders in real tables, and
// documents rendered into a PDF, straight through or by a run whose preview writes the
// pages to a PDF instead of waiting for the user.

#include "data/open.h"
#include "data/record.h"
#include "data/store.h"
#include "reports/pdf_file.h"
#include "reports/render.h"
#include "reports/report_job.h"

#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <qcoro/qcorotask.h>
#include <tuple>
#include <vector>

namespace lurm::test {

struct Product {
    QString name;
    const char* weight = "0";
    const char* price = "0";
    QString grade;
    QString standard;
    const char* netPrice = nullptr; // the price without VAT; the price when none
    QString unit;
    int vatRate = 10; // percent
};

// Creates LURM and stores `products` in it; the table is closed again afterwards.
inline void storeProducts(const std::vector<Product>& products) {
    Store& store = Store::instance();
    if (!store.isOpen(Table::Lurm)) {
        EXPECT_EQ(store.create(Table::Lurm), 0);
        EXPECT_EQ(store.open(Table::Lurm), 0);
    }
    Record r(Table::Lurm);
    EXPECT_EQ(store.begin({Table::Lurm}, 2000), 0); // one commit for all, not one per product
    int n = 0;
    for (const Product& p : products) {
        r.clear();
        r.setText(LUR::LURM, p.name);
        r.setNumber(LUR::N, ++n % 256);
        r.setDecimal(LUR::VES, *Decimal::parse(QString::fromLatin1(p.weight)));
        r.setDecimal(LUR::CENA, *Decimal::parse(QString::fromLatin1(p.price)));
        r.setDecimal(LUR::CENA1,
                     *Decimal::parse(QString::fromLatin1(p.netPrice ? p.netPrice : p.price)));
        r.setText(LUR::STYC, p.unit);
        r.setText(LUR::SORT, p.grade);
        r.setText(LUR::STAND, p.standard);
        r.setNumber(LUR::NDS, p.vatRate);
        EXPECT_EQ(store.add(r), 0);
    }
    EXPECT_EQ(store.commit(), 0);
    std::ignore = store.close(Table::Lurm);
}

struct OrderLine {
    QString shop;
    QString product;
    int pieces = 0;
    std::int64_t date = 0;
};

// Creates PRAIS and stores `lines` in it, in this order; the table is closed afterwards.
inline void storeOrderLines(const std::vector<OrderLine>& lines) {
    Store& store = Store::instance();
    EXPECT_EQ(store.create(Table::Prais), 0);
    EXPECT_EQ(store.open(Table::Prais), 0);
    Record r(Table::Prais);
    EXPECT_EQ(store.begin({Table::Prais}, 2000), 0);
    for (const OrderLine& l : lines) {
        r.clear();
        r.setNumber(PRA::DATA, l.date);
        r.setText(PRA::REGION, QStringLiteral("Центр"));
        r.setText(PRA::MAGAZIN, l.shop);
        r.setText(PRA::LURM, l.product);
        r.setDecimal(PRA::SHTUK, Decimal(l.pieces));
        EXPECT_EQ(store.add(r), 0);
    }
    EXPECT_EQ(store.commit(), 0);
    std::ignore = store.close(Table::Prais);
}

// Creates VOZSTR and stores the return lines `lines` in it, in this order (a line's
// pieces are those returned); the table is closed afterwards.
inline void storeReturnLines(const std::vector<OrderLine>& lines) {
    Store& store = Store::instance();
    EXPECT_EQ(store.create(Table::Vozvrat), 0);
    EXPECT_EQ(store.open(Table::Vozvrat), 0);
    Record r(Table::Vozvrat);
    EXPECT_EQ(store.begin({Table::Vozvrat}, 2000), 0);
    for (const OrderLine& l : lines) {
        r.clear();
        r.setNumber(VOZ::DATA, l.date);
        r.setText(VOZ::REGION, QStringLiteral("Центр"));
        r.setText(VOZ::MAGAZIN, l.shop);
        r.setText(VOZ::LURM, l.product);
        r.setDecimal(VOZ::SHTUK, Decimal(l.pieces));
        EXPECT_EQ(store.add(r), 0);
    }
    EXPECT_EQ(store.commit(), 0);
    std::ignore = store.close(Table::Vozvrat);
}

// A shop's order of a day, with its quantities by place.
struct Order {
    const char* shop;
    const char* region;
    int packed;
    std::map<int, int> quantities; // by place
    std::int64_t date = 0;
};

// Creates NEZAJ and stores `orders` in it; the table is closed afterwards.
inline void storeOrders(const std::vector<Order>& orders) {
    Store& store = Store::instance();
    EXPECT_EQ(store.create(Table::Nezaj), 0);
    EXPECT_EQ(store.open(Table::Nezaj), 0);
    Record r(Table::Nezaj);
    EXPECT_EQ(store.begin({Table::Nezaj}, 2000), 0);
    for (const Order& o : orders) {
        r.clear();
        r.setNumber(NEZ::DATA, o.date);
        r.setText(NEZ::MAGAZIN, QString::fromUtf8(o.shop));
        r.setText(NEZ::REGION, QString::fromUtf8(o.region));
        r.setNumber(NEZ::UPAKOVKA, o.packed);
        for (const auto& [place, n] : o.quantities)
            r.setDecimal(NEZ::SHTUK, Decimal(n), place);
        EXPECT_EQ(store.add(r), 0);
    }
    EXPECT_EQ(store.commit(), 0);
    std::ignore = store.close(Table::Nezaj);
}

// What a replaced preview saw.
struct PreviewSeen {
    int calls = 0;
    int pages = 0;
    QString title; // of the document, as its print job and PDF file are named
    QString pdf;   // where it wrote the pages, if asked to
};

// A preview that records the pages, writes them to `pdf` when given, and answers
// `print`.
inline std::function<QCoro::Task<bool>(const reports::Report&)>
recordingPreview(PreviewSeen& seen, QString pdf = {}, bool print = false) {
    return [&seen, pdf, print](const reports::Report& report) -> QCoro::Task<bool> {
        ++seen.calls;
        seen.pages = report.pageCount();
        seen.title = report.layout().title;
        if (!pdf.isEmpty()) {
            reports::writePdf(pdf, report.pages(), report.layout().page.paper,
                              report.layout().page.orientation);
            seen.pdf = pdf;
        }
        co_return print;
    };
}

// Renders the job straight through, as lurm-print does, and writes its pages to `pdf`:
// what a preview would have seen.
inline PreviewSeen renderedToPdf(ReportJob job, const QString& pdf) {
    PreviewSeen seen;
    const RenderedPages rendered = QCoro::waitFor(renderPages(std::move(job)));
    if (!rendered.report)
        return seen;
    seen.calls = 1;
    seen.pages = rendered.report->pageCount();
    seen.title = rendered.report->layout().title;
    EXPECT_TRUE(writeReportPdf(pdf, *rendered.report));
    seen.pdf = pdf;
    return seen;
}

} // namespace lurm::test
