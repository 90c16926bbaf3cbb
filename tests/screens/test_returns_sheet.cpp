// The day's returns as one sheet, over real table files: typed from the keyboard as a
// clerk does beside what each shop was delivered, refused beyond the delivery, and
// checked in the return lines; opened from the daily orders list at its shop.

#include "app/app.h"
#include "data/globals.h"
#include "data/places.h"
#include "layouts/frame.h"
#include "orders/orders.h"
#include "screen_fixtures.h"
#include "screens/day_sheet_model.h"
#include "screens/returns_sheet.h"
#include "shell/screen_registry.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QMenu>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr int passwordEntry = 2, dateEntry = 4, enterButton = 7; // layout::datePasswordDialog

const QDate day(2026, 12, 18);

ReturnsSheet* openSheetWindow() {
    if (QMdiArea* area = mdiArea())
        for (QMdiSubWindow* sub : area->subWindowList())
            if (auto* sheet = qobject_cast<ReturnsSheet*>(sub->widget()); sheet && !isClosed(sheet))
                return sheet;
    return nullptr;
}

struct ReturnsSheetTest : ::testing::Test {
    WorkDir dir;
    Frame frame;

    ReturnsSheetTest() {
        resetLastChoices();
        seedProducts({"Батон", "Бублик", "Сушки"});
        seed(Table::Region, [&](Record& r) { r.setText(REG::REGION, qs("Центр")); });
        seedShop("Весна", "Центр");
        seedShop("Заря", "Центр");
        // Весна was delivered 12 loaves and 5 bagels; Заря nothing that day.
        Parameters places;
        QCoro::waitFor(loadProductPlaces(places));
        withTable(Table::Nezaj, [&] {
            withTable(Table::Prais, [&] {
                Record order(Table::Nezaj);
                order.setText(NEZ::MAGAZIN, qs("Весна"));
                order.setText(NEZ::REGION, qs("Центр"));
                order.setNumber(NEZ::DATA, day.toJulianDay());
                order.setNumber(NEZ::SHTUK, 12, 1);
                order.setNumber(NEZ::SHTUK, 5, 2);
                ASSERT_TRUE(orders::saveOrder(order, places).saved());
            });
        });
    }

    // Starts the sheet from its menu item, through its dialog.
    ReturnsSheet* openSheet() {
        registerMenuScreens();
        EXPECT_TRUE(startMenuScreen(layout::FrameMenu::ReturnsSheet));
        LayoutWindow* dialog = waitForWindow(layout::datePasswordDialog);
        if (!dialog)
            return nullptr;
        typeInto(dialog, passwordEntry, QStringLiteral("4759"));
        typeInto(dialog, dateEntry, dayText(day));
        click(dialog, enterButton);
        waitForClosed(layout::datePasswordDialog);
        eventually([] { return openSheetWindow() != nullptr; });
        settle();
        ReturnsSheet* sheet = openSheetWindow();
        if (sheet)
            new QAbstractItemModelTester(
                sheet->model(), QAbstractItemModelTester::FailureReportingMode::Fatal, sheet);
        return sheet;
    }

    static void goTo(ReturnsSheet* s, int row, int place) {
        s->sheet()->setCurrentIndex(s->model()->index(row, place - 1));
        settle(2);
    }

    static void key(ReturnsSheet* s, Qt::Key k) {
        QTest::keyClick(s->sheet(), k);
        settle(2);
    }

    static void type(ReturnsSheet* s, const char* text) {
        QTest::keyClicks(s->sheet(), QString::fromLatin1(text));
        settle(2);
    }

    static QString cell(ReturnsSheet* s, int row, int place) {
        return s->model()->index(row, place - 1).data().toString();
    }

