#include "cups_scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace lurm::test {

namespace {

const QString cupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");
const QString sampleDrivers = QStringLiteral("/usr/share/cups/drv/sample.drv");

QString systemTool(const QString& name) {
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
}

// The attributes of a control file (IPP encoded): the first value of each name.
std::map<QByteArray, QByteArray> ippAttributes(const QByteArray& data) {
    std::map<QByteArray, QByteArray> values;
    int at = 8; // version, operation, request id
    QByteArray name;
    auto word = [&](int i) { return (uchar(data[i]) << 8) | uchar(data[i + 1]); };
    while (at < data.size()) {
        const uchar tag = uchar(data[at++]);
        if (tag == 0x03)
            break;
        if (tag < 0x10)
            continue; // the start of a group
        if (at + 2 > data.size())
            break;
        const int nameLength = word(at);
        at += 2;
        if (nameLength > 0)
            name = data.mid(at, nameLength);
        at += nameLength;
        if (at + 2 > data.size())
            break;
        const int valueLength = word(at);
        at += 2;
        if (nameLength > 0)
            values.emplace(name, data.mid(at, valueLength));
        at += valueLength;
    }
    return values;
}

// Whether the scheduler at the test socket answers a status request.
bool schedulerAnswers() {
    QProcess lpstat;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), schedulerSocket());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // its answer is read below
    lpstat.setProcessEnvironment(env);
    lpstat.start(systemTool(QStringLiteral("lpstat")), {QStringLiteral("-r")});
    // It exits with 0 either way; only its words tell.
    return lpstat.waitForFinished(5000) &&
           lpstat.readAllStandardOutput().startsWith("scheduler is running");
}

} // namespace

QString missingPrintingPackages() {
    QStringList missing;
    if (systemTool(QStringLiteral("cupsd")).isEmpty() ||
        systemTool(QStringLiteral("lpadmin")).isEmpty() ||
        systemTool(QStringLiteral("lp")).isEmpty() ||
        systemTool(QStringLiteral("lpstat")).isEmpty() || !QFile::exists(sampleDrivers))
        missing << QStringLiteral("cups");
    if (!QFile::exists(cupsPdfPpd))
        missing << QStringLiteral("printer-driver-cups-pdf");
    if (systemTool(QStringLiteral("pdfinfo")).isEmpty())
        missing << QStringLiteral("poppler-utils");
    return missing.join(QStringLiteral(", "));
}

QString schedulerSocket() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/lurm-cups-XXXXXX"));
    static const QString socket = dir.filePath(QStringLiteral("cups.sock"));
    return socket;
}

CupsScheduler::CupsScheduler() : m_root(QDir::tempPath() + QStringLiteral("/lurm-cupsd-XXXXXX")) {}

CupsScheduler::~CupsScheduler() {
    stop();
}

bool CupsScheduler::start() {
    for (const char* dir : {"spool", "cache", "state", "log", "ppd"})
        QDir(m_root.path()).mkpath(QString::fromLatin1(dir));
    QFile::remove(schedulerSocket());
    // Everyone may do everything: the test defines its queues without a password.
    write(QStringLiteral("cupsd.conf"),
          QStringLiteral("Listen %1\nLogLevel warn\nErrorPolicy abort-job\n"
                         "PreserveJobFiles Yes\nPreserveJobHistory Yes\nBrowsing No\n"
                         "DefaultAuthType None\nWebInterface No\n"
                         "<Location />\nOrder deny,allow\n</Location>\n"
                         "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n"
                         "</Policy>\n")
              .arg(schedulerSocket()));
    // The queues print nowhere: what counts is what reaches them.
    write(QStringLiteral("cups-files.conf"),
          QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                         "StateDir %1/state\nTempDir %1/spool\nErrorLog %1/log/error_log\n"
                         "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                         "FileDevice Yes\n")
              .arg(m_root.path()));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(systemTool(QStringLiteral("cupsd")),
                    {QStringLiteral("-f"), QStringLiteral("-c"),
                     m_root.filePath(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                     m_root.filePath(QStringLiteral("cups-files.conf"))});
    if (!m_process.waitForStarted(10000))
        return false;
    // The socket file appears when cupsd binds it, a moment before it answers there: on a
    // loaded machine the first lpadmin could otherwise find no one listening.
    return QTest::qWaitFor([] { return QFileInfo::exists(schedulerSocket()); }, 10000) &&
           QTest::qWaitFor([] { return schedulerAnswers(); }, 10000);
}

void CupsScheduler::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(10000);
}

bool CupsScheduler::admin(const QString& tool, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), schedulerSocket());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(systemTool(tool), arguments);
    const bool ok = process.waitForFinished(30000) && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << tool.toStdString() << ": " << process.readAll().toStdString();
    return ok;
}

bool CupsScheduler::addQueue(const QString& name, const QStringList& driver) {
    return admin(QStringLiteral("lpadmin"),
                 QStringList{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                             QStringLiteral("file:///dev/null")} +
                     driver);
}

bool CupsScheduler::addQueues() {
    if (!addQueue(QStringLiteral("pdf"), {QStringLiteral("-P"), cupsPdfPpd}) ||
        !addQueue(QStringLiteral("generic"),
                  {QStringLiteral("-m"), QStringLiteral("drv:///sample.drv/generic.ppd")}))
        return false;
    QFile generic(m_root.filePath(QStringLiteral("ppd/generic.ppd")));
    if (!generic.open(QIODevice::ReadOnly))
        return false;
    QByteArray withoutA4;
    for (const QByteArray& line : generic.readAll().split('\n'))
        if (!line.contains("A4"))
            withoutA4 += line + '\n';
    write(QStringLiteral("letter.ppd"), QString::fromUtf8(withoutA4));
    return addQueue(QStringLiteral("letter"),
                    {QStringLiteral("-P"), m_root.filePath(QStringLiteral("letter.ppd"))});
}

std::vector<SpooledJob> CupsScheduler::jobs(std::size_t expected) const {
    std::vector<SpooledJob> result;
    (void)QTest::qWaitFor([&] { return (result = spooledJobs()).size() >= expected; },
                          expected > 0 ? 10000 : 200);
    return result;
}

std::vector<SpooledJob> CupsScheduler::spooledJobs() const {
    std::vector<SpooledJob> result;
    const QDir dir(m_root.filePath(QStringLiteral("spool")));
    for (const QString& control : dir.entryList({QStringLiteral("c*")}, QDir::Files, QDir::Name)) {
        static const QRegularExpression finished(QStringLiteral(R"(^c\d+$)"));
        if (!finished.match(control).hasMatch())
            continue; // a control file being written
        QFile file(dir.filePath(control));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto attributes = ippAttributes(file.readAll());
        auto value = [&](const char* name) {
            auto it = attributes.find(name);
            return it == attributes.end() ? QString() : QString::fromUtf8(it->second);
        };
        SpooledJob job;
        job.queue = value("job-printer-uri").section(QLatin1Char('/'), -1);
        job.title = value("job-name");
        job.document = dir.filePath(QStringLiteral("d") + control.mid(1) + QStringLiteral("-001"));
        result.push_back(job);
    }
    return result;
}

void CupsScheduler::write(const QString& name, const QString& text) {
    QFile file(m_root.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

} // namespace lurm::test
