// The form engine behind every record form. It is one file because its parts (fields,
// lookups, the validation pass, saving with its warnings) work on one state: the record
// being edited, the record as it was read, and the focus. The bound values and their
// entry validator are in binding.cpp.

#include "engine/form_engine.h"

#include "data/globals.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/store.h"
#include "data/warnings.h"
#include "engine/binding.h"
#include "engine/list_engine.h"
#include "shell/coro.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/picture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QValidator>
#include <algorithm>
#include <coroutine>
#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace lurm {

namespace {

// The wait cursor while a record is being written.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The history records of the forms, by module, for the life of the process.
std::map<QString, Record>& histories() {
    static std::map<QString, Record> records;
    return records;
}

Record& history(const QString& module, Table table) {
    auto it = histories().find(module);
    if (it == histories().end() || it->second.table() != table)
        it = histories().insert_or_assign(module, Record(table)).first;
    return it->second;
}

bool isLookupReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
}

// ---- the engine ----------------------------------------------------------------------

// A control of the form that shows a bound value.
struct FormField {
    int number = 0;
    layout::Kind kind = layout::Kind::Entry;
    QPointer<QWidget> widget; // the entry, check box, group box or text
    QButtonGroup* radios = nullptr;
    std::optional<Picture> picture;
    Binding binding;
    bool lookup = false;
    bool ditto = false;

    bool isInput() const {
        if (!widget || !widget->isEnabled())
            return false;
        if (kind == layout::Kind::Entry)
            return !static_cast<QLineEdit*>(widget.data())->isReadOnly();
        return kind == layout::Kind::Check || kind == layout::Kind::OptionGroup;
    }
    QLineEdit* entry() const {
        return kind == layout::Kind::Entry ? static_cast<QLineEdit*>(widget.data()) : nullptr;
    }
};

// Why a field was refused: `message` is shown in a box and must be confirmed; `tip`
// only beside the field. Either way the system beeps and the focus goes back there.
struct Refusal {
    int field = -1;
    QString message;
    QString tip;
};

class FormEngine : public QObject {
public:
    FormEngine(FormDescription d, Request request, Record& rec)
        : m_d(std::move(d)), m_request(request), m_record(rec), m_saved(rec), m_target(rec) {
        if (m_d.prime && request != Request::Delete)
            m_d.prime(m_record, request);
    }

    const QString& module() const { return m_d.module; }
    Response response() const { return m_response; }

    QCoro::Task<void> deleteAtOnce();
    void attach(LayoutWindow* window);
    void start();
    QCoro::Task<void> idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct IdleAwaiter {
        FormEngine* engine;
        bool await_ready() const noexcept { return engine->m_running == 0; }
        void await_suspend(std::coroutine_handle<> h) { engine->m_idleWaiter = h; }
        void await_resume() const noexcept {}
    };

    void bindControl(const layout::Control& c);
    void watchInput(int index);
    int fieldOf(const QObject* widget) const;
    int okNumber() const;
    int cancelNumber() const;
    bool isOkOrCancel(const QWidget* widget) const;

