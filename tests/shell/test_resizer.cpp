// The window resizer on real windows: proportional layout of list windows, the rules of
// mode 2 by control kind, and the positional rules themselves.

#include "shell/positions.h"
#include "shell/resizer.h"
#include "shell/windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace lurm;

namespace {

void settle() {
    QCoreApplication::processEvents();
}

template <typename W> W* control(QWidget* parent, QRect designed) {
    auto* w = new W(parent);
    w->setGeometry(designed);
    return w;
}

// A list window as the screens have it: the list above, the buttons in a row below.
struct ListWindow {
    QWidget* window = new QWidget;
    QTableView* list = control<QTableView>(window, {8, 8, 384, 220});
    std::vector<QPushButton*> buttons;

    ListWindow() {
        window->resize(400, 280);
        window->setMinimumSize(window->size());
        const char* captions[] = {"Выбор", "Добавить", "Изменить", "Удалить", "Закрыть"};
        int x = 8;
        for (const char* caption : captions) {
            auto* b = control<QPushButton>(window, {x, 240, 70, 24});
            b->setText(QString::fromUtf8(caption));
            buttons.push_back(b);
            x += 78;
        }
    }
    std::vector<QWidget*> controls() const {
        std::vector<QWidget*> all{list};
        all.insert(all.end(), buttons.begin(), buttons.end());
        return all;
    }
};

std::vector<QRect> geometries(const std::vector<QWidget*>& widgets) {
    std::vector<QRect> rects;
    for (QWidget* w : widgets)
        rects.push_back(w->geometry());
    return rects;
}

class ResizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(positionsFilePath());
        m_area = new QMdiArea;
        m_frame.setCentralWidget(m_area);
        m_frame.resize(1600, 1200);
        m_frame.show();
        setMdiArea(m_area);
        settle();
    }
    void TearDown() override { setMdiArea(nullptr); }

    QMainWindow m_frame;
    QMdiArea* m_area = nullptr;
};

// The user drags an MDI child at `from` (in the child) by `by` pixels: the pointer
// comes over the spot first, so that the child knows what the drag will do.
void drag(QMdiSubWindow* child, QPoint from, QPoint by) {
    const QPoint start = child->mapToGlobal(from);
    QMouseEvent hover(QEvent::MouseMove, from, start, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(child, &hover);
    QTest::mousePress(child, Qt::LeftButton, {}, from);
    // The pointer moves on the screen; the child may move under it.
    QTest::mouseMove(child, child->mapFromGlobal(start + by / 2));
    QTest::mouseMove(child, child->mapFromGlobal(start + by));
    QTest::mouseRelease(child, Qt::LeftButton, {}, child->mapFromGlobal(start + by));
    settle();
}

void dragCorner(QMdiSubWindow* child, QPoint by) {
    drag(child, QPoint(child->width() - 2, child->height() - 2), by);
}

void dragTitle(QMdiSubWindow* child, QPoint by) {
    drag(child, QPoint(child->width() / 3, child->contentsMargins().top() / 2), by);
}

TEST_F(ResizerTest, ListWindowDraggedToTwiceItsWidthDoublesEveryXAndWidth) {
    ListWindow w;
    auto* child = openChild(w.window);
    settle();
    Resizer resizer(w.window, Resizer::Proportional);
    restorePosition(w.window, QStringLiteral("Region"), true);
    resizer.apply();
    const std::vector<QRect> designed = geometries(w.controls());

    dragCorner(child, QPoint(400, 0));
    ASSERT_EQ(w.window->size(), QSize(800, 280));

    const std::vector<QRect> now = geometries(w.controls());
    for (std::size_t i = 0; i < now.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(now[i], QRect(designed[i].x() * 2, designed[i].y(), designed[i].width() * 2,
                                designed[i].height()));
    }
}

TEST_F(ResizerTest, ListWindowRestoredToTwiceItsWidthScalesOnlyAcross) {
    ListWindow w;
    const QSizeF unit = dialogUnit(w.window);
    {
        QDir().mkpath(QFileInfo(positionsFilePath()).path());
        QFile file(positionsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Region]\nMaximize=No\nXPosit=20\nYPosit=10\nWidth=%1\n"
                                  "Height=%2\n")
                       .arg(qRound(800 / unit.width()))
                       .arg(qRound(280 / unit.height()))
                       .toLatin1());
    }
    const std::vector<QRect> designed = geometries(w.controls());
    openChild(w.window);
    settle();
    Resizer resizer(w.window, Resizer::Proportional);
    restorePosition(w.window, QStringLiteral("Region"), true);
    resizer.apply();

    // Saved in dialog units, the width comes back within a pixel of 800.
    ASSERT_NEAR(w.window->width(), 800, 1);
    ASSERT_EQ(w.window->height(), 280);
    const std::vector<QRect> now = geometries(w.controls());
    for (std::size_t i = 0; i < now.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(now[i].x(), designed[i].x() * 2, 1);
        EXPECT_NEAR(now[i].width(), designed[i].width() * 2, 1);
        EXPECT_EQ(now[i].y(), designed[i].y());
        EXPECT_EQ(now[i].height(), designed[i].height());
    }
}