    // The return lines as "shop product quantity".
    static QStringList returned() {
        QStringList out;
        for (const Record& r : records(Table::Vozvrat, VOZ::MAG_KEY))
            out << QStringLiteral("%1 %2 %3")
                       .arg(r.text(VOZ::MAGAZIN), r.text(VOZ::LURM),
                            r.decimal(VOZ::SHTUK).toString());
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(ReturnsSheetTest, TypingTheDaysReturnsSavesThemBesideWhatWasDelivered) {
    ReturnsSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->model()->rowCount(), 2);
    ASSERT_EQ(sheet->model()->row(0).shop, qs("Весна"));
    // What was delivered stands in every cell of a product the shop took.
    EXPECT_EQ(cell(sheet, 0, 1), qs("/12"));
    EXPECT_EQ(cell(sheet, 0, 2), qs("/5"));
    EXPECT_EQ(cell(sheet, 0, 3), QString());
    EXPECT_EQ(cell(sheet, 1, 1), QString()) << "nothing delivered, nothing returned";

    // All the bagels and three loaves come back; leaving the row saves it.
    goTo(sheet, 0, 1);
    type(sheet, "3");
    key(sheet, Qt::Key_Right);
    type(sheet, "5");
    EXPECT_EQ(cell(sheet, 0, 1), qs("3/12"));
    EXPECT_TRUE(returned().isEmpty()) << "saved as the row is left, not before";
    key(sheet, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !sheet->isSaving() && !returned().isEmpty(); }));
    EXPECT_EQ(returned(), QStringList({qs("Весна Батон 3"), qs("Весна Бублик 5")}));
    EXPECT_FALSE(sheet->model()->isChanged(0));
    EXPECT_EQ(sheet->totals()->model()->index(0, sheet->model()->totalColumn()).data().toString(),
              qs("8"));

    // Blanking the row out leaves the shop's day without a return.
    goTo(sheet, 0, 1);
    key(sheet, Qt::Key_Delete);
    key(sheet, Qt::Key_Right);
    key(sheet, Qt::Key_Delete);
    key(sheet, Qt::Key_Down);
    ASSERT_TRUE(eventually([&] { return !sheet->isSaving() && returned().isEmpty(); }));
    EXPECT_EQ(cell(sheet, 0, 1), qs("/12"));
    EXPECT_TRUE(shownBoxes().empty()) << "no question for a return of nothing";
}

TEST_F(ReturnsSheetTest, MoreThanWasDeliveredIsRefusedAndTheTypingStays) {
    ReturnsSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    struct Case {
        int row, place;
        const char* typed;
        const char* says;
    };
    const Case cases[] = {
        {0, 2, "6", "Весна: Изделия «Бублик» магазину отпущено 5: вернуть больше нельзя."},
        {0, 3, "1",
         "Весна: Изделие «Сушки» в этот день магазину не отпускалось: его нельзя "
         "вернуть."},
        {1, 1, "2",
         "Заря: Изделие «Батон» в этот день магазину не отпускалось: его нельзя "
         "вернуть."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        clearShownBoxes();
        goTo(sheet, c.row, c.place);
        type(sheet, c.typed);
        scriptAnswer(Button::Ok);
        key(sheet, c.row == 0 ? Qt::Key_Down : Qt::Key_Up); // the row is left
        ASSERT_TRUE(eventually([&] { return !sheet->isSaving() && !shownBoxes().empty(); }));
        EXPECT_EQ(shownBoxes().back().text, qs(c.says));
        EXPECT_TRUE(returned().isEmpty());
        EXPECT_TRUE(sheet->model()->isChanged(c.row)) << "the typing stays to be corrected";
        // Corrected to nothing, the row is as stored again.
        goTo(sheet, c.row, c.place);
        key(sheet, Qt::Key_Delete);
        EXPECT_FALSE(sheet->model()->isChanged(c.row));
    }
}

TEST_F(ReturnsSheetTest, TheOrdersListOpensTheDaysReturnsAtItsShop) {
    registerMenuScreens();
    ASSERT_TRUE(startMenuScreen(layout::FrameMenu::DailyOrders));
    LayoutWindow* dialog = waitForWindow(layout::datePasswordDialog);
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, passwordEntry, QStringLiteral("4759"));
    typeInto(dialog, dateEntry, dayText(day));
    click(dialog, enterButton);
    LayoutWindow* list = waitForWindow(layout::dailyOrdersList);
    ASSERT_NE(list, nullptr);
    settle();
    // "Возврат" in the popup menu of the highlighted order.
    auto* view = list->control<QTableView>(1);
    ASSERT_EQ(view->model()->rowCount(), 1);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {},
                      view->visualRect(view->model()->index(0, 1)).center());
    QMenu* menu = nullptr;
    ASSERT_TRUE(eventually([&] {
        menu = view->findChild<QMenu*>();
        return menu && menu->isVisible();
    }));
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == qs("Возврат"))
            item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    menu->close();
    ASSERT_TRUE(eventually([] { return openSheetWindow() != nullptr; }));
    settle();
    ReturnsSheet* sheet = openSheetWindow();
    EXPECT_TRUE(outerWindow(sheet)->windowTitle().contains(dayText(day)));
    const QModelIndex at = sheet->sheet()->currentIndex();
    ASSERT_TRUE(at.isValid());
    EXPECT_EQ(sheet->model()->row(at.row()).shop, qs("Весна"));
}
