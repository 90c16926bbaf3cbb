// Window positions in lurm.INI: restoring and saving real windows (MDI children of a
// frame, top-level windows around a content, and a top-level window of its own) through
// the configuration file in the test's own configuration folder.

#include "shell/positions.h"
#include "shell/windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace lurm;

// Readable values in failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString section = QStringLiteral("Region");
const QSize designedUnits(200, 120);

enum class Host { MdiChild, Hosted, OwnWindow };

const char* hostName(Host host) {
    switch (host) {
    case Host::MdiChild:
        return "MdiChild";
    case Host::Hosted:
        return "Hosted";
    case Host::OwnWindow:
        return "OwnWindow";
    }
    return "";
}

void PrintTo(Host host, std::ostream* out) {
    *out << hostName(host);
}

void writeFile(const QByteArray& text) {
    QDir().mkpath(QFileInfo(positionsFilePath()).path());
    QFile file(positionsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray fileText() {
    QFile file(positionsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::map<QString, QString> sectionValues(const QString& name) {
    QSettings settings(positionsFilePath(), QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    settings.beginGroup(name);
    std::map<QString, QString> values;
    for (const QString& key : settings.childKeys())
        values[key] = settings.value(key).toString();
    return values;
}

void settle() {
    QCoreApplication::processEvents();
}

// One window under test: the content that the screen builds, and the window around it
// that the user moves.
struct TestWindow {
    QWidget* content = nullptr;
    QWidget* outer = nullptr;

    QSizeF unit() const { return dialogUnit(content); }
    QPoint pixels(QPoint units) const {
        return QPoint(qRound(units.x() * unit().width()), qRound(units.y() * unit().height()));
    }
    QSize pixels(QSize units) const {
        return QSize(qRound(units.width() * unit().width()),
                     qRound(units.height() * unit().height()));
    }
    QPoint position() const { return outer->pos(); }
    // Puts the window at a position and content size given in dialog units.
    void place(QPoint at, QSize size) const {
        const QSize extra = outer->size() - content->size();
        outer->move(pixels(at));
        outer->resize(pixels(size) + extra);
        settle();
    }
    // Closes the window; like a screen after its window closed, the caller saves the
    // position before the event loop deletes the window.
    void close() const { outer->close(); }
    // Brings the window out of the maximised state, as the user would.
    void showNormal() const {
        outer->showNormal();
        settle();
    }
};

class Positions : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(positionsFilePath());
        m_area = new QMdiArea;
        m_frame.setCentralWidget(m_area);
        m_frame.resize(1600, 1200);
        m_frame.show();
        settle();
    }
    void TearDown() override { setMdiArea(nullptr); }

    // Opens a window of the designed size the way screens do: its designed size is its
    // minimum size, or its fixed size.
    TestWindow open(Host host, bool resizable) {
        auto* content = new QWidget;
        content->setWindowTitle(QStringLiteral("Районы"));
        new QPushButton(QStringLiteral("Закрыть"), content);
        TestWindow w;
        w.content = content;
        const QSize designed = w.pixels(designedUnits);
        content->resize(designed);
        if (resizable)
            content->setMinimumSize(designed);
        else
            content->setFixedSize(designed);
        if (host == Host::OwnWindow) {
            content->setAttribute(Qt::WA_DeleteOnClose);
            content->show();
            w.outer = content;
        } else {
            setMdiArea(host == Host::MdiChild ? m_area : nullptr);
            openChild(content);
            w.outer = outerWindow(content);
        }
        settle();
        return w;
    }

    QMainWindow m_frame;
    QMdiArea* m_area = nullptr;
};

// ---------------------------------------------------------------------------------------
// Restoring from a given file.

struct RestoreCase {
    const char* name;
    const char* file; // nullptr: no file at all
    bool resizable;
    bool savedPosition;
    bool savedSize;
    bool maximized;
};

// The entries name position (40, 30) and size 300 x 200 in dialog units.
const RestoreCase restoreCases[] = {
    {"NoFile", nullptr, true, false, false, false},
    {"Normal", "[Region]\nMaximize=No\nXPosit=40\nYPosit=30\nWidth=300\nHeight=200\n", true, true,
     true, false},
    {"Maximised", "[Region]\nMaximize=Yes\nXPosit=40\nYPosit=30\nWidth=300\nHeight=200\n", true,
     true, true, true},
    // A horizontal position of 0 counts as no entry: not even the maximised state.
    {"XPositZero", "[Region]\nMaximize=Yes\nXPosit=0\nYPosit=30\nWidth=300\nHeight=200\n", true,
     false, false, false},
    {"XPositNotNumber", "[Region]\nMaximize=Yes\nXPosit=4O\nYPosit=30\nWidth=300\nHeight=200\n",
     true, false, false, false},
    // Without a vertical position or a size nothing moves, but the state is restored.
    {"YPositZero", "[Region]\nMaximize=Yes\nXPosit=40\nYPosit=0\nWidth=300\nHeight=200\n", true,
     false, false, true},
    {"WidthZero", "[Region]\nMaximize=No\nXPosit=40\nYPosit=30\nWidth=0\nHeight=200\n", true, false,
     false, false},
    {"OnlyXPosit", "[Region]\nXPosit=40\n", true, false, false, false},
    // A window of fixed size takes the position only.
    {"FixedSize", "[Region]\nMaximize=No\nXPosit=40\nYPosit=30\nWidth=300\nHeight=200\n", false,
     true, false, false},
    {"OtherSection", "[RegionUp]\nMaximize=Yes\nXPosit=40\nYPosit=30\nWidth=300\nHeight=200\n",
     true, false, false, false},
    {"BrokenFile", "[Region\nMaximize=Yes\nXPosit=40\nYPosit=30\nWidth=300\nHeight=200\n\xff\xfe",
     true, false, false, false},
};

void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.name;
}

class Restore : public Positions,
                public ::testing::WithParamInterface<std::tuple<RestoreCase, Host>> {};

TEST_P(Restore, OpensWhereTheFileSays) {
    const auto [c, host] = GetParam();
    if (c.file)
        writeFile(c.file);
    const TestWindow w = open(host, c.resizable);
    const QPoint designedPosition = w.position();
    const QSize designedSize = w.content->size();

    restorePosition(w.content, section, c.resizable);
    settle();

    EXPECT_EQ(w.outer->isMaximized(), c.maximized);
    if (c.maximized)
        w.showNormal();
    EXPECT_EQ(w.position(), c.savedPosition ? w.pixels(QPoint(40, 30)) : designedPosition);
    EXPECT_EQ(w.content->size(), c.savedSize ? w.pixels(QSize(300, 200)) : designedSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, Restore,
                         ::testing::Combine(::testing::ValuesIn(restoreCases),
                                            ::testing::Values(Host::MdiChild, Host::Hosted,
                                                              Host::OwnWindow)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    hostName(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------------------
// Saving and opening again.

class SaveAndReopen : public Positions, public ::testing::WithParamInterface<Host> {};

TEST_P(SaveAndReopen, NormalWindowIsStoredInDialogUnits) {
    const TestWindow w = open(GetParam(), true);
    w.place(QPoint(40, 30), QSize(300, 200));
    w.close();
    savePosition(w.content, section);

    const std::map<QString, QString> expected = {{"Maximize", "No"},
                                                 {"XPosit", "40"},
                                                 {"YPosit", "30"},
                                                 {"Width", "300"},
                                                 {"Height", "200"}};
    EXPECT_EQ(sectionValues(section), expected);

    const TestWindow again = open(GetParam(), true);
    restorePosition(again.content, section, true);
    settle();
    EXPECT_FALSE(again.outer->isMaximized());
    EXPECT_EQ(again.position(), again.pixels(QPoint(40, 30)));
    EXPECT_EQ(again.content->size(), again.pixels(QSize(300, 200)));
}

TEST_P(SaveAndReopen, ClosedMaximisedReopensMaximisedOverItsNormalGeometry) {
    const TestWindow w = open(GetParam(), true);
    w.place(QPoint(40, 30), QSize(300, 200));
    if (auto* child = qobject_cast<QMdiSubWindow*>(w.outer)) {
        // The user maximises the child with a double click on its title bar.
        restorePosition(w.content, section, true); // as every screen does on opening
        const QPoint title(60, child->contentsMargins().top() / 2);
        QMouseEvent hover(QEvent::MouseMove, title, child->mapToGlobal(title), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(child, &hover);
        QTest::mouseDClick(child, Qt::LeftButton, {}, title);
        QTest::mouseRelease(child, Qt::LeftButton, {}, title);
    } else {
        w.outer->showMaximized();
    }
    settle();
    ASSERT_TRUE(w.outer->isMaximized());
    w.close();
    savePosition(w.content, section);

    EXPECT_EQ(sectionValues(section)["Maximize"], "Yes");
    EXPECT_EQ(sectionValues(section)["XPosit"], "40");
    EXPECT_EQ(sectionValues(section)["Width"], "300");

    const TestWindow again = open(GetParam(), true);
    restorePosition(again.content, section, true);
    settle();
    EXPECT_TRUE(again.outer->isMaximized());
    again.showNormal();
    EXPECT_EQ(again.position(), again.pixels(QPoint(40, 30)));
    EXPECT_EQ(again.content->size(), again.pixels(QSize(300, 200)));
}

TEST_P(SaveAndReopen, MinimisedLeavesThePreviousEntries) {
    const QByteArray before = "[Region]\nMaximize=No\nXPosit=40\nYPosit=30\nWidth=300\n"
                              "Height=200\n";
    writeFile(before);
    const TestWindow w = open(GetParam(), true);
    restorePosition(w.content, section, true);
    w.place(QPoint(70, 80), QSize(250, 150));
    w.outer->showMinimized();
    settle();
    w.close();
    savePosition(w.content, section);
    EXPECT_EQ(fileText(), before);
}

TEST_P(SaveAndReopen, AtHorizontalPositionZeroReopensAtTheDesignedPlace) {
    const TestWindow first = open(GetParam(), true);
    const QPoint designedPosition = first.position();
    first.place(QPoint(0, 30), QSize(300, 200));
    first.outer->showMaximized();
    settle();
    first.close();
    savePosition(first.content, section);
    EXPECT_EQ(sectionValues(section)["XPosit"], "0");

    const TestWindow again = open(GetParam(), true);
    restorePosition(again.content, section, true);
    settle();
    EXPECT_FALSE(again.outer->isMaximized());
    EXPECT_EQ(again.content->size(), again.pixels(designedUnits));
    if (GetParam() != Host::MdiChild) { // a second MDI child is cascaded below the first
        EXPECT_EQ(again.position(), designedPosition);
    }
}

TEST_P(SaveAndReopen, DeletedFileOpensAtTheDesignedPlace) {
    const TestWindow first = open(GetParam(), true);
    const QPoint designedPosition = first.position();
    first.place(QPoint(40, 30), QSize(300, 200));
    first.close();
    savePosition(first.content, section);
    ASSERT_TRUE(QFile::remove(positionsFilePath()));

    const TestWindow again = open(GetParam(), true);
    const QPoint openedAt = again.position();
    restorePosition(again.content, section, true);
    settle();
    EXPECT_EQ(again.position(), openedAt);
    EXPECT_EQ(again.content->size(), again.pixels(designedUnits));
    if (GetParam() != Host::MdiChild) {
        EXPECT_EQ(again.position(), designedPosition);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, SaveAndReopen,
                         ::testing::Values(Host::MdiChild, Host::Hosted, Host::OwnWindow),
                         [](const auto& info) { return hostName(info.param); });

TEST_F(Positions, BrokenFileIsWrittenAfresh) {
    writeFile("[Region\nXPosit=40\n\xff\xfe[Magazin]\nXPosit=12\n");
    const TestWindow w = open(Host::MdiChild, true);
    w.place(QPoint(40, 30), QSize(300, 200));
    savePosition(w.content, section);

    QSettings settings(positionsFilePath(), QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    EXPECT_EQ(settings.childGroups(), QStringList{section});
    EXPECT_EQ(sectionValues(section)["YPosit"], "30");
}

TEST_F(Positions, EachWindowKeepsItsOwnSectionAndTheLastClosedWins) {
    const TestWindow first = open(Host::MdiChild, true);
    const TestWindow second = open(Host::MdiChild, true);
    const TestWindow form = open(Host::MdiChild, true);
    first.place(QPoint(40, 30), QSize(300, 200));
    second.place(QPoint(50, 60), QSize(220, 130));
    form.place(QPoint(10, 20), QSize(210, 140));
    savePosition(form.content, QStringLiteral("RegionUp"));
    savePosition(first.content, section);
    savePosition(second.content, section);

    EXPECT_EQ(sectionValues(section)["XPosit"], "50");
    EXPECT_EQ(sectionValues(section)["Width"], "220");
    EXPECT_EQ(sectionValues(QStringLiteral("RegionUp"))["XPosit"], "10");
}

TEST_F(Positions, FileLivesInTheConfigurationFolderNotTheWorkingDirectory) {
    const QString path = positionsFilePath();
    EXPECT_EQ(QFileInfo(path).fileName(), "lurm.INI");
    EXPECT_EQ(QFileInfo(path).path(),
              QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    EXPECT_NE(QFileInfo(path).path(), QDir::currentPath());
}

} // namespace
