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
        say(error, QStringLiteral("not a postgresql:// address"));
        return std::nullopt;
    }
    if (!url.password().isEmpty()) {
        say(error, QStringLiteral("the address holds a password: keep it in a .pgpass file"));
        return std::nullopt;
    }
    DatabaseAddress a;
    a.host = url.host();
    a.port = url.port(5432);
    a.user = url.userName();
    a.database = url.path().mid(1);
    if (a.host.isEmpty() || a.database.isEmpty() || a.database.contains(QLatin1Char('/'))) {
        say(error, QStringLiteral("the address needs a host and a database"));
        return std::nullopt;
    }
    return a;
}

QString DatabaseAddress::text() const {
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    url.setPort(port);
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

} // namespace lurm