    // Runs one action of the form at a time; others asked for meanwhile are dropped.
    void act(std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> running(std::function<QCoro::Task<void>()> action);
    bool busy() const { return m_running > 0 || m_closing; }

    void display(bool everything = false);
    void displayField(FormField& f, bool force);
    std::optional<Refusal> acceptField(int index);
    std::optional<Refusal> validateAll();
    QCoro::Task<void> refuse(Refusal r);
    void refuseLater(Refusal r);
    void focusField(int index);
    int firstInput() const;
    QCoro::Task<void> focusFirst();
    QCoro::Task<void> lookUp(int index);
    void ditto(int index);

    QCoro::Task<void> ok();
    QCoro::Task<void> saveOwn();
    void focusBack();
    int fieldLeft() const;
    int refusedField(const FormRefusal& refusal) const;
    QCoro::Task<void> saveInsert();
    QCoro::Task<void> saveChange();
    SaveAlongside rowsAlongside() const;
    int fieldNumbered(int control) const;
    void enterMovesOn(int control);
    void completed();
    void closeWindow();

    FormDescription m_d;
    Request m_request;
    Response m_response = Response::Cancelled;
    Record m_record;  // the record being edited
    Record m_saved;   // the record as it was when the form opened
    Record& m_target; // the caller's record: the stored record once saved
    QPointer<LayoutWindow> m_window;
    std::vector<FormField> m_fields;         // in control order
    std::map<const QObject*, int> m_widgets; // input widget -> index into m_fields
    int m_running = 0;
    bool m_closing = false;
    int m_lastField = -1; // the field that had the focus last
    bool m_validating = false;
    std::coroutine_handle<> m_idleWaiter;
};

QCoro::Task<void> FormEngine::deleteAtOnce() {
    for (;;) {
        m_response = Response::Cancelled;
        int result = Integrity::Failed;
        {
            WaitCursor wait;
            result = co_await deleteRecord(m_record, m_d.deleteAlongside);
        }
        if (result == Integrity::Done) {
            m_response = Response::Completed;
            co_return;
        }
        if (co_await warn(Warning::DeleteRetry, {}) != Button::Yes)
            co_return;
    }
}

void FormEngine::attach(LayoutWindow* window) {
    m_window = window;
    window->setWindowTitle(m_request == Request::Insert ? QStringLiteral("Добавить запись")
                                                        : QStringLiteral("Изменить запись"));
    window->setAccessibleName(window->windowTitle());
    // What the form is doing, for the frame's status bar while one of its fields without
    // a tip of its own has the focus.
    window->setStatusTip(m_request == Request::Insert
                             ? QCoreApplication::translate("StatusBar", "Adding Record")
                             : QCoreApplication::translate("StatusBar", "Changing Record"));
    for (const layout::Control& c : window->description().controls)
        if (!c.bind.isEmpty())
            bindControl(c);
    for (int i = 0; i < int(m_fields.size()); ++i)
        watchInput(i);
    window->setDefaultButton(okNumber());
    if (auto* ok = window->control<QAbstractButton>(okNumber()))
        connect(ok, &QAbstractButton::clicked, this,
                [this] { act([this] { return this->ok(); }); });
    if (auto* cancel = window->control<QAbstractButton>(cancelNumber())) {
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            if (busy())
                return;
            m_response = Response::Cancelled;
            closeWindow();
        });
        // Esc does what "Отмена" does.
        new QShortcut(QKeySequence(Qt::Key_Escape), window, cancel, &QAbstractButton::click,
                      Qt::WidgetWithChildrenShortcut);
    }
    for (const auto& [number, action] : m_d.buttons) {
        Q_UNUSED(action);
        if (auto* button = window->control<QAbstractButton>(number))
            connect(button, &QAbstractButton::clicked, this, [this, n = number] {
                act([this, n]() -> QCoro::Task<void> {
                    QCoro::Task<void> working = m_d.buttons.at(n)(m_record);
                    co_await working;
                    if (m_window && !isClosed(m_window))
                        display(true);
                });
            });
    }
    if (QWidget* outer = outerWindow(window); outer && outer != window)
        outer->installEventFilter(this);
    window->installEventFilter(this);
    // A window destroyed without being closed (the frame going) says so before it deletes
    // its controls, whose last events would otherwise reach a window no longer whole.
    connect(window, &QObject::destroyed, this, [this] { m_closing = true; });
    if (m_d.onOpen)
        m_d.onOpen(*window);
}

