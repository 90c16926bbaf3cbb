// The warning presenter: a modal message box awaited without a nested event loop, and
// the "next answer" hook that keeps tests from blocking on it.

#include "shell/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace lurm;

namespace {

WarningBox question() {
    WarningBox box;
    box.number = 2;
    box.caption = QStringLiteral("Invalid Key");
    box.icon = WarningBox::Icon::Question;
    box.text = QStringLiteral("LURM.db key file is invalid.  Do you want to rebuild the key?");
    box.buttons = Button::Yes | Button::No;
    box.defaultButton = Button::Yes;
    return box;
}

QMessageBox* openBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST(MessageBoxes, BoxIsModalAwaitedAndGivesTheButtonCode) {
    MessageBoxPresenter presenter;
    struct Case {
        QMessageBox::StandardButton press;
        int code;
    };
    for (const Case& c : {Case{QMessageBox::No, Button::No}, Case{QMessageBox::Yes, Button::Yes}}) {
        auto answer = presenter.show(question());
        // The call returned at once: the box is open and the event loop is ours.
        EXPECT_FALSE(answer.isReady());
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Invalid Key");
        EXPECT_EQ(box->text(), question().text);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
        EXPECT_TRUE(box->isModal());
        QTest::mouseClick(box->button(c.press), Qt::LeftButton);
        EXPECT_EQ(QCoro::waitFor(answer), c.code);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(openBox(), nullptr);
    }
}

TEST(MessageBoxes, EnterPressesTheDefaultButtonAndEscapeCancels) {
    MessageBoxPresenter presenter;
    WarningBox box;
    box.caption = QStringLiteral("Record Update Error");
    box.text = QStringLiteral("An error was experienced changing this record.");
    box.buttons = Button::Yes | Button::No | Button::Cancel;
    box.defaultButton = Button::Cancel;

    auto first = presenter.show(box);
    ASSERT_NE(openBox(), nullptr);
    EXPECT_EQ(openBox()->icon(), QMessageBox::Warning);
    QTest::keyClick(openBox(), Qt::Key_Return);
    EXPECT_EQ(QCoro::waitFor(first), Button::Cancel);

    box.defaultButton = Button::Yes;
    auto second = presenter.show(box);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(openBox(), nullptr);
    QTest::keyClick(openBox(), Qt::Key_Escape);
    EXPECT_EQ(QCoro::waitFor(second), Button::Cancel);
}

// Once answered, the box gives the activation back to the window it was shown over, with
// the focus where it was: the keys go on to that window (Esc, Enter, Tab).
TEST(MessageBoxes, AnAnsweredBoxGivesTheKeysBackToTheWindowItWasShownOver) {
    MessageBoxPresenter presenter;
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        auto answer = presenter.show(question());
        ASSERT_NE(openBox(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(openBox()));
        QTest::keyClick(openBox(), key);
        QCoro::waitFor(answer);
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeWindow(), &window) << key;
        EXPECT_EQ(QApplication::focusWidget(), field) << key;
    }
}

TEST(MessageBoxes, ScriptedAnswersAreTakenInTurnAndEveryBoxIsRecorded) {
    MessageBoxPresenter presenter;
    clearShownBoxes();
    scriptAnswer(Button::No);
    scriptAnswer(Button::Ok);
    auto first = presenter.show(question());
    EXPECT_TRUE(first.isReady()) << "a scripted box is not shown";
    EXPECT_EQ(QCoro::waitFor(first), Button::No);
    WarningBox ok;
    ok.caption = QStringLiteral("Record Insert Error");
    ok.text = QStringLiteral("An error was experienced during the update of record.");
    EXPECT_EQ(QCoro::waitFor(presenter.show(ok)), Button::Ok);

    ASSERT_EQ(shownBoxes().size(), 2u);
    EXPECT_EQ(shownBoxes()[0].caption, "Invalid Key");
    EXPECT_EQ(shownBoxes()[0].buttons, Button::Yes | Button::No);
    EXPECT_EQ(shownBoxes()[0].defaultButton, Button::Yes);
    EXPECT_EQ(shownBoxes()[1].text, ok.text);
    EXPECT_EQ(openBox(), nullptr);
}

TEST(MessageBoxes, HaltShowsItsBoxAndEndsTheProcessWithTheFailureCode) {
    EXPECT_EXIT(
        {
            installMessageBoxPresenter();
            scriptAnswer(Button::Ok);
            auto end = halt(QStringLiteral("Invalid Key!"));
            // Not reached: the process has ended.
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(failureExitCode), "");
}

TEST(MessageBoxes, TheHaltBoxIsCaptionedHaltWithTheFinalText) {
    EXPECT_EXIT(
        {
            installMessageBoxPresenter();
            auto end = halt(QStringLiteral("File Creation Error!"));
            QMessageBox* box = openBox();
            if (!box || box->windowTitle() != "Halt" || box->text() != "File Creation Error!" ||
                box->standardButtons() != QMessageBox::Ok)
                std::_Exit(3);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            QCoreApplication::processEvents();
            std::_Exit(4); // the OK should have ended the process already
        },
        ::testing::ExitedWithCode(failureExitCode), "");
}
