// The removal window over real table files: both lists, the line count, and the
// removal that only "Ввод" and "Да" start.

#include "data/backup.h"
#include "data/sqlite/sqlite_store.h"
#include "engine/list_engine.h"
#include "layouts/removal_window.h"
#include "preview/progress_window.h"
#include "preview/report_run.h"
#include "report_fixtures.h"
#include "reports/delivery_note.h"
#include "screen_fixtures.h"
#include "screens/backup.h"
#include "screens/removal.h"
#include "screens/shops.h"
#include "shell/folder_dialog.h"
#include "shell/settings.h"

#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr int oneDateEntry = 2, oneDateEnter = 5; // layout::dateDialog
const QDate day(2026, 12, 18);

// The "Halt" box ends the process with code 0, which would pass for success: an ending
// while a case runs, its windows closing included, ends the program with 1 instead.
bool caseRunning = false;
void failIfEndedInACase() {
    if (caseRunning)
        std::_Exit(1);
}
struct EndingFails {
    EndingFails() {
        static const bool registered = std::atexit(failIfEndedInACase) == 0;
        caseRunning = registered;
    }
    ~EndingFails() { caseRunning = false; }
};

struct RemovalWindowTest : ::testing::Test {
    EndingFails endingFails; // first, so that it goes last
    WorkDir dir;
    Frame frame;

    RemovalWindowTest() {
        // Three shops, each with an order and two lines on the day before and on the day.
        for (const char* shop : {"Заря", "Весна", "Аист"})
            for (const QDate& d : {day.addDays(-1), day}) {
                seed(Table::Nezaj, [&](Record& r) {
                    r.setText(NEZ::MAGAZIN, qs(shop));
                    r.setNumber(NEZ::DATA, d.toJulianDay());
                });
                for (int i = 1; i <= 2; ++i)
                    seed(Table::Prais, [&](Record& r) {
                        r.setText(PRA::MAGAZIN, qs(shop));
                        r.setNumber(PRA::DATA, d.toJulianDay());
                        r.setText(PRA::LURM, QStringLiteral("Изделие %1").arg(i));
                    });
            }
    }

    ~RemovalWindowTest() override { // as the application has them
        setRemovalSlice(5000);
        setBackupStepPages(TablesBackup::defaultStepPages);
    }

    LayoutWindow* open() {
        startScreen(removalScreen);
        return waitForWindow(layout::removalWindow);
    }

    // Presses the removal button and types `date` into the date dialog; `confirm` false
    // closes the dialog with its close box instead of "Ввод".
    void askRemoval(LayoutWindow* w, const QDate& date, bool confirm = true) {
        click(w, layout::removalButton);
        LayoutWindow* dialog = waitForWindow(layout::dateDialog);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, oneDateEntry, date.toString(QStringLiteral("dd.MM.yyyy")));
        if (confirm)
            click(dialog, oneDateEnter);
        else
            outerWindow(dialog)->close();
        waitForClosed(layout::dateDialog);
    }

    // `shops` orders of `perOrder` lines on each of the `days` days before the day before
    // `day`, in one transaction: the large table a removal up to the day before takes.
    static void seedOldOrders(int shops, int days, int perOrder) {
        TableUse tables({Table::Nezaj, Table::Prais});
        QCoro::waitFor(tables.open());
        Store& store = Store::instance();
        ASSERT_EQ(store.begin({Table::Nezaj, Table::Prais}, 10000), 0);
        for (int d = 2; d < days + 2; ++d)
            for (int shop = 0; shop < shops; ++shop) {
                const QString name = QStringLiteral("Магазин %1").arg(shop);
                Record order(Table::Nezaj);
                order.setText(NEZ::MAGAZIN, name);
                order.setNumber(NEZ::DATA, day.addDays(-d).toJulianDay());
                ASSERT_EQ(store.add(order), 0);
                for (int p = 0; p < perOrder; ++p) {
                    Record line(Table::Prais);
                    line.setText(PRA::MAGAZIN, name);
                    line.setNumber(PRA::DATA, day.addDays(-d).toJulianDay());
                    line.setText(PRA::LURM, QStringLiteral("Изделие %1").arg(p));
                    ASSERT_EQ(store.add(line), 0);
                }
            }
        ASSERT_EQ(store.commit(), 0);
    }

    // The progress window of the running removal, or nullptr.
    static ProgressWindow* progressWindow() {
        for (QMdiSubWindow* sub : mdiArea()->subWindowList())
            if (auto* p = qobject_cast<ProgressWindow*>(sub->widget()); p && sub->isVisible())
                return p;
        return nullptr;
    }

    // Waits until the removal has removed something and shows it.
    static ProgressWindow* waitForProgress() {
        ProgressWindow* progress = nullptr;
        eventually([&] {
            progress = progressWindow();
            return progress && progress->percentShown() > 0;
        });
        return progress;
    }

    static QStringList rowsOf(LayoutWindow* w, int list) {
        QStringList rows;
        auto* view = w->control<QTableView>(list);
        for (int r = 0; r < view->model()->rowCount(); ++r)
            rows << view->model()->index(r, 0).data().toString().trimmed();
        return rows;
    }
};

} // namespace