void FormEngine::bindControl(const layout::Control& c) {
    using layout::Kind;
    if (c.kind != Kind::Entry && c.kind != Kind::Check && c.kind != Kind::OptionGroup &&
        c.kind != Kind::Text)
        return;
    std::optional<Binding> binding = Binding::resolve(c.bind, m_record, m_d.parameters);
    if (!binding) {
        qWarning() << "form" << m_d.module << "control" << c.number << "binds unknown" << c.bind;
        return;
    }
    FormField f;
    f.number = c.number;
    f.kind = c.kind;
    f.widget = m_window->control(c.number);
    f.radios = c.kind == Kind::OptionGroup ? m_window->optionGroup(c.number) : nullptr;
    f.picture = Picture::parse(c.picture);
    f.binding = *binding;
    f.lookup = m_d.lookups.count(c.number) > 0;
    if (!f.widget || ((c.kind == Kind::Entry || c.kind == Kind::Text) && !f.picture)) {
        qWarning() << "form" << m_d.module << "control" << c.number << "cannot show" << c.bind;
        return;
    }
    const bool input = c.kind != Kind::Text && !c.readOnly;
    f.ditto = input && (m_d.ditto ? m_d.ditto->count(c.number) > 0 : f.binding.isFieldOf(m_record));
    m_fields.push_back(std::move(f));
}

