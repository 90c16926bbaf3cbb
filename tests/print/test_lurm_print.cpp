// lurm-print run as a program on the tables of a data directory: every document it
// prints, into a file or on a queue of a CUPS scheduler of the test's own, and the
// mistakes and the documents with nothing to print that it refuses, saying why, with a
// non-zero exit status and no file written.

#include "cups_scheduler.h"
#include "lurm_print_run.h"
#include "pdf_words.h"
#include "small_bakery.h"
#include "text/dates.h"
#include "work_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace lurm;
using namespace lurm::test;

namespace {

class LurmPrint : public ::testing::Test {
protected:
    void SetUp() override { storeSmallBakery(); }

    ProgramAnswer print(const char* document, const QStringList& options) {
        return runLurmPrint(
            QStringList{QString::fromLatin1(document)} + options +
            QStringList{QStringLiteral("--dir"), dir.path(), QStringLiteral("-o"), pdf()});
    }
    QString pdf() const { return dir.file(QStringLiteral("out.pdf")); }

    WorkDir dir;
};

TEST_F(LurmPrint, PrintsEveryDocumentIntoAPdfFile) {
    for (const PrintedDocument& d : everyDocument(bakeryDayOption())) {
        SCOPED_TRACE(d.name);
        QFile::remove(pdf());
        const ProgramAnswer a = print(d.name, d.options);
        ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
        EXPECT_TRUE(pdfLayoutText(pdf()).contains(QString::fromUtf8(d.shows)));
    }
}

TEST_F(LurmPrint, TheDeliveryNotesOfTheDayCarryTheirNumberAndEveryShop) {
    const ProgramAnswer a =
        print("delivery-notes", {QStringLiteral("--day"), bakeryDayOption(),
                                 QStringLiteral("--number"), QStringLiteral("17")});
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    const QString text = pdfLayoutText(pdf());
    EXPECT_TRUE(text.contains(QStringLiteral("Ромашка")));
    EXPECT_TRUE(text.contains(QStringLiteral("Берёзка")));
    EXPECT_TRUE(text.contains(QStringLiteral("171"))) << "the number and the page, as one";
}

struct Refused {
    const char* what;
    QStringList args; // after the document's name; --dir and -o are added
    int exitCode;
    const char* says; // part of what standard error says
};

void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.what;
}

class LurmPrintRefuses : public LurmPrint, public ::testing::WithParamInterface<Refused> {};

TEST_P(LurmPrintRefuses, SaysWhyAndWritesNoFile) {
    const Refused& c = GetParam();
    const QString document = c.args.front();
    const ProgramAnswer a = print(document.toUtf8().constData(), c.args.mid(1));
    EXPECT_EQ(a.exitCode, c.exitCode) << a.err.toStdString();
    EXPECT_TRUE(a.err.contains(QString::fromUtf8(c.says))) << a.err.toStdString();
    EXPECT_TRUE(a.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pdf()));
}

const QString day = bakeryDayOption();
const QString n = QStringLiteral("--number");

INSTANTIATE_TEST_SUITE_P(
    Cases, LurmPrintRefuses,
    ::testing::Values(
        Refused{
            "an unknown document", {QStringLiteral("receipts")}, 2, "unknown document 'receipts'"},
        Refused{
            "an unknown option",
            {QStringLiteral("delivery-notes"), QStringLiteral("--colour"), QStringLiteral("red")},
            2,
            "unknown option '--colour'"},
        Refused{"a missing number",
                {QStringLiteral("delivery-notes"), QStringLiteral("--day"), day},
                2,
                "delivery-notes needs --number"},
        Refused{"an option the document does not take",
                {QStringLiteral("price-list"), QStringLiteral("--shop"), QStringLiteral("Ромашка")},
                2,
                "price-list takes no --shop"},
        Refused{"a date that is none",
                {QStringLiteral("delivery-notes"), QStringLiteral("--day"),
                 QStringLiteral("2027-02-30"), n, QStringLiteral("1")},
                2,
                "'2027-02-30' is not a date"},
        Refused{"a day without orders",
                {QStringLiteral("delivery-notes"), QStringLiteral("--day"),
                 QStringLiteral("2027-01-05"), n, QStringLiteral("1")},
                1,
                "there are no orders on 05.01.2027"},
        Refused{"a raw-material request of a day without orders",
                {QStringLiteral("raw-material-request"), QStringLiteral("--day"),
                 QStringLiteral("2027-01-05")},
                1,
                "there are no orders on 05.01.2027"},
        Refused{"a shop that does not exist",
                {QStringLiteral("invoice"), QStringLiteral("--day"), day, QStringLiteral("--shop"),
                 QStringLiteral("Незабудка"), n, QStringLiteral("1")},
                1,
                "there is no shop Незабудка"},
        Refused{"a region that does not exist",
                {QStringLiteral("region-order-sheet"), QStringLiteral("--day"), day,
                 QStringLiteral("--region"), QStringLiteral("Юг")},
                1,
                "there is no region Юг"},
        Refused{"a period without orders of the shop",
                {QStringLiteral("period-invoice"), QStringLiteral("--from"),
                 QStringLiteral("2027-02-01"), QStringLiteral("--to"), QStringLiteral("2027-02-28"),
                 QStringLiteral("--shop"), QStringLiteral("Ромашка"), n, QStringLiteral("1")},
                1,
                "the shop Ромашка has no orders from 01.02.2027 to 28.02.2027"}));