TEST_F(RemovalWindowTest, ShowsEveryLineAndOrderAndCountsEveryLine) {
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shown(w, layout::removalCount).trimmed(), QStringLiteral("12"));
    EXPECT_EQ(rowsOf(w, layout::removalLines).first(), qs("Аист"));
    EXPECT_EQ(rowsOf(w, layout::removalOrders), (QStringList{qs("Аист"), qs("Аист"), qs("Весна"),
                                                             qs("Весна"), qs("Заря"), qs("Заря")}));
}

TEST_F(RemovalWindowTest, ClosingTheDialogOrAnsweringNoRemovesNothing) {
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);
    askRemoval(w, day, false);
    settle();
    EXPECT_TRUE(shownBoxes().empty());
    scriptAnswer(Button::No);
    askRemoval(w, day.addDays(-1));
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes().back().text,
              qs("Удалить 3 заявок и 6 строк заявок по 17.12.26 включительно вместе с историей "
                 "этих заявок (записей истории: 0)?"));
    settle();
    EXPECT_EQ(records(Table::Nezaj).size(), 6u);
    EXPECT_EQ(records(Table::Prais).size(), 12u);
}

// Every order of the day or before goes, those sorted before the highlighted one too.
TEST_F(RemovalWindowTest, RemovesEveryOrderAndLineUpToTheDayAndReports) {
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);
    auto* orders = w->control<QTableView>(layout::removalOrders);
    orders->setCurrentIndex(orders->model()->index(5, 0)); // the last order
    settle();
    scriptAnswer(Button::Yes);
    scriptAnswer(Button::Ok);
    askRemoval(w, day.addDays(-1));
    ASSERT_TRUE(waitForClosed(layout::removalWindow));
    ASSERT_EQ(shownBoxes().size(), 2u);
    EXPECT_EQ(shownBoxes().back().text, qs("Удалено 3 заявок и 6 строк заявок."));
    for (const Record& r : records(Table::Nezaj))
        EXPECT_EQ(r.number(NEZ::DATA), day.toJulianDay()) << qPrintable(r.text(NEZ::MAGAZIN));
    EXPECT_EQ(records(Table::Nezaj).size(), 3u);
    EXPECT_EQ(records(Table::Prais).size(), 6u);
}

