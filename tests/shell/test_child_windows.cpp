// Child windows in a frame with a menu bar, as the application has one: where a child
// opens in the work area, and the normal size a maximised child keeps over repeated
// openings and closings.

#include "shell/positions.h"
#include "shell/windows.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace lurm;

QT_BEGIN_NAMESPACE
// Readable sizes in failure messages.
void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << "x" << size.height();
}
QT_END_NAMESPACE

namespace {

const QString section = QStringLiteral("Region");

class ChildWindows : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(positionsFilePath());
        m_frame.menuBar()->addMenu(QStringLiteral("Файл"))->addAction(QStringLiteral("Выход"));
        m_area = new QMdiArea;
        m_frame.setCentralWidget(m_area);
        m_frame.resize(640, 420);
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
        setMdiArea(m_area);
    }
    void TearDown() override {
        setMdiArea(nullptr);
        QFile::remove(positionsFilePath());
    }

    // Opens a content of `size` pixels (its minimum), designed at `at` when given.
    QMdiSubWindow* open(QSize size, std::optional<QPoint> at = {}) {
        auto* content = new QWidget;
        content->setWindowTitle(QStringLiteral("Районы"));
        content->setMinimumSize(size);
        content->resize(size);
        if (at)
            content->setProperty("lurmPosition", *at);
        QMdiSubWindow* child = openChild(content);
        QCoreApplication::processEvents();
        return child;
    }

    QSize room() const { return m_area->viewport()->size(); }

    QMainWindow m_frame;
    QMdiArea* m_area = nullptr;
};

struct PlacementCase {
    const char* name;
    QSize size;               // the content's size; a negative part is the room less that
    std::optional<QPoint> at; // the designed position, if any
    bool atTopLeft;           // expected at the area's top-left corner
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class Placement : public ChildWindows, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, OpensWithItsCornerInsideTheWorkArea) {
    const PlacementCase& c = GetParam();
    QSize size = c.size;
    if (size.width() < 0)
        size.setWidth(room().width() - size.width());
    if (size.height() < 0)
        size.setHeight(room().height() - size.height());
    QMdiSubWindow* child = open(size, c.at);
    const QRect area(QPoint(0, 0), room());
    EXPECT_TRUE(area.contains(child->pos())) << child->x() << "," << child->y();
    if (c.atTopLeft)
        EXPECT_EQ(child->pos(), QPoint(0, 0));
    else
        EXPECT_TRUE(area.contains(child->geometry())) << child->x() << "," << child->y();
    child->close();
}

const PlacementCase placementCases[] = {
    {"SmallWhereTheAreaPutsIt", QSize(200, 100), {}, false},
    {"DesignedLeftOfTheArea", QSize(200, 100), QPoint(-16, 20), false},
    {"DesignedPastTheBottomRight", QSize(200, 100), QPoint(600, 400), false},
    {"WiderThanTheArea", QSize(-40, 100), QPoint(30, 30), true},
    {"LargerThanTheArea", QSize(-40, -40), {}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::ValuesIn(placementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sized to 500 x 400, maximised and closed, then opened and closed again and again: the
// saved normal size stays what the user made it, not growing by the frame each time.
TEST_F(ChildWindows, MaximisedChildKeepsItsNormalSizeOverRepeatedClosings) {
    const QSize wanted(500, 300);
    QMdiSubWindow* child = open(QSize(200, 100));
    restorePosition(child->widget(), section, true);
    child->move(40, 30); // a saved position at the left edge would count as none
    child->resize(wanted + (child->size() - child->widget()->size()));
    QCoreApplication::processEvents();
    ASSERT_EQ(child->widget()->size(), wanted);
    child->showMaximized();
    QCoreApplication::processEvents();

    std::vector<QSize> saved;
    for (int round = 0; round < 4; ++round) {
        savePosition(child->widget(), section);
        child->close();
        QCoreApplication::processEvents();
        QSettings settings(positionsFilePath(), QSettings::IniFormat);
        settings.beginGroup(section);
        EXPECT_EQ(settings.value(QStringLiteral("Maximize")).toString(), QStringLiteral("Yes"));
        saved.emplace_back(settings.value(QStringLiteral("Width")).toInt(),
                           settings.value(QStringLiteral("Height")).toInt());

        child = open(QSize(200, 100));
        restorePosition(child->widget(), section, true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(child->isMaximized());
    }
    for (const QSize& s : saved)
        EXPECT_EQ(s, saved.front());
    child->showNormal();
    QCoreApplication::processEvents();
    EXPECT_NEAR(child->widget()->width(), wanted.width(), 2);
    EXPECT_NEAR(child->widget()->height(), wanted.height(), 2);
    child->close();
}

} // namespace
