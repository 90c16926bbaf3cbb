// The frame window: its caption and menu, starting screens from the menu, the window
// menu, the printer setup, and the orderly end of the application.

#include "app/app.h"
#include "data/database_address.h"
#include "data/record.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "layouts/catalogue.h"
#include "layouts/frame.h"
#include "shell/frame.h"
#include "shell/message_boxes.h"
#include "shell/positions.h"
#include "shell/printer.h"
#include "shell/screen_registry.h"
#include "shell/settings.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "work_dir.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPrintDialog>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

using namespace lurm;
namespace FrameMenu = lurm::layout::FrameMenu;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

Frame* findFrame() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<Frame*>(w); frame && frame->isVisible())
            return frame;
    return nullptr;
}

layout::Window listDescription(const QString& caption, const QString& section) {
    layout::Window w;
    w.module = QStringLiteral("TEST");
    w.caption = caption;
    w.size = QSize(120, 60);
    w.section = section;
    layout::Control close;
    close.number = 1;
    close.kind = layout::Kind::Button;
    close.rect = QRect(10, 40, 40, 12);
    close.text = QStringLiteral("Закрыть");
    w.controls = {close};
    return w;
}

// A screen as every screen ends: its window closes, it saves its position, it ends.
// `log` receives "<caption> saved, Main saved: yes/no" as it ends.
ScreenFunction loggingScreen(QString caption, std::shared_ptr<QStringList> log) {
    return [caption, log]() -> QCoro::Task<void> {
        LayoutWindow* w = buildWindow(listDescription(caption, caption));
        openLayoutWindow(w);
        co_await untilClosed(w);
        saveLayoutWindowPosition(w);
        QSettings ini(positionsFilePath(), QSettings::IniFormat);
        log->append(caption +
                    (ini.contains("Main/XPosit") ? " ended after Main" : " ended before Main"));
    };
}

struct MenuCase {
    int number;
    const char* text;
    const char* tip;
};

const MenuCase menuCases[] = {
    {FrameMenu::FileMenu, "&Файл", ""},
    {FrameMenu::PrinterSetup, "Установка принтера", "Setup Printer"},
    {FrameMenu::Settings, "Настройки", "Supplier requisites and access code"},
    {FrameMenu::Backup, "Резервная копия", "Copy every table into a dated folder"},
    {FrameMenu::Exit, "Выход", "Exit this application"},
    {FrameMenu::BaseDataMenu, "&Базовые данные", ""},
    {FrameMenu::Regions, "Районы", ""},
    {FrameMenu::Shops, "Магазины", ""},
    {FrameMenu::Products, "Х/Б изделия", ""},
    {FrameMenu::RawMaterials, "Сырье", ""},
    {FrameMenu::Recipes, "Ввод рецептов", ""},
    {FrameMenu::RecipeCompositions, "Составы рецептов", ""},
    {FrameMenu::CurrentDataMenu, "&Текущие данные", ""},
    {FrameMenu::DailyOrders, "Ежедневная общая заявка", ""},
    {FrameMenu::DaySheet, "Заявки дня (таблица)", ""},
    {FrameMenu::ReturnsSheet, "Возвраты дня (таблица)", ""},
    {FrameMenu::Processing, "Обработка общей заявки", ""},
    {FrameMenu::PeriodInvoices, "Счета - фактуры за период", ""},
    {FrameMenu::RegionOrders, "Заявки по районам", ""},
    {FrameMenu::SummaryDataMenu, "&Итоговые данные", ""},
    {FrameMenu::PeriodTotals, "Итоги за период", ""},
    {FrameMenu::Charts, "Графики", ""},
    {FrameMenu::RemoveOldData, "Удаление старых данных", ""},
    {FrameMenu::WindowMenu, "&Окно", "Create and Arrange windows"},
    {FrameMenu::Tile, "Часть", "Make all open windows visible"},
    {FrameMenu::Cascade, "Каскад", "Stack all open windows"},
    {FrameMenu::ArrangeIcons, "Выровнить иконы", "Align all window icons"},
};

