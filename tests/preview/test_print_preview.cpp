// The print preview under the offscreen platform: thumbnails, paging, zoom, the tool bar
// fields, the dialogs, and Print and Exit, driven by keys and mouse clicks.

#include "pdf_words.h"
#include "preview/preview_dialogs.h"
#include "preview/print_preview.h"
#include "preview/printing.h"
#include "report_fixtures.h"
#include "shell/printer.h"
#include "shell/windows.h"
#include "work_dir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace lurm;
using namespace lurm::reports;
using namespace lurm::test;

namespace {

// A report of `pages` pages, one detail on each, reading "Страница N".
std::unique_ptr<Report> reportOf(int pages) {
    ReportLayout layout;
    layout.module = QStringLiteral("TEST");
    // The running count doubles as the page number in the text: with one detail on each page, the
    // third detail prints 3 on page 3.
    const int count = layout.addTotal(TotalDef::count());
    // The height lets only one detail fit on a page, so each further printDetail() ends the page
    // before it. The last page has no successor and stays open until finish() ends it.
    layout.detail.height = 200;
    layout.detail.texts = {label(10, 10, QStringLiteral("Страница")).size(20),
                           totalField(60, 10, count, QStringLiteral("@n3")).size(20)};
    auto report = std::make_unique<Report>(layout);
    const ReportRow row(Table::Lurm);
    for (int i = 0; i < pages; ++i)
        report->printDetail(row);
    report->finish();
    return report;
}

// Returns the first widget of class W under a visible top-level window, trying the window itself
// before its descendants. An empty `objectName` matches any name. Only the top-level window has to
// be visible; the state of a descendant is not checked. Because hidden windows are skipped, the
// tests can read nullptr as "this window is closed".
template <class W> W* findWindow(const QString& objectName = {}) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto* w = qobject_cast<W*>(top);
            w && (objectName.isEmpty() || w->objectName() == objectName))
            return w;
        for (W* w : top->findChildren<W*>())
            if (objectName.isEmpty() || w->objectName() == objectName)
                return w;
    }
    return nullptr;
}

// Waits up to five seconds for a preview to show, running the event loop meanwhile, and makes its
// window the active one. On a timeout the expectation fails and nullptr comes back, so callers
// have to test the result.
PreviewWindow* shownPreview() {
    PreviewWindow* preview = nullptr;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return (preview = findWindow<PreviewWindow>()) != nullptr; }, 5000));
    if (preview) {
        // Activation works on the top-level window, which need not be the PreviewWindow itself.
        // Key clicks and setFocus() in the tests depend on that window being active.
        QWidget* window = preview->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    return preview;
}

// Types `text` into a tool bar or dialog field and presses Enter.
void type(QSpinBox* field, const QString& text) {
    field->setFocus();
    // With the old value selected, the typed text replaces it instead of being inserted beside it.
    field->selectAll();
    QTest::keyClicks(field, text);
    // Return commits the value in a tool bar field. In the dialogs it also accepts and closes the
    // dialog, so the field must not be used after this call there.
    QTest::keyClick(field, Qt::Key_Return);
}