// Returns go with the orders of their days, and the question and the report count them.
TEST_F(RemovalWindowTest, CountsAndRemovesTheReturnsOfTheSameDays) {
    for (const QDate& d : {day.addDays(-1), day})
        seed(Table::Vozvrat, [&](Record& r) {
            r.setText(VOZ::MAGAZIN, qs("Заря"));
            r.setNumber(VOZ::DATA, d.toJulianDay());
            r.setText(VOZ::LURM, qs("Изделие 1"));
        });
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);
    scriptAnswer(Button::Yes);
    scriptAnswer(Button::Ok);
    askRemoval(w, day.addDays(-1));
    ASSERT_TRUE(waitForClosed(layout::removalWindow));
    ASSERT_EQ(shownBoxes().size(), 2u);
    EXPECT_EQ(shownBoxes().front().text,
              qs("Удалить 3 заявок и 6 строк заявок, 1 строк возвратов по 17.12.26 включительно "
                 "вместе с историей этих заявок (записей истории: 0)?"));
    EXPECT_EQ(shownBoxes().back().text,
              qs("Удалено 3 заявок и 6 строк заявок, 1 строк возвратов."));
    ASSERT_EQ(records(Table::Vozvrat).size(), 1u);
    EXPECT_EQ(records(Table::Vozvrat).front().number(VOZ::DATA), day.toJulianDay());
}

// "Cancel" part-way rolls the whole removal back, says so, and leaves the window open.
TEST_F(RemovalWindowTest, CancelInTheProgressWindowRemovesNothingAndSaysSo) {
    seedOldOrders(40, 10, 25); // 10,000 lines
    setRemovalSlice(100);      // a hundred turns of the event loop
    const std::size_t orders = records(Table::Nezaj).size();
    const std::size_t lines = records(Table::Prais).size();
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);
    scriptAnswer(Button::Yes);
    scriptAnswer(Button::Ok);
    askRemoval(w, day);
    ProgressWindow* progress = waitForProgress();
    ASSERT_NE(progress, nullptr);
    ASSERT_LT(progress->percentShown(), 100);
    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([] { return shownBoxes().size() == 2; }));
    EXPECT_EQ(shownBoxes().back().text, qs("Удаление отменено: ничего не удалено."));
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_NE(openWindow(layout::removalWindow), nullptr);
    EXPECT_EQ(records(Table::Nezaj).size(), orders);
    EXPECT_EQ(records(Table::Prais).size(), lines);
}

// While a removal runs, a list, its pick list and form, and a document over the order
// lines work as ever, without a message; the removal then ends and takes only its own.
TEST_F(RemovalWindowTest, AFormAPickListAndADocumentWorkWhileARemovalRuns) {
    seedOldOrders(40, 10, 25);
    seed(Table::Region, [](Record& r) { r.setText(REG::REGION, qs("Центр")); });
    setRemovalSlice(50); // two hundred turns of the event loop
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);
    scriptAnswer(Button::Yes);
    askRemoval(w, day.addDays(-1));
    ASSERT_NE(waitForProgress(), nullptr);

    auto shops = runList(shopsList());
    LayoutWindow* list = waitForWindow(layout::shopsList);
    ASSERT_NE(list, nullptr);
    click(list, 3); // "Добавить"
    LayoutWindow* pick = waitForWindow(layout::regionPickList);
    ASSERT_NE(pick, nullptr);
    QTest::keyClick(pick->control(1), Qt::Key_Return); // the one region
    LayoutWindow* form = waitForWindow(layout::shopForm);
    ASSERT_NE(form, nullptr);
    typeInto(form, 5, qs("Ромашка"));
    click(form, 25);
    ASSERT_TRUE(waitForClosed(layout::shopForm));

    Parameters window;
    window.data = day.toJulianDay();
    window.mag = qs("Заря");
    window.nomer = QStringLiteral("0042");
    PreviewSeen seen;
    ReportJob job =
        deliveryNoteJob(ShopScope::OneShop, reports::ReportInput{window}, defaultSupplier());
    job.preview = recordingPreview(seen);
    QCoro::Task<int> note = runReport(std::move(job));
    ASSERT_TRUE(eventually([&] { return seen.calls == 1; }));
    EXPECT_EQ(seen.pages, 1);

    ASSERT_NE(progressWindow(), nullptr) << "the removal ended before the other windows were done";
    EXPECT_EQ(shownBoxes().size(), 1u); // the question alone
    scriptAnswer(Button::Ok);
    ASSERT_TRUE(waitForClosed(layout::removalWindow));
    EXPECT_EQ(shownBoxes().back().text, qs("Удалено 403 заявок и 10006 строк заявок."));
    EXPECT_EQ(texts(Table::Magazin, MAG::MAGAZIN), QStringList{qs("Ромашка")});
    EXPECT_EQ(records(Table::Nezaj).size(), 3u);
    EXPECT_EQ(records(Table::Prais).size(), 6u);
    click(list, lastControl(list));
    QCoro::waitFor(shops);
}

