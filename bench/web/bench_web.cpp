// Ordering pages benchmark. A bakery of 500 shops and 30 products; each shop logs in to a
// real lurm-web (on a data directory, over the loopback interface), opens its order page
// for tomorrow and saves an order of 30 lines, at most 50 shops at once. Measured:
//   - the server's own time for each save (its request log gives it, in ms) against a
//     station saving the same orders through the order service in this process: the
//     99th percentiles (with 50 shops waiting on one database writer, a client's wait is
//     mostly the saves queued before its own, which no server can shorten);
//   - the same for the order page against reading the order and its lines in the store;
//   - the server's resident memory after 50 shops and after all 500: flat.
//
//   bench_web [DATA_DIR]

#include "bench_support.h"
#include "data/open.h"
#include "data/record.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/warnings.h"
#include "generate.h"
#include "orders/orders.h"
#include "users/password.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int shops = 500;
constexpr int atOnce = 50;
const QString password = QStringLiteral("bench-password-1");

QString shopOf(int i) {
    return QStringLiteral("Магазин %1").arg(i + 1);
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// The bakery: 30 products, 500 shops with a login each (one hash for all: the hash is
// slow by design, and this is not what is measured).
const std::vector<Table> tables{Table::Lurm,    Table::Magazin, Table::Sajt,
                                Table::Nezaj,   Table::Prais,   Table::Istorija,
                                Table::Nastroj, Table::Region,  Table::Postzaj};

void openTables() {
    for (Table t : tables)
        QCoro::waitFor(openCounted(t));
}

void releaseTables() {
    for (Table t : tables)
        releaseCounted(t);
}

void writeBakery() {
    openTables();
    if (StoreError e = generate::fillTable(Table::Lurm, generate::productCount))
        fail("products", e);
    const QString hash = users::hashPassword(password);
    std::vector<Record> shopRecords, logins;
    for (int i = 0; i < shops; ++i) {
        Record shop(Table::Magazin);
        shop.setText(MAG::MAGAZIN, shopOf(i));
        shop.setText(MAG::REGION, generate::regionName(i % 12));
        shopRecords.push_back(shop);
        Record login(Table::Sajt);
        login.setText(SAJ::MAGAZIN, shopOf(i));
        login.setText(SAJ::LOGIN, QStringLiteral("shop%1").arg(i + 1));
        login.setText(SAJ::PAROL, hash);
        logins.push_back(login);
    }
    if (StoreError e = Store::instance().addMany(shopRecords))
        fail("shops", e);
    if (StoreError e = Store::instance().addMany(logins))
        fail("logins", e);
    releaseTables();
}

Parameters places() {
    Parameters p;
    for (int i = 1; i <= placeCount; ++i)
        p.izd[i] = generate::productName(i - 1);
    return p;
}

// A station saving and reading the same orders, one after another: each save's and each
// read's time in ms.
void stationFloor(std::int64_t day, std::vector<double>& saves, std::vector<double>& reads) {
    const Parameters p = places();
    for (int i = 0; i < shops; ++i) {
        Record order(Table::Nezaj);
        order.setText(NEZ::MAGAZIN, shopOf(i));
        order.setNumber(NEZ::DATA, day);
        for (int k = 1; k <= placeCount; ++k)
            order.setDecimal(NEZ::SHTUK, Decimal(1 + (i + k) % 40), k);
        saves.push_back(timeMs([&] {
            if (!orders::saveOrder(order, p).saved())
                fail("the station's save");
        }));
        reads.push_back(timeMs([&] {
            Record found(Table::Nezaj);
            bool any = false;
            if (orders::findOrder(shopOf(i), day, found, any).failed() || !any)
                fail("the station's read");
            View lines(Table::Prais, PRA::MAG_KEY);
            Record line(Table::Prais);
            line.setText(PRA::MAGAZIN, shopOf(i));
            line.setNumber(PRA::DATA, day);
            if (lines.setAt(line).failed())
                fail("the lines");
            int n = 0;
            while (lines.next(line) == Err::None && line.number(PRA::DATA) == day && n < placeCount)
                ++n;
        }));
    }
}

double residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// One shop's visit: log in, open tomorrow's order, save it; `done` when it has ended.
class Visit : public QObject {
public:
    Visit(int shop, const QString& base, const QString& day, std::function<void()> done)
        : m_shop(shop), m_base(base), m_day(day), m_done(std::move(done)) {
        m_net.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        get(QStringLiteral("/login"), [this](QNetworkReply* r) { logIn(r); });
    }

private:
    using Next = std::function<void(QNetworkReply*)>;
    void send(QNetworkReply* reply, Next next) {
        connect(reply, &QNetworkReply::finished, this, [this, reply, next] {
            for (const auto& [name, value] : reply->rawHeaderPairs())
                if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                    for (const QByteArray& one : value.split('\n')) {
                        const QByteArray pair = one.split(';').front();
                        m_cookies[pair.left(pair.indexOf('='))] = pair.mid(pair.indexOf('=') + 1);
                    }
            next(reply);
            reply->deleteLater();
        });
    }
    QNetworkRequest request(const QString& path) {
        QNetworkRequest r(QUrl(m_base + path));
        QByteArray cookies;
        for (const auto& [name, value] : m_cookies)
            cookies += name + '=' + value + "; ";
        r.setRawHeader("Cookie", cookies);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return r;
    }
    void get(const QString& path, Next next) { send(m_net.get(request(path)), std::move(next)); }
    void post(const QString& path, const QUrlQuery& form, Next next) {
        send(m_net.post(request(path), form.toString(QUrl::FullyEncoded).toUtf8()),
             std::move(next));
    }
    static QString token(QNetworkReply* r) {
        return QRegularExpression(QStringLiteral("name=\"token\" value=\"([^\"]+)\""))
            .match(QString::fromUtf8(r->readAll()))
            .captured(1);
    }
    void logIn(QNetworkReply* form) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("token"), token(form));
        q.addQueryItem(QStringLiteral("login"), QStringLiteral("shop%1").arg(m_shop + 1));
        q.addQueryItem(QStringLiteral("password"), password);
        post(QStringLiteral("/login"), q, [this](QNetworkReply* r) {
            if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 303)
                fail("a login");
            get(QStringLiteral("/order/") + m_day, [this](QNetworkReply* page) { save(page); });
        });
    }
    void save(QNetworkReply* page) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("token"), token(page));
        q.addQueryItem(QStringLiteral("version"), QStringLiteral("0"));
        for (int k = 1; k <= placeCount; ++k)
            q.addQueryItem(QStringLiteral("q%1").arg(k), QString::number(1 + (m_shop + k) % 40));
        post(QStringLiteral("/order/") + m_day, q, [this](QNetworkReply* r) {
            if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 303)
                fail("a web save");
            m_done();
        });
    }

    int m_shop;
    QString m_base, m_day;
    std::function<void()> m_done;
    QNetworkAccessManager m_net;
    std::map<QByteArray, QByteArray> m_cookies;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    programName() = "bench_web";
    NoBoxes presenter;
    setWarningPresenter(&presenter);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString web = root + QStringLiteral("/web"), station = root + QStringLiteral("/station");
    for (const QString& dir : {web, station}) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        useTablesIn(dir);
        writeBakery();
    }
    const std::int64_t tomorrow = QDate::currentDate().toJulianDay() + 1;
    std::vector<double> stationSaves, stationReads;
    useTablesIn(station);
    openTables();
    stationFloor(tomorrow, stationSaves, stationReads);
    releaseTables();

    QProcess server;
    server.start(QStringLiteral(LURM_WEB),
                 {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                  QStringLiteral("--insecure-http"), web});
    QByteArray log;
    quint16 port = 0;
    for (int i = 0; i < 200 && port == 0; ++i) {
        server.waitForReadyRead(100);
        log += server.readAllStandardError();
        const auto m = QRegularExpression(QStringLiteral("listening at [0-9.]+:(\\d+)"))
                           .match(QString::fromUtf8(log));
        if (m.hasMatch())
            port = quint16(m.captured(1).toInt());
    }
    if (port == 0)
        fail("lurm-web did not start");
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString day = QDate::fromJulianDay(tomorrow).toString(Qt::ISODate);

    // 500 visits, 50 at once.
    int started = 0, ended = 0;
    double memoryAt50 = 0;
    std::deque<std::unique_ptr<Visit>> visits;
    std::function<void()> startNext;
    startNext = [&] {
        if (started >= shops)
            return;
        const int shop = started++;
        visits.push_back(std::make_unique<Visit>(shop, base, day, [&] {
            ++ended;
            if (ended == atOnce)
                memoryAt50 = residentMb(server.processId());
            if (ended == shops)
                app.quit();
            else
                startNext();
        }));
    };
    QElapsedTimer whole;
    whole.start();
    for (int i = 0; i < atOnce; ++i)
        startNext();
    app.exec();
    const double memoryAt500 = residentMb(server.processId());
    server.terminate();
    server.waitForFinished(10000);
    log += server.readAllStandardError();

    // The server's own time of each request, from its log: "... POST /order/DAY 303 0 12ms".
    std::vector<double> webSaves, webPages;
    const QRegularExpression line(QStringLiteral("(GET|POST) /order/\\S+ (\\d+) \\d+ ([0-9.]+)ms"));
    for (const QByteArray& l : log.split('\n')) {
        const auto m = line.match(QString::fromUtf8(l));
        if (!m.hasMatch())
            continue;
        (m.captured(1) == QLatin1String("POST") ? webSaves : webPages)
            .push_back(m.captured(3).toDouble());
    }
    if (int(webSaves.size()) != shops || int(webPages.size()) != shops)
        fail("the server's log does not give every save and page");
    const double saveP99 = percentile(webSaves, 0.99);
    const double pageP99 = percentile(webPages, 0.99);
    std::printf("web: 500 shops in %.1f s; save p99 %.1f ms (station %.2f ms), page p99 %.1f ms "
                "(store read %.2f ms); memory %.1f MB after 50 shops, %.1f MB after 500\n",
                double(whole.elapsed()) / 1000, saveP99, percentile(stationSaves, 0.99), pageP99,
                percentile(stationReads, 0.99), memoryAt50, memoryAt500);
    goal("web.order_save.p99/station_save", saveP99 / percentile(stationSaves, 0.99), 3);
    goal("web.order_page.p99/order_read", pageP99 / percentile(stationReads, 0.99), 5);
    goal("web.memory.500/50_shops", memoryAt500 / memoryAt50, 1.5);
    return 0;
}
