// Repeat orders over real table files: a day started from an earlier day's orders in
// the daily orders list, and an order filled from the shop's previous one in the order
// form, driven with the mouse and the keyboard as a clerk does, checked in the tables.

#include "data/globals.h"
#include "demo_bakery.h"
#include "engine/list_engine.h"
#include "failing_store.h"
#include "layouts/daily_orders_list.h"
#include "layouts/layout.h"
#include "layouts/order_form.h"
#include "screen_fixtures.h"
#include "screens/daily_orders.h"

#include <QDate>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <map>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr int passwordEntry = 2, dateEntry = 4, enterButton = 7; // layout::datePasswordDialog
constexpr int oneDateEntry = 2, oneDateEnter = 5;                // layout::dateDialog
constexpr int insertButton = 3;                                  // layout::dailyOrdersList
const int okButton = layout::orderFormQuantityControl(30) + 1;

const QDate day(2026, 12, 18); // a Friday
const QDate weekBefore = day.addDays(-7);

// One line of an order as it was typed: the place its quantity stood at then, the
// product standing there then, and the quantity.
struct Typed {
    int place;
    const char* product;
    int quantity;
};

struct RepeatTest : ::testing::Test {
    WorkDir dir;
    Frame frame;

    // The products as they stand now. Since the earlier days, Бублик has moved from place
    // 3 to place 4, Плюшка has been renamed "Плюшка сдобная" and Пряник has gone.
    RepeatTest() {
        resetLastChoices();
        const char* products[] = {"Батон нарезной", "Хлеб Дарницкий", "Плюшка сдобная", "Бублик",
                                  "Сушки"};
        for (int i = 0; i < 5; ++i)
            seed(Table::Lurm, [&](Record& r) {
                r.setNumber(LUR::N, i + 1);
                r.setText(LUR::LURM, qs(products[i]));
            });
        for (int i = 6; i <= 30; ++i)
            seed(Table::Lurm, [&](Record& r) {
                r.setNumber(LUR::N, i);
                r.setText(LUR::LURM, QStringLiteral("Изделие %1").arg(i));
            });
        seedShop("Весна", "Центр", 1);
        seedShop("Заря", "Север", 0);
        seedShop("Луч", "Юг", 0);
    }

    void seedShop(const char* name, const char* region, int packed) {
        seed(Table::Magazin, [&](Record& r) {
            r.setText(MAG::MAGAZIN, qs(name));
            r.setText(MAG::REGION, qs(region));
            r.setNumber(MAG::UPAKOVKA, packed);
        });
    }

    // An order with its lines as the order form wrote them on `date`, with the region
    // and packaging flag the shop had then.
    void seedOrder(const char* shop, const char* region, const QDate& date,
                   std::vector<Typed> typed) {
        seed(Table::Nezaj, [&](Record& order) {
            order.setNumber(NEZ::DATA, date.toJulianDay());
            order.setText(NEZ::MAGAZIN, qs(shop));
            order.setText(NEZ::REGION, qs(region));
            for (const Typed& t : typed)
                order.setDecimal(NEZ::SHTUK, Decimal(t.quantity), t.place);
        });
        for (const Typed& t : typed)
            seed(Table::Prais, [&](Record& line) {
                line.setNumber(PRA::DATA, date.toJulianDay());
                line.setText(PRA::MAGAZIN, qs(shop));
                line.setText(PRA::REGION, qs(region));
                line.setText(PRA::LURM, qs(t.product));
                line.setDecimal(PRA::SHTUK, Decimal(t.quantity));
            });
    }

    // Three shops ordered a week before; Заря has already ordered today.
    void seedWeekBeforeAndZarya() {
        seedOrder("Весна", "Старый", weekBefore,
                  {{1, "Батон нарезной", 5}, {3, "Бублик", 7}, {25, "Изделие 25", 3}});
        seedOrder("Заря", "Север", weekBefore, {{2, "Хлеб Дарницкий", 4}});
        seedOrder("Луч", "Юг", weekBefore, {{1, "Батон нарезной", 2}, {4, "Пряник", 6}});
        seedOrder("Заря", "Север", day, {{5, "Сушки", 9}});
    }

    LayoutWindow* openOrders(const QDate& date = day) {
        startScreen(dailyOrdersScreen);
        LayoutWindow* dialog = waitForWindow(layout::datePasswordDialog);
        if (!dialog)
            return nullptr;
        typeInto(dialog, passwordEntry, QStringLiteral("4759"));
        typeInto(dialog, dateEntry, dayText(date));
        click(dialog, enterButton);
        waitForClosed(layout::datePasswordDialog);
        return waitForWindow(layout::dailyOrdersList);
    }