QStringList actionTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

} // namespace

TEST(Frame, CaptionIsTheTitleLineThenTheSupplierIdentification) {
    Frame frame;
    const QString title = QStringLiteral("ХЛЕБОПЕКАРНЯ    \"КОРУН\"");
    EXPECT_TRUE(frame.windowTitle().startsWith(title)) << frame.windowTitle().toStdString();
    const QString identification = supplierIdentification().trimmed();
    if (!identification.isEmpty()) {
        EXPECT_TRUE(frame.windowTitle().endsWith(identification));
        const QString between = frame.windowTitle().mid(
            title.size(), frame.windowTitle().size() - title.size() - identification.size());
        EXPECT_FALSE(between.isEmpty());
        EXPECT_TRUE(between.trimmed().isEmpty()) << "only blanks between the two";
    }
    EXPECT_FALSE(frame.windowIcon().pixmap(32).isNull());
    EXPECT_EQ(frameIcon().size(), QSize(64, 64));
}

TEST(Frame, EveryMenuItemHasItsNumberTextAndTip) {
    Frame frame;
    for (const MenuCase& c : menuCases) {
        SCOPED_TRACE(c.number);
        QAction* action = frame.menuAction(c.number);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(c.tip));
    }
}

TEST(Frame, MenusAreInTheirOrderWithTheSeparatorUnderPrinterSetup) {
    Frame frame;
    EXPECT_EQ(
        actionTexts(frame.menuBar()->actions()),
        QStringList({"&Файл", "&Базовые данные", "&Текущие данные", "&Итоговые данные", "&Окно"}));
    EXPECT_EQ(actionTexts(frame.menuAction(FrameMenu::FileMenu)->menu()->actions()),
              QStringList({"Установка принтера", "Настройки", "Резервная копия", "Пользователи",
                           "-", "Выход"}));
    EXPECT_EQ(actionTexts(frame.menuAction(FrameMenu::BaseDataMenu)->menu()->actions()),
              QStringList({"Районы", "Магазины", "Х/Б изделия", "Сырье", "Ввод рецептов",
                           "Составы рецептов"}));
    EXPECT_EQ(
        actionTexts(frame.menuAction(FrameMenu::CurrentDataMenu)->menu()->actions()),
        QStringList({"Ежедневная общая заявка", "Заявки дня (таблица)", "Возвраты дня (таблица)",
                     "Постоянные заявки", "Дни без доставки", "Обработка общей заявки",
                     "Счета - фактуры за период", "Заявки по районам"}));
    EXPECT_EQ(actionTexts(frame.menuAction(FrameMenu::SummaryDataMenu)->menu()->actions()),
              QStringList({"Итоги за период", "Графики", "Удаление старых данных"}));
}

// Built, before the first start sizes it for its windows.
TEST(Frame, IsBuiltAtItsDesignedSize) {
    Frame frame;
    frame.show();
    const QSizeF unit = dialogUnit(&frame);
    EXPECT_EQ(frame.width(), qRound(310 * unit.width()));
    EXPECT_EQ(frame.height(), qRound(190 * unit.height()));
}

TEST(Frame, ChoosingAnItemTwiceOpensTwoWindowsAndUnregisteredItemsDoNothing) {
    Frame frame;
    frame.show();
    setMdiArea(frame.area());
    auto log = std::make_shared<QStringList>();
    registerScreen(FrameMenu::Regions, loggingScreen("Корректировка районов", log));

    frame.menuAction(FrameMenu::Regions)->trigger();
    frame.menuAction(FrameMenu::Regions)->trigger();
    EXPECT_EQ(frame.area()->subWindowList().size(), 2);
    EXPECT_EQ(runningScreens(), 2);

    for (int number = FrameMenu::RemoveOldData; number <= FrameMenu::Shops; ++number)
        if (!hasScreen(number))
            frame.menuAction(number)->trigger();
    EXPECT_EQ(frame.area()->subWindowList().size(), 2);

    // The status bar shows the tips of the menu items.
    frame.menuBar()->setActiveAction(frame.menuAction(FrameMenu::FileMenu));
    QMenu* file = frame.menuAction(FrameMenu::FileMenu)->menu();
    file->setActiveAction(frame.menuAction(FrameMenu::Exit));
    EXPECT_EQ(frame.statusBar()->currentMessage(), "Exit this application");
    file->setActiveAction(frame.menuAction(FrameMenu::PrinterSetup));
    EXPECT_EQ(frame.statusBar()->currentMessage(), "Setup Printer");
    file->hide();

    frame.closeChildrenNow();
    settle();
    EXPECT_EQ(log->size(), 2);
    setMdiArea(nullptr);
    clearScreens();
}

