#include "screens/users.h"

#include "data/actor.h"
#include "data/store.h"
#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "layouts/user_form.h"
#include "shell/frame.h"
#include "shell/window_builder.h"
#include "users/rights.h"
#include "users/users.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <tuple>

namespace lurm {

namespace {

// The delete button of the list (layouts/list_windows.h numbers it 5).
constexpr int deleteButton = 5;

// What the user form works with besides its record: the password entries, and the login
// the user had when the form opened (a change may give another one).
struct UserFormState {
    QPointer<QLineEdit> password;
    QPointer<QLineEdit> repeat;
    QString loginBefore;
    bool adding = false;
};

users::User userOf(const Record& rec) {
    users::User u;
    u.login = rec.text(POL::LOGIN);
    u.fullName = rec.text(POL::FIO);
    u.role = rights::roleOfCaption(rec.text(POL::ROL)).value_or(Role::Viewer);
    u.active = rec.number(POL::AKTIV) != 0;
    return u;
}

std::optional<FormRefusal> passwordRefusal(const UserFormState& state) {
    const QString typed = state.password ? state.password->text() : QString();
    const QString again = state.repeat ? state.repeat->text() : QString();
    if (state.adding && typed.isEmpty())
        return FormRefusal{layout::userFormPassword,
                           QStringLiteral("Введите пароль нового пользователя.")};
    if (typed != again)
        return FormRefusal{layout::userFormRepeat, QStringLiteral("Пароли не совпадают.")};
    return std::nullopt;
}

// The first user makes the bakery one of logins: this station, unrestricted until now,
// goes on as that administrator, and its menu shows their rights.
void becomeFirstAdministrator(const users::User& user) {
    if (currentActor().role != Role::Unrestricted)
        return;
    Actor actor = currentActor();
    actor.login = user.login;
    actor.role = user.role;
    setCurrentActor(actor);
    showActorInFrames();
}

QCoro::Task<FormSaved> saveUser(std::shared_ptr<UserFormState> state, Record& rec) {
    if (std::optional<FormRefusal> refusal = passwordRefusal(*state))
        co_return FormSaved{Integrity::Failed, refusal};
    if (!rights::roleOfCaption(rec.text(POL::ROL)))
        co_return FormSaved{Integrity::Failed, FormRefusal{0, QStringLiteral("Выберите роль.")}};
    const users::User user = userOf(rec);
    const QString password = state->password ? state->password->text() : QString();
    const users::Outcome outcome = state->adding
                                       ? users::addUser(user, password)
                                       : users::changeUser(state->loginBefore, user, password);
    if (!outcome.written())
        co_return FormSaved{Integrity::Failed, FormRefusal{0, users::refusalText(outcome)}};
    for (QLineEdit* entry : {state->password.data(), state->repeat.data()})
        if (entry)
            entry->clear();
    // The list finds the user by the record as stored.
    rec.setText(POL::LOGIN, user.login.trimmed());
    std::ignore = Store::instance().get(rec, POL::LOGIN_KEY);
    if (state->adding)
        becomeFirstAdministrator(user);
    co_return FormSaved{};
}

FormDescription userForm(std::shared_ptr<UserFormState> state) {
    return {
        .module = layout::moduleOf(layout::userForm),
        .table = Table::Polzovat,
        // Nothing of a user is recalled into another user's form.
        .ditto = std::set<int>{},
        .prime =
            [state](Record& form, Request request) {
                state->adding = request == Request::Insert;
                state->loginBefore = form.text(POL::LOGIN);
                if (!state->adding)
                    return;
                // The first user administers the bakery; the next ones work at it.
                form.setText(POL::ROL,
                             rights::roleCaption(users::bakeryHasUsers() ? Role::Operator
                                                                         : Role::Administrator));
                form.setNumber(POL::AKTIV, 1);
            },
        .onOpen =
            [state](LayoutWindow& window) {
                state->password = window.control<QLineEdit>(layout::userFormPassword);
                state->repeat = window.control<QLineEdit>(layout::userFormRepeat);
                for (QLineEdit* entry : {state->password.data(), state->repeat.data()})
                    if (entry)
                        entry->setEchoMode(QLineEdit::Password);
            },
        .save = [state](Record& rec) { return saveUser(state, rec); },
    };
}

} // namespace

ListDescription usersList() {
    return {.module = layout::moduleOf(layout::usersList),
            .table = Table::Polzovat,
            .key = POL::LOGIN_KEY,
            .columns = {POL::LOGIN, POL::FIO, POL::ROL, POL::AKTIV},
            .steps = StepMethod::Strings,
            .updateForm = updateUser,
            .onOpen = [](LayoutWindow& window) {
                if (auto* remove = window.control<QAbstractButton>(deleteButton))
                    remove->hide();
            }};
}

QCoro::Task<void> usersScreen() {
    co_await runList(usersList());
}

QCoro::Task<Response> updateUser(Request request, Record& rec, QWidget* caller) {
    // Users are switched off, never removed.
    if (request == Request::Delete)
        co_return Response::Cancelled;
    co_return co_await runForm(userForm(std::make_shared<UserFormState>()), request, rec, caller);
}

} // namespace lurm
