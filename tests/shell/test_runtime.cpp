// The screen runtime: screens started side by side, windows awaited until they close,
// a caller disabled while its callee runs, dialogs awaited without a nested loop.

#include "shell/windows.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotimer.h>

using namespace lurm;

namespace {

// Lets posted events (deferred deletes, activations) run.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

struct Frame {
    QMdiArea area;
    Frame() {
        area.resize(800, 600);
        area.show();
        setMdiArea(&area);
    }
    ~Frame() {
        setMdiArea(nullptr);
        area.closeAllSubWindows();
        settle();
    }
    QList<QMdiSubWindow*> children() const { return area.subWindowList(); }
    QMdiSubWindow* childTitled(const QString& caption) const {
        for (QMdiSubWindow* w : children())
            if (w->windowTitle() == caption)
                return w;
        return nullptr;
    }
};

QWidget* content(const QString& caption) {
    auto* w = new QWidget;
    w->setWindowTitle(caption);
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(new QLineEdit(w));
    return w;
}

// A screen that opens one window, waits for it and notes what it saw at the end.
struct ScreenLog {
    int ended = 0;
    QSize sizeAtEnd;
};

std::function<QCoro::Task<void>()> simpleScreen(std::shared_ptr<ScreenLog> log, QString caption) {
    return [log, caption]() -> QCoro::Task<void> {
        QWidget* w = content(caption);
        openChild(w);
        co_await untilClosed(w);
        // The window still exists right after the close: its geometry can be saved.
        log->sizeAtEnd = outerWindow(w)->size();
        ++log->ended;
    };
}

} // namespace

TEST(ScreenRuntime, SameScreenStartedTwiceGivesTwoIndependentWindows) {
    Frame frame;
    auto log = std::make_shared<ScreenLog>();
    startScreen(simpleScreen(log, "Районы"));
    startScreen(simpleScreen(log, "Районы"));
    ASSERT_EQ(frame.children().size(), 2);
    EXPECT_EQ(runningScreens(), 2);

    QMdiSubWindow* first = frame.children().at(0);
    const QSize firstSize = first->size();
    first->close();
    settle();
    EXPECT_EQ(log->ended, 1);
    EXPECT_EQ(log->sizeAtEnd, firstSize);
    EXPECT_EQ(frame.children().size(), 1);
    EXPECT_EQ(runningScreens(), 1);

    frame.children().at(0)->close();
    settle();
    EXPECT_EQ(log->ended, 2);
    EXPECT_EQ(runningScreens(), 0);
    EXPECT_TRUE(frame.children().isEmpty());
}

TEST(ScreenRuntime, CallerIsDisabledWhileCalleeRunsAndOtherScreensStayUsable) {
    Frame frame;
    auto calleeClosedWhileCallerDisabled = std::make_shared<bool>(false);
    auto callerActiveAfterwards = std::make_shared<bool>(false);
    startScreen([=]() -> QCoro::Task<void> {
        QWidget* list = content("Список");
        openChild(list);
        {
            CallerDisabled disabled(list);
            QWidget* form = content("Форма");
            openChild(form);
            co_await untilClosed(form);
            *calleeClosedWhileCallerDisabled = !outerWindow(list)->isEnabled();
        }
        *callerActiveAfterwards =
            outerWindow(list)->isEnabled() && mdiArea()->activeSubWindow() == outerWindow(list);
        co_await untilClosed(list);
    });
    startScreen(simpleScreen(std::make_shared<ScreenLog>(), "Другой"));

    QMdiSubWindow* list = frame.childTitled("Список");
    QMdiSubWindow* form = frame.childTitled("Форма");
    QMdiSubWindow* other = frame.childTitled("Другой");
    ASSERT_TRUE(list && form && other);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_TRUE(form->isEnabled());

    // The other screen takes typing while the list waits for its form.
    frame.area.setActiveSubWindow(other);
    auto* edit = other->widget()->findChild<QLineEdit*>();
    edit->setFocus();
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_FALSE(list->isEnabled());

    form->close();
    settle();
    EXPECT_TRUE(*calleeClosedWhileCallerDisabled);
    EXPECT_TRUE(*callerActiveAfterwards);
    EXPECT_TRUE(list->isEnabled());
}

