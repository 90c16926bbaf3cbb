#include "screens/settings_form.h"

#include "data/back_end.h"
#include "data/database_address.h"
#include "data/record.h"
#include "data/warnings.h"
#include "layouts/catalogue.h"
#include "orders/cut_off.h"
#include "shell/access_code.h"
#include "shell/frame.h"
#include "shell/settings.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/picture.h"
#include "text/tax.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <tuple>

namespace lurm {

namespace {

const QString supplierPrefix = QStringLiteral("Supplier:");
const QString currentCodeBind = QStringLiteral("AccessCode:Current");
const QString nextCodeBind = QStringLiteral("AccessCode:Next");
const QString repeatCodeBind = QStringLiteral("AccessCode:Repeat");
const QString caption = QStringLiteral("Настройки");
const QString hostBind = QStringLiteral("Database:Host");
const QString portBind = QStringLiteral("Database:Port");
const QString databaseBind = QStringLiteral("Database:Name");
const QString userBind = QStringLiteral("Database:User");
const QString noteBind = QStringLiteral("Database:Note");
const QString overrideBind = QStringLiteral("Database:Override");

QLineEdit* boundEntry(const LayoutWindow* window, const QString& bind) {
    for (const auto& [number, widget] : window->controls())
        if (auto* edit = qobject_cast<QLineEdit*>(widget);
            edit && edit->property("lurmBind").toString() == bind)
            return edit;
    return nullptr;
}

QLabel* boundText(const LayoutWindow* window, const QString& bind) {
    for (const auto& [number, widget] : window->controls())
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && label->property("lurmBind").toString() == bind)
            return label;
    return nullptr;
}

QLineEdit* requisiteEntry(const LayoutWindow* window, const SupplierField& r) {
    return boundEntry(window, supplierPrefix + QString::fromLatin1(r.key));
}

QPushButton* buttonNamed(const LayoutWindow* window, const QString& text) {
    for (const auto& [number, widget] : window->controls())
        if (auto* button = qobject_cast<QPushButton*>(widget);
            button && plainText(button->text()) == text)
            return button;
    return nullptr;
}

void setEntry(const LayoutWindow* window, const QString& bind, const QString& text) {
    if (QLineEdit* edit = boundEntry(window, bind))
        edit->setText(text);
}

void setNote(const LayoutWindow* window, const QString& bind, const QString& text) {
    if (QLabel* label = boundText(window, bind)) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setText(text);
    }
}

// The server's fields from the setting (an address that the setting holds but that is not
// taken leaves them empty, as saving then clears it), and the notes under them: where
// the password comes from, when a change applies, and whether LURM_DATABASE overrides
// the setting in this session.
void fillServer(const LayoutWindow* window, const QString& setting) {
    const std::optional<DatabaseAddress> a = DatabaseAddress::parse(setting);
    setEntry(window, hostBind, a ? a->host : QString());
    setEntry(window, portBind, QString::number(a ? a->port : DatabaseAddress().port));
    setEntry(window, databaseBind, a ? a->database : QString());
    setEntry(window, userBind, a ? a->user : QString());
    setNote(window, noteBind,
            QStringLiteral("Пустое поле «Сервер» — таблицы рабочей папки программы. Пароль "
                           "здесь не хранится: его даёт сам сервер (файл .pgpass в домашней "
                           "папке пользователя или вход под именем пользователя системы). "
                           "Изменения действуют со следующего запуска программы."));
    const QString variable = qEnvironmentVariable(databaseVariable).trimmed();
    const QString name = QString::fromLatin1(databaseVariable);
    setNote(window, overrideBind,
            variable.isEmpty()
                ? QStringLiteral("Переменная окружения %1 не задана: действует эта настройка.")
                      .arg(name)
                : QStringLiteral("Задана переменная окружения %1: она действует вместо этой "
                                 "настройки (сервер «%2»).")
                      .arg(name, addressShown(variable)));
}

QString cutOffBind(int weekday, const char* part) {
    return QStringLiteral("CutOff:%1:%2").arg(weekday).arg(QLatin1String(part));
}

