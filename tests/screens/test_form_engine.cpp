// The record form engine, driven through real forms and lists: a change without an edit,
// an insert of a duplicate key, a delete without a window, the ditto key, another
// station's change between the list's read and the form's OK, refused values, and the
// failures of a save.

#include "../data/child_process.h"
#include "data/integrity.h"
#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "screen_fixtures.h"
#include "screens/products.h"
#include "screens/raw_materials.h"
#include "screens/regions.h"
#include "screens/shops.h"
#include "shell/positions.h"

#include <QClipboard>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <tuple>

using namespace lurm;
using namespace lurm::test;

namespace {

Store& store() {
    return Store::instance();
}

void seedRegion(const char* name) {
    seed(Table::Region, [&](Record& r) { r.setText(REG::REGION, qs(name)); });
}

void seedRawMaterial(int number, const char* name) {
    seed(Table::Syrje, [&](Record& r) {
        r.setNumber(SYR::N, number);
        r.setText(SYR::SYRJE, qs(name));
    });
}

// Ctrl with the key left of 1: ` on a Latin layout, Ё on a Russian one.
void pressDitto(QWidget* field, bool russianLayout = false) {
    if (russianLayout)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key(0x0401), qs("ё"), Qt::ControlModifier);
    else
        QTest::keyClick(field, Qt::Key_QuoteLeft, Qt::ControlModifier);
}

bool shownBox(const QString& caption) {
    for (const ShownBox& b : shownBoxes())
        if (b.caption == caption)
            return true;
    return false;
}

} // namespace

TEST(FormEngine, ChangeWithoutAnEditWritesNothingAndReportsCompleted) {
    WorkDir dir;
    Frame frame;
    seedRegion("Север");
    Using region(Table::Region);
    Record rec = takeRecord(Table::Region, REG::REG_KEY, REG::REGION, qs("Север"));
    const Record before = rec;

    auto form = runForm(regionForm(), Request::Change, rec, nullptr);
    LayoutWindow* w = waitForWindow(layout::regionForm);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), qs("Изменить запись"));
    EXPECT_EQ(shown(w, 4), qs("Север"));
    click(w, 5);

    EXPECT_EQ(QCoro::waitFor(form), Response::Completed);
    const std::vector<Record> stored = records(Table::Region);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].version(), before.version()) << "the record was written";
    // The list finds the record again by the identity left in its record.
    EXPECT_EQ(rec.rowId(), before.rowId());
    EXPECT_EQ(rec.text(REG::REGION), qs("Север"));
    EXPECT_TRUE(shownBoxes().empty());
    // The form's place is kept for the next time.
    QSettings positions(positionsFilePath(), QSettings::IniFormat);
    EXPECT_TRUE(positions.childGroups().contains(QStringLiteral("RegionUp")));
}

TEST(FormEngine, InsertOfAKeyValueThatExistsIsAccepted) {
    WorkDir dir;
    Frame frame;
    seedRegion("Север");
    auto list = runList(regionsList());
    LayoutWindow* lw = waitForWindow(layout::regionsList);
    ASSERT_TRUE(eventually([&] { return listRows(lw) == QStringList{qs("Север")}; }));

    QTest::keyClick(lw->control(1), Qt::Key_Insert);
    LayoutWindow* fw = waitForWindow(layout::regionForm);
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(fw->windowTitle(), qs("Добавить запись"));
    EXPECT_EQ(shown(fw, 4), QString());
    EXPECT_EQ(focused(), entry(fw, 4));
    typeInto(fw, 4, qs("Север"));
    QTest::keyClick(entry(fw, 4), Qt::Key_Return); // Enter presses "Ввод"
    ASSERT_TRUE(waitForClosed(layout::regionForm));

    EXPECT_EQ(texts(Table::Region, REG::REGION), (QStringList{qs("Север"), qs("Север")}));
    EXPECT_TRUE(eventually([&] { return listRows(lw).size() == 2; }));
    EXPECT_TRUE(shownBoxes().empty());
    click(lw, lastControl(lw));
    QCoro::waitFor(list);
}

