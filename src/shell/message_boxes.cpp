#include "shell/message_boxes.h"

#include "shell/windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <utility>

namespace lurm {

namespace {

std::deque<int>& scriptedAnswers() {
    static std::deque<int> answers;
    return answers;
}

std::vector<ShownBox>& boxes() {
    static std::vector<ShownBox> shown;
    return shown;
}

// Removes the answer it returns, so two queued answers serve two boxes in the order they were
// queued; an empty queue means the box is really shown.
std::optional<int> takeScriptedAnswer() {
    if (scriptedAnswers().empty())
        return std::nullopt;
    const int answer = scriptedAnswers().front();
    scriptedAnswers().pop_front();
    return answer;
}

struct ButtonCode {
    int code;
    QMessageBox::StandardButton button;
};
constexpr ButtonCode buttonCodes[] = {
    {Button::Ok, QMessageBox::Ok},
    {Button::Yes, QMessageBox::Yes},
    {Button::No, QMessageBox::No},
    {Button::Cancel, QMessageBox::Cancel},
    // Labelled "Сначала резервная копия": an accepting answer besides Yes.
    {Button::BackUpFirst, QMessageBox::Save},
};

QMessageBox::StandardButton standardButton(int code) {
    for (const ButtonCode& b : buttonCodes)
        if (b.code == code)
            return b.button;
    return QMessageBox::NoButton;
}

int codeOf(QMessageBox::StandardButton button) {
    for (const ButtonCode& b : buttonCodes)
        if (b.button == button)
            return b.code;
    return 0;
}

// Codes combine as bits: Button::Yes | Button::No gives QMessageBox::Yes | QMessageBox::No, and
// bits outside the table are dropped.
QMessageBox::StandardButtons standardButtons(int codes) {
    QMessageBox::StandardButtons result;
    for (const ButtonCode& b : buttonCodes)
        if (codes & b.code)
            result |= b.button;
    return result;
}

// Modal to the whole application (a warning answers for the table operation of the
// screen that asked), shown over the active window.
QMessageBox* makeBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                     int buttons, int defaultButton) {
    // The active window becomes the parent and so owns the box; with no active window the box has
    // no parent.
    auto* box = new QMessageBox(icon, caption, text, standardButtons(buttons),
                                QApplication::activeWindow());
    box->setDefaultButton(standardButton(defaultButton));
    // Where Cancel is offered, Esc and the close box answer Cancel.
    if (buttons & Button::Cancel)
        box->setEscapeButton(standardButton(Button::Cancel));
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

// The window the box was shown over becomes active again once the box is answered:
// not every platform gives the activation back by itself, and a frame left inactive
// keeps every key of the window that asked (Esc, Enter, the next field) from it.
void activateOwner(QWidget* owner, const QObject* box) {
    const QWidget* active = QApplication::activeWindow();
    if (owner && owner->isVisible() && (!active || active == box))
        owner->activateWindow();
}

// Gives the activation back as the box closes, and again once it is gone: some platforms
// still take the box for the active window until its own window is destroyed, and then
// leave no window active.
void giveBackActivation(QMessageBox* box) {
    QPointer<QWidget> owner = box->parentWidget();
    if (!owner)
        return;
    QObject::connect(box, &QDialog::finished, owner, [owner, box] { activateOwner(owner, box); });
    QObject::connect(box, &QObject::destroyed, owner, [owner, box] { activateOwner(owner, box); });
}

// Opens the box, waits for it and gives the code of the button pressed; a box closed
// without a button (it cannot normally be) counts as its escape or default button.
QCoro::Task<int> answerOf(QMessageBox* box, int defaultButton) {
    QPointer<QMessageBox> guard = box;
    giveBackActivation(box);
    box->open();
    co_await untilFinished(box);
    int code = 0;
    if (guard) {
        if (QAbstractButton* clicked = guard->clickedButton())
            code = codeOf(guard->standardButton(clicked));
        guard->deleteLater();
    }
    co_return code != 0 ? code : defaultButton;
}

void record(const QString& caption, const QString& text, int buttons, int defaultButton) {
    boxes().push_back(ShownBox{caption, text, buttons, defaultButton});
}

} // namespace

QCoro::Task<int> MessageBoxPresenter::show(WarningBox warning) {
    record(warning.caption, warning.text, warning.buttons, warning.defaultButton);
    if (std::optional<int> answer = takeScriptedAnswer())
        co_return *answer;
    const QMessageBox::Icon icon =
        warning.icon == WarningBox::Icon::Question ? QMessageBox::Question : QMessageBox::Warning;
    QMessageBox* box =
        makeBox(icon, warning.caption, warning.text, warning.buttons, warning.defaultButton);
    // The application's own messages and questions (not numbered warnings) speak Russian,
    // their buttons too.
    if (warning.number == 0)
        for (const auto& [button, text] :
             {std::pair{QMessageBox::Yes, "Да"}, std::pair{QMessageBox::No, "Нет"},
              std::pair{QMessageBox::Cancel, "Отмена"},
              std::pair{QMessageBox::Save, "Сначала резервная копия"}})
            if (QAbstractButton* b = box->button(button))
                b->setText(QString::fromUtf8(text));
    co_return co_await answerOf(box, warning.defaultButton);
}

QCoro::Task<void> MessageBoxPresenter::halt(QString finalText) {
    const QString caption = QCoreApplication::translate("Warnings", "Halt");
    record(caption, finalText, Button::Ok, Button::Ok);
    if (!takeScriptedAnswer()) {
        QMessageBox* box =
            makeBox(QMessageBox::Critical, caption, finalText, Button::Ok, Button::Ok);
        co_await answerOf(box, Button::Ok);
    }
    // The application ends here: no screen runs its ending and no position is saved.
    std::fflush(nullptr);
    std::exit(failureExitCode);
}

MessageBoxPresenter& messageBoxPresenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}

void installMessageBoxPresenter() {
    setWarningPresenter(&messageBoxPresenter());
}

void scriptAnswer(int button) {
    scriptedAnswers().push_back(button);
}

// The reference is to the live record, so it also shows later boxes and empties on
// clearShownBoxes().
const std::vector<ShownBox>& shownBoxes() {
    return boxes();
}

void clearShownBoxes() {
    boxes().clear();
}

void clearScriptedAnswers() {
    scriptedAnswers().clear();
}

} // namespace lurm