// Finds a menu by its exact title, with the ampersand of the mnemonic included: "&View" matches
// and "View" does not. Returns nullptr when no title matches.
QMenu* menuOf(PreviewWindow* preview, const QString& title) {
    for (QAction* a : preview->menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// Returns the button made for the action at `index` in the tool bar, or nullptr when there is no
// tool bar. The index counts every action of the bar and has to be in range. The tests rely on 0
// being Print and 1 being Exit.
QWidget* toolButton(PreviewWindow* preview, int index) {
    QToolBar* bar = preview->findChild<QToolBar*>();
    return bar ? bar->widgetForAction(bar->actions().at(index)) : nullptr;
}

// Opens the preview of `report`, lets `drive` work on it, and closes it with Exit if
// `drive` left it open. The preview's answer.
bool preview(const Report& report, const std::function<void(PreviewWindow*)>& drive) {
    // The coroutine runs as far as its first suspension right here, so the window can be looked
    // for and driven while the task is still pending. Waiting for the task first would block with
    // nobody to close the preview.
    QCoro::Task<bool> task = printPreview(report);
    PreviewWindow* window = shownPreview();
    EXPECT_NE(window, nullptr);
    if (window) {
        drive(window);
        // The window is looked up again instead of using `window` straight away, because `drive`
        // may already have closed it by Print or Exit and the old pointer would then be stale.
        if (findWindow<PreviewWindow>())
            window->exitAction()->trigger();
    }
    // Runs the event loop until the preview has ended: true after Print, false after Exit.
    return QCoro::waitFor(std::move(task));
}

} // namespace

TEST(PrintPreview, OnePageDisablesTheViewMenuAndTheFields) {
    auto report = reportOf(1);
    // An ASSERT inside this lambda leaves only the lambda. preview() then still triggers Exit and
    // waits for the task, so a failed check does not leave a window open for the next test.
    preview(*report, [](PreviewWindow* p) {
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Report Preview"));
        EXPECT_FALSE(menuOf(p, QStringLiteral("&View"))->isEnabled());
        EXPECT_FALSE(p->nextAction()->isEnabled());
        EXPECT_FALSE(p->pageField()->isEnabled());
        EXPECT_FALSE(p->acrossField()->isEnabled());
        EXPECT_FALSE(p->downField()->isEnabled());
        EXPECT_EQ(p->pagesText(), QStringLiteral("Page 1 of 1"));
        EXPECT_EQ(p->zoomText(), QStringLiteral("No Zoom"));
        ASSERT_EQ(p->thumbnails().size(), 1u);
        EXPECT_TRUE(p->thumbnails()[0]->isVisible());
    });
}

// A report still being made: the preview shows the pages there are, counts the pages as
// they come, pages through them, and offers Save as PDF once the last one is made.
TEST(PrintPreview, AReportStillBeingMadeShowsItsPagesAsTheyCome) {
    // Only the layout of the finished report is used. The report below is printed by hand, so that
    // the test decides when each page ends.
    ReportLayout layout = reportOf(1)->layout();
    Report report(layout);
    const ReportRow row(Table::Lurm);
    report.printDetail(row);
    report.printDetail(row); // ends the first page
    ASSERT_EQ(report.pageCount(), 1);
    preview(report, [&](PreviewWindow* p) {
        EXPECT_EQ(p->totalPages(), 1);
        // With a single finished page there is nowhere to jump to, so the field stays disabled
        // until more pages arrive.
        EXPECT_FALSE(p->pageField()->isEnabled());
        EXPECT_FALSE(p->savePdfAction()->isEnabled()) << "the document is not made yet";

        // Five details are printed now, but the fifth still sits on an open page, so four pages
        // are complete.
        for (int i = 0; i < 3; ++i)
            report.printDetail(row);
        // New pages reach the preview while the event loop runs, so the count is waited for. After
        // finish() below it is checked without any wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return p->totalPages() == 4; }, 2000));
        EXPECT_EQ(p->pagesText(), QStringLiteral("Page 1 of 4"));
        EXPECT_TRUE(p->pageField()->isEnabled());
        EXPECT_EQ(p->pageField()->maximum(), 4);
        QTest::keyClick(p, Qt::Key_PageDown);
        EXPECT_EQ(p->currentPage(), 2);
        // The grid still has one thumbnail, so Page Down moves by one page and the first thumbnail
        // shows the current page.
        EXPECT_EQ(p->thumbnails()[0]->pageNumber(), 2);
        EXPECT_FALSE(p->savePdfAction()->isEnabled());

        // The open fifth page is completed here. The page being viewed stays 2; only the total
        // changes, and the document can now be saved.
        report.finish();
        EXPECT_EQ(p->totalPages(), 5) << "the last page is counted at once";
        EXPECT_EQ(p->pagesText(), QStringLiteral("Page 2 of 5"));
        EXPECT_TRUE(p->savePdfAction()->isEnabled());
    });
}

// Abandoning a report has to end its preview without any user action, with the same answer as
// Exit. The test therefore holds the task itself instead of going through preview(), which would
// trigger Exit.
TEST(PrintPreview, AnAbandonedReportClosesItsPreview) {
    ReportLayout layout = reportOf(1)->layout();
    Report report(layout);
    const ReportRow row(Table::Lurm);
    report.printDetail(row);
    report.printDetail(row);
    QCoro::Task<bool> task = printPreview(report);
    ASSERT_NE(shownPreview(), nullptr);
    report.abandon();
    // The window goes away through the event loop, hence the wait. The task is read only
    // afterwards, which shows that the report and not the test closed the preview.
    EXPECT_TRUE(QTest::qWaitFor([] { return findWindow<PreviewWindow>() == nullptr; }, 2000));
    EXPECT_FALSE(QCoro::waitFor(std::move(task)));
}

TEST(PrintPreview, SevenPagesInFourThumbnailsPageByTheShownCount) {
    auto report = reportOf(7);
    preview(*report, [](PreviewWindow* p) {
        EXPECT_EQ(p->pageField()->statusTip(), QStringLiteral("Enter a page number from 1 to 7"));
        EXPECT_EQ(p->pagesText(), QStringLiteral("Page 1 of 7"));
        // Return applies each field at once, so the grid goes to two across and then to two by
        // two, which makes the four thumbnails checked below.
        type(p->acrossField(), QStringLiteral("2"));
        type(p->downField(), QStringLiteral("2"));
        ASSERT_EQ(p->thumbnails().size(), 4u);

        // One key press and the state expected after it. Paging moves by the number of thumbnails:
        // 1 + 4 = 5 going forward, 5 - 4 = 1 going back.
        struct Step {
            const char* action;
            int current;
            const char* status;
            int visibleThumbnails;
            bool nextEnabled, previousEnabled;
        };
        const Step steps[] = {
            {"", 1, "Pages 1-4 of 7", 4, true, false},
            {"next", 5, "Pages 5-7 of 7", 3, false, true},
            {"next", 5, "Pages 5-7 of 7", 3, false, true}, // 5 + 4 > 7: stays
            {"previous", 1, "Pages 1-4 of 7", 4, true, false},
        };
        // The rows build on each other, since each starts from the page the one before it left. A
        // row that names neither "next" nor "previous" presses no key and checks the state as it
        // stands.
        for (const Step& s : steps) {
            const QString action = QString::fromLatin1(s.action);
            if (action == QLatin1String("next"))
                QTest::keyClick(p, Qt::Key_PageDown);
            else if (action == QLatin1String("previous"))
                QTest::keyClick(p, Qt::Key_PageUp);
            EXPECT_EQ(p->currentPage(), s.current) << s.action;
            EXPECT_EQ(p->pagesText(), QString::fromLatin1(s.status)) << s.action;
            // On the last screen the list still holds four thumbnails and the unused one is
            // hidden, so the visible ones are counted instead of taking the size of the list.
            int visible = 0;
            for (PageView* t : p->thumbnails())
                visible += t->isVisible() ? 1 : 0;
            EXPECT_EQ(visible, s.visibleThumbnails) << s.action;
            EXPECT_EQ(p->nextAction()->isEnabled(), s.nextEnabled) << s.action;
            EXPECT_EQ(p->previousAction()->isEnabled(), s.previousEnabled) << s.action;
        }
        // The thumbnails show the pages from the current one on.
        EXPECT_EQ(p->thumbnails()[2]->pageNumber(), 3);
    });
}

TEST(PrintPreview, ThumbnailsFillTheWindowInTheShapeOfThePage) {
    // Cells of (window - gaps) / count, cut to the page's proportions.
    struct Case {
        QSize window;
        int across, down;
        QSize size;
        QPoint second;
    };
    // Height over width of an upright A4 page, about 1.414.
    const double ratio = 297.0 / 210.0;
    const Case cases[] = {
        {{315, 230}, 2, 2, {72, 103}, {76, 1}}, // cut to the page's width
        {{315, 100}, 3, 1, {56, 80}, {60, 1}},
        {{100, 600}, 1, 3, {98, 138}, {1, 142}}, // cut to the page's height
    };
    // In the first case a cell is 103 high, and 103 / 1.414 = 72.8 gives a width of 72; the second
    // column starts at 1 + 72 + 3 = 76. In the third case the width of 98 sets the size: 98 *
    // 1.414 = 138.6 gives a height of 138, and the second row starts at 1 + 138 + 3 = 142.
    // Fractions are dropped in both.
    for (const Case& c : cases) {
        const ThumbnailGrid grid = thumbnailGrid(c.window, c.across, c.down, ratio);
        EXPECT_EQ(grid.size, c.size) << c.across << "x" << c.down;
        ASSERT_EQ(int(grid.positions.size()), c.across * c.down);
        EXPECT_EQ(grid.positions[0], QPoint(1, 1));
        // Positions run along a row before going down, so the second one lies to the right, or
        // below when there is one column. Each case has at least three cells, so index 1 exists.
        EXPECT_EQ(grid.positions[1], c.second) << c.across << "x" << c.down;
    }

    auto report = reportOf(3);
    preview(*report, [](PreviewWindow* p) {
        // The size of the window is not fixed by the test, so the thumbnail is only compared with
        // its own size before the resize.
        const QSize before = p->thumbnails()[0]->size();
        p->window()->resize(p->window()->width() + 200, p->window()->height() + 300);
        // Lets the event loop deliver the resize, on which the preview lays its thumbnails out
        // again.
        QTest::qWait(10);
        EXPECT_GT(p->thumbnails()[0]->height(), before.height()) << "resizing refreshes";
    });
}

TEST(PrintPreview, ZoomedPagingStopsAtBothEnds) {
    auto report = reportOf(7);
    preview(*report, [](PreviewWindow* p) {
        // Starts on the last page, so that the first Page Down meets the end of the report.
        type(p->pageField(), QStringLiteral("7"));
        EXPECT_EQ(p->currentPage(), 7);
        p->zoomAction(Zoom::Percent100)->trigger();
        ASSERT_NE(p->zoomedPage(), nullptr);
        // Zooming in takes the thumbnails away altogether, so thumbnails() may be indexed only
        // when nothing is zoomed.
        EXPECT_TRUE(p->thumbnails().empty());
        EXPECT_EQ(p->pagesText(), QStringLiteral("Page 7 of 7"));
        EXPECT_EQ(p->zoomText(), QStringLiteral("Zoom (100%)"));
        EXPECT_TRUE(p->zoomAction(Zoom::Percent100)->isChecked());
        QTest::keyClick(p, Qt::Key_PageDown);
        EXPECT_EQ(p->currentPage(), 7);
        QTest::keyClick(p, Qt::Key_PageUp);
        EXPECT_EQ(p->currentPage(), 6);
        EXPECT_EQ(p->zoomedPage()->pageNumber(), 6);
        EXPECT_EQ(p->pagesText(), QStringLiteral("Page 6 of 7"));
    });
}

// Page Down and Page Up page the document, or do nothing at either end, whichever
// control has the focus: a field or the page area never takes them as its own.
TEST(PrintPreview, PageKeysPageWhateverHasTheFocusAndDoNothingAtEitherEnd) {
    auto report = reportOf(11);
    preview(*report, [](PreviewWindow* p) {
        // Each control is fetched through a function at the moment of the key press, so no widget
        // pointer is kept across a change of zoom or page.
        const std::vector<std::pair<const char*, std::function<QWidget*()>>> controls = {
            {"page field", [p] { return p->pageField(); }},
            {"across field", [p] { return p->acrossField(); }},
            {"down field", [p] { return p->downField(); }},
            {"zoom button", [p] { return p->zoomButton(); }},
            {"page area", [p] { return p->centralWidget(); }},
        };
        auto press = [](QWidget* focused, Qt::Key key) {
            focused->setFocus();
            // The key goes to whichever widget really holds the focus, as it would for a user,
            // since setFocus() may pass the focus on to another widget or be refused. Without any
            // focus widget the control itself gets the key.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focused,
                            key);
        };
        // Both modes move by one page here, zoomed because one page is shown and unzoomed because
        // the grid has one thumbnail. The same sequence therefore fits both: 11 stays 11, then 10,
        // then 11 again, and 1 stays 1.
        for (const Zoom zoom : {Zoom::Percent100, Zoom::None}) {
            for (const auto& [name, control] : controls) {
                SCOPED_TRACE(name);
                p->setZoom(zoom);
                p->showPage(11);
                press(control(), Qt::Key_PageDown);
                EXPECT_EQ(p->currentPage(), 11);
                press(control(), Qt::Key_PageUp);
                EXPECT_EQ(p->currentPage(), 10);
                press(control(), Qt::Key_PageDown);
                EXPECT_EQ(p->currentPage(), 11);
                p->showPage(1);
                press(control(), Qt::Key_PageUp);
                EXPECT_EQ(p->currentPage(), 1);
                // A grid field that took the key as a change of its own value would send a zoomed
                // preview back to the thumbnails, which this check would catch.
                EXPECT_EQ(p->zoom(), zoom);
            }
        }
    });
}