TEST(FormEngine, DeleteFromAListHappensAtOnceWithoutAWindowOrAQuestion) {
    WorkDir dir;
    Frame frame;
    seedRegion("Восток");
    seedRegion("Запад");
    bool formShown = false;
    QObject::connect(&frame.area, &QMdiArea::subWindowActivated, [&](QMdiSubWindow* sub) {
        auto* w = sub ? qobject_cast<LayoutWindow*>(sub->widget()) : nullptr;
        formShown = formShown || (w && isWindow(w, layout::regionForm));
    });
    auto list = runList(regionsList());
    LayoutWindow* lw = waitForWindow(layout::regionsList);
    ASSERT_TRUE(eventually([&] { return listRows(lw).size() == 2; }));
    ASSERT_EQ(highlighted(lw), qs("Восток"));

    QTest::keyClick(lw->control(1), Qt::Key_Delete);
    ASSERT_TRUE(eventually([&] { return listRows(lw) == QStringList{qs("Запад")}; }));
    EXPECT_EQ(texts(Table::Region, REG::REGION), QStringList{qs("Запад")});
    EXPECT_FALSE(formShown);
    EXPECT_TRUE(shownBoxes().empty());
    click(lw, lastControl(lw));
    QCoro::waitFor(list);
}

TEST(FormEngine, DittoRecallsTheFieldFromTheRecordTheFormSavedLast) {
    WorkDir dir;
    Frame frame;
    seedRawMaterial(3, "Соль");
    Using syrje(Table::Syrje);

    // Before any save the history record is blank: ditto blanks the field, even in a change.
    Record salt = takeRecord(Table::Syrje, SYR::SYR_KEY, SYR::SYRJE, qs("Соль"));
    auto change = runForm(rawMaterialForm(), Request::Change, salt, nullptr);
    LayoutWindow* w = waitForWindow(layout::rawMaterialForm);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shown(w, 6), qs("Соль"));
    pressDitto(entry(w, 6));
    EXPECT_EQ(shown(w, 6), QString());
    click(w, 8); // "Отмена"
    EXPECT_EQ(QCoro::waitFor(change), Response::Cancelled);
    EXPECT_EQ(texts(Table::Syrje, SYR::SYRJE), QStringList{qs("Соль")});
    EXPECT_EQ(salt.text(SYR::SYRJE), qs("Соль")) << "a cancelled form leaves the caller's record";

    // A save sets the history record.
    Record first(Table::Syrje);
    auto insert = runForm(rawMaterialForm(), Request::Insert, first, nullptr);
    w = waitForWindow(layout::rawMaterialForm);
    typeInto(w, 3, QStringLiteral("7"));
    typeInto(w, 6, qs("Мука"));
    click(w, 7);
    ASSERT_EQ(QCoro::waitFor(insert), Response::Completed);

    // The next insert recalls field by field, by either key left of 1.
    Record second(Table::Syrje);
    auto next = runForm(rawMaterialForm(), Request::Insert, second, nullptr);
    w = waitForWindow(layout::rawMaterialForm);
    pressDitto(entry(w, 6));
    EXPECT_EQ(shown(w, 6), qs("Мука"));
    EXPECT_EQ(shown(w, 3), QStringLiteral("0")) << "only the field pressed in is recalled";
    pressDitto(entry(w, 3), true);
    EXPECT_EQ(shown(w, 3), QStringLiteral("7"));
    click(w, 7);
    ASSERT_EQ(QCoro::waitFor(next), Response::Completed);
    // Each completed insert gave its caller the stored record with its own identity.
    EXPECT_EQ(first.text(SYR::SYRJE), qs("Мука"));
    EXPECT_EQ(second.text(SYR::SYRJE), qs("Мука"));
    EXPECT_EQ(second.number(SYR::N), 7);
    EXPECT_NE(first.rowId(), second.rowId());

    QStringList stored;
    for (const Record& r : records(Table::Syrje, SYR::N_KEY))
        stored << QString::number(r.number(SYR::N)) + QLatin1Char(' ') + r.text(SYR::SYRJE);
    EXPECT_EQ(stored, (QStringList{qs("3 Соль"), qs("7 Мука"), qs("7 Мука")}));
}

