// The list engine in real list windows over real table files, driven by keys, mouse
// clicks, the wheel and the thumb as a user drives them.

#include "data/open.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/table_changes.h"
#include "engine/list_engine.h"
#include "engine/page_model.h"
#include "screens/regions.h"
#include "shell/message_boxes.h"
#include "shell/windows.h"
#include "work_dir.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <sqlite3.h>
#include <tuple>

using namespace lurm;

namespace {

void settle() {
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A tiny record form for the regions list: insert adds the name it is given, delete
// deletes, change is cancelled; it records the requests it was called with and the name
// of the record the list handed it.
struct FakeForm {
    QString nameToInsert = QStringLiteral("NEW");
    Response answer = Response::Completed;
    std::vector<Request> requests;
    QStringList handed;

    UpdateForm form() {
        return [this](Request request, Record& rec, QWidget*) -> QCoro::Task<Response> {
            requests.push_back(request);
            handed << rec.text(REG::REGION);
            if (answer != Response::Completed)
                co_return answer;
            if (request == Request::Insert) {
                rec.setText(REG::REGION, nameToInsert);
                co_return Store::instance().add(rec) == 0 ? Response::Completed
                                                          : Response::Cancelled;
            }
            if (request == Request::Delete)
                co_return Store::instance().remove(rec) == 0 ? Response::Completed
                                                             : Response::Cancelled;
            co_return Response::Cancelled;
        };
    }
};

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        installMessageBoxPresenter();
        area.resize(1000, 800);
        area.show();
        setMdiArea(&area);
        QCoro::waitFor(openCounted(Table::Region)); // creates the file; kept open by the test
    }
    void TearDown() override {
        formEnds.trigger(); // a form still open ends, so that its list can close
        settle();
        closeList();
        setMdiArea(nullptr);
        area.closeAllSubWindows();
        settle();
        releaseCounted(Table::Region);
    }

    void addRegions(const QStringList& names) {
        for (const QString& n : names) {
            Record r(Table::Region);
            r.setText(REG::REGION, n);
            ASSERT_EQ(Store::instance().add(r), 0);
        }
    }
    void addNumbered(int n) {
        QStringList names;
        for (int i = 1; i <= n; ++i)
            names << QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        addRegions(names);
    }

    void openList(Request request = Request::None, bool withForm = true) {
        ListDescription d = regionsList();
        if (withForm)
            d.updateForm = form.form();
        if (request == Request::Select)
            d = regionPickList();
        openList(d, request);
    }
    void openList(const ListDescription& d, Request request = Request::None) {
        task.emplace(runList(d, request));
        settle();
        ASSERT_FALSE(area.subWindowList().isEmpty());
        sub = area.subWindowList().last();
        window = qobject_cast<LayoutWindow*>(sub->widget());
        ASSERT_TRUE(window);
        list = window->control<QTableView>(1);
        // Every change of the page must keep the model's contract with its views.
        new QAbstractItemModelTester(list->model(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal, list);
        bar = list->findChild<QScrollBar*>(QStringLiteral("thumb"));
        ASSERT_TRUE(bar);
        list->setFocus();
        settle();
    }
    // Closes the list (if still open) and gives what it completed with: the record
    // picked, or nothing.
    std::optional<Record> closeList() {
        if (!task)
            return std::nullopt;
        if (sub)
            sub->close();
        settle();
        std::optional<Record> picked = QCoro::waitFor(std::move(*task));
        task.reset();
        return picked;
    }
    // The name of the highlighted record as the list hands it to its form for a change.
    QString handedForChange() {
        form.answer = Response::Cancelled;
        key(Qt::Key_Return, Qt::ControlModifier);
        form.answer = Response::Completed;
        return form.handed.isEmpty() ? QString() : form.handed.back();
    }
    // The rows the list shows now, by their first column.
    QString shown() const {
        QStringList names;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            names << list->model()->index(r, 0).data().toString().trimmed();
        return names.join(QLatin1Char(' '));
    }
    QString current() const { return list->currentIndex().data().toString().trimmed(); }
    int visibleRows() const {
        return list->viewport()->height() / list->verticalHeader()->defaultSectionSize();
    }
    QAbstractButton* button(int number) const { return window->control<QAbstractButton>(number); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(list, Qt::Key(k), mods);
        settle();
    }
    // Types characters as a keyboard of any layout sends them: a key event with text.
    void type(const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(list, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(list, &release);
        }
        settle();
    }

    test::WorkDir dir;
    QMdiArea area;
    FakeForm form;
    QAction formEnds; // triggered: the user leaves a form that waits for it
    std::optional<QCoro::Task<std::optional<Record>>> task;
    QPointer<QMdiSubWindow> sub;
    QPointer<LayoutWindow> window;
    QPointer<QTableView> list;
    QPointer<QScrollBar> bar;
};

} // namespace