TEST(PrintPreview, TypedValuesAreClampedToTheirLimits) {
    auto report = reportOf(7);
    preview(*report, [](PreviewWindow* p) {
        // The upper limit of the page field is the number of pages, so 25 becomes 7, and the
        // preview goes to that page.
        type(p->pageField(), QStringLiteral("25"));
        EXPECT_EQ(p->pageField()->value(), 7);
        EXPECT_EQ(p->currentPage(), 7);
        // A value above 1 comes first, so that the 0 typed next visibly falls back to the lower
        // limit of 1.
        type(p->acrossField(), QStringLiteral("3"));
        EXPECT_EQ(p->across(), 3);
        type(p->acrossField(), QStringLiteral("0"));
        EXPECT_EQ(p->acrossField()->value(), 1);
        EXPECT_EQ(p->across(), 1);
        // The limit of a column is 10 thumbnails whatever the number of pages: 12 becomes 10
        // although the report has only seven.
        type(p->downField(), QStringLiteral("12"));
        EXPECT_EQ(p->down(), 10);
    });
}

TEST(PrintPreview, ClicksZoomIntoAPageAndBackOut) {
    auto report = reportOf(7);
    preview(*report, [](PreviewWindow* p) {
        p->setGrid(3, 2);
        ASSERT_EQ(p->thumbnails().size(), 6u);
        // The thumbnail at index 4 shows page 1 + 4 = 5, and clicking it makes that page current
        // as well as zooming in.
        QTest::mouseClick(p->thumbnails()[4], Qt::LeftButton);
        EXPECT_EQ(p->currentPage(), 5);
        EXPECT_EQ(p->zoom(), Zoom::PageWidth);
        EXPECT_EQ(p->zoomText(), QStringLiteral("Zoom (Page Width)"));
        ASSERT_NE(p->zoomedPage(), nullptr);
        // Page width: the page as wide as the window, give or take a scroll bar.
        EXPECT_GT(p->zoomedPage()->width(), p->centralWidget()->width() * 0.8);
        EXPECT_LE(p->zoomedPage()->width(), p->centralWidget()->width());
        QTest::mouseClick(p->zoomedPage(), Qt::LeftButton);
        EXPECT_EQ(p->zoom(), Zoom::None);
        // Going back keeps the 3 by 2 grid and starts it at the page that was zoomed. The earlier
        // thumbnail pointers are no longer valid, so the list is read again.
        EXPECT_EQ(p->thumbnails().size(), 6u) << "the thumbnails are created anew";
        EXPECT_EQ(p->thumbnails()[0]->pageNumber(), 5);
    });
}

