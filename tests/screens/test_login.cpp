// Logins at the stations: the login window before the frame once the bakery has users,
// the frame's menu and the lists' buttons disabled for what the role may not do, the
// access code of the orders windows giving way to the login, and the first user created
// in the users window. On the SQLite files and, in the program's run there, on the server.

#include "app/app.h"
#include "layouts/frame.h"
#include "layouts/login_dialog.h"
#include "layouts/user_form.h"
#include "screen_fixtures.h"
#include "screens/daily_orders.h"
#include "screens/regions.h"
#include "screens/users.h"
#include "shell/frame.h"
#include "shell/screen_registry.h"
#include "text/dates.h"
#include "users/rights.h"
#include "users/users.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>

using namespace lurm;
using namespace lurm::test;
namespace FrameMenu = layout::FrameMenu;
namespace LoginControl = layout::LoginDialog;

namespace {

const QString adminPassword = QStringLiteral("сдобная-булка");
const QString viewerPassword = QStringLiteral("только-смотрю");

void addUsers() {
    ASSERT_TRUE(users::addUser({QStringLiteral("admin"), QStringLiteral("Админова А. А."),
                                Role::Administrator, true},
                               adminPassword)
                    .written());
    ASSERT_TRUE(users::addUser({QStringLiteral("viewer"), QStringLiteral("Смотрова С. С."),
                                Role::Viewer, true},
                               viewerPassword)
                    .written());
}

void actAs(Role role) {
    setCurrentActor({QStringLiteral("someone"), QSysInfo::machineHostName(), role, false});
}

// The shown window that `window` lays out, whether a child of the frame or on its own.
LayoutWindow* shownWindow(layout::Layout window) {
    const QString module = layout::moduleOf(window);
    for (QWidget* w : QApplication::allWidgets())
        if (auto* lw = qobject_cast<LayoutWindow*>(w);
            lw && lw->description().module == module && lw->isVisible() && !isClosed(lw))
            return lw;
    return nullptr;
}

lurm::Frame* shownFrame() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<lurm::Frame*>(w); frame && frame->isVisible())
            return frame;
    return nullptr;
}

void tryLogin(LayoutWindow* login, const QString& name, const QString& password) {
    typeInto(login, LoginControl::Login, name);
    typeInto(login, LoginControl::Password, password);
    QTest::keyClick(entry(login, LoginControl::Password), Qt::Key_Return);
}

bool enabled(LayoutWindow* w, int control) {
    QWidget* widget = w->control(control);
    return widget && widget->isEnabled();
}

class Login : public ::testing::Test {
protected:
    void SetUp() override { registerMenuScreens(); }
    WorkDir dir;
};

} // namespace

// A station of a bakery with users opens the login window, not the frame; a wrong
// password is told there and the window stays; the right one opens the frame for that
// user, whose menu has what a viewer may not open disabled and names the user.
TEST_F(Login, TheStationAsksForALoginBeforeTheFrame) {
    addUsers();
    QCoro::Task<void> station = runStation();
    LayoutWindow* login = nullptr;
    ASSERT_TRUE(eventually([&] { return (login = shownWindow(layout::loginDialog)) != nullptr; }));
    EXPECT_EQ(shownFrame(), nullptr);

    tryLogin(login, QStringLiteral("viewer"), adminPassword);
    ASSERT_TRUE(eventually([&] {
        return shown(login, LoginControl::Message) ==
               QStringLiteral("Неверное имя пользователя или пароль.");
    }));
    EXPECT_EQ(shownWindow(layout::loginDialog), login);
    EXPECT_TRUE(entry(login, LoginControl::Password)->text().isEmpty());
    EXPECT_EQ(shownFrame(), nullptr);
    // Nobody has logged in yet: the station writes nothing.
    EXPECT_TRUE(currentActor().login.isEmpty());
    EXPECT_EQ(currentActor().role, Role::Viewer);

    tryLogin(login, QStringLiteral("viewer"), viewerPassword);
    lurm::Frame* frame = nullptr;
    ASSERT_TRUE(eventually([&] { return (frame = shownFrame()) != nullptr; }));
    EXPECT_EQ(shownWindow(layout::loginDialog), nullptr);
    EXPECT_EQ(currentActor().login, QStringLiteral("viewer"));
    EXPECT_EQ(currentActor().role, Role::Viewer);
    for (int item :
         {FrameMenu::Settings, FrameMenu::Users, FrameMenu::RemoveOldData, FrameMenu::Backup})
        EXPECT_FALSE(frame->menuAction(item)->isEnabled()) << item;
    for (int item : {FrameMenu::Regions, FrameMenu::DailyOrders, FrameMenu::PeriodTotals,
                     FrameMenu::PrinterSetup, FrameMenu::Exit})
        EXPECT_TRUE(frame->menuAction(item)->isEnabled()) << item;
    auto* note = frame->findChild<QLabel*>(QStringLiteral("actorNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Пользователь: viewer (Просмотр)"));

    frame->close();
    QCoro::waitFor(std::move(station));
    EXPECT_EQ(shownFrame(), nullptr);
}