TEST_F(ResizerTest, MovingTheWindowRepositionsNoControl) {
    ListWindow w;
    auto* child = openChild(w.window);
    settle();
    Resizer resizer(w.window, Resizer::Proportional);
    resizer.apply();
    // The screen puts its Select button elsewhere; moving the window must leave it there.
    w.buttons[0]->setGeometry(300, 200, 60, 20);
    const QPoint before = child->pos();

    dragTitle(child, QPoint(120, 90));

    ASSERT_EQ(child->pos(), before + QPoint(120, 90));
    EXPECT_EQ(w.buttons[0]->geometry(), QRect(300, 200, 60, 20));
    EXPECT_EQ(w.list->geometry(), QRect(8, 8, 384, 220));

    // A change of size does lay it out again, from its designed place.
    dragCorner(child, QPoint(400, 0));
    EXPECT_EQ(w.buttons[0]->geometry(), QRect(16, 240, 140, 24));
}

// ---------------------------------------------------------------------------------------
// Mode 2: the rules by control kind. Window 400 x 300, enlarged to 800 x 450.

struct KindCase {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    QRect designed;
    QRect expected;
};

template <typename W> std::function<QWidget*(QWidget*)> make() {
    return [](QWidget* parent) { return new W(parent); };
}

const KindCase kindCases[] = {
    // Buttons keep their size and their distance to the nearer edge on each axis.
    {"ButtonTopLeft", make<QPushButton>(), {20, 30, 80, 24}, {20, 30, 80, 24}},
    {"ButtonBottomRight", make<QPushButton>(), {300, 260, 80, 24}, {700, 410, 80, 24}},
    // Check boxes and radio buttons move in proportion and keep their size.
    {"CheckBox", make<QCheckBox>(), {20, 100, 120, 20}, {40, 150, 120, 20}},
    {"RadioButton", make<QRadioButton>(), {200, 100, 100, 20}, {400, 150, 100, 20}},
    // Entry fields, spin boxes and combo boxes keep their height.
    {"LineEdit", make<QLineEdit>(), {20, 140, 160, 22}, {40, 210, 320, 22}},
    {"SpinBox", make<QSpinBox>(), {200, 140, 60, 22}, {400, 210, 120, 22}},
    {"EditableCombo",
     [](QWidget* parent) {
         auto* combo = new QComboBox(parent);
         combo->setEditable(true);
         return combo;
     },
     {20, 180, 100, 22},
     {40, 270, 200, 22}},
    {"DropCombo", make<QComboBox>(), {200, 180, 100, 22}, {400, 270, 200, 22}},
    // Everything else is scaled.
    {"ListView", make<QListView>(), {20, 210, 150, 40}, {40, 315, 300, 60}},
    {"Label", make<QLabel>(), {200, 210, 100, 16}, {400, 315, 200, 24}},
    {"ProgressBar", make<QProgressBar>(), {200, 230, 100, 16}, {400, 345, 200, 24}},
    {"GroupBox", make<QGroupBox>(), {20, 20, 100, 60}, {40, 30, 200, 90}},
    // The builder may say what a widget is.
    {"LabelMarkedAsButton",
     [](QWidget* parent) {
         auto* label = new QLabel(parent);
         label->setProperty("lurmKind", int(ControlKind::Button));
         return label;
     },
     {320, 20, 60, 20},
     {720, 20, 60, 20}},
};

void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.name;
}

class ByKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(ByKind, FrameModePlacesEachKindByItsRule) {
    const KindCase& c = GetParam();
    QWidget window;
    window.resize(400, 300);
    QWidget* widget = c.make(&window);
    widget->setGeometry(c.designed);
    window.show();
    settle();
    Resizer resizer(&window, Resizer::ByKind);