// The cut-off of each weekday as the bakery's settings hold it.
void fillCutOffs(const LayoutWindow* window) {
    SettingValues settings;
    std::ignore = readBakerySettings(settings); // unread: the fields stay empty
    const orders::CutOffWeek week = orders::cutOffWeek(settings);
    for (int d = 1; d <= 7; ++d) {
        setEntry(window, cutOffBind(d, "Time"),
                 week[d] ? week[d]->time.toString(QStringLiteral("HH:mm")) : QString());
        setEntry(window, cutOffBind(d, "Days"),
                 week[d] ? QString::number(week[d]->daysBefore) : QString());
    }
}

void fill(LayoutWindow* window, const SupplierRequisites& s) {
    for (const SupplierField& r : supplierFields())
        if (QLineEdit* edit = requisiteEntry(window, r))
            edit->setText(s.*r.member);
    for (const QString& bind : {currentCodeBind, nextCodeBind, repeatCodeBind})
        if (QLineEdit* edit = boundEntry(window, bind))
            edit->setEchoMode(QLineEdit::Password);
    fillServer(window, databaseAddressSetting());
    fillCutOffs(window);
}

// The text of `edit` read through its picture; nullopt when the picture refuses it or
// it holds a control character (a pasted newline or tab, NUL), which no requisite keeps.
std::optional<QString> readEntry(const QLineEdit* edit) {
    const QString text = edit->text();
    if (std::any_of(text.begin(), text.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return std::nullopt;
    const std::optional<Picture> picture = Picture::parse(edit->property("lurmPicture").toString());
    if (!picture)
        return trimmedRight(text);
    const PictureInput in = read(*picture, text);
    return in.ok() ? std::optional<QString>(in.text()) : std::nullopt;
}

// What the form asks to be corrected: the field and the message about it.
struct Refusal {
    QPointer<QLineEdit> field;
    QString text;
};

// The supplier's ИНН and КПП as the tax office checks them, and the extra VAT rates as
// whole percents: what the invoices print and the product form offers.
std::optional<Refusal> checkTaxRequisites(const LayoutWindow* window, const SupplierRequisites& s) {
    const auto entryOf = [&](const char* key) {
        return boundEntry(window, supplierPrefix + QString::fromLatin1(key));
    };
    if (const QString problem = tax::innProblem(s.inn); !problem.isEmpty())
        return Refusal{entryOf("Inn"), problem};
    if (const QString problem = tax::kppProblem(s.kpp, s.inn); !problem.isEmpty())
        return Refusal{entryOf("Kpp"), problem};
    if (!parseVatRates(s.extraVatRates))
        return Refusal{entryOf("ExtraVatRates"),
                       QStringLiteral("Другие ставки НДС: целые числа от 0 до 99 через "
                                      "запятую, например \"5, 7\".")};
    return std::nullopt;
}

std::optional<Refusal> readRequisites(const LayoutWindow* window, SupplierRequisites& s) {
    for (const SupplierField& r : supplierFields()) {
        QLineEdit* edit = requisiteEntry(window, r);
        if (!edit)
            continue;
        const std::optional<QString> value = readEntry(edit);
        if (!value)
            return Refusal{edit, QStringLiteral("Поле \"%1\" содержит недопустимые символы.")
                                     .arg(edit->accessibleName().remove(u':'))};
        s.*r.member = *value;
    }
    return checkTaxRequisites(window, s);
}

// The server's address from its fields: empty for an empty host (the tables of the
// working directory); otherwise the port must be 1..65535 and the database given.
std::optional<Refusal> readServer(const LayoutWindow* window, QString& address) {
    QLineEdit* host = boundEntry(window, hostBind);
    QLineEdit* port = boundEntry(window, portBind);
    QLineEdit* database = boundEntry(window, databaseBind);
    QLineEdit* user = boundEntry(window, userBind);
    if (!host || !port || !database || !user)
        return std::nullopt;
    DatabaseAddress a;
    for (auto [edit, part] :
         {std::pair{host, &a.host}, std::pair{database, &a.database}, std::pair{user, &a.user}}) {
        const std::optional<QString> value = readEntry(edit);
        if (!value)
            return Refusal{edit, QStringLiteral("Поле \"%1\" содержит недопустимые символы.")
                                     .arg(edit->accessibleName().remove(u':'))};
        *part = value->trimmed();
    }
    address.clear();
    if (a.host.isEmpty())
        return std::nullopt;
    bool number = false;
    a.port = port->text().trimmed().toInt(&number);
    if (!number || a.port < 1 || a.port > 65535)
        return Refusal{port, QStringLiteral("Порт сервера базы данных должен быть числом от 1 "
                                            "до 65535.")};
    if (a.database.isEmpty())
        return Refusal{database, QStringLiteral("Укажите базу данных на сервере %1.").arg(a.host)};
    QString why;
    if (const std::optional<DatabaseAddress> read = DatabaseAddress::parse(a.text(), &why);
        !read || read->host.isEmpty())
        return Refusal{host, QStringLiteral("Адрес сервера базы данных не принят: %1.").arg(why)};
    address = a.text();
    return std::nullopt;
}

// The cut-offs typed: a setting per weekday, or its removal for an empty time. A time
// that is not HH:MM, or days before that are not 0 to 9, are refused.
std::optional<Refusal> readCutOffs(const LayoutWindow* window, SettingValues& out) {
    for (int d = 1; d <= 7; ++d) {
        QLineEdit* time = boundEntry(window, cutOffBind(d, "Time"));
        QLineEdit* days = boundEntry(window, cutOffBind(d, "Days"));
        if (!time || !days)
            continue;
        const QString name = orders::cutOffSettingName(d);
        if (time->text().trimmed().isEmpty()) {
            out[name] = QString(); // no cut-off: the setting goes
            continue;
        }
        const QString daysText =
            days->text().trimmed().isEmpty() ? QStringLiteral("0") : days->text().trimmed();
        const std::optional<orders::CutOff> cutOff =
            orders::parseCutOff(daysText + QLatin1Char(' ') + time->text().trimmed());
        if (!cutOff || cutOff->daysBefore > 9) {
            QLineEdit* wrong =
                orders::parseCutOff(QStringLiteral("0 ") + time->text().trimmed()) ? days : time;
            return Refusal{wrong, QStringLiteral("Срок приёма заявок: время ЧЧ:ММ и число дней "
                                                 "до дня заявки от 0 до 9.")};
        }
        out[name] = orders::cutOffValue(*cutOff);
    }
    return std::nullopt;
}

// The code fields, when any of them holds something: the user asks for a new code.
struct CodeChange {
    QLineEdit* current = nullptr;
    QLineEdit* next = nullptr;
    QLineEdit* repeat = nullptr;
};

std::optional<CodeChange> codeChangeAsked(const LayoutWindow* window) {
    CodeChange c{boundEntry(window, currentCodeBind), boundEntry(window, nextCodeBind),
                 boundEntry(window, repeatCodeBind)};
    if (!c.current || !c.next || !c.repeat)
        return std::nullopt;
    const bool asked = !trimmedRight(c.current->text()).isEmpty() ||
                       !trimmedRight(c.next->text()).isEmpty() ||
                       !trimmedRight(c.repeat->text()).isEmpty();
    return asked ? std::optional<CodeChange>(c) : std::nullopt;
}

// Says how long the next check of a code will wait, when it will.
QString waitNote() {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(accessCodeWait()).count();
    if (seconds == 0)
        return {};
    return QStringLiteral(" Следующий код будет проверен через %1 с.").arg(seconds);
}

// Checks a code change asked for, once the current code has been checked (`currentIsRight`):
// nothing about a new code is said to someone who does not know the present one.
std::optional<Refusal> checkCodeChange(const CodeChange& c, bool currentIsRight) {
    if (!currentIsRight)
        return Refusal{c.current, QStringLiteral("Неверный текущий код доступа.") + waitNote()};
    if (!isValidAccessCode(c.next->text()))
        return Refusal{c.next, QStringLiteral("Новый код доступа должен содержать от 1 до %1 "
                                              "символов.")
                                   .arg(accessCodeMaxLength)};
    if (trimmedRight(c.next->text()) != trimmedRight(c.repeat->text()))
        return Refusal{c.repeat, QStringLiteral("Повтор не совпадает с новым кодом доступа.")};
    return std::nullopt;
}

QCoro::Task<void> tellAndSelect(Refusal refusal) {
    WarningBox box;
    box.caption = caption;
    box.text = refusal.text;
    co_await warningPresenter().show(box);
    if (refusal.field && !isClosed(refusal.field)) {
        refusal.field->setFocus(Qt::OtherFocusReason);
        refusal.field->selectAll();
    }
}

// The frame shows the supplier's identification in its caption, and whether the
// requisites are still the sample's in its status line.
void refreshFrame() {
    if (QMdiArea* area = mdiArea())
        if (auto* frame = qobject_cast<Frame*>(area->window()))
            frame->showSettings();
}

// "Сохранить": reads the requisites and the server's address and checks a code change if
// one is asked for, then writes the requisites with the address, then the new code, and closes the
// form. At the first refusal it tells the user, selects the field and writes nothing: every check
// comes before the first write. A write that fails is told too, and the form stays open with what
// the user typed: the settings file keeps what it had (the old code goes on working).
QCoro::Task<void> save(QPointer<LayoutWindow> window) {
    SupplierRequisites s = supplier();
    QString address;
    const std::optional<CodeChange> code = codeChangeAsked(window);
    SettingValues cutOffs;
    std::optional<Refusal> refusal = readRequisites(window, s);
    if (!refusal)
        refusal = readCutOffs(window, cutOffs);
    if (!refusal)
        refusal = readServer(window, address);
    if (!refusal && code) {
        QString typed = code->current->text();
        QCoro::Task<bool> checked = checkAccessCode(typed);
        const bool currentIsRight = co_await checked;
        if (!window)
            co_return;
        if (!currentIsRight)
            code->current->clear(); // a wrong code is not left in the window
        refusal = checkCodeChange(*code, currentIsRight);
    }
    if (!refusal && !saveSettings(s, address))
        refusal = Refusal{requisiteEntry(window, supplierFields().front()),
                          QStringLiteral("Не удалось записать настройки. Реквизиты и адрес "
                                         "сервера остались прежними.")};
    if (!refusal && writeBakerySettings(cutOffs).failed())
        refusal = Refusal{boundEntry(window, cutOffBind(1, "Time")),
                          QStringLiteral("Не удалось записать сроки приёма заявок.")};
    if (!refusal && code && !changeAccessCode(code->current->text(), code->next->text()))
        refusal = Refusal{code->next, QStringLiteral("Не удалось записать новый код доступа. "
                                                     "Действует прежний код.")};
    if (refusal) {
        co_await tellAndSelect(*refusal);
        co_return;
    }
    if (code)
        for (QLineEdit* edit : {code->current, code->next, code->repeat})
            edit->clear();
    refreshFrame();
    outerWindow(window)->close();
}

} // namespace

QCoro::Task<void> settingsForm(QWidget* caller) {
    CallerDisabled callerDisabled(caller);
    LayoutWindow* window = buildWindow(layout::moduleOf(layout::settingsForm));
    fill(window, supplier());
    QPointer<LayoutWindow> guarded = window;
    QObject::connect(buttonNamed(window, QStringLiteral("Сохранить")), &QPushButton::clicked,
                     window, [guarded] {
                         auto task = save(guarded);
                         Q_UNUSED(task); // runs on by itself while its message is shown
                     });
    QPushButton* close = buttonNamed(window, QStringLiteral("Закрыть"));
    QObject::connect(close, &QPushButton::clicked, window,
                     [window] { outerWindow(window)->close(); });
    // Esc does what "Закрыть" does.
    new QShortcut(QKeySequence(Qt::Key_Escape), window, close, &QPushButton::click,
                  Qt::WidgetWithChildrenShortcut);
    openLayoutWindow(window);
    if (QLineEdit* first = requisiteEntry(window, supplierFields().front())) {
        first->setFocus(Qt::OtherFocusReason);
        first->selectAll();
    }
    co_await untilClosed(window);
    saveLayoutWindowPosition(window);
}

} // namespace lurm