void FormEngine::watchInput(int index) {
    FormField& f = m_fields[index];
    if (QLineEdit* edit = f.entry()) {
        auto* validator = new PictureValidator(*f.picture, edit);
        edit->setMaxLength(32767); // the validator refuses what does not fit, uncut
        edit->setValidator(validator);
        if (f.picture->kind != Picture::Kind::Text)
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        connect(edit, &QLineEdit::inputRejected, this, [edit, validator] {
            QApplication::beep();
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), validator->refusal(),
                               edit);
        });
        edit->installEventFilter(this);
        m_widgets[edit] = index;
    } else if (auto* check = qobject_cast<QCheckBox*>(f.widget.data())) {
        check->installEventFilter(this);
        m_widgets[check] = index;
        connect(check, &QAbstractButton::clicked, this, [this, index] {
            if (auto refusal = acceptField(index))
                refuseLater(*refusal);
            else
                display();
        });
    } else if (f.radios) {
        for (QAbstractButton* radio : f.radios->buttons()) {
            radio->installEventFilter(this);
            m_widgets[radio] = index;
        }
        connect(f.radios, &QButtonGroup::idClicked, this, [this, index] {
            if (auto refusal = acceptField(index))
                refuseLater(*refusal);
            else
                display();
        });
    } else if (auto* text = qobject_cast<QLabel*>(f.widget.data())) {
        if (f.picture->kind != Picture::Kind::Text)
            text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

int FormEngine::fieldOf(const QObject* widget) const {
    auto it = m_widgets.find(widget);
    return it == m_widgets.end() ? -1 : it->second;
}

int FormEngine::cancelNumber() const {
    return m_window->description().numberOf(layout::Role::Cancel);
}

int FormEngine::okNumber() const {
    return m_window->description().numberOf(layout::Role::Ok);
}

bool FormEngine::isOkOrCancel(const QWidget* widget) const {
    return widget &&
           (widget == m_window->control(okNumber()) || widget == m_window->control(cancelNumber()));
}

void FormEngine::act(std::function<QCoro::Task<void>()> action) {
    if (busy() || !m_window || isClosed(m_window))
        return;
    detach(running(std::move(action)));
}

QCoro::Task<void> FormEngine::running(std::function<QCoro::Task<void>()> action) {
    ++m_running;
    co_await action();
    if (--m_running == 0 && m_idleWaiter)
        QTimer::singleShot(0, this, [this] {
            if (m_running == 0)
                if (std::coroutine_handle<> h = std::exchange(m_idleWaiter, {}))
                    h.resume();
        });
}

QCoro::Task<void> FormEngine::idle() {
    IdleAwaiter idle{this};
    co_await idle;
}

void FormEngine::start() {
    display(true);
    act([this] { return focusFirst(); });
}

// ---- showing values ----------------------------------------------------------------

void FormEngine::display(bool everything) {
    if (m_validating || !m_window)
        return;
    for (FormField& f : m_fields)
        displayField(f, everything);
}

// Shows a field's value. An entry that the user has typed into and not yet left keeps
// its text unless `force` says otherwise.
void FormEngine::displayField(FormField& f, bool force) {
    if (!f.widget)
        return;
    switch (f.kind) {
    case layout::Kind::Entry: {
        QLineEdit* edit = f.entry();
        if (edit->isModified() && !force)
            return;
        const QSignalBlocker block(edit);
        edit->setText(fieldText(*f.picture, f.binding.show(*f.picture)));
        edit->setCursorPosition(0); // a text longer than the field shows its beginning
        edit->setModified(false);
        break;
    }
    case layout::Kind::Text: {
        auto* label = static_cast<QLabel*>(f.widget.data());
        label->setText(fieldText(*f.picture, f.binding.show(*f.picture)));
        // A shown value that prompts a field (a raw material's name before its amount)
        // names that field for screen readers as its text changes.
        if (QWidget* named = label->buddy())
            named->setAccessibleName(plainText(label->text().trimmed()));
        break;
    }
    case layout::Kind::Check: {
        const Value v = f.binding.get();
        const auto* n = std::get_if<std::int64_t>(&v);
        static_cast<QCheckBox*>(f.widget.data())->setChecked(n && *n != 0);
        break;
    }
    case layout::Kind::OptionGroup: {
        const Value v = f.binding.get();
        const QString* chosen = std::get_if<QString>(&v);
        QAbstractButton* match = nullptr;
        for (QAbstractButton* radio : f.radios->buttons())
            if (chosen && trimmedRight(plainText(radio->text())) == trimmedRight(*chosen))
                match = radio;
        if (match) {
            match->setChecked(true);
        } else if (QAbstractButton* checked = f.radios->checkedButton()) {
            // A value that no radio stands for: none is shown chosen.
            f.radios->setExclusive(false);
            checked->setChecked(false);
            f.radios->setExclusive(true);
        }
        break;
    }
    default:
        break;
    }
}

// ---- accepting values --------------------------------------------------------------

// Takes the value a control holds into its field and runs the field's computation.
std::optional<Refusal> FormEngine::acceptField(int index) {
    FormField& f = m_fields[index];
    Value typed;
    switch (f.kind) {
    case layout::Kind::Entry: {
        const PictureInput in = read(*f.picture, f.entry()->text());
        if (!in.ok())
            return Refusal{index, {}, in.error};
        auto taken = f.binding.take(in);
        if (const auto* message = std::get_if<QString>(&taken))
            return Refusal{index, *message, {}};
        typed = std::get<Value>(taken);
        break;
    }
    case layout::Kind::Check:
        typed = std::int64_t(static_cast<QCheckBox*>(f.widget.data())->isChecked() ? 1 : 0);
        break;
    case layout::Kind::OptionGroup: {
        QAbstractButton* checked = f.radios->checkedButton();
        typed = checked ? trimmedRight(plainText(checked->text())) : f.binding.get();
        break;
    }
    default:
        return std::nullopt;
    }
    if (const QString message = f.binding.fitMessage(typed); !message.isEmpty())
        return Refusal{index, message, {}};
    const Value previous = f.binding.get();
    f.binding.set(typed);
    if (auto handler = m_d.accepted.find(f.number); handler != m_d.accepted.end()) {
        if (const QString message = handler->second(m_record); !message.isEmpty()) {
            f.binding.set(previous);
            return Refusal{index, message, {}};
        }
    }
    if (QLineEdit* edit = f.entry())
        edit->setModified(false);
    return std::nullopt;
}

// Accepts every input field in control order, as if the user had just left each; stops
// at the first one refused.
std::optional<Refusal> FormEngine::validateAll() {
    m_validating = true;
    std::optional<Refusal> refusal;
    for (int i = 0; i < int(m_fields.size()) && !refusal; ++i)
        if (m_fields[i].isInput())
            refusal = acceptField(i);
    m_validating = false;
    display();
    return refusal;
}

QCoro::Task<void> FormEngine::refuse(Refusal r) {
    QApplication::beep();
    if (!r.message.isEmpty()) {
        WarningBox box;
        box.caption = QStringLiteral("Значение не принято");
        box.text = r.message;
        co_await warningPresenter().show(box);
    } else {
        co_await NextTurn{this}; // let the focus change that led here end first
    }
    if (!m_window || isClosed(m_window) || r.field < 0)
        co_return;
    focusField(r.field);
    if (QLineEdit* edit = m_fields[r.field].entry(); edit && !r.tip.isEmpty())
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), r.tip, edit);
}

