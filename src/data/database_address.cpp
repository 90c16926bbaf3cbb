#include "data/database_address.h"

#include <QUrl>

namespace lurm {

namespace {

void say(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

std::optional<DatabaseAddress> DatabaseAddress::parse(const QString& text, QString* error) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() ||
        (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))) {
        say(error, QStringLiteral("это не адрес вида postgresql://пользователь@сервер:порт/база"));
        return std::nullopt;
    }
    // A password may also come as a parameter; no parameter is taken, so that none is
    // silently left out of the connection either.
    if (!url.password().isEmpty() ||
        url.query().contains(QLatin1String("password"), Qt::CaseInsensitive)) {
        say(error, QStringLiteral("в адресе указан пароль, а пароль хранится в файле .pgpass"));
        return std::nullopt;
    }
    if (url.hasQuery() || url.hasFragment()) {
        say(error, QStringLiteral("в адресе есть параметры после знака «?» или «#»"));
        return std::nullopt;
    }
    DatabaseAddress a;
    a.host = url.host();
    a.port = url.port(5432);
    a.user = url.userName();
    a.database = url.path().mid(1);
    if (a.host.isEmpty() || a.database.isEmpty() || a.database.contains(QLatin1Char('/'))) {
        say(error, QStringLiteral("в адресе нужны сервер и база данных"));
        return std::nullopt;
    }
    // QUrl takes port 0 (and refuses anything over 65535 itself).
    if (a.port < 1 || a.port > 65535) {
        say(error, QStringLiteral("порт должен быть числом от 1 до 65535"));
        return std::nullopt;
    }
    return a;
}

QString DatabaseAddress::text() const {
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    url.setPort(port);
    if (!user.isEmpty()) // an empty name would still leave its '@'
        url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    // Encoded, so that a blank or an '@' in a name reads back as it was.
    return url.toString(QUrl::FullyEncoded);
}

} // namespace lurm
