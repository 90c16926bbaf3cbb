/*
 * Runs the server as a child process and speaks HTTP to it one request at a time, each waiting
 * until its reply is finished. The WebServerProcess comes first, because its constructor waits for
 * the port that a WebClient is built on. Requests pass through send(), which adds the client's
 * cookies and updates them from the reply, so that a login holds for the requests after it.
 */
#pragma once
// What the tests of the ordering pages share: a real lurm-web started on the tables of the
// test (the directory, or the test server's database), a small bakery with a shop that has
// a login, and an HTTP client that keeps its cookies by hand so that a test sees exactly
// what the server set.

#include "data/database_address.h"
#include "data/open.h"
#include "data/record.h"
#include "data/store.h"
#include "users/shop_logins.h"
#include "test_text.h"
#include "work_dir.h"

#include <QDate>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>
#include <map>
#include <tuple>

namespace lurm::test {

struct HttpReply {
    // Stays 0 when no HTTP answer came, which no check for a real status mistakes for success.
    int status = 0;
    QByteArray body;
    // Whole header values, with attributes such as HttpOnly that the cookies map drops.
    QList<QByteArray> setCookies;
    QByteArray location;
    QByteArray type;
    QString text() const { return QString::fromUtf8(body); }
};

class WebClient {
public:
    explicit WebClient(quint16 port) : m_base(QStringLiteral("http://127.0.0.1:%1").arg(port)) {
        // Otherwise Qt 6 would follow a 303 itself and the test would see only the page behind it.
        m_net.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    HttpReply get(const QString& path) { return send("GET", path, {}); }
    HttpReply post(const QString& path, const QUrlQuery& form) {
        return send("POST", path, form.toString(QUrl::FullyEncoded).toUtf8());
    }
    HttpReply postRaw(const QString& path, const QByteArray& body) {
        return send("POST", path, body);
    }

    // The value of the hidden field "token" in the page last fetched.
    QString token(const HttpReply& page) const {
        const auto m = QRegularExpression(QStringLiteral("name=\"token\" value=\"([^\"]+)\""))
                           .match(page.text());
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // Logs in; the reply of the login's post.
    HttpReply logIn(const QString& login, const QString& password) {
        // Fetched first because the post needs both the form's token and the cookie set with it.
        const HttpReply form = get(QStringLiteral("/login"));
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("token"), token(form));
        q.addQueryItem(QStringLiteral("login"), login);
        q.addQueryItem(QStringLiteral("password"), password);
        return post(QStringLiteral("/login"), q);
    }

    // Public, so that a test can plant a session id or carry one to another client.
    std::map<QByteArray, QByteArray> cookies;

private:
    HttpReply send(const QByteArray& method, const QString& path, const QByteArray& body) {
        QNetworkRequest request(QUrl(m_base + path));
        QByteArray cookieHeader;
        for (const auto& [name, value] : cookies)
            cookieHeader += name + '=' + value + "; ";
        if (!cookieHeader.isEmpty())
            request.setRawHeader("Cookie", cookieHeader);
        if (method == "POST")
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              "application/x-www-form-urlencoded");
        QNetworkReply* reply = method == "POST" ? m_net.post(request, body) : m_net.get(request);
        QEventLoop wait;
        QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        // A reply already finished would not send its signal again, and the loop would never end.
        if (!reply->isFinished())
            wait.exec();
        HttpReply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.location = reply->rawHeader("Location");
        out.type = reply->rawHeader("Content-Type");
        // Qt joins several Set-Cookie headers into one value with line feeds, hence the split.
        for (const auto& [name, value] : reply->rawHeaderPairs())
            if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                for (const QByteArray& one : value.split('\n')) {
                    out.setCookies << one;
                    // From "lurm_session=abc; HttpOnly" the part before the semicolon is kept; eq
                    // is 12, giving the name lurm_session and the value abc.
                    const QByteArray pair = one.split(';').front();
                    const qsizetype eq = pair.indexOf('=');
                    const QByteArray name = pair.left(eq), v = pair.mid(eq + 1);
                    if (one.contains("Max-Age=0"))
                        cookies.erase(name);
                    else
                        cookies[name] = v;
                }
        reply->deleteLater();
        return out;
    }

    QString m_base;
    QNetworkAccessManager m_net;
};

// lurm-web on the test's tables, on a port of its own, ended with the test.
class WebServerProcess {
public:
    explicit WebServerProcess(const QString& dir, bool insecure = true) {
        // Port 0 lets the system choose a free port, which is then read from the server's output.
        QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
        if (insecure)
            args << QStringLiteral("--insecure-http");
        if (onServer()) {
            const DatabaseAddress address{qEnvironmentVariable("LURM_TEST_PG_HOST"),
                                          qEnvironmentVariable("LURM_TEST_PG_PORT").toInt(),
                                          qEnvironmentVariable("LURM_TEST_PG_DATABASE"),
                                          qEnvironmentVariable("LURM_TEST_PG_USER")};
            args << QStringLiteral("--database") << address.text();
        } else {
            args << dir;
        }
        m_process.start(QStringLiteral(LURM_WEB), args);
        const QRegularExpression listening(QStringLiteral("listening at [0-9.]+:(\\d+)"));
        // Also ends when the process has ended, so a failed start does not cost 20 seconds. The
        // result is dropped because a port of 0 tells the caller the same.
        std::ignore = QTest::qWaitFor(
            [&] {
                // Appended, as the line with the port may arrive in pieces.
                m_log += m_process.readAllStandardError();
                const auto m = listening.match(QString::fromUtf8(m_log));
                if (m.hasMatch())
                    m_port = quint16(m.captured(1).toInt());
                return m_port != 0 || m_process.state() == QProcess::NotRunning;
            },
            20000);
    }
    ~WebServerProcess() { stop(); }
    quint16 port() const { return m_port; }
    // Ends the server with SIGTERM; its exit code.
    int stop() {
        // Makes a second call harmless: the destructor calls stop() again after a test has done
        // so.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(10000);
        }
        m_log += m_process.readAllStandardError();
        return m_process.exitCode();
    }
    // Not const, because it first moves new output from the pipe into m_log.
    QString log() {
        m_log += m_process.readAllStandardError();
        return QString::fromUtf8(m_log);
    }

private:
    QProcess m_process;
    QByteArray m_log;
    quint16 m_port = 0;
};

} // namespace lurm::test
