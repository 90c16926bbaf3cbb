#include "data/database_address.h"

#include <QUrl>

namespace lurm {

namespace {

void say(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// A server on this machine is reached through the directory of its socket, which the
// address names percent-encoded in the host's place ("postgresql://lurm@%2Fvar%2Frun%2F
// postgresql/lurm"): that is how peer authentication, with no password at all, is used.
// No URL host can hold it, so it is taken out before the rest is read.
const QString socketStandIn = QStringLiteral("socket.directory.invalid");

QString takeSocketDirectory(QString& text) {
    const qsizetype start = text.indexOf(QLatin1String("://"));
    if (start < 0)
        return {};
    qsizetype host = start + 3;
    const qsizetype end = text.indexOf(QLatin1Char('/'), host);
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end < 0 ? -1 : end);
    if (at >= host)
        host = at + 1;
    if (!text.mid(host, 3).startsWith(QLatin1String("%2F"), Qt::CaseInsensitive))
        return {};
    qsizetype hostEnd = host;
    while (hostEnd < text.size() && text[hostEnd] != QLatin1Char(':') &&
           text[hostEnd] != QLatin1Char('/'))
        ++hostEnd;
    const QString directory = QUrl::fromPercentEncoding(text.mid(host, hostEnd - host).toLatin1());
    text.replace(host, hostEnd - host, socketStandIn);
    return directory;
}

} // namespace

std::optional<DatabaseAddress> DatabaseAddress::parse(const QString& given, QString* error) {
    QString text = given.trimmed();
    const QString socketDirectory = takeSocketDirectory(text);
    const QUrl url(text, QUrl::StrictMode);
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
    a.host = socketDirectory.isEmpty() ? url.host() : socketDirectory;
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
    const bool socket = host.startsWith(QLatin1Char('/'));
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(socket ? socketStandIn : host);
    url.setPort(port);
    if (!user.isEmpty()) // an empty name would still leave its '@'
        url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    // Encoded, so that a blank or an '@' in a name reads back as it was.
    QString text = url.toString(QUrl::FullyEncoded);
    if (socket)
        text.replace(socketStandIn, QString::fromLatin1(QUrl::toPercentEncoding(host)));
    return text;
}

} // namespace lurm