void FormEngine::refuseLater(Refusal r) {
    act([this, r]() -> QCoro::Task<void> {
        co_await NextTurn{this};
        co_await refuse(r);
    });
}

void FormEngine::focusField(int index) {
    FormField& f = m_fields[index];
    QWidget* target = f.widget;
    if (f.radios) {
        target = f.radios->checkedButton();
        if (!target && !f.radios->buttons().isEmpty())
            target = f.radios->buttons().first();
    }
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    if (QLineEdit* edit = f.entry()) // all selected, the beginning in view
        edit->setSelection(int(edit->text().size()), -int(edit->text().size()));
}

// The field that the focus goes to first: the first input field from control 3 on (a
// prompt there passes the focus on to the field after it).
int FormEngine::firstInput() const {
    if (m_request == Request::Change && m_d.changeStartsAt)
        for (int i = 0; i < int(m_fields.size()); ++i)
            if (m_fields[i].number == m_d.changeStartsAt)
                return i;
    for (int i = 0; i < int(m_fields.size()); ++i)
        if (m_fields[i].number >= 3 && m_fields[i].isInput())
            return i;
    return -1;
}

// Puts the focus on the first field; a lookup field there opens its pick list.
QCoro::Task<void> FormEngine::focusFirst() {
    co_await NextTurn{this}; // the window shows itself first
    const int first = firstInput();
    if (first < 0 || !m_window || isClosed(m_window))
        co_return;
    focusField(first);
    if (m_fields[first].lookup)
        co_await lookUp(first);
}

QCoro::Task<void> FormEngine::lookUp(int index) {
    const Lookup& lookup = m_d.lookups.at(m_fields[index].number);
    QPointer<LayoutWindow> window = m_window;
    QCoro::Task<std::optional<Record>> picking = lookup.pick(window, m_record);
    const std::optional<Record> picked = co_await picking;
    if (!window || isClosed(window))
        co_return;
    if (picked && lookup.copy) {
        lookup.copy(m_record, *picked);
        display(true);
    }
    focusField(index);
}

void FormEngine::ditto(int index) {
    FormField& f = m_fields[index];
    if (!f.ditto || !f.binding.isFieldOf(m_record))
        return;
    const Record& last = history(m_d.module, m_d.table);
    m_record.setSlot(f.binding.slot(), last.slot(f.binding.slot()));
    displayField(f, true);
    display();
    // Leaving the field now accepts the recalled value, so that what depends on it is
    // computed as for a typed value.
    if (QLineEdit* edit = f.entry())
        edit->setModified(true);
}

// ---- events ------------------------------------------------------------------------

bool FormEngine::eventFilter(QObject* watched, QEvent* event) {
    // The closing state comes first: a window the form closed is deleted while the form
    // may still finish its action, and its controls' last focus events come here after
    // its own part is gone but before the pointer to it is cleared.
    if (m_closing || !m_window)
        return false;
    const int index = fieldOf(watched);
    if (index >= 0) {
        FormField& f = m_fields[index];
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (isDittoKey(key)) {
                if (!busy())
                    ditto(index);
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                m_d.enterMovesOn.count(f.number)) {
                if (!busy())
                    enterMovesOn(f.number);
                return true;
            }
            return false;
        }
        case QEvent::FocusOut: {
            // Leaving an edited entry for another control of this window accepts it;
            // going to Cancel (or to OK, which accepts every field anyway), to another
            // window or to a message does not.
            QLineEdit* edit = f.entry();
            QWidget* next = QApplication::focusWidget();
            if (!edit || !edit->isModified() || busy() || !next || isOkOrCancel(next) ||
                !m_window->isAncestorOf(next))
                return false;
            if (auto refusal = acceptField(index))
                refuseLater(*refusal);
            else
                display();
            return false;
        }
        case QEvent::FocusIn:
            m_lastField = index;
            if (f.lookup && isLookupReason(static_cast<QFocusEvent*>(event)->reason()) && !busy())
                act([this, index]() -> QCoro::Task<void> {
                    co_await NextTurn{this}; // a refusal of the field left comes first
                    if (m_fields[index].widget && m_fields[index].widget->hasFocus())
                        co_await lookUp(index);
                });
            return false;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::WindowActivate && !busy())
        display(); // process-wide values shown may have changed meanwhile
    return false;
}

