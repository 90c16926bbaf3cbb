// The day's documents as the processing window starts them, driven by mouse and keys:
// the questions each document asks first, what cancelling them does, and the document
// that the answers give, read back from the PDF its preview saves.

#include "data/actor.h"
#include "data/open.h"
#include "data/places.h"
#include "engine/list_engine.h"
#include "layouts/processing_list.h"
#include "orders/cut_off.h"
#include "orders/history.h"
#include "orders/orders.h"
#include "pdf_words.h"
#include "preview/print_preview.h"
#include "preview/printing.h"
#include "preview/progress_window.h"
#include "screen_fixtures.h"
#include "screens/processing.h"
#include "shell/printer.h"
#include "text/dates.h"

#include <QPrinter>
#include <QRegularExpression>

using namespace lurm;
using namespace lurm::test;

namespace {

// The number dialogs: a delivery note's (layout::documentNumberDialog), and an invoice's
// (layout::invoiceNumberDialog), which asks for the delivery note it goes with as well.
// Both have the number at 2.
constexpr int numberEntry = 2;
struct NumberDialog {
    layout::Layout layout;
    int enter;
};
constexpr NumberDialog noteNumber{layout::documentNumberDialog, 5};
constexpr NumberDialog invoiceNumber{layout::invoiceNumberDialog, 9};

const QDate day(2026, 12, 18);

struct DayDocumentsTest : ::testing::Test {
    WorkDir dir;
    Frame frame;
    Parameters window;
    std::optional<QCoro::Task<std::optional<Record>>> running;
    LayoutWindow* list = nullptr;

    DayDocumentsTest() {
        resetLastChoices();
        const char* products[] = {"Батон", "Бублик"};
        for (int i = 0; i < 2; ++i)
            seed(Table::Lurm, [&](Record& r) {
                r.setNumber(LUR::N, i + 1);
                r.setText(LUR::LURM, qs(products[i]));
                r.setDecimal(LUR::CENA, Decimal::fromUnits(160, 2));
                r.setDecimal(LUR::CENA1, Decimal::fromUnits(145, 2));
            });
        seed(Table::Syrje, [](Record& r) {
            r.setNumber(SYR::N, 1);
            r.setText(SYR::SYRJE, qs("Мука"));
        });
        seed(Table::Recept, [](Record& r) {
            r.setText(REC::LURM, qs("Бублик"));
            r.setDecimal(REC::VES, Decimal::fromUnits(10, 2));
            r.setDecimal(REC::RASST, Decimal::fromUnits(500, 4), 1);
        });
        for (const char* shop : {"Весна", "Заря"}) {
            seed(Table::Magazin, [&](Record& r) { r.setText(MAG::MAGAZIN, qs(shop)); });
            seedLine(shop, "Батон", 7);
            seedLine(shop, "Бублик", 12);
        }
        window.data = day.toJulianDay();
        QCoro::waitFor(loadProductPlaces(window));
        QCoro::waitFor(loadRawMaterialPlaces(window));
        running.emplace(runList(processingList(window)));
        list = waitForWindow(layout::processingList);
    }

    ~DayDocumentsTest() override {
        if (list && openWindow(layout::processingList)) {
            click(list, lastControl(list));
            waitForClosed(layout::processingList);
        }
    }

    void seedLine(const char* shop, const char* product, int quantity) {
        seed(Table::Prais, [&](Record& r) {
            r.setNumber(PRA::DATA, day.toJulianDay());
            r.setText(PRA::MAGAZIN, qs(shop));
            r.setText(PRA::LURM, qs(product));
            r.setDecimal(PRA::SHTUK, Decimal(quantity));
        });
    }

