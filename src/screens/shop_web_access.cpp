#include "screens/shop_web_access.h"

#include "data/warnings.h"
#include "shell/windows.h"
#include "text/dates.h"
#include "users/shop_logins.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace lurm {

namespace {

const QString caption = QStringLiteral("Доступ через сайт");

QString lastLoginText(const std::optional<users::ShopLogin>& login) {
    if (!login)
        return QStringLiteral("доступа нет");
    if (login->lastLoginMs == 0)
        return QStringLiteral("ещё не входил");
    return QDateTime::fromMSecsSinceEpoch(login->lastLoginMs)
        .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// The window's fields, filled from the shop's login as it is stored now.
struct AccessWindow {
    QPointer<QDialog> dialog;
    QLineEdit* login = nullptr;
    QCheckBox* blocked = nullptr;
    QLabel* lastLogin = nullptr;
    QPushButton* give = nullptr;

    void show(const std::optional<users::ShopLogin>& stored) {
        login->setText(stored ? stored->login : QString());
        blocked->setEnabled(stored.has_value());
        const QSignalBlocker quiet(blocked);
        blocked->setChecked(stored && stored->blocked);
        lastLogin->setText(lastLoginText(stored));
        give->setText(stored ? QStringLiteral("Новый пароль") : QStringLiteral("Выдать доступ"));
    }
};

AccessWindow buildWindow(QWidget* caller, const QString& shop) {
    AccessWindow w;
    w.dialog = new QDialog(caller);
    w.dialog->setWindowTitle(caption + QStringLiteral(": ") + shop);
    w.login = new QLineEdit;
    w.login->setMaxLength(20);
    w.blocked = new QCheckBox(QStringLiteral("Заблокирован"));
    w.lastLogin = new QLabel;
    w.give = new QPushButton;
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Логин:"), w.login);
    fields->addRow(QString(), w.blocked);
    fields->addRow(QStringLiteral("Последний вход:"), w.lastLogin);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(w.give);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* all = new QVBoxLayout(w.dialog);
    all->addLayout(fields);
    all->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, w.dialog, &QDialog::accept);
    return w;
}

QCoro::Task<void> tellRefusal(users::ShopLoginOutcome outcome) {
    QCoro::Task<void> told = tell(caption, users::shopLoginRefusalText(outcome));
    co_await told;
}

// Gives the shop the login typed with a new password, shown once.
QCoro::Task<void> giveLogin(AccessWindow w, QString shop) {
    QString password;
    const users::ShopLoginOutcome outcome = users::giveShopLogin(shop, w.login->text(), password);
    if (!outcome.written()) {
        QCoro::Task<void> told = tellRefusal(outcome);
        co_await told;
        co_return;
    }
    std::optional<users::ShopLogin> stored;
    std::ignore = users::readShopLogin(shop, stored);
    if (w.dialog)
        w.show(stored);
    QCoro::Task<void> told = tell(
        caption, QStringLiteral("Логин: %1\nПароль: %2\n\nПередайте их магазину. Пароль больше не "
                                "будет показан; если его забудут, выдайте новый.")
                     .arg(w.login->text().trimmed(), password));
    password.fill(QLatin1Char(' '));
    co_await told;
}

QCoro::Task<void> setBlocked(AccessWindow w, QString shop, bool blocked) {
    const users::ShopLoginOutcome outcome = users::blockShopLogin(shop, blocked);
    if (!outcome.written()) {
        QCoro::Task<void> told = tellRefusal(outcome);
        co_await told;
    }
    std::optional<users::ShopLogin> stored;
    std::ignore = users::readShopLogin(shop, stored);
    if (w.dialog)
        w.show(stored);
}

} // namespace

QCoro::Task<void> shopWebAccess(QWidget* caller, QString shop) {
    shop = shop.trimmed();
    if (shop.isEmpty()) {
        QCoro::Task<void> told =
            tell(caption, QStringLiteral("Сначала введите название магазина."));
        co_await told;
        co_return;
    }
    std::optional<users::ShopLogin> stored;
    if (const StoreError e = users::readShopLogin(shop, stored); e.failed()) {
        QCoro::Task<int> shown = warn(Warning::ReadError, e, QStringLiteral("sajt"));
        co_await shown;
        co_return;
    }
    const CallerDisabled disabled(caller);
    AccessWindow w = buildWindow(caller, shop);
    w.show(stored);
    QObject::connect(w.give, &QPushButton::clicked, w.dialog, [w, shop] { giveLogin(w, shop); });
    QObject::connect(w.blocked, &QCheckBox::toggled, w.dialog,
                     [w, shop](bool on) { setBlocked(w, shop, on); });
    w.dialog->setWindowModality(Qt::WindowModal);
    w.dialog->open();
    QPointer<QDialog> dialog = w.dialog;
    co_await untilFinished(dialog);
    if (dialog)
        dialog->deleteLater();
}

} // namespace lurm