TEST_F(ListWindowTest, EmptyTableDisablesChangeAndDeleteButInsertStillWorks) {
    openList();
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(button(4)->isEnabled());
    EXPECT_FALSE(button(5)->isEnabled());
    EXPECT_TRUE(button(3)->isEnabled());
    key(Qt::Key_Down);
    key(Qt::Key_Delete);
    EXPECT_TRUE(form.requests.empty());
    key(Qt::Key_Insert);
    ASSERT_EQ(form.requests, std::vector<Request>{Request::Insert});
    EXPECT_EQ(shown(), QStringLiteral("NEW"));
    EXPECT_TRUE(button(4)->isEnabled());
}

TEST_F(ListWindowTest, ScrollBarShowsOnlyWhenThePageIsFull) {
    openList();
    const int v = visibleRows();
    ASSERT_GE(v, 4);
    closeList();
    for (int n : {v - 1, v}) {
        Record r(Table::Region);
        for (View all(Table::Region, REG::REG_KEY); all.next(r) == 0;)
            EXPECT_EQ(Store::instance().remove(r), 0);
        addNumbered(n);
        openList();
        EXPECT_EQ(list->model()->rowCount(), n);
        EXPECT_EQ(bar->isVisible(), n == v) << n << " of " << v;
        if (bar->isVisible()) { // it takes its own room: no column lies under it
            const QWidget* rows = list->viewport();
            EXPECT_LE(rows->mapTo(list, QPoint(rows->width(), 0)).x(), bar->x());
            const int last = list->model()->columnCount() - 1;
            const int lastRight = list->columnViewportPosition(last) + list->columnWidth(last);
            EXPECT_LE(rows->mapTo(list, QPoint(lastRight, 0)).x(), bar->x());
        }
        closeList();
    }
}

TEST_F(ListWindowTest, KeysScrollAndPageAtTheEnds) {
    addNumbered(40);
    openList();
    const int v = visibleRows();
    EXPECT_EQ(current(), QStringLiteral("R001"));
    key(Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("R002"));
    key(Qt::Key_End);
    EXPECT_EQ(current(), QStringLiteral("R040"));
    const QString lastPage = shown();
    key(Qt::Key_Down); // ScrollDown on the last row at the end changes nothing
    EXPECT_EQ(shown(), lastPage);
    EXPECT_EQ(current(), QStringLiteral("R040"));
    key(Qt::Key_Up);
    key(Qt::Key_PageDown); // PageDown at the end moves the highlight to the last row
    EXPECT_EQ(current(), QStringLiteral("R040"));
    EXPECT_EQ(shown(), lastPage);
    key(Qt::Key_Home);
    EXPECT_EQ(current(), QStringLiteral("R001"));
    key(Qt::Key_PageDown);
    EXPECT_EQ(list->model()->index(0, 0).data().toString().trimmed(),
              QStringLiteral("R%1").arg(v + 1, 3, 10, QLatin1Char('0')));
    // The record the list hands on follows the highlighted row.
    const QString highlighted = current();
    EXPECT_EQ(handedForChange(), highlighted);
}