    // The order lines of one day as "shop|region|date|product|quantity", in shop order.
    QStringList linesOn(const QDate& date) {
        QStringList out;
        for (const Record& r : records(Table::Prais, PRA::MAG_KEY))
            if (r.number(PRA::DATA) == date.toJulianDay())
                out << QStringLiteral("%1|%2|%3|%4|%5")
                           .arg(r.text(PRA::MAGAZIN), r.text(PRA::REGION), dayText(date),
                                r.text(PRA::LURM), r.decimal(PRA::SHTUK).toString());
        return out;
    }

    std::vector<Record> ordersOn(const QDate& date) {
        std::vector<Record> out;
        for (const Record& r : records(Table::Nezaj, NEZ::MAG_KEY))
            if (r.number(NEZ::DATA) == date.toJulianDay())
                out.push_back(r);
        return out;
    }

    // The quantities of an order as "place:quantity" for the places that hold one.
    static QStringList quantities(const Record& order) {
        QStringList out;
        for (int i = 1; i <= placeCount; ++i)
            if (!order.decimal(NEZ::SHTUK, i).isZero())
                out << QStringLiteral("%1:%2").arg(i).arg(order.decimal(NEZ::SHTUK, i).toString());
        return out;
    }

    // The date dialog that "Заявки как за ..." opens.
    LayoutWindow* copyDateDialog() { return waitForWindow(layout::dateDialog); }

    // Chooses "Заявки как за ..." in the list's popup menu.
    void copyFromPopup(LayoutWindow* list) {
        auto* view = list->control<QTableView>(1);
        const QPoint at = view->model()->rowCount()
                              ? view->visualRect(view->model()->index(0, 1)).center()
                              : QPoint(10, 10);
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
        QMenu* menu = nullptr;
        ASSERT_TRUE(eventually([&] {
            menu = view->findChild<QMenu*>();
            return menu && menu->isVisible();
        }));
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == qs("Заявки как за ..."))
                item = a;
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        menu->close();
    }

    // Opens the form for a new order and picks `shop` in the shop pick list.
    LayoutWindow* newOrder(LayoutWindow* list, const QString& shop) {
        click(list, insertButton);
        LayoutWindow* pick = waitForWindow(layout::shopPickList);
        if (!pick)
            return nullptr;
        typeKeys(pick->control(1), shop.left(1));
        settle();
        QTest::keyClick(pick->control(1), Qt::Key_Return);
        waitForClosed(layout::shopPickList);
        return waitForWindow(layout::orderForm);
    }

    // The quantities the form shows, as "place:text" for the places that show one.
    static QStringList shownQuantities(LayoutWindow* form) {
        QStringList out;
        for (int i = 1; i <= placeCount; ++i)
            if (const QString text = shown(form, layout::orderFormQuantityControl(i)).trimmed();
                !text.isEmpty())
                out << QStringLiteral("%1:%2").arg(i).arg(text);
        return out;
    }
};

QString line(const char* shop, const char* region, const char* product, int quantity,
             const QDate& date = day) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(qs(shop), qs(region), dayText(date), qs(product))
        .arg(quantity);
}

} // namespace