// ---- saving ------------------------------------------------------------------------

QCoro::Task<void> FormEngine::ok() {
    if (m_d.onOk) {
        co_await m_d.onOk(m_record);
        if (!m_window || isClosed(m_window))
            co_return;
    }
    if (std::optional<Refusal> refusal = validateAll()) {
        co_await refuse(*refusal);
        co_return;
    }
    if (m_d.beforeSave)
        co_await m_d.beforeSave(m_record);
    if (m_d.refuseSave)
        if (std::optional<FormRefusal> refusal = m_d.refuseSave(m_record)) {
            const Refusal whole{refusedField(*refusal), refusal->message, {}};
            QCoro::Task<void> refused = refuse(whole);
            co_await refused;
            co_return;
        }
    history(m_d.module, m_d.table) = m_record;
    if (m_d.save)
        co_await saveOwn();
    else if (m_request == Request::Insert)
        co_await saveInsert();
    else
        co_await saveChange();
}

QCoro::Task<void> FormEngine::saveInsert() {
    Record rec = m_record;
    const SaveAlongside alongside = rowsAlongside();
    const StoreError error = addRecord(rec, alongside);
    if (!error.failed()) {
        m_record = rec;
        m_target = rec;
        completed();
        co_return;
    }
    co_await warn(Warning::InsertError, error);
    if (m_window && !isClosed(m_window))
        co_await focusFirst();
}

QCoro::Task<void> FormEngine::saveChange() {
    Record rec = m_record;
    const SaveAlongside alongside = rowsAlongside();
    for (;;) {
        m_response = Response::Cancelled;
        // Byte for byte over the whole record: an unchanged record closes the form as
        // completed without writing anything.
        const bool changed = !m_record.sameValues(m_saved);
        int result = Integrity::Done;
        if (changed) {
            rec = m_record;
            WaitCursor wait;
            result = co_await updateRecord(rec, alongside);
        }
        if (result == Integrity::Done) {
            if (changed)
                m_record = rec; // with the version it was written as
            m_target = m_record;
            completed();
            co_return;
        }
        if (result == Integrity::Changed) {
            // `rec` holds the other station's version, watched again: show it, and make it
            // the copy the next OK compares with, so that what the window then shows is
            // what OK stores. The user's own values stay in the history for the ditto key.
            m_record = rec;
            m_saved = rec;
            display(true);
            co_await focusFirst();
            co_return;
        }
        const int answer = co_await warn(Warning::UpdateRetry, {});
        if (answer == Button::Yes)
            continue;
        if (answer == Button::No) {
            m_response = Response::Cancelled;
            closeWindow();
            co_return;
        }
        display(true);
        co_await focusFirst();
        co_return;
    }
}

QCoro::Task<void> FormEngine::saveOwn() {
    m_response = Response::Cancelled;
    // As the engine's own write-back: an unchanged record closes the form as completed.
    if (m_request == Request::Change && m_record.sameValues(m_saved)) {
        m_target = m_record;
        completed();
        co_return;
    }
    Record rec = m_record;
    FormSaved saved;
    for (;;) {
        rec = m_record;
        QCoro::Task<FormSaved> saving = m_d.save(rec);
        saved = co_await saving;
        if (!m_window || isClosed(m_window))
            co_return;
        // A write-back that failed offers a retry, or leaving the form, as the engine's own.
        if (saved.result != Integrity::Failed || saved.refusal || m_request != Request::Change)
            break;
        QCoro::Task<int> asked = warn(Warning::UpdateRetry, {});
        const int answer = co_await asked;
        if (answer == Button::Yes)
            continue;
        if (answer == Button::No) {
            closeWindow();
            co_return;
        }
        break;
    }
    if (!m_window || isClosed(m_window))
        co_return;
    if (saved.result == Integrity::Done) {
        m_record = rec;
        m_target = rec;
        completed();
        co_return;
    }
    if (saved.result == Integrity::Changed) {
        // As after the engine's own write-back: the other station's version is shown and
        // is what the next OK compares with; the typing stays in the history.
        m_record = rec;
        m_saved = rec;
        display(true);
    }
    if (saved.refusal) {
        const Refusal whole{refusedField(*saved.refusal), saved.refusal->message, {}};
        QCoro::Task<void> refused = refuse(whole);
        co_await refused;
        co_return;
    }
    focusBack();
}