TEST(PrintPreview, ZoomPopupOffersTheSevenChoicesWithTheCurrentChecked) {
    auto report = reportOf(2);
    preview(*report, [](PreviewWindow* p) {
        QMenu* popup = p->zoomPopup();
        QStringList texts;
        // The separator is an action too and takes index 1. The choices after it are therefore
        // shifted by one, and 75% is found at index 4.
        for (QAction* a : popup->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(texts, (QStringList{"No Zoom", "-", "Page Width", "50%", "75%", "100%", "200%",
                                      "300%"}));
        EXPECT_TRUE(popup->actions()[0]->isChecked());
        EXPECT_EQ(p->zoomButton()->statusTip(), QStringLiteral("Zoom in on a page of the report"));
        popup->actions()[4]->trigger(); // 75%
        EXPECT_EQ(p->zoomText(), QStringLiteral("Zoom (75%)"));
        // The choice has to be marked both in the popup and on the action that zoomAction()
        // returns.
        EXPECT_TRUE(popup->actions()[4]->isChecked());
        EXPECT_TRUE(p->zoomAction(Zoom::Percent75)->isChecked());
        // Changing the grid in the tool bar goes back to the thumbnails.
        type(p->downField(), QStringLiteral("2"));
        EXPECT_EQ(p->zoom(), Zoom::None);
        EXPECT_EQ(p->zoomText(), QStringLiteral("No Zoom"));
    });
}

TEST(PrintPreview, MenusCarryTheirTextsAndHelp) {
    auto report = reportOf(2);
    preview(*report, [](PreviewWindow* p) {
        struct Item {
            const char* menu;
            const char* text;
            const char* help;
        };
        // The texts include their mnemonics, because both the menus and their items are found by
        // exact comparison. The zoom items are expected to have no status tip.
        const Item items[] = {
            {"&File", "&Print", "Print the report"},
            {"&File", "E&xit", "Exit without printing the report"},
            {"&View", "&Next Page(s)", "View the next page or pages of the report"},
            {"&View", "&Previous Page(s)", "View the previous page or pages of the report"},
            {"&View", "&Jump to a page", "Jump to a specific page of the report"},
            {"&View", "&Change Display", "Change the number of pages displayed"},
            {"&Zoom", "No &Zoom", ""},
            {"&Zoom", "Page &Width", ""},
            {"&Zoom", "&300 Percent", ""},
        };
        for (const Item& item : items) {
            QMenu* menu = menuOf(p, QString::fromLatin1(item.menu));
            ASSERT_NE(menu, nullptr) << item.menu;
            QAction* found = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == QString::fromLatin1(item.text))
                    found = a;
            ASSERT_NE(found, nullptr) << item.text;
            EXPECT_EQ(found->statusTip(), QString::fromLatin1(item.help)) << item.text;
        }
        // One action for each of the seven zooms; the separator of the popup has no counterpart in
        // this menu.
        EXPECT_EQ(menuOf(p, QStringLiteral("&Zoom"))->actions().size(), 7);
        EXPECT_EQ(p->acrossField()->statusTip(),
                  QStringLiteral("Select the number of thumbnails in a row"));
        EXPECT_EQ(p->downField()->statusTip(),
                  QStringLiteral("Select the number of thumbnails in a column"));
        EXPECT_EQ(toolButton(p, 0)->statusTip(), QStringLiteral("Print this report"));
        EXPECT_EQ(toolButton(p, 1)->statusTip(),
                  QStringLiteral("Exit without printing the report"));
    });
}