    window.resize(800, 450);
    EXPECT_EQ(widget->geometry(), c.expected);

    // The proportional mode scales the same widget on both axes.
    window.resize(400, 300);
    resizer.release();
    Resizer proportional(&window, Resizer::Proportional);
    window.resize(800, 450);
    EXPECT_EQ(widget->geometry(), QRect(c.designed.x() * 2, c.designed.y() * 3 / 2,
                                        c.designed.width() * 2, c.designed.height() * 3 / 2));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ByKind, ::testing::ValuesIn(kindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Every positional rule on one control (100, 60, 80, 20) of a 400 x 300 window enlarged
// to 800 x 600.

struct RuleCase {
    const char* name;
    Strategies strategies;
    QRect expected;
};

const RuleCase ruleCases[] = {
    {"Scale", {Position::Scale, Size::Scale}, {200, 120, 160, 40}},
    {"ScaleFixedSize", {Position::Scale, Size::KeepWidth | Size::KeepHeight}, {200, 120, 80, 20}},
    {"KeepDesignedPosition", {Position::KeepX | Position::KeepY, Size::Scale}, {100, 60, 160, 40}},
    {"KeepRightBottom",
     {Position::KeepRight | Position::KeepBottom, Size::Scale},
     {200, 120, 160, 40}},
    {"KeepRightBottomFixedSize",
     {Position::KeepRight | Position::KeepBottom, Size::KeepWidth | Size::KeepHeight},
     {500, 360, 80, 20}},
    {"KeepLeftTop", {Position::KeepLeft | Position::KeepTop, Size::Scale}, {200, 120, 160, 40}},
    {"KeepLeftTopFixedSize",
     {Position::KeepLeft | Position::KeepTop, Size::KeepWidth | Size::KeepHeight},
     {100, 60, 80, 20}},
    {"KeepCentre",
     {Position::KeepCentreX | Position::KeepCentreY, Size::Scale},
     {200, 120, 160, 40}},
    {"KeepCentreFixedSize",
     {Position::KeepCentreX | Position::KeepCentreY, Size::KeepWidth | Size::KeepHeight},
     {300, 210, 80, 20}},
    {"NearestIsLeftTop",
     {Position::NearestX | Position::NearestY, Size::KeepWidth | Size::KeepHeight},
     {100, 60, 80, 20}},
    // Only the width fixed: the horizontal rule keeps the right margin, the vertical one
    // scales the distance to the bottom with the height.
    {"FixedWidthOnly",
     {Position::KeepRight | Position::KeepBottom, Size::KeepWidth},
     {500, 120, 80, 40}},
};

void PrintTo(const RuleCase& c, std::ostream* out) {
    *out << c.name;
}

class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, PlaceTheControl) {
    QWidget window;
    window.resize(400, 300);
    auto* box = control<QFrame>(&window, {100, 60, 80, 20});
    window.show();
    settle();
    Resizer resizer(&window, Resizer::Proportional);
    resizer.setStrategies(box, GetParam().strategies);

