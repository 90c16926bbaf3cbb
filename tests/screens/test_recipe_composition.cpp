// The recipe composition list: the list without update buttons over real NERECEPT files,
// showing each product's raw materials with the amount per item, in key order.

#include "engine/list_engine.h"
#include "screen_fixtures.h"
#include "screens/recipe_composition.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace lurm;
using namespace lurm::test;

namespace {

void seedLine(const char* product, const char* rawMaterial, const char* perItem) {
    seed(Table::Nerecept, [&](Record& r) {
        r.setText(NER::LURM, qs(product));
        r.setText(NER::SYRJE, qs(rawMaterial));
        r.setDecimal(NER::RASST, *Decimal::parse(QString::fromLatin1(perItem)));
    });
}

QTableView* listOf(LayoutWindow* w) {
    return w->control<QTableView>(1);
}

// The texts of the popup menu that a right click on the list opens.
QStringList popupTexts(LayoutWindow* w) {
    QTableView* list = listOf(w);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    settle();
    QStringList texts;
    if (auto* menu = list->findChild<QMenu*>()) {
        for (QAction* a : menu->actions())
            texts << (a->isEnabled() ? QString() : QStringLiteral("~")) + a->text();
        menu->hide();
    }
    return texts;
}

} // namespace

TEST(RecipeComposition, ShowsEachProductsLinesInKeyOrderWithTheirAmountPerItem) {
    WorkDir dir;
    Frame frame;
    seedLine("Хлеб Дарницкий", "Мука ржаная", "0.1500");
    seedLine("Батон нарезной", "Мука в/с", "0.2000");
    seedLine("Хлеб Дарницкий", "Соль", "0.0045");
    seedLine("Батон нарезной", "", "0.0100"); // a place that had no raw material
    auto screen = recipeCompositionScreen();
    LayoutWindow* w = waitForWindow(layout::recipeCompositionList);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), qs("Состав рецептов хлебобулочных изделий"));
    ASSERT_TRUE(eventually([&] { return listRows(w).size() == 4; }));
    EXPECT_EQ(listRows(w, 0), (QStringList{qs("Батон нарезной"), qs("Батон нарезной"),
                                           qs("Хлеб Дарницкий"), qs("Хлеб Дарницкий")}));
    EXPECT_EQ(listRows(w, 1),
              (QStringList{qs("Мука в/с"), QString(), qs("Мука ржаная"), qs("Соль")}));
    EXPECT_EQ(listRows(w, 2), (QStringList{QStringLiteral("0.2000"), QStringLiteral("0.0100"),
                                           QStringLiteral("0.1500"), QStringLiteral("0.0045")}));
    auto* list = listOf(w);
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(),
              qs("Расход на одно изделие"));

    // The locator jumps to the first product that starts with the typed letter.
    // Typed as a keyboard of any layout sends it: a key event with text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, qs("х"));
    QApplication::sendEvent(list, &press);
    EXPECT_TRUE(eventually([&] { return highlighted(w) == qs("Хлеб Дарницкий"); }));
    click(w, lastControl(w));
    QCoro::waitFor(screen);
}

// Only the list, Select, the sheet and Close; Insert, Delete and Ctrl+Enter do nothing,
// and the popup menu offers only a greyed "&Select" when the list was not called to pick.
TEST(RecipeComposition, HasNoUpdateButtonsAndItsKeysChangeNothing) {
    WorkDir dir;
    Frame frame;
    seedLine("Батон нарезной", "Мука в/с", "0.2000");
    bool otherWindow = false;
    QObject::connect(&frame.area, &QMdiArea::subWindowActivated, [&](QMdiSubWindow* sub) {
        auto* lw = sub ? qobject_cast<LayoutWindow*>(sub->widget()) : nullptr;
        otherWindow = otherWindow || (lw && !isWindow(lw, layout::recipeCompositionList));
    });
    auto screen = runList(recipeCompositionList()); // as the menu starts it
    LayoutWindow* w = waitForWindow(layout::recipeCompositionList);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(eventually([&] { return listRows(w).size() == 1; }));
    EXPECT_EQ(lastControl(w), 5);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(w->control(2))->text(), QStringLiteral("&Select"));
    EXPECT_FALSE(w->control(2)->isVisible());
    EXPECT_EQ(qobject_cast<QAbstractButton*>(w->control(5))->text(), qs("Закрыть"));

    for (auto [key, mods] :
         {std::pair{Qt::Key_Insert, Qt::NoModifier}, std::pair{Qt::Key_Delete, Qt::NoModifier},
          std::pair{Qt::Key_Return, Qt::ControlModifier}})
        QTest::keyClick(listOf(w), key, mods);
    const QPoint row = listOf(w)->visualRect(listOf(w)->model()->index(0, 0)).center();
    QTest::mouseClick(listOf(w)->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(listOf(w)->viewport(), Qt::LeftButton, {}, row);
    settle();
    EXPECT_FALSE(otherWindow);
    EXPECT_EQ(listRows(w), QStringList{qs("Батон нарезной")});
    EXPECT_EQ(records(Table::Nerecept).size(), 1u);
    EXPECT_EQ(popupTexts(w), QStringList{QStringLiteral("~&Select")});
    click(w, lastControl(w));
    EXPECT_EQ(QCoro::waitFor(screen), std::nullopt);
}

TEST(RecipeComposition, AnEmptyTableShowsAnEmptyListWithoutAScrollBar) {
    WorkDir dir;
    Frame frame;
    withTable(Table::Nerecept, [] {}); // the file exists, with no line
    auto screen = recipeCompositionScreen();
    LayoutWindow* w = waitForWindow(layout::recipeCompositionList);
    ASSERT_NE(w, nullptr);
    settle();
    EXPECT_EQ(listOf(w)->model()->rowCount(), 0);
    auto* thumb = listOf(w)->findChild<QScrollBar*>(QStringLiteral("thumb"));
    ASSERT_NE(thumb, nullptr);
    EXPECT_FALSE(thumb->isVisible());
    EXPECT_EQ(popupTexts(w), QStringList{QStringLiteral("~&Select")});
    click(w, lastControl(w));
    QCoro::waitFor(screen);
}

// Called to pick a line, Enter returns the highlighted line.
TEST(RecipeComposition, InSelectModeEnterReturnsTheHighlightedLine) {
    WorkDir dir;
    Frame frame;
    seedLine("Батон нарезной", "Мука в/с", "0.2000");
    seedLine("Хлеб Дарницкий", "Соль", "0.0045");
    auto pick = runList(recipeCompositionList(), Request::Select, nullptr);
    LayoutWindow* w = waitForWindow(layout::recipeCompositionList);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(eventually([&] { return listRows(w).size() == 2; }));
    EXPECT_TRUE(w->control(2)->isVisible());
    QTest::keyClick(listOf(w), Qt::Key_Down);
    EXPECT_EQ(popupTexts(w), QStringList{QStringLiteral("&Select")});
    QTest::keyClick(listOf(w), Qt::Key_Return);
    const std::optional<Record> picked = QCoro::waitFor(pick);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->text(NER::LURM), qs("Хлеб Дарницкий"));
    EXPECT_EQ(picked->text(NER::SYRJE), qs("Соль"));
}