TEST(Frame, StatusBarShowsTheTipOfTheFocusedControl) {
    Frame frame;
    frame.show();
    QApplication::setActiveWindow(&frame);
    setMdiArea(frame.area());
    layout::Window d = listDescription("Список", "");
    layout::Control list;
    list.number = 2;
    list.kind = layout::Kind::List;
    list.rect = QRect(5, 5, 100, 30);
    list.tip = QStringLiteral("Browsing Records");
    d.controls.push_back(list);
    LayoutWindow* w = buildWindow(d);
    openChild(w);
    w->control(2)->setFocus();
    EXPECT_EQ(frame.statusBar()->currentMessage(), "Browsing Records");
    frame.closeChildrenNow();
    settle();
    setMdiArea(nullptr);
}

TEST(Frame, WindowMenuListsTheOpenWindowsAndArrangesThem) {
    Frame frame;
    frame.resize(900, 700);
    frame.show();
    setMdiArea(frame.area());
    auto log = std::make_shared<QStringList>();
    startScreen(loggingScreen("Первое", log));
    startScreen(loggingScreen("Второе", log));

    QMenu* windowMenu = frame.menuAction(FrameMenu::WindowMenu)->menu();
    Q_EMIT windowMenu->aboutToShow();
    const QStringList texts = actionTexts(windowMenu->actions());
    EXPECT_EQ(texts,
              QStringList({"Часть", "Каскад", "Выровнить иконы", "-", "&1 Первое", "&2 Второе"}));

    // Choosing a window in the list makes it the active one.
    windowMenu->actions().at(4)->trigger();
    EXPECT_EQ(frame.area()->activeSubWindow()->windowTitle(), "Первое");

    frame.menuAction(FrameMenu::Tile)->trigger(); // tile: side by side, nothing overlaps
    const QList<QMdiSubWindow*> children = frame.area()->subWindowList();
    ASSERT_EQ(children.size(), 2);
    EXPECT_FALSE(children[0]->geometry().intersects(children[1]->geometry()));

    frame.menuAction(FrameMenu::Cascade)->trigger(); // cascade: each one lower and further right
    EXPECT_LT(children[0]->y(), children[1]->y());
    EXPECT_LT(children[0]->x(), children[1]->x());

    for (QMdiSubWindow* child : children)
        child->showMinimized();
    frame.menuAction(FrameMenu::ArrangeIcons)->trigger(); // icons in a row along the bottom
    const int bottom = frame.area()->viewport()->height();
    for (QMdiSubWindow* child : children)
        EXPECT_EQ(child->geometry().bottom() + 1, bottom);
    EXPECT_FALSE(children[0]->geometry().intersects(children[1]->geometry()));

    frame.closeChildrenNow();
    settle();
    setMdiArea(nullptr);
}

TEST(Frame, PrinterSetupOpensWithoutBlockingAndKeepsTheOnePrinter) {
    Frame frame;
    frame.show();
    frame.menuAction(FrameMenu::PrinterSetup)
        ->trigger(); // returns at once: the dialog is not a nested loop
    QPrintDialog* dialog = frame.findChild<QPrintDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->printer(), &processPrinter());
    dialog->reject();
    settle();
    EXPECT_EQ(frame.findChild<QPrintDialog*>(), nullptr);
}