TEST(FormEngine, EscCancelsTheFormAsCancelDoes) {
    WorkDir dir;
    Frame frame;
    seedRegion("Север");
    Using region(Table::Region);
    Record rec = takeRecord(Table::Region, REG::REG_KEY, REG::REGION, qs("Север"));
    auto form = runForm(regionForm(), Request::Change, rec, nullptr);
    LayoutWindow* w = waitForWindow(layout::regionForm);
    ASSERT_NE(w, nullptr);
    typeInto(w, 4, qs("Юг"));
    QTest::keyClick(entry(w, 4), Qt::Key_Escape);
    ASSERT_TRUE(waitForClosed(layout::regionForm));
    EXPECT_EQ(QCoro::waitFor(form), Response::Cancelled);
    EXPECT_EQ(texts(Table::Region, REG::REGION), QStringList{qs("Север")});
    EXPECT_TRUE(shownBoxes().empty());
}

// The other station's part: writes the shop between the list's read and the form's OK.
void otherStationWritesTheShop() {
    FakePresenter presenter;
    enterChild(presenter);
    QCoro::waitFor(openCounted(Table::Magazin));
    Record r(Table::Magazin);
    r.setText(MAG::MAGAZIN, qs("Ромашка"));
    ASSERT_EQ(store().get(r, MAG::MAG_KEY), 0);
    r.setText(MAG::ADREC, qs("ул. Садовая, 5"));
    r.setText(MAG::TELEFON, QStringLiteral("222"));
    ASSERT_EQ(store().put(r), 0);
    releaseCounted(Table::Magazin);
}

TEST(FormEngine, AChangeByAnotherStationIsShownAndTheNextOkStoresWhatTheWindowShows) {
    if (childRole() == QLatin1String("other station")) {
        otherStationWritesTheShop();
        return;
    }
    WorkDir dir;
    Frame frame;
    seedRegion("Центр");
    seed(Table::Magazin, [](Record& r) {
        r.setText(MAG::MAGAZIN, qs("Ромашка"));
        r.setText(MAG::REGION, qs("Центр"));
        r.setText(MAG::ADREC, qs("ул. Ленина, 1"));
    });
    auto list = runList(shopsList());
    LayoutWindow* lw = waitForWindow(layout::shopsList);
    ASSERT_TRUE(eventually([&] { return listRows(lw) == QStringList{qs("Ромашка")}; }));

    click(lw, 4); // "Изменить": the list reads the record again and watches it
    LayoutWindow* pick = waitForWindow(layout::regionPickList);
    ASSERT_NE(pick, nullptr);
    click(pick, lastControl(pick));
    LayoutWindow* fw = waitForWindow(layout::shopForm);
    ASSERT_NE(fw, nullptr);
    typeInto(fw, 11, QStringLiteral("111"));

    ChildProcess other(ChildOptions(QStringLiteral("other station"), dir.path()));
    const ChildResult result = other.finish();
    ASSERT_TRUE(result.exitedNormally && result.exitCode == 0) << qPrintable(result.output);

    scriptAnswer(Button::Ok); // warning 38
    click(fw, 25);
    // The form goes back to its first field, the region, whose pick list opens.
    pick = waitForWindow(layout::regionPickList);
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(shownBox(QStringLiteral("Record Was Not Updated")));
    click(pick, lastControl(pick));
    fw = waitForWindow(layout::shopForm);
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(shown(fw, 9), qs("ул. Садовая, 5"));
    EXPECT_EQ(shown(fw, 11), QStringLiteral("222"));

    // The user recalls his own telephone with the ditto key and saves again.
    pressDitto(entry(fw, 11));
    EXPECT_EQ(shown(fw, 11), QStringLiteral("111"));
    click(fw, 25);
    ASSERT_TRUE(waitForClosed(layout::shopForm));

    const std::vector<Record> stored = records(Table::Magazin);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text(MAG::ADREC), qs("ул. Садовая, 5"));
    EXPECT_EQ(stored[0].text(MAG::TELEFON), QStringLiteral("111"));
    EXPECT_EQ(stored[0].text(MAG::REGION), qs("Центр"));
    click(lw, lastControl(lw));
    QCoro::waitFor(list);
}

