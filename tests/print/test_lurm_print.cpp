// lurm-print run as a program on the tables of a data directory: every document it
// prints, and the mistakes and the documents with nothing to print that it refuses,
// saying why, with a non-zero exit status and no file written.

#include "data/dates.h"
#include "lurm_print_run.h"
#include "pdf_words.h"
#include "small_bakery.h"
#include "work_dir.h"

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

} // namespace