TEST(PrintPreview, JumpAndDisplayDialogsChangeThePageAndTheGrid) {
    auto report = reportOf(9);
    preview(*report, [](PreviewWindow* p) {
        p->jumpAction()->trigger();
        QWidget* jump = nullptr;
        // The dialog opens through the event loop, so it is waited for. The lambda also stores it
        // in `jump`, and the second lookup below replaces that pointer, since the first dialog is
        // closed by then.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (jump = findWindow<QWidget>(QStringLiteral("P22$JUMPWINDOW"))); }));
        EXPECT_EQ(jump->windowTitle(), QStringLiteral("Jump to a Report Page"));
        EXPECT_FALSE(p->window()->isEnabled()) << "the preview waits for its dialog";
        type(jump->findChild<QSpinBox*>(), QStringLiteral("6"));
        // The preview window is enabled again only when its dialog has ended, so this wait comes
        // before the page is checked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return p->window()->isEnabled(); }));
        EXPECT_EQ(p->currentPage(), 6);

        // Cancel keeps the page.
        p->jumpAction()->trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (jump = findWindow<QWidget>(QStringLiteral("P22$JUMPWINDOW"))); }));
        QSpinBox* field = jump->findChild<QSpinBox*>();
        // A value other than the current page is set first, otherwise the check after Cancel could
        // not tell a discarded value from an accepted one.
        field->setValue(2);
        for (QPushButton* b : jump->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Cancel"))
                QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return p->window()->isEnabled(); }));
        EXPECT_EQ(p->currentPage(), 6);

        p->displayAction()->trigger();
        QWidget* display = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (display = findWindow<QWidget>(QStringLiteral("P23$SELECTWINDOW"))); }));
        EXPECT_EQ(display->windowTitle(), QStringLiteral("Change the Report Display"));
        const auto fields = display->findChildren<QSpinBox*>();
        ASSERT_EQ(fields.size(), 2);
        // The second field holds the number of thumbnails in a column; the first is left as it is.
        type(fields[1], QStringLiteral("2"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !findWindow<QWidget>(QStringLiteral("P23$SELECTWINDOW")); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return p->window()->isEnabled(); }));
        EXPECT_EQ(p->down(), 2);
        EXPECT_EQ(p->thumbnails().size(), 2u);
        // Changing the grid keeps page 6 as the first one shown, so two thumbnails cover pages 6
        // and 7.
        EXPECT_EQ(p->pagesText(), QStringLiteral("Pages 6-7 of 9"));
    });
}