    window.resize(800, 600);
    EXPECT_EQ(box->geometry(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(AllRules, Rules, ::testing::ValuesIn(ruleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a factor of exactly 1 (after keeping four decimals) skips an axis's rule.
struct FactorCase {
    const char* name;
    int designedWidth;
    int currentWidth;
    int designedX;
    int expectedX;
};

const FactorCase factorCases[] = {
    // 10001 / 10000 = 1.0001: the button keeps its distance to the right edge.
    {"OnePointZeroZeroZeroOneAppliesTheRule", 10000, 10001, 9000, 9001},
    // 25001 / 25000 = 1.00004, kept as 1.0000: the rule is skipped, x is scaled.
    {"RoundedToOneSkipsTheRule", 25000, 25001, 24000, 24000},
};

void PrintTo(const FactorCase& c, std::ostream* out) {
    *out << c.name;
}

class Factor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(Factor, DecidesWhetherTheRuleApplies) {
    const FactorCase& c = GetParam();
    QWidget window;
    window.resize(c.designedWidth, 300);
    auto* button = control<QPushButton>(&window, {c.designedX, 20, 100, 24});
    window.show();
    settle();
    Resizer resizer(&window, Resizer::ByKind);

    window.resize(c.currentWidth, 300);
    EXPECT_EQ(button->x(), c.expectedX);
}

INSTANTIATE_TEST_SUITE_P(Factors, Factor, ::testing::ValuesIn(factorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

class BackToDesignedSize : public ::testing::TestWithParam<int> {};

TEST_P(BackToDesignedSize, PutsEveryControlBack) {
    ListWindow w;
    auto* entry = control<QLineEdit>(w.window, {8, 200, 120, 22});
    auto* check = control<QCheckBox>(w.window, {200, 200, 120, 20});
    w.window->show();
    settle();
    std::vector<QWidget*> all = w.controls();
    all.push_back(entry);
    all.push_back(check);
    const std::vector<QRect> designed = geometries(all);
    Resizer resizer(w.window, GetParam());

    w.window->resize(683, 371);
    ASSERT_NE(geometries(all), designed);
    w.window->resize(517, 433);
    w.window->resize(400, 280);
    EXPECT_EQ(geometries(all), designed);
}

INSTANTIATE_TEST_SUITE_P(Modes, BackToDesignedSize,
                         ::testing::Values(int(Resizer::Proportional), int(Resizer::ByKind)));

TEST(Resizer, ControlsInGroupBoxesAndTabPagesScaleInWindowCoordinates) {
    QWidget window;
    window.resize(400, 300);
    auto* group = control<QGroupBox>(&window, {20, 20, 200, 100});
    auto* radio = control<QRadioButton>(group, {10, 20, 80, 20});
    auto* tabs = control<QTabWidget>(&window, {240, 20, 140, 160});
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("Цены"));
    auto* entry = control<QLineEdit>(page, {5, 6, 100, 20});
    window.show();
    settle();
    const QPoint entryDesigned = entry->mapTo(&window, QPoint());
    Resizer resizer(&window, Resizer::Proportional);

    window.resize(800, 600);
    settle();
    EXPECT_EQ(group->geometry(), QRect(40, 40, 400, 200));
    EXPECT_EQ(radio->geometry(), QRect(20, 40, 160, 40));
    EXPECT_EQ(tabs->geometry(), QRect(480, 40, 280, 320));
    EXPECT_EQ(entry->mapTo(&window, QPoint()), entryDesigned * 2);
    EXPECT_EQ(entry->size(), QSize(200, 40));
}

TEST(Resizer, TextDesignedOneUnitWideKeepsItsNaturalWidth) {
    QWidget window;
    window.resize(400, 300);
    const QSizeF unit = dialogUnit(&window);
    auto* total = control<QLabel>(&window, {20, 20, qRound(unit.width()), 16});
    total->setText(QStringLiteral("Итого: 1234"));
    auto* narrow = control<QLabel>(&window, {20, 60, qRound(2 * unit.width()), 16});
    window.show();
    settle();
    Resizer resizer(&window, Resizer::Proportional);

    window.resize(800, 300);
    EXPECT_EQ(total->geometry(), QRect(40, 20, total->sizeHint().width(), 16));
    EXPECT_EQ(narrow->width(), 2 * qRound(2 * unit.width()));
}

TEST(Resizer, ReleasedResizerMovesNothing) {
    ListWindow w;
    w.window->show();
    settle();
    const std::vector<QRect> designed = geometries(w.controls());
    Resizer resizer(w.window, Resizer::Proportional);
    resizer.release();

    w.window->resize(800, 560);
    resizer.apply();
    EXPECT_EQ(geometries(w.controls()), designed);
}

TEST(Resizer, WindowWithUpdatesHeldBackKeepsThemHeldBack) {
    ListWindow w;
    w.window->show();
    settle();
    Resizer resizer(w.window, Resizer::Proportional);
    w.window->setUpdatesEnabled(false);

    w.window->resize(800, 280);
    EXPECT_FALSE(w.window->updatesEnabled());
    EXPECT_EQ(w.list->width(), 768);
    w.window->setUpdatesEnabled(true);
    w.window->resize(400, 280);
    EXPECT_TRUE(w.window->updatesEnabled());
}

TEST(Resizer, FrameLeavesItsMenuAndLaidOutAreaToTheLayout) {
    QMainWindow frame;
    frame.menuBar()->addMenu(QStringLiteral("&Файл"));
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.resize(600, 400);
    frame.show();
    settle();
    Resizer resizer(&frame, Resizer::ByKind);
    EXPECT_TRUE(resizer.controls().empty());

    frame.resize(900, 700);
    settle();
    EXPECT_EQ(area->width(), 900);
    EXPECT_EQ(frame.menuBar()->width(), 900);
}

} // namespace
