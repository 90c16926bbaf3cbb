#include "screens/parameter_dialogs.h"

#include "data/actor.h"
#include "data/globals.h"
#include "data/open.h"
#include "data/record.h"
#include "data/warnings.h"
#include "engine/bound_values.h"
#include "layouts/catalogue.h"
#include "shell/access_code.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/dates.h"
#include "text/picture.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace lurm {

namespace {

// What sets one dialog apart from the others.
struct DialogShape {
    layout::Layout layout;
    int okButton;     // the hidden "OK"
    int enterButton;  // "Ввод"
    bool needsNumber; // "Ввод" is refused while the number is blank
};

const DialogShape dateAndPassword{layout::datePasswordDialog, 6, 7, false};
const DialogShape documentNumber{layout::documentNumberDialog, 4, 5, true};
const DialogShape invoiceNumbers{layout::invoiceNumberDialog, 8, 9, true};
const DialogShape oneDate{layout::dateDialog, 4, 5, false};
const DialogShape period{layout::periodDialog, 6, 7, false};

// The blank number refused: a short message, then the field again.
void refuseBlankNumber(QLineEdit* edit) {
    QPointer<QLineEdit> field(edit);
    auto told = [](QPointer<QLineEdit> field) -> QCoro::Task<void> {
        const QString caption = QStringLiteral("Номер не введен");
        const QString text = QStringLiteral("Введите номер документа.");
        QCoro::Task<void> shown = tell(caption, text);
        co_await shown;
        if (field) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
    };
    QCoro::Task<void> shown = told(field);
    Q_UNUSED(shown);
}

// One entry field with its picture and its variable.
struct BoundEntry {
    QPointer<QLineEdit> edit;
    Picture picture;
    ParameterRef variable;

    void show() const { edit->setText(shownText(variable, picture)); }

    // Reads the field through its picture into its variable and shows the value as
    // stored. False, leaving variable and field alone, when the picture refuses it.
    bool store() const {
        const PictureInput in = read(picture, edit->text());
        if (!in.ok())
            return false;
        if (variable.text)
            *variable.text = in.text();
        else if (variable.day)
            *variable.day = in.day();
        show();
        return true;
    }
};

// The bound fields of one dialog window: filled from their variables when the window
// opens, stored back when a field is left or the hidden OK is activated.
class DialogFields : public QObject {
public:
    DialogFields(LayoutWindow* window, Parameters& values) : m_window(window) {
        for (const layout::Control& c : window->description().controls) {
            auto* edit = window->control<QLineEdit>(c.number);
            const std::optional<Picture> picture = Picture::parse(c.picture);
            const ParameterRef variable = parameterRef(values, c.bind);
            if (!edit || !picture || (!variable.text && !variable.day))
                continue;
            if (c.bind == QLatin1String("parol"))
                edit->setEchoMode(QLineEdit::Password);
            edit->installEventFilter(this);
            m_entries.push_back({edit, *picture, variable});
            m_entries.back().show();
        }
    }

    QLineEdit* firstField() const { return m_entries.empty() ? nullptr : m_entries[0].edit.data(); }

    // Stores every field; at the first one refused, refuses it and stops.
    bool acceptAll() {
        for (const BoundEntry& entry : m_entries)
            if (!entry.store()) {
                refuse(entry.edit);
                return false;
            }
        return true;
    }

    // Stores what can be stored, without a word about the rest: the window is closing.
    void storeWhatReads() {
        m_closing = true;
        for (const BoundEntry& entry : m_entries)
            entry.store();
    }

    // Empties the password fields once their text has been taken: the code typed is not
    // left in a window.
    void forgetPasswords() {
        for (const BoundEntry& entry : m_entries)
            if (entry.edit && entry.edit->echoMode() == QLineEdit::Password)
                entry.edit->clear();
    }

    QLineEdit* passwordField() const {
        for (const BoundEntry& entry : m_entries)
            if (entry.edit && entry.edit->echoMode() == QLineEdit::Password)
                return entry.edit;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && !m_closing &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            if (const BoundEntry* entry = entryOf(watched); entry && !entry->store())
                refuseIfFocusStaysInWindow(entry->edit);
        return QObject::eventFilter(watched, event);
    }

private:
    const BoundEntry* entryOf(const QObject* edit) const {
        for (const BoundEntry& entry : m_entries)
            if (entry.edit == edit)
                return &entry;
        return nullptr;
    }

    // A field left for another window keeps its text until it is left again within its
    // own window: taking the focus back from another window would fight the user.
    void refuseIfFocusStaysInWindow(QLineEdit* edit) {
        QWidget* next = QApplication::focusWidget();
        if (next && m_window && m_window->isAncestorOf(next))
            refuse(edit);
    }

    // A beep, then the field gets the focus back with its text selected. Done once the
    // focus change under way has finished; one refusal at a time.
    void refuse(QLineEdit* edit) {
        if (m_refused)
            return;
        m_refused = edit;
        QApplication::beep();
        QTimer::singleShot(0, this, [this] {
            QPointer<QLineEdit> edit = std::exchange(m_refused, nullptr);
            if (!edit || m_closing)
                return;
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        });
    }