TEST_F(ListWindowTest, WheelAndClicksMoveTheHighlight) {
    addNumbered(40);
    openList();
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    settle();
    EXPECT_EQ(current(), QStringLiteral("R003"));
    EXPECT_EQ(handedForChange(), QStringLiteral("R003"));
    EXPECT_EQ(current(), QStringLiteral("R003"));
    QWheelEvent wheel(QPointF(10, 10), list->viewport()->mapToGlobal(QPointF(10, 10)), {},
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    settle();
    EXPECT_EQ(current(), QStringLiteral("R%1").arg(3 + QApplication::wheelScrollLines(), 3, 10,
                                                   QLatin1Char('0')));
}

TEST_F(ListWindowTest, InsertedRecordBecomesTheTopRowOrTheLastPage) {
    addNumbered(40);
    openList();
    const int v = visibleRows();
    form.nameToInsert = QStringLiteral("R010A");
    key(Qt::Key_Insert);
    EXPECT_EQ(list->model()->index(0, 0).data().toString().trimmed(), QStringLiteral("R010A"));
    EXPECT_EQ(current(), QStringLiteral("R010A"));

    form.nameToInsert = QStringLiteral("R039A");
    key(Qt::Key_Insert);
    EXPECT_EQ(list->model()->rowCount(), v);
    EXPECT_EQ(list->model()->index(v - 1, 0).data().toString().trimmed(), QStringLiteral("R040"));
    EXPECT_EQ(current(), QStringLiteral("R039A"));
}

TEST_F(ListWindowTest, DeletingTheLastRowAndTheOnlyRow) {
    addNumbered(3);
    openList();
    key(Qt::Key_End);
    key(Qt::Key_Delete);
    EXPECT_EQ(shown(), QStringLiteral("R001 R002"));
    EXPECT_EQ(current(), QStringLiteral("R002"));
    key(Qt::Key_Delete);
    key(Qt::Key_Delete);
    EXPECT_EQ(shown(), QString());
    EXPECT_FALSE(button(5)->isEnabled());
}

TEST_F(ListWindowTest, LocatorWalksNamesOfALetterAndAfterTheLastStartsAgain) {
    addRegions({QStringLiteral("Алтай"), QStringLiteral("Бор"), QStringLiteral("Быково"),
                QStringLiteral("Береза"), QStringLiteral("Вега"), QStringLiteral("Гора")});
    openList();
    struct Step {
        QString typed;
        QString highlighted;
    };
    const Step steps[] = {
        {QStringLiteral("б"), QStringLiteral("Береза")},
        {QStringLiteral("б"), QStringLiteral("Бор")},
        {QStringLiteral("Б"), QStringLiteral("Быково")},
        {QStringLiteral("б"), QStringLiteral("Береза")}, // after the last of them: the first
        {QStringLiteral("в"), QStringLiteral("Вега")},
        {QStringLiteral("я"), QStringLiteral("Гора")}, // no name starts with it: the last row
    };
    for (const Step& s : steps) {
        type(s.typed);
        EXPECT_EQ(current(), s.highlighted) << s.typed.toStdString();
    }
}

TEST_F(ListWindowTest, ThumbGoesToTopMiddleAndBottom) {
    // Letters only: digits are not in the step alphabet, so they would all share a step.
    QStringList names;
    for (int i = 0; i < 200; ++i)
        names << QString(QChar(u'A' + i / 26)) + QChar(u'A' + i % 26);
    addRegions(names);
    openList();
    auto drag = [&](int position) {
        bar->setSliderDown(true);
        bar->setSliderPosition(position);
        bar->setSliderDown(false);
        settle();
    };
    drag(100);
    EXPECT_EQ(current(), names.last());
    EXPECT_EQ(bar->value(), 100);
    drag(0);
    EXPECT_EQ(current(), names.first());
    EXPECT_EQ(bar->value(), 0);
    // Step 50 of "AA".."HR" lies near "DZ": the page starts at the first key not less.
    drag(50);
    const QString top = list->model()->index(0, 0).data().toString().trimmed();
    EXPECT_GT(top, QStringLiteral("D"));
    EXPECT_LT(top, QStringLiteral("F"));
    EXPECT_EQ(current(), top);
    EXPECT_GT(bar->value(), 0);
    EXPECT_LT(bar->value(), 100);
}

TEST_F(ListWindowTest, ResizingChangesTheVisibleRowCount) {
    addNumbered(100);
    openList();
    const int before = list->model()->rowCount();
    sub->resize(sub->width(), sub->height() * 2);
    settle();
    EXPECT_GT(list->model()->rowCount(), before);
    EXPECT_EQ(list->model()->rowCount(), visibleRows());
}

TEST_F(ListWindowTest, SelectModeReturnsTheHighlightedRecord) {
    addNumbered(5);
    struct Case {
        const char* how;
        bool picks;
    };
    for (const Case& c : {Case{"double-click", true}, Case{"Enter", true}, Case{"Close", false},
                          Case{"close box", false}, Case{"Esc", false}}) {
        openList(Request::Select);
        key(Qt::Key_Down);
        const QString how = QString::fromLatin1(c.how);
        if (how == QStringLiteral("double-click")) {
            const QRect second = list->visualRect(list->model()->index(1, 0));
            // A double-click is a click followed by the double-click event of the second one.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
            settle();
        } else if (how == QStringLiteral("Enter")) {
            key(Qt::Key_Return);
        } else if (how == QStringLiteral("Esc")) {
            key(Qt::Key_Escape);
            EXPECT_TRUE(sub.isNull() || !sub->isVisible()) << "Esc closes the pick list";
        } else if (how == QStringLiteral("Close")) {
            button(int(window->description().controls.back().number))->click();
            settle();
        }
        const std::optional<Record> picked = closeList();
        ASSERT_EQ(picked.has_value(), c.picks) << c.how;
        if (c.picks) {
            EXPECT_EQ(picked->text(REG::REGION), QStringLiteral("R002")) << c.how;
        }
    }
}

TEST_F(ListWindowTest, PickListIgnoresUpdateKeys) {
    addNumbered(5);
    openList(Request::Select);
    key(Qt::Key_Insert);
    key(Qt::Key_Delete);
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(shown(), QStringLiteral("R001 R002 R003 R004 R005"));
    EXPECT_EQ(closeList(), std::nullopt); // still open: nothing was picked or changed
}

TEST_F(ListWindowTest, PopupMenuTextsWithGreyedItems) {
    openList();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator()
                      ? QStringLiteral("-")
                      : (a->isEnabled() ? QString() : QStringLiteral("~")) + a->text());
    EXPECT_EQ(texts.join(QLatin1Char('|')),
              QStringLiteral("Добавить|~Изменить|~Удалить|-|~Выбрать"));
    menu->actions().first()->trigger(); // "Добавить" presses Insert
    menu->close();
    settle();
    EXPECT_EQ(form.requests, std::vector<Request>{Request::Insert});
    closeList();

    openList(Request::Select);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    settle();
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Выбрать"));
    menu->actions().first()->trigger(); // presses Select
    settle();
    EXPECT_TRUE(closeList().has_value());
}