TEST_F(LurmPrint, ADirectoryWithoutTheTablesIsRefusedAndLeftAsItWas) {
    QTemporaryDir empty;
    const ProgramAnswer a = runLurmPrint({QStringLiteral("price-list"), QStringLiteral("--dir"),
                                          empty.path(), QStringLiteral("-o"), pdf()});
    EXPECT_EQ(a.exitCode, 1);
    EXPECT_TRUE(a.err.contains(QStringLiteral("holds no table LURM.db"))) << a.err.toStdString();
    EXPECT_TRUE(QDir(empty.path()).isEmpty()) << "no table created";
    EXPECT_FALSE(QFileInfo::exists(pdf()));
}

TEST_F(LurmPrint, HelpListsTheDocumentsAndTheirOptions) {
    const ProgramAnswer a = runLurmPrint({QStringLiteral("--help")});
    EXPECT_EQ(a.exitCode, 0);
    for (const PrintedDocument& d : everyDocument(day))
        EXPECT_TRUE(a.out.contains(QString::fromLatin1(d.name))) << d.name;
    for (const char* option : {"--day", "--shop", "--region", "--from", "--to", "--number",
                               "--output", "--queue", "--dir", "--database"})
        EXPECT_TRUE(a.out.contains(QString::fromLatin1(option))) << option;
}

// lurm-print printing on a queue with -d. The lp it runs is either the system's, talking
// to the test's scheduler, or a script of the test that only notes that it ran.
class LurmPrintOnAQueue : public LurmPrint {
protected:
    ProgramAnswer printOn(const QString& queue, const char* document, const QStringList& options,
                          const QProcessEnvironment& env) {
        return runLurmPrint(
            QStringList{QString::fromLatin1(document)} + options +
                QStringList{QStringLiteral("--dir"), dir.path(), QStringLiteral("-d"), queue},
            env);
    }

    // The environment of a program whose lp talks to the test's scheduler.
    static QProcessEnvironment onTheTestScheduler() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), schedulerSocket());
        return env;
    }

    // The environment of a program whose lp is a script that only notes it ran.
    QProcessEnvironment withNotingLp() {
        const QString bin = dir.file(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile lp(bin + QStringLiteral("/lp"));
        EXPECT_TRUE(lp.open(QIODevice::WriteOnly));
        lp.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(lpRuns()).toUtf8());
        lp.close();
        lp.setPermissions(lp.permissions() | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        return env;
    }
    QString lpRuns() const { return dir.file(QStringLiteral("lp-runs")); }

    const QStringList deliveryNotes = {QStringLiteral("--day"), bakeryDayOption(),
                                       QStringLiteral("--number"), QStringLiteral("17")};
};

// The queue's name is checked before lp is run: a name that lp would take for one of its
// options, or that no queue can have, is refused as a mistake of the command line.
TEST_F(LurmPrintOnAQueue, ANameNoQueueCanHaveIsRefusedBeforeLpRuns) {
    const QProcessEnvironment env = withNotingLp();
    // lp of the test runs when asked: what the refusals show is not an lp that is missing.
    ASSERT_EQ(printOn(QStringLiteral("pdf"), "delivery-notes", deliveryNotes, env).exitCode, 0);
    ASSERT_TRUE(QFileInfo::exists(lpRuns()));
    for (const char* queue : {"-x", "--help", "office printer", "pdf ", " pdf"}) {
        SCOPED_TRACE(queue);
        QFile::remove(lpRuns());
        const ProgramAnswer a =
            printOn(QString::fromLatin1(queue), "delivery-notes", deliveryNotes, env);
        EXPECT_EQ(a.exitCode, 2);
        EXPECT_TRUE(
            a.err.contains(QStringLiteral("-d: '%1' is not the name of a print queue").arg(queue)))
            << a.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(lpRuns())) << "lp was run";
    }
}

// On a queue of the test's own scheduler, as on a bakery's printer.
class LurmPrintOnTheScheduler : public LurmPrintOnAQueue {
protected:
    void SetUp() override {
        if (const QString missing = missingPrintingPackages(); !missing.isEmpty())
            GTEST_SKIP() << "printing on a CUPS scheduler of the test's own needs the Debian "
                            "packages "
                         << missing.toStdString() << " (tools/dev.sh test installs them)";
        LurmPrintOnAQueue::SetUp();
        ASSERT_TRUE(scheduler.start()) << "cupsd did not start";
        ASSERT_TRUE(scheduler.addQueues());
    }

    CupsScheduler scheduler;
};

TEST_F(LurmPrintOnTheScheduler, TheQueueGetsTheDocumentTheFileShows) {
    ASSERT_EQ(print("delivery-notes", deliveryNotes).exitCode, 0);
    const ProgramAnswer a =
        printOn(QStringLiteral("pdf"), "delivery-notes", deliveryNotes, onTheTestScheduler());
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();

    const std::vector<SpooledJob> jobs = scheduler.jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].queue, QStringLiteral("pdf"));
    EXPECT_TRUE(jobs[0].title.startsWith(QStringLiteral("Накладная")))
        << jobs[0].title.toStdString();
    const QStringList filed = pdfPagesText(pdf());
    ASSERT_GE(filed.size(), 2) << "a delivery note for each shop";
    EXPECT_EQ(pdfPagesText(jobs[0].document), filed);
}

TEST_F(LurmPrintOnTheScheduler, AQueueThatDoesNotExistIsSaid) {
    const ProgramAnswer a = printOn(QStringLiteral("bakery-office"), "delivery-notes",
                                    deliveryNotes, onTheTestScheduler());
    EXPECT_EQ(a.exitCode, 1);
    EXPECT_TRUE(a.err.contains(QStringLiteral("the queue bakery-office did not take the document")))
        << a.err.toStdString();
    EXPECT_TRUE(a.err.contains(QStringLiteral("does not exist"))) << a.err.toStdString();
    EXPECT_TRUE(scheduler.jobs().empty());
}

} // namespace