// After warning 38 the window shows the other station's version, and OK stores what the
// window then shows: the user's own value typed again is written, not taken for "no
// change" against the record as it was first read.
TEST(FormEngine, AfterAChangeByAnotherStationOkStoresTheValueTypedAgain) {
    if (childRole() == QLatin1String("renames")) {
        FakePresenter presenter;
        enterChild(presenter);
        QCoro::waitFor(openCounted(Table::Region));
        Record r(Table::Region);
        r.setText(REG::REGION, qs("Центр"));
        ASSERT_EQ(store().get(r, REG::REG_KEY), 0);
        r.setText(REG::REGION, qs("Север"));
        ASSERT_EQ(store().put(r), 0);
        releaseCounted(Table::Region);
        return;
    }
    WorkDir dir;
    Frame frame;
    seedRegion("Центр");
    Using region(Table::Region);
    Record rec = takeRecord(Table::Region, REG::REG_KEY, REG::REGION, qs("Центр"));
    auto form = runForm(regionForm(), Request::Change, rec, nullptr);
    LayoutWindow* w = waitForWindow(layout::regionForm);
    ASSERT_NE(w, nullptr);
    typeInto(w, 4, qs("Центральный"));

    const ChildResult renamed =
        ChildProcess(ChildOptions(QStringLiteral("renames"), dir.path())).finish();
    ASSERT_TRUE(renamed.exitedNormally && renamed.exitCode == 0) << qPrintable(renamed.output);

    scriptAnswer(Button::Ok); // warning 38
    click(w, 5);
    ASSERT_TRUE(eventually([&] { return shownBox(QStringLiteral("Record Was Not Updated")); }));
    settle();
    ASSERT_EQ(openWindow(layout::regionForm), w);
    EXPECT_EQ(shown(w, 4), qs("Север"));

    typeInto(w, 4, qs("Центр"));
    click(w, 5);
    ASSERT_TRUE(waitForClosed(layout::regionForm));
    EXPECT_EQ(QCoro::waitFor(form), Response::Completed);
    EXPECT_EQ(texts(Table::Region, REG::REGION), QStringList{qs("Центр")});
}

// Values that the field cannot take are refused where they were typed; nothing is cut.
TEST(FormEngine, RefusedValuesKeepTheFocusAndAreNeverCutToFit) {
    struct Case {
        bool product; // the product form, else the raw-material form
        int control;
        const char* typed;
        bool message; // a box saying why, else only a beep (the picture refused it)
    };
    const Case cases[] = {
        {true, 3, "300", true},    // @n3 reads it, but the BYTE number holds at most 255
        {false, 3, "-1", true},    // nor anything below 0
        {false, 3, "100", false},  // more than the 2 positions of @n2
        {false, 3, "1.5", false},  // no decimals in @n2
        {true, 7, "1.234", false}, // the weight has 2 decimals
        {true, 7, "10", false},    // 10.00 does not fit @n4.2
    };
    WorkDir dir;
    Frame frame;
    Using syrje(Table::Syrje);
    Using lurm(Table::Lurm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clearShownBoxes();
        const Table table = c.product ? Table::Lurm : Table::Syrje;
        const layout::Layout window = c.product ? layout::productForm : layout::rawMaterialForm;
        const int ok = c.product ? 22 : 7;
        Record rec(table);
        auto form =
            runForm(c.product ? productForm() : rawMaterialForm(), Request::Insert, rec, nullptr);
        LayoutWindow* w = waitForWindow(window);
        ASSERT_NE(w, nullptr);
        typeInto(w, c.control, QString::fromUtf8(c.typed));
        if (c.message)
            scriptAnswer(Button::Ok);
        QTest::keyClick(entry(w, c.control), Qt::Key_Tab);
        settle();
        EXPECT_TRUE(eventually([&] { return focused() == entry(w, c.control); }));
        EXPECT_EQ(shown(w, c.control), QString::fromUtf8(c.typed));
        EXPECT_EQ(shownBoxes().size(), c.message ? 1u : 0u);

        // OK refuses it again and stores nothing.
        if (c.message)
            scriptAnswer(Button::Ok);
        click(w, ok);
        settle();
        EXPECT_NE(openWindow(window), nullptr);
        EXPECT_EQ(focused(), entry(w, c.control));
        click(w, ok + 1);
        EXPECT_EQ(QCoro::waitFor(form), Response::Cancelled);
    }
    EXPECT_TRUE(records(Table::Syrje).empty());
    EXPECT_TRUE(records(Table::Lurm).empty());
}