TEST(ScreenRuntime, CapturesOfAScreenLiveUntilItEnds) {
    Frame frame;
    auto marker = std::make_shared<int>(7);
    std::weak_ptr<int> watch = marker;
    auto seen = std::make_shared<int>(0);
    startScreen([marker = std::move(marker), seen]() -> QCoro::Task<void> {
        QWidget* w = content("Окно");
        openChild(w);
        co_await untilClosed(w);
        *seen = *marker;
    });
    EXPECT_FALSE(watch.expired());
    frame.children().at(0)->close();
    settle();
    EXPECT_EQ(*seen, 7);
    EXPECT_TRUE(watch.expired());
}

TEST(ScreenRuntime, WithoutFrameAWindowIsTopLevelAndCanRefuseToClose) {
    setMdiArea(nullptr);
    // A content that refuses the first close, as a form with a question would.
    struct Stubborn : QWidget {
        int refusals = 1;
        void closeEvent(QCloseEvent* e) override {
            if (refusals-- > 0)
                e->ignore();
            else
                e->accept();
        }
    };
    auto* w = new Stubborn;
    w->setWindowTitle("Отдельно");
    EXPECT_EQ(openChild(w), nullptr);
    QWidget* window = outerWindow(w);
    ASSERT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), "Отдельно");
    w->setWindowTitle("Изменено");
    EXPECT_EQ(window->windowTitle(), "Изменено");

    bool ended = false;
    auto body = [&]() -> QCoro::Task<void> {
        co_await untilClosed(w);
        ended = true;
    };
    auto task = body(); // the closure outlives its coroutine
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(ended);
    EXPECT_FALSE(isClosed(w));
    QPointer<QWidget> guard = window;
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(ended);
    settle();
    EXPECT_TRUE(guard.isNull());
}

TEST(ScreenRuntime, UntilClosedCompletesAtOnceForAClosedWindowAndOnDestruction) {
    Frame frame;
    QWidget* w = content("Закрыто");
    QMdiSubWindow* child = openChild(w);
    child->close();
    EXPECT_TRUE(isClosed(w));
    auto closed = untilClosed(w);
    EXPECT_TRUE(closed.isReady());

    // A window that is not ours (a plain top-level widget) is watched too.
    auto* plain = new QWidget;
    plain->show();
    bool ended = false;
    auto body = [&]() -> QCoro::Task<void> {
        co_await untilClosed(plain);
        ended = true;
    };
    auto task = body(); // the closure outlives its coroutine
    delete plain;
    EXPECT_TRUE(ended);
}

TEST(ScreenRuntime, AllScreensEndedWaitsForTheLastScreen) {
    Frame frame;
    auto log = std::make_shared<ScreenLog>();
    startScreen(simpleScreen(log, "A"));
    startScreen(simpleScreen(log, "B"));
    bool allEnded = false;
    auto body = [&]() -> QCoro::Task<void> {
        co_await allScreensEnded();
        allEnded = true;
    };
    auto task = body(); // the closure outlives its coroutine
    const QList<QMdiSubWindow*> children = frame.children();
    ASSERT_EQ(children.size(), 2);
    children.at(0)->close();
    EXPECT_FALSE(allEnded);
    children.at(1)->close();
    EXPECT_TRUE(allEnded);
}

TEST(ScreenRuntime, DialogIsAwaitedWithItsResult) {
    QDialog dialog;
    int result = -1;
    auto body = [&]() -> QCoro::Task<void> {
        dialog.open();
        result = co_await untilFinished(&dialog);
    };
    auto task = body(); // the closure outlives its coroutine
    EXPECT_EQ(result, -1);
    dialog.accept();
    EXPECT_EQ(result, QDialog::Accepted);
}
