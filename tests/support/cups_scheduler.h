#pragma once
// A real CUPS scheduler that a test starts in a folder of its own, with the kinds of
// queue a bakery meets: a virtual PDF printer without hardware margins ("pdf"), a
// generic office printer with 12 pt hardware margins and Letter as its default paper
// ("generic"), and that printer without A4 ("letter"). The queues print nowhere; what
// the scheduler spooled is read back: each job's title and queue from its control file,
// and the document it was sent.
//
// Needs Debian's cups and printer-driver-cups-pdf; a test says what is missing and skips.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace lurm::test {

// What is missing for a scheduler of our own, by package; empty when all is there.
QString missingPrintingPackages();

// The socket every scheduler of this process listens on. The CUPS library reads its
// server once per process, so a test points CUPS_SERVER here before the first printer
// is made; a child process (lp) gets it in its environment.
QString schedulerSocket();

// One job as the scheduler spooled it.
struct SpooledJob {
    QString queue;
    QString title;
    QString document; // the file sent to the queue
};

class CupsScheduler {
public:
    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // Starts cupsd on schedulerSocket(), with no queue yet.
    bool start();
    void stop();

    // Runs a CUPS administration command (lpadmin, cupsdisable, ...) against this
    // scheduler; a failure is also reported to the test.
    bool admin(const QString& tool, const QStringList& arguments);

    // Adds the queues "pdf", "generic" and "letter".
    bool addQueues();

    // The jobs spooled so far, waiting up to a few seconds for `expected` of them: the
    // scheduler writes a job's control file a moment after taking it.
    std::vector<SpooledJob> jobs(std::size_t expected = 0) const;

private:
    bool addQueue(const QString& name, const QStringList& driver);
    std::vector<SpooledJob> spooledJobs() const;
    void write(const QString& name, const QString& text);

    QTemporaryDir m_root;
    QProcess m_process;
};

} // namespace lurm::test