TEST_F(ListWindowTest, TwoListsOnOneTableEachKeepTheirPage) {
    addNumbered(40);
    openList();
    QPointer<QTableView> first = list;
    key(Qt::Key_End);
    auto firstTask = std::move(task);
    task.reset();
    openList();
    EXPECT_EQ(current(), QStringLiteral("R001"));
    EXPECT_EQ(first->currentIndex().data().toString().trimmed(), QStringLiteral("R040"));
    closeList();
    task = std::move(firstTask);
    sub = qobject_cast<QMdiSubWindow*>(outerWindow(first));
    EXPECT_EQ(closeList(), std::nullopt);
    EXPECT_EQ(useCount(Table::Region), 1); // only the test's own use is left
}

TEST_F(ListWindowTest, SwitchingToAListInTheFrameReadsItsPageAgain) {
    addNumbered(3);
    openList();
    QPointer<QMdiSubWindow> firstSub = sub;
    QPointer<QTableView> first = list;
    auto firstTask = std::move(task);
    task.reset();
    openList();
    ASSERT_EQ(area.activeSubWindow(), sub.data());
    key(Qt::Key_End);
    key(Qt::Key_Delete); // the second list deletes the last region
    ASSERT_EQ(shown(), QStringLiteral("R001 R002"));

    // The user clicks the first list: it shows the table as it is now.
    QTest::mouseClick(first->viewport(), Qt::LeftButton, {},
                      first->visualRect(first->model()->index(0, 0)).center());
    settle();
    ASSERT_EQ(area.activeSubWindow(), firstSub.data());
    QStringList rows;
    for (int r = 0; r < first->model()->rowCount(); ++r)
        rows << first->model()->index(r, 0).data().toString().trimmed();
    EXPECT_EQ(rows.join(QLatin1Char(' ')), QStringLiteral("R001 R002"));

    closeList();
    task = std::move(firstTask);
    sub = firstSub;
    closeList();
}

