// Every document printed by lurm-print is the document the application's preview saves
// with "Save as PDF": the same pages with the same text. The application's side runs each
// document as its window starts it, with the window's places and totals by place, through
// the report run and the real preview.

#include "data/filter.h"
#include "data/open.h"
#include "data/places.h"
#include "lurm_print_run.h"
#include "orders/orders.h"
#include "orders/returns.h"
#include "pdf_words.h"
#include "preview/print_preview.h"
#include "preview/printing.h"
#include "preview/report_run.h"
#include "reports/correction_invoice.h"
#include "reports/delivery_note.h"
#include "reports/invoice.h"
#include "reports/period_invoice.h"
#include "reports/period_totals_report.h"
#include "reports/price_list.h"
#include "reports/raw_material_request.h"
#include "reports/region_order_sheet.h"
#include "shell/windows.h"
#include "small_bakery.h"
#include "text/dates.h"
#include "work_dir.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace lurm;
using namespace lurm::test;

namespace {

// The totals by place of the lines `lines` selects, as the windows of order lines keep
// them; for a period, with the returns of the period beside them.
void totalInto(Parameters& window, const QString& lines,
               std::optional<orders::PeriodScope> period = std::nullopt) {
    TableUse prais({Table::Prais, Table::Vozvrat});
    QCoro::waitFor(prais.open());
    // The ASSERTs return from this function only. The test is marked as failed, but the caller
    // goes on building its job.
    if (period) {
        ASSERT_FALSE(orders::totalPeriodReturns(*period, window).failed());
    }
    orders::PlaceTotals totals;
    // The filter takes its variables from `window`, so the day, the shop and the other selecting
    // fields have to be set before this call.
    const CompiledFilter filter = compileFilter(lines, Table::Prais, parameterVariables(window));
    ASSERT_TRUE(filter.ok());
    ASSERT_FALSE(orders::totalLines(filter.filter, window, totals).failed());
    // Places are numbered from 1, so index 0 is left alone. The quantities overwrite what the
    // window held.
    for (int i = 1; i <= placeCount; ++i)
        window.kol[i] = totals.quantity[i];
}

// The window's parameters and the job of document `name`, as the window that starts it
// holds and builds them.
ReportJob jobAsTheWindowStartsIt(const QString& name) {
    Parameters w;
    w.data = w.dn = w.dk = dates::dayNumber(bakeryDay);
    w.nomer = QStringLiteral("17");
    // The scope is chosen by the exact name, while the branches below go by its beginning. A
    // longer name starting with "invoice" thus reaches invoiceJob() with AllShops, and
    // "period-invoice" has its own branch because it does not begin with "invoice".
    const bool oneShop =
        name == QLatin1String("delivery-note") || name == QLatin1String("invoice") ||
        name == QLatin1String("period-invoice") || name == QLatin1String("return-note") ||
        name == QLatin1String("correction-invoice");
    if (oneShop)
        w.mag = QStringLiteral("Ромашка");
    const ShopScope scope = oneShop ? ShopScope::OneShop : ShopScope::AllShops;
    if (name.startsWith(QLatin1String("delivery-note")))
        return deliveryNoteJob(scope, reports::ReportInput{w}, supplier());
    if (name.startsWith(QLatin1String("invoice")))
        return invoiceJob(scope, reports::ReportInput{w}, supplier());
    if (name == QLatin1String("return-note"))
        return returnNoteJob(reports::ReportInput{w}, supplier());
    if (name == QLatin1String("correction-invoice"))
        return correctionInvoiceJob(reports::ReportInput{w}, supplier());
    if (name.startsWith(QLatin1String("raw-material-request"))) {
        // The places and totals are loaded into `w` before the ReportInput is made from it. No
        // period is passed to totalInto(), so returns are not totalled here.
        QCoro::waitFor(loadProductPlaces(w));
        QCoro::waitFor(loadRawMaterialPlaces(w));
        totalInto(w, orders::dayLines());
        return rawMaterialRequestJob(name.endsWith(QLatin1String("continuation"))
                                         ? RequestPart::Continuation
                                         : RequestPart::Request,
                                     reports::ReportInput{w});
    }
    if (name == QLatin1String("region-order-sheet")) {
        w.reg = QStringLiteral("Центр");
        QCoro::waitFor(loadProductPlaces(w));
        return regionOrderSheetJob(reports::ReportInput{w});
    }
    if (name == QLatin1String("period-invoice")) {
        QCoro::waitFor(loadProductPlaces(w, {.units = true, .prices = true}));
        // The scope is given twice and has to be the same both times: once to select the order
        // lines and once to total the returns.
        totalInto(w, orders::periodLines(orders::PeriodScope::OneShop),
                  orders::PeriodScope::OneShop);
        return periodInvoiceJob(reports::ReportInput{w}, supplier());
    }
    if (name == QLatin1String("period-totals")) {
        QCoro::waitFor(loadProductPlaces(w, {.weights = true}));
        totalInto(w, orders::periodLines(orders::PeriodScope::AllShops),
                  orders::PeriodScope::AllShops);
        return periodTotalsJob(reports::ReportInput{w});
    }
    // Every name not handled above ends here, so a new document needs its own branch or it would
    // be compared with the price list.
    return priceListJob(w.data);
}

// Waits for a preview that is either inside a top-level window or such a window itself. The lambda
// leaves it in `preview`, which stays nullptr if five seconds pass without one.
PreviewWindow* shownPreview() {
    PreviewWindow* preview = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if ((preview = w->findChild<PreviewWindow*>()) ||
                    (preview = qobject_cast<PreviewWindow*>(w)))
                    return true;
            return false;
        },
        5000));
    return preview;
}