// The copy takes the orders of the shops that have not ordered yet, with the shop's
// region and packaging as they are now, and each quantity at its product's place now.
TEST_F(RepeatTest, ADayStartsFromTheOrdersOfTheSameWeekdayBefore) {
    seedWeekBeforeAndZarya();
    const QStringList before = linesOn(weekBefore);
    LayoutWindow* list = openOrders();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listRows(list, 1), QStringList{qs("Заря")});

    click(list, layout::ordersListCopyDay);
    LayoutWindow* dialog = copyDateDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shown(dialog, oneDateEntry), dayText(weekBefore));
    scriptAnswer(Button::Yes);
    click(dialog, oneDateEnter);
    ASSERT_TRUE(eventually([&] { return ordersOn(day).size() == 3; }));
    settle();

    ASSERT_EQ(shownBoxes().size(), 1u);
    const ShownBox& asked = shownBoxes().front();
    EXPECT_EQ(asked.caption, qs("Заявки как за ") + dayText(weekBefore));
    EXPECT_EQ(asked.buttons, Button::Yes + Button::No);
    EXPECT_TRUE(asked.text.contains(qs("Будет скопировано заявок: 2."))) << qPrintable(asked.text);
    EXPECT_TRUE(asked.text.contains(qs("не затрагиваются: 1."))) << qPrintable(asked.text);
    EXPECT_TRUE(asked.text.startsWith(
        qs("Скопировать заявки за %1 на %2?").arg(dayText(weekBefore), dayText(day))));
    EXPECT_TRUE(asked.text.contains(qs("в списке изделий: Пряник (заявок: 1).")))
        << qPrintable(asked.text);

    EXPECT_EQ(
        linesOn(day),
        (QStringList{line("Весна", "Центр", "Батон нарезной", 5),
                     line("Весна", "Центр", "Бублик", 7), line("Весна", "Центр", "Изделие 25", 3),
                     line("Заря", "Север", "Сушки", 9), line("Луч", "Юг", "Батон нарезной", 2)}));
    const std::vector<Record> orders = ordersOn(day);
    EXPECT_EQ(orders[0].text(NEZ::MAGAZIN), qs("Весна"));
    EXPECT_EQ(orders[0].text(NEZ::REGION), qs("Центр"));
    EXPECT_EQ(orders[0].number(NEZ::UPAKOVKA), 1);
    EXPECT_EQ(quantities(orders[0]), (QStringList{"1:5", "4:7", "25:3"}));
    EXPECT_EQ(quantities(orders[1]), QStringList{"5:9"}); // Заря's own order, untouched
    EXPECT_EQ(quantities(orders[2]), QStringList{"1:2"});
    EXPECT_EQ(linesOn(weekBefore), before);
    // The list shows the copied orders.
    EXPECT_TRUE(eventually([&] { return listRows(list, 1).size() == 3; }));
    EXPECT_EQ(listRows(list, 1), (QStringList{qs("Весна"), qs("Заря"), qs("Луч")}));
    EXPECT_EQ(listRows(list, 2), (QStringList{"5", "", "2"}));

    // Copying the same day again finds nothing left to copy, and says so.
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    copyFromPopup(list);
    click(copyDateDialog(), oneDateEnter);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_TRUE(shownBoxes().front().text.startsWith(qs("Копировать нечего")))
        << qPrintable(shownBoxes().front().text);
    EXPECT_EQ(ordersOn(day).size(), 3u);
}

// All or nothing: one refused line keeps every order of the copy out, and the standard
// warning says why.
TEST_F(RepeatTest, ARefusedLineCopiesNothingAndWarns) {
    seedWeekBeforeAndZarya();
    // Луч's first line, after the whole order of Весна.
    StoreFault fault({StoreCall::Add, Table::Prais, 4});
    LayoutWindow* list = openOrders();
    ASSERT_NE(list, nullptr);
    click(list, layout::ordersListCopyDay);
    scriptAnswer(Button::Yes);
    scriptAnswer(Button::Ok);
    click(copyDateDialog(), oneDateEnter);
    ASSERT_TRUE(eventually([] { return shownBoxes().size() == 2; }));
    EXPECT_EQ(shownBoxes().back().caption, QStringLiteral("Record Insert Error"));
    EXPECT_TRUE(shownBoxes().back().text.contains(QStringLiteral("refused")))
        << qPrintable(shownBoxes().back().text);
    settle();
    EXPECT_EQ(ordersOn(day).size(), 1u);
    EXPECT_EQ(linesOn(day), QStringList{line("Заря", "Север", "Сушки", 9)});
    EXPECT_EQ(listRows(list, 1), QStringList{qs("Заря")});
}

TEST_F(RepeatTest, ClosingTheDateDialogOrAnsweringNoCopiesNothing) {
    seedWeekBeforeAndZarya();
    LayoutWindow* list = openOrders();
    ASSERT_NE(list, nullptr);

    // The date dialog closed without "Ввод".
    click(list, layout::ordersListCopyDay);
    LayoutWindow* dialog = copyDateDialog();
    ASSERT_NE(dialog, nullptr);
    outerWindow(dialog)->close();
    ASSERT_TRUE(waitForClosed(layout::dateDialog));
    settle();
    EXPECT_TRUE(shownBoxes().empty());

    // "Нет" to the question, asked from the popup menu this time.
    copyFromPopup(list);
    scriptAnswer(Button::No);
    click(copyDateDialog(), oneDateEnter);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    settle();
    EXPECT_TRUE(shownBoxes().front().text.contains(qs("Будет скопировано заявок: 2.")));
    EXPECT_EQ(ordersOn(day).size(), 1u);
    EXPECT_EQ(linesOn(day).size(), 1);
    // The list is free again for the next action.
    EXPECT_TRUE(eventually([&] { return outerWindow(list)->isEnabled(); }));
}

