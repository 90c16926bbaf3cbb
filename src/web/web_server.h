#pragma once
// The ordering pages' HTTP server: a shop logs in, sees the next days with its order of
// each, types an order and saves it, and fetches the delivery notes and invoices of past
// days as PDF. One line per request goes to the standard error stream (method, path,
// status, size, time; never a cookie, token, password or form field).
//
// Safe by construction: a session cookie HttpOnly, SameSite=Strict and (unless started for
// a local test over plain HTTP) Secure, a new session id at every login, sessions that
// expire; a token of the session in every form; logins slowed and then refused per login
// and per address; every parameter checked; requests over a size refused; error pages that
// say nothing of the program's inside.

#include "data/globals.h"
#include "web/login_limits.h"
#include "web/sessions.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <map>
#include <qcoro/qcorotask.h>
#include <vector>

namespace lurm::web {

// What a handler needs of a request, copied out of the server's own (which lives only
// while the request is being handled, and a PDF or a slowed login answers later).
struct Request {
    QByteArray method;
    QString path;
    QUrlQuery query;
    std::map<QByteArray, QByteArray> cookies;
    QUrlQuery form; // of a POST with a form
    qsizetype bodySize = 0;
    QString address;
    QByteArray cookie(const QByteArray& name) const;
};

struct Reply {
    int status = 200;
    QByteArray type = "text/html; charset=utf-8";
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
};

class WebServer : public QAbstractHttpServer {
public:
    // Requests larger than this are refused unread further.
    static constexpr qsizetype largestBody = 16 * 1024;
    static constexpr qsizetype longestPath = 1024;

    explicit WebServer(bool secureCookies, QObject* parent = nullptr);

    // The time the server takes as now, for tests of the cut-off and sessions.
    void setClock(std::function<std::int64_t()> nowMs) { m_now = std::move(nowMs); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QCoro::Task<void> answer(Request request, QPointer<QTcpSocket> socket,
                             QHttpServerResponder responder);
    QCoro::Task<Reply> route(const Request& request);
    QCoro::Task<Reply> logIn(const Request& request);
    Reply loginForm(const QString& message, int status = 200);
    Reply logOut(const Request& request, const Session& session);
    Reply days(const Session& session);
    Reply orderOfDay(const Session& session, std::int64_t day, const QString& message, bool error,
                     int status = 200);
    Reply saveOrder(const Request& request, const Session& session, std::int64_t day);
    Reply documents(const Session& session);
    QCoro::Task<Reply> document(const Session& session, std::int64_t day, const QString& kind);
    Reply redirect(const QString& to);
    Reply problem(int status, const QString& title, const QString& text);
    QByteArray cookieHeader(const QByteArray& name, const QByteArray& value, const QString& path,
                            bool expire = false) const;
    bool formTokenAgrees(const Request& request, const Session& session) const;
    std::int64_t now() const { return m_now(); }
    std::int64_t today() const;

    bool m_secure;
    Sessions m_sessions;
    LoginLimits m_limits;
    std::function<std::int64_t()> m_now;
};

} // namespace lurm::web