// The preview of the run: saves the pages with "Save as PDF" into `file`, then Exit.
std::function<QCoro::Task<bool>(const reports::Report&)> savingPreview(QString file) {
    return [file](const reports::Report& report) -> QCoro::Task<bool> {
        // The preview is started but awaited only at the end. Awaiting it here would suspend the
        // coroutine before anything could save the pages or trigger Exit.
        QCoro::Task<bool> shown = printPreview(report);
        if (PreviewWindow* preview = shownPreview()) {
            scriptPdfFileName(file);
            preview->savePdfAction()->trigger();
            // Exit is held back until the file exists, because the save is completed in the event
            // loop.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }, 10000));
            preview->exitAction()->trigger();
        }
        co_return co_await shown;
    };
}

TEST(PrintedLikeThePreview, EveryDocumentHasTheSamePagesAndText) {
    WorkDir dir;
    storeSmallBakery();
    // Each document is made twice from the same stored data, first by the program and then through
    // the preview. The trace names the document in any failure, and a failed ASSERT ends the whole
    // loop.
    for (const PrintedDocument& d : everyDocument(bakeryDayOption())) {
        const QString name = QString::fromLatin1(d.name);
        SCOPED_TRACE(d.name);
        const QString printed = dir.file(name + QStringLiteral("-printed.pdf"));
        const ProgramAnswer a = runLurmPrint(
            QStringList{name} + d.options +
            QStringList{QStringLiteral("--dir"), dir.path(), QStringLiteral("-o"), printed});
        ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();

        const QString saved = dir.file(name + QStringLiteral("-saved.pdf"));
        ReportJob job = jobAsTheWindowStartsIt(name);
        // Replaces only the preview step, so the rest of the run stays as the window would start
        // it. The preview ends with Exit and so answers no to printing.
        job.preview = savingPreview(saved);
        QCoro::waitFor(runReport(std::move(job)));
        ASSERT_TRUE(QFile::exists(saved));

        EXPECT_EQ(pdfPageCount(printed), pdfPageCount(saved));
        const QString text = pdfLayoutText(printed);
        // Two files without any text would also compare equal, so the printed one must contain
        // some.
        EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_EQ(text, pdfLayoutText(saved));
    }
}

} // namespace