// "Как в прошлый раз" takes the shop's latest order before the form's day, places its
// quantities by product name, names what it could not place, and writes nothing until
// "Ввод".
TEST_F(RepeatTest, AsLastTimeFillsTheQuantitiesOfTheShopsLatestEarlierOrder) {
    seedOrder("Весна", "Центр", day.addDays(-7), {{1, "Батон нарезной", 1}});
    seedOrder("Весна", "Центр", day.addDays(-3),
              {{2, "Хлеб Дарницкий", 2}, {3, "Бублик", 3}, {4, "Плюшка", 8}});
    seedOrder("Весна", "Центр", day.addDays(2), {{1, "Батон нарезной", 9}}); // a later one
    seedOrder("Заря", "Север", day.addDays(-1), {{1, "Батон нарезной", 5}}); // another shop
    LayoutWindow* list = openOrders();
    ASSERT_NE(list, nullptr);
    LayoutWindow* form = newOrder(list, qs("Весна"));
    ASSERT_NE(form, nullptr);
    typeInto(form, layout::orderFormQuantityControl(1), QStringLiteral("6"));
    // From the keyboard: the button comes right after the shop, and Enter presses it.
    form->control(layout::orderFormShop)->setFocus();
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), form->control(layout::orderFormAsLastTime));
    scriptAnswer(Button::Ok);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    settle();
    EXPECT_EQ(shownQuantities(form), (QStringList{"2:2", "4:3"}));
    const ShownBox& told = shownBoxes().front();
    EXPECT_EQ(told.caption, qs("Как в прошлый раз"));
    EXPECT_TRUE(told.text.contains(dayText(day.addDays(-3)))) << qPrintable(told.text);
    EXPECT_TRUE(told.text.endsWith(qs(": Плюшка."))) << qPrintable(told.text);
    EXPECT_TRUE(ordersOn(day).empty());
    EXPECT_TRUE(linesOn(day).isEmpty());

    // The clerk changes what differs and confirms.
    typeInto(form, layout::orderFormQuantityControl(5), QStringLiteral("1"));
    click(form, okButton);
    ASSERT_TRUE(waitForClosed(layout::orderForm));
    EXPECT_EQ(linesOn(day), (QStringList{line("Весна", "Центр", "Хлеб Дарницкий", 2),
                                         line("Весна", "Центр", "Бублик", 3),
                                         line("Весна", "Центр", "Сушки", 1)}));
}

TEST_F(RepeatTest, AsLastTimeWithoutAnEarlierOrderOrShopChangesNothing) {
    seedOrder("Луч", "Юг", day.addDays(1), {{1, "Батон нарезной", 9}}); // only a later one
    LayoutWindow* list = openOrders();
    ASSERT_NE(list, nullptr);
    LayoutWindow* form = newOrder(list, qs("Луч"));
    ASSERT_NE(form, nullptr);
    typeInto(form, layout::orderFormQuantityControl(5), QStringLiteral("4"));
    scriptAnswer(Button::Ok);
    click(form, layout::orderFormAsLastTime);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    settle();
    EXPECT_EQ(shownBoxes().front().text,
              qs("У магазина Луч нет заявок до %1: количества не изменены.").arg(dayText(day)));
    EXPECT_EQ(shownQuantities(form), QStringList{"5:4"});
    click(form, lastControl(form));
    ASSERT_TRUE(waitForClosed(layout::orderForm));

    // Without a shop there is nothing to go by.
    click(list, insertButton);
    LayoutWindow* pick = waitForWindow(layout::shopPickList);
    ASSERT_NE(pick, nullptr);
    click(pick, lastControl(pick));
    waitForClosed(layout::shopPickList);
    form = waitForWindow(layout::orderForm);
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    click(form, layout::orderFormAsLastTime);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes().front().text, qs("Сначала выберите магазин."));
    EXPECT_TRUE(ordersOn(day).empty());
}