// "Сначала резервная копия": the backup is made first, of the tables as they were, and
// then the removal goes on.
TEST_F(RemovalWindowTest, BackUpFirstMakesTheBackupAndThenRemoves) {
    SQLITE_FILES_ONLY();
    QTemporaryDir backups;
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);
    scriptAnswer(Button::BackUpFirst);
    scriptFolder(backups.path());
    scriptAnswer(Button::Ok); // the backup's message
    scriptAnswer(Button::Ok); // the removal's
    askRemoval(w, day.addDays(-1));
    ASSERT_TRUE(waitForClosed(layout::removalWindow));
    ASSERT_EQ(shownBoxes().size(), 3u);
    EXPECT_EQ(shownBoxes()[0].buttons, Button::Yes | Button::No | Button::BackUpFirst);
    EXPECT_EQ(shownBoxes()[0].defaultButton, Button::No);
    EXPECT_TRUE(shownBoxes()[1].text.startsWith(qs("Резервная копия таблиц записана в папку")));
    EXPECT_EQ(shownBoxes()[2].text, qs("Удалено 3 заявок и 6 строк заявок."));
    EXPECT_EQ(records(Table::Nezaj).size(), 3u);
    const QString folder =
        QDir(backups.path())
            .filePath(QStringLiteral("lurm-") + QDate::currentDate().toString(Qt::ISODate));
    useTablesIn(folder);
    EXPECT_EQ(records(Table::Nezaj).size(), 6u) << "the backup holds what was removed";
    EXPECT_EQ(records(Table::Prais).size(), 12u);
    useTablesIn(dir.path());
}

// A backup that is not made (no folder chosen, cancelled, failed) removes nothing.
TEST_F(RemovalWindowTest, ABackupNotMadeRemovesNothing) {
    SQLITE_FILES_ONLY();
    seedOldOrders(40, 10, 25); // enough pages for a backup of many steps
    setBackupStepPages(1);
    const std::size_t orders = records(Table::Nezaj).size();
    const std::size_t lines = records(Table::Prais).size();
    QTemporaryDir backups;
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);

    scriptAnswer(Button::BackUpFirst);
    scriptFolder(QString()); // the folder dialog closed
    askRemoval(w, day);
    settle();
    EXPECT_EQ(shownBoxes().size(), 1u); // the question alone

    scriptAnswer(Button::BackUpFirst);
    scriptFolder(backups.filePath(QStringLiteral("no/such")));
    scriptAnswer(Button::Ok);
    askRemoval(w, day);
    ASSERT_TRUE(eventually([] { return shownBoxes().size() == 3; }));
    EXPECT_TRUE(shownBoxes().back().text.startsWith(qs("Резервная копия не сделана: ")));

    scriptAnswer(Button::BackUpFirst);
    scriptFolder(backups.path());
    scriptAnswer(Button::Ok);
    askRemoval(w, day);
    ProgressWindow* progress = waitForProgress();
    ASSERT_NE(progress, nullptr);
    ASSERT_LT(progress->percentShown(), 100);
    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([] { return shownBoxes().size() == 5; }));
    EXPECT_EQ(shownBoxes().back().text, qs("Резервная копия отменена: ничего не записано."));
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_NE(openWindow(layout::removalWindow), nullptr);
    EXPECT_TRUE(
        QDir(backups.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(records(Table::Nezaj).size(), orders);
    EXPECT_EQ(records(Table::Prais).size(), lines);
}