// Another station's change, written through the store and announced as the server's back
// end announces it, shows in an open list within a second: a burst of announcements is
// read once, an announcement of another table is not read at all, and the highlighted
// record stays highlighted, or its neighbour when the other station deleted it.
TEST_F(ListWindowTest, AChangeAnotherStationMadeShowsWithinASecondKeepingTheHighlight) {
    addNumbered(5);
    openList();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    ASSERT_EQ(current(), QStringLiteral("R003"));
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy rewrites(list->model(), &QAbstractItemModel::dataChanged);
    auto shows = [&](const char* rows) {
        return QTest::qWaitFor([&] { return shown() == QLatin1String(rows); }, 1000);
    };

    addRegions({QStringLiteral("R002A")});
    TableChanges::instance().announce(Table::Nezaj);
    EXPECT_FALSE(shows("R001 R002 R002A R003 R004 R005"));
    EXPECT_EQ(resets.count() + rewrites.count(), 0);

    for (int i = 0; i < 10; ++i)
        TableChanges::instance().announce(Table::Region);
    ASSERT_TRUE(shows("R001 R002 R002A R003 R004 R005"));
    EXPECT_EQ(resets.count() + rewrites.count(), 1);
    EXPECT_EQ(current(), QStringLiteral("R003"));
    EXPECT_EQ(handedForChange(), QStringLiteral("R003"));

    Record gone(Table::Region);
    gone.setText(REG::REGION, QStringLiteral("R003"));
    ASSERT_EQ(Store::instance().get(gone, REG::REG_KEY), 0);
    ASSERT_EQ(Store::instance().remove(gone), 0);
    TableChanges::instance().announce(Table::Region);
    ASSERT_TRUE(shows("R001 R002 R002A R004 R005"));
    EXPECT_EQ(current(), QStringLiteral("R004"));
    EXPECT_EQ(handedForChange(), QStringLiteral("R004"));
}