TEST(FormEngine, TextLongerThanItsFieldIsRefusedWholeNotCut) {
    WorkDir dir;
    Frame frame;
    Using syrje(Table::Syrje);
    Record rec(Table::Syrje);
    auto form = runForm(rawMaterialForm(), Request::Insert, rec, nullptr);
    LayoutWindow* w = waitForWindow(layout::rawMaterialForm);
    ASSERT_NE(w, nullptr);
    typeInto(w, 6, qs("Мука пшеничная"));
    // Pasting more than the 20 characters that the name holds leaves the field alone.
    QApplication::clipboard()->setText(qs(" высшего сорта, первый помол"));
    entry(w, 6)->end(false);
    QTest::keyClick(entry(w, 6), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(w, 6), qs("Мука пшеничная"));
    // So is a paste with a control character, which the name could never hold.
    for (const QString& control : {qs("\nвысш."), qs("\r"), qs("\tвысш."), qs("в\x7f")}) {
        QApplication::clipboard()->setText(control);
        entry(w, 6)->end(false);
        QTest::keyClick(entry(w, 6), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(shown(w, 6), qs("Мука пшеничная")) << qPrintable(control.toUtf8().toHex());
    }
    // And a twenty-first typed character is refused too.
    typeInto(w, 6, qs("Мука пшеничная высш."));
    QTest::keyClicks(entry(w, 6), QStringLiteral("x"));
    EXPECT_EQ(shown(w, 6), qs("Мука пшеничная высш."));
    click(w, 7);
    ASSERT_EQ(QCoro::waitFor(form), Response::Completed);
    EXPECT_EQ(texts(Table::Syrje, SYR::SYRJE), QStringList{qs("Мука пшеничная высш.")});
}

// A change that cannot be written (here: the record was deleted meanwhile) asks whether
// to try again: Yes tries again, No abandons, Cancel goes back to editing.
TEST(FormEngine, AFailedChangeOffersToRetryToAbandonOrToGoOnEditing) {
    WorkDir dir;
    Frame frame;
    seedRawMaterial(1, "Соль");
    Using syrje(Table::Syrje);
    Record salt = takeRecord(Table::Syrje, SYR::SYR_KEY, SYR::SYRJE, qs("Соль"));
    auto form = runForm(rawMaterialForm(), Request::Change, salt, nullptr);
    LayoutWindow* w = waitForWindow(layout::rawMaterialForm);
    ASSERT_NE(w, nullptr);
    {
        Record gone = salt;
        ASSERT_EQ(store().remove(gone), 0);
    }
    typeInto(w, 6, qs("Сахар"));

    // warning 15 from the update, then 16: Yes (retry) -> 15, 16: Cancel (go on editing)
    for (int answer : {Button::Ok, Button::Yes, Button::Ok, Button::Cancel})
        scriptAnswer(answer);
    click(w, 7);
    settle();
    ASSERT_NE(openWindow(layout::rawMaterialForm), nullptr);
    EXPECT_EQ(focused(), entry(w, 3));
    int retries = 0;
    for (const ShownBox& b : shownBoxes())
        retries += b.text.contains(QStringLiteral("try to save again"));
    EXPECT_EQ(retries, 2);

    // No: the form closes cancelled.
    scriptAnswer(Button::Ok);
    scriptAnswer(Button::No);
    click(w, 7);
    EXPECT_EQ(QCoro::waitFor(form), Response::Cancelled);
    EXPECT_TRUE(records(Table::Syrje).empty());
}

// Another station's long transaction on the table: it has written a record and holds the
// file's write lock until the parent closes its input.
void holdTheTableInChild(Table t) {
    FakePresenter presenter;
    enterChild(presenter);
    QCoro::waitFor(openCounted(t));
    ASSERT_EQ(store().begin({t}, transactionWaitMs), 0);
    Record r(t);
    ASSERT_EQ(store().add(r), 0);
    say("HOLDING");
    waitForParent();
    std::ignore = store().rollback();
    releaseCounted(t);
}

TEST(FormEngine, AFailedInsertKeepsTheFormOpenWithTheUsersInput) {
    if (childRole() == QLatin1String("hold"))
        return holdTheTableInChild(Table::Region);
    WorkDir dir;
    Frame frame;
    seedRegion("Север");
    Using region(Table::Region);
    ChildProcess other(ChildOptions(QStringLiteral("hold"), dir.path()));
    ASSERT_TRUE(other.waitForLine(QStringLiteral("HOLDING")));

    Record rec(Table::Region);
    auto form = runForm(regionForm(), Request::Insert, rec, nullptr);
    LayoutWindow* w = waitForWindow(layout::regionForm);
    ASSERT_NE(w, nullptr);
    typeInto(w, 4, qs("Юг"));
    scriptAnswer(Button::Ok); // warning 14
    click(w, 5);
    ASSERT_TRUE(eventually([] { return shownBox(QStringLiteral("Record Insert Error")); }));
    settle();
    EXPECT_NE(openWindow(layout::regionForm), nullptr);
    EXPECT_EQ(shown(w, 4), qs("Юг"));
    EXPECT_EQ(focused(), entry(w, 4)) << "back to the first field";

    other.closeInput();
    other.finish();
    click(w, 5);
    EXPECT_EQ(QCoro::waitFor(form), Response::Completed);
    EXPECT_EQ(texts(Table::Region, REG::REGION), (QStringList{qs("Север"), qs("Юг")}));
    EXPECT_EQ(rec.text(REG::REGION), qs("Юг"));
}

TEST(FormEngine, AFailedDeleteOffersARetryAndOtherwiseKeepsTheRecord) {
    if (childRole() == QLatin1String("hold"))
        return holdTheTableInChild(Table::Region);
    WorkDir dir;
    Frame frame;
    seedRegion("Север");
    Using region(Table::Region);
    Record north = takeRecord(Table::Region, REG::REG_KEY, REG::REGION, qs("Север"));
    ChildProcess other(ChildOptions(QStringLiteral("hold"), dir.path()));
    ASSERT_TRUE(other.waitForLine(QStringLiteral("HOLDING")));

    // 34 (the transaction cannot begin), 18: Yes; 34, 18: No.
    for (int answer : {Button::Ok, Button::Yes, Button::Ok, Button::No})
        scriptAnswer(answer);
    EXPECT_EQ(QCoro::waitFor(runForm(regionForm(), Request::Delete, north, nullptr)),
              Response::Cancelled);
    int questions = 0;
    for (const ShownBox& b : shownBoxes())
        questions += b.text.contains(QStringLiteral("deleting this record"));
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(openWindows(layout::regionForm), 0);

    other.closeInput();
    other.finish();
    EXPECT_EQ(texts(Table::Region, REG::REGION), QStringList{qs("Север")});
    Record again = takeRecord(Table::Region, REG::REG_KEY, REG::REGION, qs("Север"));
    EXPECT_EQ(QCoro::waitFor(runForm(regionForm(), Request::Delete, again, nullptr)),
              Response::Completed);
    EXPECT_TRUE(records(Table::Region).empty());
}