// What the frame's work area shows of the child of `content`: the whole window, or the
// part within the reach of the area's scroll bars.
bool reachable(const QMdiArea* area, QWidget* content) {
    const QWidget* child = outerWindow(content);
    const QRect room(QPoint(0, 0), area->viewport()->size());
    if (room.contains(child->geometry()))
        return true;
    const QScrollBar* across = area->horizontalScrollBar();
    const QScrollBar* down = area->verticalScrollBar();
    return child->x() >= 0 && child->y() >= 0 &&
           child->geometry().right() < room.width() + across->maximum() - across->value() &&
           child->geometry().bottom() < room.height() + down->maximum() - down->value();
}

// On a screen smaller than the widest window the first start fills the screen, and a
// window opened is whole: moved inside the work area where it fits (even when its saved
// place lies outside), within reach of the scroll bars where it does not.
TEST(Frame, AWindowOpenedInsideIsWholeOrWithinReachOfTheScrollBars) {
    {
        QSettings ini(positionsFilePath(), QSettings::IniFormat);
        ini.setValue("Region/XPosit", "2000"); // saved in a frame far larger than this one
        ini.setValue("Region/YPosit", "2000");
        ini.setValue("Region/Width", "208");
        ini.setValue("Region/Height", "188");
    }
    QCoro::Task<void> application = runFrame();
    Frame* frame = findFrame();
    ASSERT_NE(frame, nullptr);
    const QRect screen = frame->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame->frameGeometry()))
        << frame->width() << "x" << frame->height();
    // Room for the regions list, not for the daily orders, whatever the screen.
    frame->resize(760, 700);
    settle();
    for (layout::Layout window :
         {layout::dailyOrdersList, layout::regionsList, layout::productsList}) {
        const QString module = layout::moduleOf(window);
        SCOPED_TRACE(module.toStdString());
        LayoutWindow* w = openLayoutWindow(module);
        ASSERT_NE(w, nullptr);
        settle();
        EXPECT_TRUE(reachable(frame->area(), w));
        const QRect room(QPoint(0, 0), frame->area()->viewport()->size());
        const QSize size = outerWindow(w)->size();
        if (size.width() <= room.width() && size.height() <= room.height()) {
            EXPECT_TRUE(room.contains(outerWindow(w)->geometry()));
        }
    }
    frame->menuAction(FrameMenu::Exit)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return application.isReady(); }, 10000));
}

TEST(Frame, ClosingTheFrameClosesEveryWindowBeforeSavingItsPosition) {
    auto log = std::make_shared<QStringList>();
    registerScreen(FrameMenu::Regions, loggingScreen("Районы", log));
    registerScreen(FrameMenu::Shops, loggingScreen("Магазины", log));
    // A list that waits for its form: the form must end first, then the list.
    registerScreen(FrameMenu::Products, [log]() -> QCoro::Task<void> {
        LayoutWindow* list = buildWindow(listDescription("Изделия", "Lurm"));
        openLayoutWindow(list);
        {
            CallerDisabled disabled(list);
            const ScreenFunction form = loggingScreen("Форма изделия", log);
            co_await form();
        }
        co_await untilClosed(list);
        saveLayoutWindowPosition(list);
        log->append("Изделия ended");
    });

    QTimer::singleShot(0, [] {
        Frame* frame = findFrame();
        ASSERT_NE(frame, nullptr);
        frame->menuAction(FrameMenu::Regions)->trigger();
        frame->menuAction(FrameMenu::Shops)->trigger();
        frame->menuAction(FrameMenu::Products)->trigger();
        ASSERT_EQ(frame->area()->subWindowList().size(), 4);
        frame->menuAction(FrameMenu::Exit)->trigger(); // "Выход"
    });
    QCoro::waitFor(runFrame());

    EXPECT_EQ(*log, QStringList({"Форма изделия ended before Main", "Изделия ended",
                                 "Магазины ended before Main", "Районы ended before Main"}));
    QSettings ini(positionsFilePath(), QSettings::IniFormat);
    for (const char* section : {"Main", "Районы", "Магазины", "Lurm", "Форма изделия"})
        EXPECT_TRUE(ini.contains(QString(section) + "/Width")) << section;
    EXPECT_EQ(runningScreens(), 0);
    EXPECT_EQ(findFrame(), nullptr);
    clearScreens();
}