    QPointer<LayoutWindow> m_window;
    std::vector<BoundEntry> m_entries;
    QPointer<QLineEdit> m_refused;
    bool m_closing = false;
};

// After a few wrong codes the next check waits (shell/access_code.h): the dialog that asks
// for the code says so, in the free room left of "Ввод".
void noteCodeWait(LayoutWindow* window, const QPushButton* enter) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(accessCodeWait()).count();
    if (seconds == 0)
        return;
    auto* note = new QLabel(
        QStringLiteral("Код неверен несколько раз: введённый код будет проверен через %1 с.")
            .arg(seconds),
        window);
    note->setObjectName(QStringLiteral("codeWait"));
    note->setWordWrap(true);
    const int margin = enter->height() / 2;
    note->setGeometry(margin, enter->y() - margin, enter->x() - 2 * margin,
                      enter->height() + 2 * margin);
    note->show();
}

// Runs one dialog over `values`, which its fields show and edit. Completes with true
// when "Ввод" closed it with every field accepted, false when it was closed otherwise.
QCoro::Task<bool> runDialog(const DialogShape& shape, QWidget* caller, Parameters& values) {
    CallerDisabled callerDisabled(caller);
    TableUse tables({Table::Prais});
    co_await tables.open();

    LayoutWindow* window = buildWindow(layout::moduleOf(shape.layout));
    DialogFields fields(window, values);
    bool confirmed = false;
    auto* ok = window->control<QPushButton>(shape.okButton);
    auto* enter = window->control<QPushButton>(shape.enterButton);
    QObject::connect(ok, &QPushButton::clicked, &fields, [&fields] { fields.acceptAll(); });
    QObject::connect(enter, &QPushButton::clicked, &fields, [&, window] {
        if (!fields.acceptAll())
            return;
        if (shape.needsNumber && trimmedRight(values.nomer).isEmpty()) {
            refuseBlankNumber(fields.firstField());
            return;
        }
        confirmed = true;
        outerWindow(window)->close();
    });
    // Esc does what the close box does: the dialog closes and gives nothing.
    new QShortcut(
        QKeySequence(Qt::Key_Escape), window, window, [window] { outerWindow(window)->close(); },
        Qt::WidgetWithChildrenShortcut);

    openLayoutWindow(window);
    if (fields.passwordField())
        noteCodeWait(window, enter);
    if (QLineEdit* first = fields.firstField()) {
        first->setFocus(Qt::OtherFocusReason);
        first->selectAll();
    }
    co_await untilClosed(window);

    if (!confirmed)
        fields.storeWhatReads();
    fields.forgetPasswords();
    tables.release();
    saveLayoutWindowPosition(window);
    co_return confirmed;
}

} // namespace

QCoro::Task<std::optional<DateAndPassword>> askDateAndPassword(QWidget* caller, std::int64_t seed) {
    Parameters values;
    values.data = seed;
    const bool confirmed = co_await runDialog(dateAndPassword, caller, values);
    if (!confirmed)
        co_return std::nullopt;
    lastChoices().data = values.data;
    co_return DateAndPassword{values.data, std::exchange(values.parol, QString())};
}

QCoro::Task<std::optional<QString>> askDocumentNumber(QWidget* caller) {
    Parameters values;
    values.nomer = lastChoices().nomer;
    const bool confirmed = co_await runDialog(documentNumber, caller, values);
    if (!confirmed)
        co_return std::nullopt;
    lastChoices().nomer = values.nomer;
    co_return values.nomer;
}

QCoro::Task<std::optional<std::int64_t>> askGuardedOrdersDay(std::int64_t seed) {
    // A station whose user logged in is guarded by the login; only a station of a bakery
    // without users (unrestricted) asks for the code.
    if (currentActor().role != Role::Unrestricted) {
        QCoro::Task<std::optional<std::int64_t>> asking = askDate(nullptr, seed);
        co_return co_await asking;
    }
    QCoro::Task<std::optional<DateAndPassword>> asking = askDateAndPassword(nullptr, seed);
    std::optional<DateAndPassword> asked = co_await asking;
    if (!asked)
        co_return std::nullopt;
    QCoro::Task<bool> checked = checkAccessCode(asked->password);
    if (!co_await checked)
        co_return std::nullopt;
    co_return asked->date;
}

QCoro::Task<std::optional<InvoiceNumbers>> askInvoiceNumbers(QWidget* caller, std::int64_t day) {
    Parameters values;
    values.nomer = lastChoices().nomer;
    values.datnak = day;
    const bool confirmed = co_await runDialog(invoiceNumbers, caller, values);
    if (!confirmed)
        co_return std::nullopt;
    lastChoices().nomer = values.nomer;
    co_return InvoiceNumbers{values.nomer, trimmedRight(values.nomnak),
                             values.datnak == 0 ? day : values.datnak};
}

QCoro::Task<std::optional<std::int64_t>> askDate(QWidget* caller, std::int64_t seed) {
    Parameters values;
    values.data = seed;
    const bool confirmed = co_await runDialog(oneDate, caller, values);
    if (!confirmed)
        co_return std::nullopt;
    lastChoices().data = values.data;
    co_return values.data;
}

QCoro::Task<std::optional<Period>> askPeriod(QWidget* caller) {
    Parameters values;
    values.dn = lastChoices().dn;
    values.dk = lastChoices().dk;
    const bool confirmed = co_await runDialog(period, caller, values);
    if (!confirmed)
        co_return std::nullopt;
    lastChoices().dn = values.dn;
    lastChoices().dk = values.dk;
    co_return Period{values.dn, values.dk};
}

} // namespace lurm