    // Picks `shop` in the open shop pick list, typing its first letter and Enter.
    void pick(const QString& shop) {
        LayoutWindow* pickList = waitForWindow(layout::shopPickList);
        ASSERT_NE(pickList, nullptr);
        typeKeys(pickList->control(1), shop.left(1));
        settle();
        QTest::keyClick(pickList->control(1), Qt::Key_Return);
        ASSERT_TRUE(waitForClosed(layout::shopPickList));
    }

    // Types `number` into the open number dialog and confirms it with "Ввод".
    void confirmNumber(const QString& number, NumberDialog asked = noteNumber) {
        LayoutWindow* dialog = waitForWindow(asked.layout);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, numberEntry, number);
        click(dialog, asked.enter);
    }

    // Nothing was started: no progress window and no preview, and the list goes on.
    void expectNothingPrinted() {
        settle();
        EXPECT_EQ(child<ProgressWindow>(), nullptr);
        EXPECT_EQ(child<PreviewWindow>(), nullptr);
        EXPECT_EQ(openWindow(layout::documentNumberDialog), nullptr);
        EXPECT_EQ(openWindow(layout::invoiceNumberDialog), nullptr);
        EXPECT_EQ(openWindow(layout::shopPickList), nullptr);
        EXPECT_EQ(runningScreens(), 0);
        EXPECT_TRUE(outerWindow(list)->isEnabled());
    }

    // The text of the document in the preview, saved as PDF; the preview is then left
    // with Exit.
    QString previewedText() {
        PreviewWindow* preview = nullptr;
        // If no preview comes, the result is an empty text, and the callers' searches in it fail.
        if (!eventually([&] { return (preview = child<PreviewWindow>()) != nullptr; }))
            return {};
        const QString pdf = dir.file(QStringLiteral("previewed.pdf"));
        // The same file name serves each document. An old file left in place would end the wait
        // below before the new one is written.
        QFile::remove(pdf);
        scriptPdfFileName(pdf);
        preview->savePdfAction()->trigger();
        // The file can exist before it has content, so its size is awaited too.
        eventually([&] { return QFile::exists(pdf) && QFileInfo(pdf).size() > 0; });
        settle();
        const QString text = pdfLayoutText(pdf);
        preview->exitAction()->trigger();
        // Waits for the document's task as well as for its window, so that the next button is
        // pressed with nothing running.
        eventually([] { return child<PreviewWindow>() == nullptr && runningScreens() == 0; });
        return text;
    }
};

struct ShopDocument {
    const char* name;
    int button;
    const char* heading; // how the document's number is printed, before the number
    NumberDialog asked;
};
const ShopDocument oneShop[] = {
    {"delivery note", layout::processingDeliveryNote, "НАКЛАДНАЯ №", noteNumber},
    {"invoice", layout::processingInvoice, "Счет - фактура №", invoiceNumber},
};

} // namespace

TEST_F(DayDocumentsTest, CancellingTheShopPickListPrintsNothing) {
    ASSERT_NE(list, nullptr);
    for (const ShopDocument& d : oneShop) {
        SCOPED_TRACE(d.name);
        click(list, d.button);
        LayoutWindow* pickList = waitForWindow(layout::shopPickList);
        ASSERT_NE(pickList, nullptr);
        click(pickList, lastControl(pickList));
        ASSERT_TRUE(waitForClosed(layout::shopPickList));
        expectNothingPrinted();

        // The close box, too.
        click(list, d.button);
        pickList = waitForWindow(layout::shopPickList);
        ASSERT_NE(pickList, nullptr);
        outerWindow(pickList)->close();
        ASSERT_TRUE(waitForClosed(layout::shopPickList));
        expectNothingPrinted();
    }
}