TEST(Frame, TheCloseBoxEndsTheFrameLikeExit) {
    auto log = std::make_shared<QStringList>();
    registerScreen(FrameMenu::Regions, loggingScreen("Районы", log));
    QTimer::singleShot(0, [] {
        Frame* frame = findFrame();
        ASSERT_NE(frame, nullptr);
        frame->menuAction(FrameMenu::Regions)->trigger();
        frame->close(); // the close box
    });
    QCoro::waitFor(runFrame());
    EXPECT_EQ(*log, QStringList({"Районы ended before Main"}));
    EXPECT_EQ(findFrame(), nullptr);
    clearScreens();
}

// A damaged settings file is told once, when the frame starts, with the file's name.
TEST(Frame, ADamagedSettingsFileIsToldOnceAtStart) {
    installMessageBoxPresenter();
    clearShownBoxes();
    QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath());
    QFile file(settingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x00\xff\x13\n[[[==\n\x80\x81garbage=\xfe\n", 22));
    file.close();
    scriptAnswer(Button::Ok);
    QTimer::singleShot(0, [] {
        if (Frame* frame = findFrame())
            frame->close();
    });
    QCoro::waitFor(runFrame());
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_TRUE(shownBoxes()[0].text.contains(QDir::toNativeSeparators(settingsFilePath())))
        << shownBoxes()[0].text.toStdString();
    EXPECT_EQ(findFrame(), nullptr);
}

// The application's own code in a child process: started as a program would be, the
// end of the process and its exit code are real. The child is this test program started
// again with a mode in the environment; the mode runs before any test (as a global test
// environment, once the QApplication exists) and ends the process itself.
namespace {

const char* const childModeVariable = "LURM_FRAME_TEST_CHILD";

void printPositionsFile() {
    QFile file(positionsFilePath());
    std::printf("INI<<%s>>\n",
                file.open(QIODevice::ReadOnly) ? file.readAll().constData() : "missing");
    std::fflush(stdout);
}

// Starts two regions lists from the menu, then "Выход"; prints lurm.INI after the end.
[[noreturn]] void runExitChild() {
    prepareApplication();
    registerScreen(FrameMenu::Regions, loggingScreen("Районы", std::make_shared<QStringList>()));
    QTimer::singleShot(0, [] {
        Frame* frame = findFrame();
        frame->menuAction(FrameMenu::Regions)->trigger();
        frame->menuAction(FrameMenu::Regions)->trigger();
        frame->menuAction(FrameMenu::Exit)->trigger();
    });
    const int code = execFrame();
    printPositionsFile();
    std::_Exit(code);
}

// Starts a regions list, then warning 2 answered No: the "Halt" box ends the process.
// lurm.INI is printed as the process exits.
[[noreturn]] void runHaltChild() {
    std::atexit(printPositionsFile);
    prepareApplication();
    registerScreen(FrameMenu::Regions, loggingScreen("Районы", std::make_shared<QStringList>()));
    QTimer::singleShot(0, [] {
        findFrame()->menuAction(FrameMenu::Regions)->trigger();
        scriptAnswer(Button::No); // warning 2 answered No ends the application
        scriptAnswer(Button::Ok); // the "Halt" box
        auto warning = warn(Warning::InvalidKey, {}, "LURM.db");
        Q_UNUSED(warning);
    });
    execFrame();
    std::printf("not halted\n");
    std::_Exit(1);
}

// Not a test: takes the picture of the frame for the documentation, on a real display
// with a window manager, so that the caption shows:
//   xvfb-run -a -s "-screen 0 1280x800x24" sh -c 'openbox & sleep 1;
//     LURM_FRAME_TEST_CHILD=screenshot LURM_SCREENSHOT=docs/frame.png QT_QPA_PLATFORM=xcb
//     build/tests/test_frame --gtest_filter=Frame.EveryMenuItemHasItsNumberTextAndTip'
[[noreturn]] void runScreenshot() {
    QTemporaryDir data;
    useTablesIn(data.path());
    EXPECT_EQ(Store::instance().create(Table::Region), 0);
    EXPECT_EQ(Store::instance().open(Table::Region), 0);
    for (const char* name : {"Заречный", "Северный", "Центральный", "Южный"}) {
        Record region(Table::Region);
        region.setText(REG::REGION, QString::fromUtf8(name));
        EXPECT_EQ(Store::instance().add(region), 0);
    }
    std::ignore = Store::instance().close(Table::Region);
    prepareApplication();
    QTimer::singleShot(800, [] {
        Frame* frame = findFrame();
        frame->setGeometry(40, 40, 820, 560);
        frame->menuAction(FrameMenu::Regions)->trigger();
    });
    QTimer::singleShot(1600, [] {
        Frame* frame = findFrame();
        if (QMdiSubWindow* list = frame->area()->activeSubWindow())
            list->move(300, 40);
        frame->menuBar()->setActiveAction(frame->menuAction(FrameMenu::BaseDataMenu));
    });
    QTimer::singleShot(2600, [] {
        Frame* frame = findFrame();
        const QRect shown = frame->frameGeometry();
        const QPixmap shot =
            frame->screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
        shot.save(QString::fromLocal8Bit(qgetenv("LURM_SCREENSHOT")));
        frame->menuAction(FrameMenu::BaseDataMenu)->menu()->hide();
        frame->menuAction(FrameMenu::Exit)->trigger();
    });
    execFrame();
    std::_Exit(0);
}

// A first start, nothing saved: prints the frame's size and how many of the windows it
// opens its work area cannot hold, opens the widest list and prints whether it is whole,
// then "Выход".
[[noreturn]] void runFirstStartChild() {
    prepareApplication();
    QTimer::singleShot(0, [] {
        Frame* frame = findFrame();
        const QSize room = frame->area()->viewport()->size();
        int tooLarge = 0;
        QString widest;
        int widestWidth = 0;
        for (const layout::Window& d : layout::all()) {
            if (d.module == frame->description().module)
                continue;
            std::unique_ptr<LayoutWindow> w(buildWindow(d));
            const QSize size = childWindowSize(frame->area(), w->sizeHint());
            tooLarge += size.width() > room.width() || size.height() > room.height();
            if (size.width() > widestWidth)
                std::tie(widest, widestWidth) = std::pair(d.module, size.width());
        }
        LayoutWindow* list = openLayoutWindow(widest);
        QCoreApplication::processEvents();
        const bool whole = QRect(QPoint(0, 0), frame->area()->viewport()->size())
                               .contains(outerWindow(list)->geometry());
        const QRect screen = frame->screen()->availableGeometry();
        std::printf("FRAME<<%dx%d on %dx%d, on the screen: %s, too large: %d, %s whole: %s>>\n",
                    frame->width(), frame->height(), screen.width(), screen.height(),
                    screen.contains(frame->frameGeometry()) ? "yes" : "no", tooLarge,
                    qPrintable(widest), whole ? "yes" : "no");
        std::fflush(stdout);
        frame->menuAction(FrameMenu::Exit)->trigger();
    });
    std::_Exit(execFrame());
}

// The application's start as main runs it, on the platform this program has started:
// the box that tells why the start failed is answered, and told on the standard output.
[[noreturn]] void runStartChild() {
    scriptAnswer(Button::Ok);
    const int code = runStartedApplication();
    for (const ShownBox& box : shownBoxes())
        std::printf("BOX<<%s: %s>>\n", qPrintable(box.caption), qPrintable(box.text));
    std::fflush(stdout);
    std::_Exit(code);
}

class ChildMode : public ::testing::Environment {
public:
    void SetUp() override {
        const QByteArray mode = qgetenv(childModeVariable);
        if (mode == "exit")
            runExitChild();
        if (mode == "halt")
            runHaltChild();
        if (mode == "start")
            runStartChild();
        if (mode == "first start")
            runFirstStartChild();
        if (mode == "screenshot")
            runScreenshot();
    }
};

const auto* const childMode = ::testing::AddGlobalTestEnvironment(new ChildMode);

QProcess* runChild(const char* mode, const QString& workDir,
                   QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    auto* child = new QProcess;
    child->setWorkingDirectory(workDir);
    env.insert(childModeVariable, mode);
    // "Halt" ends the process on purpose from inside a running screen, whose suspended
    // frames nothing frees any more; under the leak checker that is no leak, so this one
    // child is not checked (the later option wins).
    if (QByteArray(mode) == "halt")
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    child->setProcessEnvironment(env);
    // Any one test, so that the environment is set up.
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=Frame.EveryMenuItemHasItsNumberTextAndTip")});
    child->waitForFinished(120000);
    return child;
}

} // namespace

TEST(FrameProcess, ExitsWithCodeZeroAfterSaving) {
    test::WorkDir dir;
    std::unique_ptr<QProcess> child(runChild("exit", dir.path()));
    const QString out = QString::fromUtf8(child->readAllStandardOutput());
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[Main]")) << out.toStdString();
    EXPECT_TRUE(out.contains("Width=")) << out.toStdString();
}

TEST(FrameProcess, HaltExitsWithTheFailureCodeWithoutSaving) {
    test::WorkDir dir;
    std::unique_ptr<QProcess> child(runChild("halt", dir.path()));
    const QString out = QString::fromUtf8(child->readAllStandardOutput());
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), failureExitCode) << out.toStdString();
    EXPECT_FALSE(out.contains("not halted"));
    EXPECT_TRUE(out.contains("INI<<missing>>")) << out.toStdString();
}

// A server named that cannot be used: the start says why and ends as a failure, before
// any window opens.
TEST(FrameProcess, AServerThatCannotBeUsedEndsTheStartWithTheFailureCode) {
    struct Case {
        const char* what;
        const char* address;
        const char* told;
    };
    const Case cases[] = {
        {"an address refused", "lurm@alpha/lurm", "«lurm@alpha/lurm»"},
        {"a server out of reach", "postgresql://lurm@127.0.0.1:1/lurm",
         "Не удалось подключиться к серверу базы данных"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(databaseVariable, c.address);
        std::unique_ptr<QProcess> child(runChild("start", dir.path(), env));
        const QString out = QString::fromUtf8(child->readAllStandardOutput());
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), failureExitCode) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("BOX<<Сервер базы данных: "))) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.told))) << out.toStdString();
        EXPECT_FALSE(QFile::exists(positionsFilePath()));
    }
}

// The application itself, started where no display can be opened.
TEST(FrameProcess, APlatformThatCannotStartEndsWithTheFailureCode) {
    test::WorkDir dir;
    QProcess child;
    child.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(LURM_APP), {});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), failureExitCode) << child.readAllStandardError().toStdString();
}

// The first start on a 1600 x 1000 screen: the frame opens large enough for every window
// it holds, the widest list (the daily orders) whole inside it.
TEST(FrameProcess, TheFirstStartOpensTheFrameLargeEnoughForItsWindows) {
    test::WorkDir dir;
    QTemporaryDir config;
    QFile screens(config.filePath("screens.json"));
    ASSERT_TRUE(screens.open(QIODevice::WriteOnly));
    screens.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1600,
                    "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName());
    std::unique_ptr<QProcess> child(runChild("first start", dir.path(), env));
    const QString out = QString::fromUtf8(child->readAllStandardOutput());
    EXPECT_EQ(child->exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("on 1600x1000, on the screen: yes, too large: 0, " +
                             layout::moduleOf(layout::dailyOrdersList) + " whole: yes"))
        << out.toStdString();
}