// The answer of the preview tells its caller whether to print. The button and the menu action for
// Print must give the same answer, and one finished report can be previewed several times in a
// row.
TEST(PrintPreview, ExitAnswersNoAndPrintYes) {
    auto report = reportOf(3);
    EXPECT_FALSE(preview(
        *report, [](PreviewWindow* p) { QTest::mouseClick(toolButton(p, 1), Qt::LeftButton); }));
    EXPECT_TRUE(preview(
        *report, [](PreviewWindow* p) { QTest::mouseClick(toolButton(p, 0), Qt::LeftButton); }));
    EXPECT_TRUE(preview(*report, [](PreviewWindow* p) { p->printAction()->trigger(); }));
}

TEST(PrintPreview, SaveAsPdfWritesEveryPageAndKeepsThePreviewOpen) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saved.pdf"));
    auto report = reportOf(4);
    preview(*report, [&](PreviewWindow* p) {
        // The file name is set before the action is triggered, so that it is already there when
        // the save asks for one.
        scriptPdfFileName(file);
        p->savePdfAction()->trigger();
        // Saving goes on in the event loop after trigger() returns, so the file is waited for
        // before its pages are counted.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }));
        EXPECT_EQ(pdfPageCount(file), 4);
        EXPECT_NE(findWindow<PreviewWindow>(), nullptr);
    });
}