// On the demo bakery, through the real message box rather than a scripted answer: the
// new buttons show their texts whole, and "Да" in the box copies the week-old orders.
// With LURM_SCREENSHOT set, the list with the question over it is saved there
// (docs/repeat_orders.png); for a picture with window captions, run it on a display with
// a window manager:
//   xvfb-run -a -s "-screen 0 1280x800x24" sh -c 'openbox & sleep 1;
//     LURM_SCREENSHOT=docs/repeat_orders.png QT_QPA_PLATFORM=xcb build/tests/test_repeat_orders
//     --gtest_filter=RepeatDemo.*'
TEST(RepeatDemo, TheQuestionIsAskedInARealBoxOverTheList) {
    WorkDir dir;
    Frame frame;
    const QString screenshot = qEnvironmentVariable("LURM_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        frame.area.setWindowTitle(layout::frame().caption);
        frame.area.setGeometry(20, 40, 1100, 580);
    }
    resetLastChoices();
    ASSERT_EQ(generate::writeDemoBakery(dir.path(), day.addDays(-1)), 0);
    // Today's first order is in; a product has been renamed since last week.
    withTable(Table::Magazin, [] {
        const Record shop =
            takeRecord(Table::Magazin, MAG::MAG_KEY, MAG::MAGAZIN, qs("Кафе Встреча"));
        seed(Table::Nezaj, [&](Record& order) {
            order.setNumber(NEZ::DATA, day.toJulianDay());
            order.setText(NEZ::MAGAZIN, shop.text(MAG::MAGAZIN));
            order.setText(NEZ::REGION, shop.text(MAG::REGION));
            order.setDecimal(NEZ::SHTUK, Decimal(20), 1);
        });
    });
    withTable(Table::Lurm, [] {
        Record product = takeRecord(Table::Lurm, LUR::LUR_KEY, LUR::LURM, qs("Рогалик с маком"));
        product.setText(LUR::LURM, qs("Рогалик маковый"));
        ASSERT_EQ(Store::instance().put(product), 0);
    });
    const auto fits = [](LayoutWindow* w, int number) {
        auto* button = w->control<QPushButton>(number);
        return button && button->fontMetrics().horizontalAdvance(plainText(button->text())) <=
                             button->width() - 8;
    };

    startScreen(dailyOrdersScreen);
    LayoutWindow* dialog = waitForWindow(layout::datePasswordDialog);
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, passwordEntry, QStringLiteral("4759"));
    typeInto(dialog, dateEntry, dayText(day));
    click(dialog, enterButton);
    LayoutWindow* list = waitForWindow(layout::dailyOrdersList);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(fits(list, layout::ordersListCopyDay));
    EXPECT_TRUE(list->control(layout::ordersListCopyDay)->isVisible());
    EXPECT_TRUE(list->control(insertButton)->geometry().right() <
                list->control(layout::ordersListCopyDay)->geometry().left());

    click(list, layout::ordersListCopyDay);
    click(waitForWindow(layout::dateDialog), oneDateEnter);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(eventually([&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible();
    }));
    EXPECT_TRUE(box->text().contains(qs("Будет скопировано заявок: 39.")))
        << qPrintable(box->text());
    EXPECT_EQ(box->button(QMessageBox::No)->text(), qs("Нет"));
    EXPECT_TRUE(box->text().contains(qs("в списке изделий: Рогалик с маком (")))
        << qPrintable(box->text());
    if (!screenshot.isEmpty()) {
        // The box below the list, so that the list's buttons show too.
        box->move(frame.area.mapToGlobal(QPoint(320, 385)));
        QTest::qWait(500); // the window manager puts its frames round the windows
        QWidget* top = frame.area.window();
        const QRect shown = top->frameGeometry().united(box->frameGeometry());
        QPixmap shot =
            QGuiApplication::platformName() == QLatin1String("offscreen")
                ? QPixmap()
                : top->screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
        if (shot.isNull()) { // no screen to grab: the two windows drawn one over the other
            shot = top->grab();
            QPainter painter(&shot);
            painter.drawPixmap(box->geometry().topLeft() - top->geometry().topLeft(), box->grab());
        }
        EXPECT_TRUE(shot.save(screenshot));
    }
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    EXPECT_TRUE(eventually([] {
        return std::ranges::count(records(Table::Nezaj), day.toJulianDay(),
                                  [](const Record& r) { return r.number(NEZ::DATA); }) == 40;
    }));

    // The order form's button shows its text whole too.
    click(list, insertButton);
    LayoutWindow* pick = waitForWindow(layout::shopPickList);
    ASSERT_NE(pick, nullptr);
    click(pick, lastControl(pick));
    LayoutWindow* form = waitForWindow(layout::orderForm);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(fits(form, layout::orderFormAsLastTime));
    click(form, lastControl(form));
    waitForClosed(layout::orderForm);
}