// A bakery without users starts as it always has: the frame at once, everything open.
TEST_F(Login, ABakeryWithoutUsersOpensTheFrameAtOnce) {
    QCoro::Task<void> station = runStation();
    lurm::Frame* frame = nullptr;
    ASSERT_TRUE(eventually([&] { return (frame = shownFrame()) != nullptr; }));
    EXPECT_EQ(shownWindow(layout::loginDialog), nullptr);
    EXPECT_TRUE(frame->menuAction(FrameMenu::Users)->isEnabled());
    EXPECT_TRUE(frame->menuAction(FrameMenu::Settings)->isEnabled());
    frame->close();
    QCoro::waitFor(std::move(station));
}

// The buttons that write a list's table are disabled for a role without the right, and
// neither the Insert key nor the popup menu opens the form; an operator has them.
TEST_F(Login, AListDisablesTheButtonsOfWritesTheRoleLacks) {
    test::Frame frame;
    seed(Table::Region, [](Record& r) { r.setText(REG::REGION, QStringLiteral("Центр")); });
    struct Case {
        Role role;
        bool writes;
    };
    for (const Case c : {Case{Role::Viewer, false}, Case{Role::Operator, true}}) {
        SCOPED_TRACE(rights::roleCaption(c.role).toStdString());
        actAs(c.role);
        startScreen(regionsScreen);
        LayoutWindow* list = waitForWindow(layout::regionsList);
        ASSERT_NE(list, nullptr);
        for (int button : {3, 4, 5}) // Добавить, Изменить, Удалить
            EXPECT_EQ(enabled(list, button), c.writes) << button;
        QTest::keyClick(list->control(1), Qt::Key_Insert);
        settle();
        EXPECT_EQ(openWindow(layout::regionForm) != nullptr, c.writes);
        if (LayoutWindow* form = openWindow(layout::regionForm)) {
            click(form, lastControl(form));
            waitForClosed(layout::regionForm);
        }
        click(list, lastControl(list));
        ASSERT_TRUE(waitForClosed(layout::regionsList));
    }
}

// The orders windows ask for the access code while the bakery has no users; once it has
// them, the login guards them and only the date is asked.
TEST_F(Login, TheAccessCodeGivesWayToTheLogin) {
    test::Frame frame;
    startScreen(dailyOrdersScreen);
    ASSERT_NE(waitForWindow(layout::datePasswordDialog), nullptr);
    click(openWindow(layout::datePasswordDialog), 7); // "Ввод" without the code
    ASSERT_TRUE(waitForClosed(layout::datePasswordDialog));
    EXPECT_EQ(openWindow(layout::dailyOrdersList), nullptr);

    addUsers();
    actAs(Role::Viewer);
    startScreen(dailyOrdersScreen);
    LayoutWindow* date = waitForWindow(layout::dateDialog);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(openWindow(layout::datePasswordDialog), nullptr);
    click(date, 5); // "Ввод"
    LayoutWindow* orders = waitForWindow(layout::dailyOrdersList);
    ASSERT_NE(orders, nullptr);
    EXPECT_FALSE(enabled(orders, 3)); // a viewer adds no order
    click(orders, lastControl(orders));
    waitForClosed(layout::dailyOrdersList);
}

// The first user, created in the users window by a station of a bakery without users,
// is an administrator; the station goes on as that administrator.
TEST_F(Login, TheFirstUserCreatedInTheUsersWindowAdministersTheBakery) {
    test::Frame frame;
    startScreen(usersScreen);
    LayoutWindow* list = waitForWindow(layout::usersList);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->control(5)->isVisible()); // users are switched off, not deleted
    click(list, 3);
    LayoutWindow* form = waitForWindow(layout::userForm);
    ASSERT_NE(form, nullptr);
    auto* administrator = form->control<QRadioButton>(8);
    ASSERT_NE(administrator, nullptr);
    EXPECT_TRUE(administrator->isChecked());
    typeInto(form, 3, QStringLiteral("glavnaya"));
    typeInto(form, 5, QStringLiteral("Главная Г. Г."));
    typeInto(form, layout::userFormPassword, adminPassword);
    typeInto(form, layout::userFormRepeat, adminPassword + QLatin1Char('x'));
    scriptAnswer(Button::Ok);
    click(form, 18); // "Ввод"
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes()[0].text, QStringLiteral("Пароли не совпадают."));
    settle();
    ASSERT_EQ(openWindow(layout::userForm), form);
    EXPECT_FALSE(users::bakeryHasUsers());

    typeInto(form, layout::userFormRepeat, adminPassword);
    click(form, 18);
    ASSERT_TRUE(waitForClosed(layout::userForm));
    EXPECT_TRUE(users::bakeryHasUsers());
    EXPECT_EQ(listRows(list), QStringList{QStringLiteral("glavnaya")});
    EXPECT_EQ(currentActor().login, QStringLiteral("glavnaya"));
    EXPECT_EQ(currentActor().role, Role::Administrator);
    click(list, lastControl(list));
    waitForClosed(layout::usersList);
}
