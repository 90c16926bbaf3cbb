#include "data/back_end.h"

#include "data/postgres/postgres_store.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/store_error.h"

#include <QRegularExpression>
#include <memory>

namespace lurm {

namespace {

// The server store of the process, once installed.
std::unique_ptr<Store>& installed() {
    static std::unique_ptr<Store> store;
    return store;
}

const QString endsStart = QStringLiteral("Программа закрывается, чтобы заявки не были введены "
                                         "в другие таблицы.");

} // namespace

QString addressShown(const QString& address) {
    QString shown = address.trimmed();
    // "scheme://user:password@host...": the password runs from the first ':' after the
    // scheme's slashes to the last '@' before the path.
    const qsizetype start = shown.indexOf(QLatin1String("://"));
    if (start >= 0) {
        const qsizetype from = start + 3;
        qsizetype end = shown.indexOf(QLatin1Char('/'), from);
        for (QChar stop : {QLatin1Char('?'), QLatin1Char('#')})
            if (const qsizetype at = shown.indexOf(stop, from); at >= 0 && (end < 0 || at < end))
                end = at;
        const QString authority = shown.mid(from, end < 0 ? -1 : end - from);
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        const qsizetype colon = at < 0 ? -1 : authority.left(at).indexOf(QLatin1Char(':'));
        if (colon >= 0)
            shown.replace(from + colon + 1, at - colon - 1, QStringLiteral("***"));
    }
    static const QRegularExpression parameter(QStringLiteral("(password=)[^&#]*"),
                                              QRegularExpression::CaseInsensitiveOption);
    shown.replace(parameter, QStringLiteral("\\1***"));
    return shown;
}

BackEndChoice chooseBackEnd(const QString& variable, const QString& setting,
                            const QString& settingsFile) {
    BackEndChoice choice;
    QString address = variable.trimmed();
    if (!address.isEmpty()) {
        choice.source = BackEndChoice::Source::Variable;
        choice.origin =
            QStringLiteral("переменной окружения %1").arg(QString::fromLatin1(databaseVariable));
    } else if (address = setting.trimmed(); !address.isEmpty()) {
        choice.source = BackEndChoice::Source::Setting;
        choice.origin =
            settingsFile.isEmpty()
                ? QStringLiteral("настройки database/address")
                : QStringLiteral("настройки database/address файла %1").arg(settingsFile);
    } else {
        return choice;
    }
    choice.shown = addressShown(address);
    QString why;
    choice.server = DatabaseAddress::parse(address, &why);
    if (!choice.server)
        choice.refusal = QStringLiteral("Адрес сервера базы данных «%1» из %2 не принят: %3. "
                                        "Адрес записывается так: "
                                        "postgresql://пользователь@сервер:5432/база. ")
                             .arg(choice.shown, choice.origin, why) +
                         endsStart;
    return choice;
}

QString installBackEnd(const BackEndChoice& choice) {
    if (choice.refused())
        return choice.refusal;
    if (!choice.server) {
        uninstallBackEnd();
        Store::install(&SqliteStore::instance());
        return {};
    }
    StoreError error;
    std::unique_ptr<PostgresStore> store = PostgresStore::connect(*choice.server, error);
    if (!store)
        return QStringLiteral("Не удалось подключиться к серверу базы данных «%1» (адрес из "
                              "%2): %3. ")
                   .arg(choice.shown, choice.origin, describe(error)) +
               endsStart;
    uninstallBackEnd();
    installed() = std::move(store);
    Store::install(installed().get());
    return {};
}

void uninstallBackEnd() {
    Store::install(nullptr);
    installed().reset();
}

} // namespace lurm