// The field the clerk left the focus in, or the first one.
int FormEngine::fieldLeft() const {
    if (m_lastField >= 0 && m_fields[m_lastField].isInput())
        return m_lastField;
    return firstInput();
}

int FormEngine::refusedField(const FormRefusal& refusal) const {
    return refusal.control ? fieldNumbered(refusal.control) : fieldLeft();
}

// After a save that did not go through: the focus goes back to the field the clerk left
// it in, without opening a pick list there.
void FormEngine::focusBack() {
    if (!m_window || isClosed(m_window))
        return;
    if (const int field = fieldLeft(); field >= 0)
        focusField(field);
}

SaveAlongside FormEngine::rowsAlongside() const {
    if (!m_d.saveAlongside.write)
        return {};
    // The rows are written from the record as saved and the record as it was read.
    return {
        .tables = m_d.saveAlongside.tables,
        .write = [this](const Record& saved) { return m_d.saveAlongside.write(saved, m_saved); },
        .word = m_d.saveAlongside.word};
}

int FormEngine::fieldNumbered(int control) const {
    for (int i = 0; i < int(m_fields.size()); ++i)
        if (m_fields[i].number == control)
            return i;
    return firstInput();
}

void FormEngine::enterMovesOn(int control) {
    // The next entry that takes input; as Tab would, the entry left is accepted on the way.
    for (auto next = m_d.enterMovesOn.upper_bound(control); next != m_d.enterMovesOn.end(); ++next)
        if (QWidget* widget = m_window->control(*next); widget && widget->isEnabled()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    act([this] { return ok(); });
}

void FormEngine::completed() {
    m_response = Response::Completed;
    closeWindow();
}

void FormEngine::closeWindow() {
    if (m_closing)
        return;
    m_closing = true;
    if (QWidget* outer = m_window ? outerWindow(m_window) : nullptr)
        outer->close();
}

} // namespace

const Record& historyRecord(const QString& module, Table table) {
    return history(module, table);
}

void forgetFormHistories() {
    histories().clear();
}

bool isDittoKey(const QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    if (event->key() == Qt::Key_QuoteLeft || event->key() == 0x0401) // ` or Ё
        return true;
    // The key left of 1 by its place on the keyboard, whatever the layout.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("windows"))
        return event->nativeVirtualKey() == 0xC0;
    if (platform == QLatin1String("xcb"))
        return event->nativeScanCode() == 49;
    return false;
}

QCoro::Task<Response> runForm(FormDescription d, Request request, Record& rec, QWidget* caller) {
    CallerDisabled disabled(caller);
    std::vector<Table> tables{d.table};
    tables.insert(tables.end(), d.extraTables.begin(), d.extraTables.end());
    TableUse use(tables);
    co_await use.open();
    FormEngine engine(std::move(d), request, rec);
    if (request == Request::Delete) {
        co_await engine.deleteAtOnce();
        use.release();
        co_return engine.response();
    }
    QPointer<LayoutWindow> window = buildWindow(engine.module());
    if (!window) {
        qWarning() << "no window description for the form" << engine.module();
        use.release();
        co_return Response::Cancelled;
    }
    engine.attach(window);
    openLayoutWindow(window);
    engine.start();
    co_await untilClosed(window);
    if (window)
        saveLayoutWindowPosition(window);
    co_await engine.idle();
    use.release();
    co_return engine.response();
}

} // namespace lurm