// While the list's form is open the list does not move under it: the change shows once
// the form has ended, with the record the form was called for still highlighted.
TEST_F(ListWindowTest, AChangeAnotherStationMadeWaitsForTheListsForm) {
    addNumbered(3);
    int calls = 0;
    ListDescription d = regionsList();
    d.updateForm = [&](Request, Record&, QWidget*) -> QCoro::Task<Response> {
        ++calls;
        co_await qCoro(&formEnds, &QAction::triggered);
        co_return Response::Cancelled;
    };
    openList(d);
    key(Qt::Key_Down);
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(calls, 1);

    addRegions({QStringLiteral("R001A")});
    TableChanges::instance().announce(Table::Region);
    auto shows = [&] {
        return QTest::qWaitFor([&] { return shown() == QLatin1String("R001 R001A R002 R003"); },
                               1000);
    };
    EXPECT_FALSE(shows());
    EXPECT_EQ(shown(), QStringLiteral("R001 R002 R003"));
    formEnds.trigger();
    EXPECT_TRUE(shows());
    EXPECT_EQ(current(), QStringLiteral("R002"));
}

TEST_F(ListWindowTest, ReadErrorWarnsAndClosesTheList) {
    addNumbered(40);
    openList(Request::Select);
    // Another part of the program closes the table under the list: the next read fails.
    std::ignore = Store::instance().close(Table::Region);
    scriptAnswer(Button::Ok);
    key(Qt::Key_PageDown);
    ASSERT_FALSE(shownBoxes().empty());
    EXPECT_EQ(shownBoxes().back().caption, QStringLiteral("Record Retrieval Error"));
    EXPECT_TRUE(shownBoxes().back().text.contains(QStringLiteral("from the region file")));
    EXPECT_TRUE(sub.isNull() || !sub->isVisible());
    EXPECT_EQ(closeList(), std::nullopt); // the pick list's caller gets nothing
    ASSERT_EQ(Store::instance().open(Table::Region), 0);
}

TEST_F(ListWindowTest, FilterThatCannotBeOpenedWarnsAndTheListGoesOnUnfiltered) {
    addNumbered(3);
    ListDescription d = regionsList();
    d.filter = QStringLiteral("REG:nosuchfield = reg");
    scriptAnswer(Button::Ok);
    task.emplace(runList(d, Request::None));
    settle();
    ASSERT_FALSE(shownBoxes().empty());
    EXPECT_EQ(shownBoxes().back().caption, QStringLiteral("View Open Error"));
    sub = area.subWindowList().last();
    window = qobject_cast<LayoutWindow*>(sub->widget());
    list = window->control<QTableView>(1);
    EXPECT_EQ(shown(), QStringLiteral("R001 R002 R003"));
}

TEST_F(ListWindowTest, DamagedKeyFoundByAReadIsRebuiltAndTheListGoesOn) {
    SQLITE_FILES_ONLY();
    ASSERT_EQ(Store::instance().begin({Table::Region}, 1000), 0);
    addNumbered(3000);
    ASSERT_EQ(Store::instance().commit(), 0);
    releaseCounted(Table::Region);
    // Random bytes over every page of the regions' key, as a failing disk leaves them.
    const QString file =
        QDir(SqliteStore::instance().directory()).filePath(QStringLiteral("REGION.db"));
    std::vector<int> pages;
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(
            db, "SELECT pageno FROM dbstat WHERE name = 'reg_reg_key' AND pagetype = 'leaf'", -1,
            &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            pages.push_back(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    ASSERT_GT(pages.size(), 1u);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    for (int page : pages) {
        ASSERT_TRUE(f.seek(qint64(page - 1) * 4096 + 8));
        QByteArray noise(4000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + page) % 251);
        f.write(noise);
    }
    f.close();
    QCoro::waitFor(openCounted(Table::Region));

    scriptAnswer(Button::Yes); // rebuild the key
    openList();
    ASSERT_FALSE(shownBoxes().empty());
    EXPECT_EQ(shownBoxes().back().caption, QStringLiteral("Invalid Key"));
    ASSERT_TRUE(sub && sub->isVisible()) << "the list goes on after the rebuild";
    EXPECT_EQ(current(), QStringLiteral("R001"));
    key(Qt::Key_End);
    EXPECT_EQ(current(), QStringLiteral("R999")); // the last name in key order
}