// Save as PDF proposes the document's own name in the user's documents folder, or in
// the home folder when there is none.
TEST(PrintPreview, SaveAsPdfProposesTheDocumentsNameInTheDocumentsFolderOrHome) {
    // Only the layout of this report is used. A title is added to it, because the proposed file
    // name comes from the title.
    auto report = reportOf(2);
    ReportLayout titled = report->layout();
    titled.title = QStringLiteral("Прайс-лист");
    Report priceList(titled);
    priceList.printDetail(ReportRow(Table::Lurm));
    // Save as PDF is enabled only for a finished report.
    priceList.finish();
    const QString documents = QDir::home().filePath(QStringLiteral("Documents"));
    for (const bool withDocuments : {false, true}) {
        SCOPED_TRACE(withDocuments ? "with Documents" : "without Documents");
        if (withDocuments)
            QDir().mkpath(documents);
        else
            QDir(documents).removeRecursively();
        const QString folder = withDocuments ? documents : QDir::homePath();
        preview(priceList, [&](PreviewWindow* p) {
            // No file name is scripted in this test, so the real file dialog opens and its
            // proposal can be read.
            p->savePdfAction()->trigger();
            QFileDialog* dialog = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = findWindow<QFileDialog>()); }));
            EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()), QDir::cleanPath(folder));
            ASSERT_FALSE(dialog->selectedFiles().isEmpty());
            EXPECT_EQ(QFileInfo(dialog->selectedFiles().front()).fileName(),
                      QStringLiteral("Прайс-лист.pdf"));
            // Rejecting the dialog saves nothing. The wait after it lets the preview become
            // enabled again before preview() triggers Exit.
            dialog->reject();
            EXPECT_TRUE(QTest::qWaitFor([&] { return p->window()->isEnabled(); }));
        });
    }
}

TEST(PrintPreview, RunsAsAChildWindowOfTheFrame) {
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    // Has to come before printPreview(), which then opens the preview as a child of this area
    // instead of as a window of its own.
    setMdiArea(&area);
    auto report = reportOf(3);
    QCoro::Task<bool> task = printPreview(*report);
    // No wait is needed: printPreview() has already added the child window when it returns its
    // pending task.
    ASSERT_EQ(area.subWindowList().size(), 1);
    QMdiSubWindow* child = area.subWindowList().front();
    EXPECT_EQ(child->windowTitle(), QStringLiteral("Report Preview"));
    auto* p = qobject_cast<PreviewWindow*>(child->widget());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pagesText(), QStringLiteral("Page 1 of 3"));
    QTest::mouseClick(toolButton(p, 0), Qt::LeftButton);
    EXPECT_TRUE(QCoro::waitFor(std::move(task)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.subWindowList().isEmpty(); }));
    // The area is a local object, so the pointer to it is cleared before it is destroyed. Later
    // tests get a top-level preview again.
    setMdiArea(nullptr);
}