TEST_F(DayDocumentsTest, ClosingTheNumberDialogPrintsNothing) {
    ASSERT_NE(list, nullptr);
    lastChoices().nomer = QStringLiteral("15");
    const struct {
        const char* name;
        int button;
        bool asksShop;
        NumberDialog asked;
    } documents[] = {
        {"delivery note", layout::processingDeliveryNote, true, noteNumber},
        {"delivery notes", layout::processingDeliveryNotes, false, noteNumber},
        {"invoice", layout::processingInvoice, true, invoiceNumber},
        {"invoices", layout::processingInvoices, false, invoiceNumber},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.name);
        click(list, d.button);
        if (d.asksShop)
            pick(qs("Заря"));
        LayoutWindow* dialog = waitForWindow(d.asked.layout);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, numberEntry, QStringLiteral("99"));
        outerWindow(dialog)->close();
        ASSERT_TRUE(waitForClosed(d.asked.layout));
        expectNothingPrinted();
        EXPECT_EQ(lastChoices().nomer, QStringLiteral("15"));
    }
}

TEST_F(DayDocumentsTest, TheDocumentOfThePickedShopCarriesTheTypedNumber) {
    ASSERT_NE(list, nullptr);
    for (const ShopDocument& d : oneShop) {
        SCOPED_TRACE(d.name);
        click(list, d.button);
        pick(qs("Заря"));

        // A blank number is refused and the dialog stays open.
        clearShownBoxes();
        scriptAnswer(Button::Ok);
        confirmNumber(QString(), d.asked);
        ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
        EXPECT_EQ(shownBoxes().front().caption, qs("Номер не введен"));
        settle();
        EXPECT_EQ(child<PreviewWindow>(), nullptr);
        ASSERT_NE(openWindow(d.asked.layout), nullptr);

        confirmNumber(QStringLiteral("77"), d.asked);
        const QString text = previewedText();
        EXPECT_TRUE(
            text.contains(QRegularExpression(qs(d.heading) + QStringLiteral("\\s+77\\s+от"))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(qs("Заря")));
        EXPECT_FALSE(text.contains(qs("Весна")));
        EXPECT_TRUE(text.contains(QStringLiteral("18.12.2026")));
        EXPECT_TRUE(outerWindow(list)->isEnabled());
    }
    // The next pick list opens at the shop picked last.
    click(list, layout::processingInvoice);
    LayoutWindow* pickList = waitForWindow(layout::shopPickList);
    ASSERT_NE(pickList, nullptr);
    EXPECT_EQ(highlighted(pickList), qs("Заря"));
    click(pickList, lastControl(pickList));
    waitForClosed(layout::shopPickList);
}

// The invoice asks with its number for the delivery note it goes with: by default the
// same number of the same day, else the number and date typed, printed on line 5а.
TEST_F(DayDocumentsTest, TheInvoiceAsksForTheDeliveryNoteItGoesWith) {
    ASSERT_NE(list, nullptr);
    const struct {
        const char* note;
        const char* date;
        const char* printed;
    } cases[] = {
        {"", nullptr, "Документ об отгрузке №\\s+77\\s+от\\s+18\\.12\\.2026"},
        {"H-12", "17.12.2026", "Документ об отгрузке №\\s+H-12\\s+от\\s+17\\.12\\.2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        click(list, layout::processingInvoice);
        pick(qs("Заря"));
        LayoutWindow* dialog = waitForWindow(layout::invoiceNumberDialog);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(entry(dialog, 6)->text(), QStringLiteral("18.12.2026")) << "the day proposed";
        typeInto(dialog, numberEntry, QStringLiteral("77"));
        typeInto(dialog, 4, QString::fromLatin1(c.note));
        if (c.date)
            typeInto(dialog, 6, QString::fromLatin1(c.date));
        click(dialog, invoiceNumber.enter);
        const QString text = previewedText();
        EXPECT_TRUE(text.contains(QRegularExpression(qs(c.printed)))) << text.toStdString();
    }
}

// The raw-material request prints the totals by place of the window whose button was
// pressed: 24 Бублик over both shops, 0.0500 of flour a piece.
TEST_F(DayDocumentsTest, TheRawMaterialRequestPrintsTheWindowsTotals) {
    ASSERT_NE(list, nullptr);
    lastChoices().data = day.addDays(3).toJulianDay(); // another window's choice
    click(list, layout::processingRawMaterials);
    const QString text = previewedText();
    EXPECT_TRUE(text.contains(QStringLiteral("18.12.2026"))) << text.toStdString();
    // 24 pieces at 0.10 weigh 2.4, and at 0.0500 of flour they take 1.2.
    EXPECT_TRUE(text.contains(QRegularExpression(qs("Бублик\\s+0.10\\s*кГ\\s+24\\s+2.4\\s+1.2"))))
        << text.toStdString();
    // The total equals the one row: the 14 Батон have no recipe and add nothing.
    EXPECT_TRUE(text.contains(QRegularExpression(qs("ИТОГО :\\s+24\\s+2.4\\s+1.2"))));

    click(list, layout::processingRawMaterialsMore);
    const QString more = previewedText();
    EXPECT_TRUE(more.contains(qs("ПРОДОЛЖЕНИЕ"))) << more.toStdString();
    // The only raw material seeded has its amount on the first document, so the continuation must
    // not repeat it.
    EXPECT_FALSE(more.contains(qs("1.2")));
}

// Printing the raw-material request for production asks whether the day is to be closed;
// once it is, a senior operator's change of an order of the day is told in the window,
// with the documents printed before it named as out of date.
TEST_F(DayDocumentsTest, PrintingTheRawMaterialRequestClosesTheDayAndALateChangeIsShown) {
    ASSERT_NE(list, nullptr);
    const QString printed = dir.file(QStringLiteral("printed.pdf"));
    processPrinter().setOutputFormat(QPrinter::PdfFormat);
    processPrinter().setOutputFileName(printed);
    EXPECT_EQ(shown(list, layout::processingLateNote), QString());

    click(list, layout::processingRawMaterials);
    PreviewWindow* preview = nullptr;
    ASSERT_TRUE(eventually([&] { return (preview = child<PreviewWindow>()) != nullptr; }));
    scriptAnswer(Button::Yes);
    preview->printAction()->trigger();
    ASSERT_TRUE(eventually([] { return runningScreens() == 0; }));
    ASSERT_FALSE(shownBoxes().empty());
    EXPECT_TRUE(shownBoxes().back().text.startsWith(
        qs("Заявка на сырье на 18.12.2026 передана в производство. Закрыть приём заявок")));
    orders::DayClosure closure;
    std::int64_t now = 0;
    ASSERT_EQ(orders::historyNow(now), 0);
    ASSERT_EQ(orders::dayClosure(day.toJulianDay(), now, closure), 0);
    EXPECT_TRUE(closure.byPrint);

    // A senior operator changes an order of the closed day, as the order form saves it
    // once its question is answered.
    QTest::qWait(5); // the change comes after the print on any clock
    setCurrentActor({qs("boris"), qs("склад"), Role::SeniorOperator});
    {
        TableUse orderTables({Table::Nezaj});
        QCoro::waitFor(orderTables.open());
        Record order(Table::Nezaj);
        order.setText(NEZ::MAGAZIN, qs("Весна"));
        order.setNumber(NEZ::DATA, day.toJulianDay());
        order.setNumber(NEZ::SHTUK, 9, 2);
        EXPECT_EQ(orders::saveOrder(order, window).outcome, orders::OrderSaved::DayClosed);
        EXPECT_TRUE(orders::saveOrder(order, window, true).saved());
    }
    setCurrentActor({QString(), qs("склад"), Role::Unrestricted});

    // The window, opened again, tells the change and names the request out of date.
    click(list, lastControl(list));
    ASSERT_TRUE(waitForClosed(layout::processingList));
    running.emplace(runList(processingList(window)));
    list = waitForWindow(layout::processingList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shown(list, layout::processingLateNote),
              qs("изменено после закрытия: 1; устарели: Заявка на сырье"));
}
