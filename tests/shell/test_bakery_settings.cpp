// The bakery's settings kept with its data: two stations (this program and a child
// process with a user's configuration of its own) on one data directory, or on the
// server in the program's run there; the one move of the settings that a user's file
// still holds from before.

#include "../data/child_process.h"
#include "app/app.h"
#include "pdf_words.h"
#include "report_fixtures.h"
#include "reports/invoice.h"
#include "shell/access_code.h"
#include "shell/frame.h"
#include "shell/message_boxes.h"
#include "shell/settings.h"
#include "text/dates.h"
#include "work_dir.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPasswordDigestor>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>
#include <tuple>

using namespace lurm;
using namespace lurm::test;

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const std::int64_t day = dates::dayNumber(QDate(2026, 3, 5));
const QString otherInn = QStringLiteral("6684000777");

// The other station: takes up this one's data and does what its role says.
void playOtherStation() {
    useParentsStore(qEnvironmentVariable("LURM_TEST_DIR"));
    const QString role = childRole();
    if (role == QLatin1String("set inn")) {
        SupplierRequisites s = supplier();
        s.inn = otherInn;
        ASSERT_TRUE(saveSupplier(s));
    } else if (role == QLatin1String("set code")) {
        ASSERT_TRUE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("8312")));
    }
}

void otherStation(const WorkDir& dir, const QString& role) {
    const ChildResult r = runChild(ChildOptions(role, dir.path()));
    ASSERT_TRUE(r.exitedNormally && r.exitCode == 0) << r.output.toStdString();
}

void storeShop() {
    Store& store = Store::instance();
    EXPECT_EQ(store.create(Table::Magazin), 0);
    EXPECT_EQ(store.open(Table::Magazin), 0);
    Record r(Table::Magazin);
    r.setText(MAG::MAGAZIN, QStringLiteral("Ромашка"));
    r.setText(MAG::INN, QStringLiteral("5401010327"));
    EXPECT_EQ(store.add(r), 0);
    std::ignore = store.close(Table::Magazin);
}

// The words of the invoice of the shop's day as this station prints it now.
QStringList printedInvoice(const WorkDir& dir, const QString& name) {
    Parameters window;
    window.data = day;
    window.nomer = QStringLiteral("0042");
    window.mag = QStringLiteral("Ромашка");
    const QString pdf = dir.file(name);
    const PreviewSeen seen = renderedToPdf(
        invoiceJob(ShopScope::OneShop, reports::ReportInput{window}, supplier()), pdf);
    EXPECT_EQ(seen.calls, 1);
    QStringList words;
    for (const PdfWord& w : pdfWords(pdf))
        words << w.text;
    return words;
}

// A user's file as a station wrote it before the settings lived with the data: the
// supplier's name and tax number, and the access code `code`.
void writeUserFile(const QString& name, const QString& code) {
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                               code.toUtf8(), salt, 100000, 32);
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    file.setValue(QStringLiteral("Supplier/Name"), name);
    file.setValue(QStringLiteral("Supplier/Inn"), otherInn);
    file.setValue(QStringLiteral("AccessCode/Salt"), QString::fromLatin1(salt.toHex()));
    file.setValue(QStringLiteral("AccessCode/Hash"), QString::fromLatin1(hash.toHex()));
    file.setValue(QStringLiteral("AccessCode/Iterations"), 100000);
    file.setValue(databaseAddressKey(), QString());
    file.sync();
}

QStringList userFileKeys() {
    return QSettings(settingsFilePath(), QSettings::IniFormat).allKeys();
}

// Starts the frame as the application does and closes it once started, answering the
// boxes it shows; returns their texts.
QStringList startAndCloseTheFrame() {
    installMessageBoxPresenter();
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* frame = qobject_cast<Frame*>(w); frame && frame->isVisible())
                frame->close();
    });
    QCoro::waitFor(runFrame());
    clearScriptedAnswers();
    QStringList texts;
    for (const auto& box : shownBoxes())
        texts << box.text;
    return texts;
}

} // namespace

TEST(BakerySettings, ARequisiteChangedOnOneStationPrintsOnTheOthersNextInvoice) {
    if (!childRole().isEmpty())
        return playOtherStation();
    WorkDir dir;
    storeProducts(
        {{QStringLiteral("Батон"), "0.40", "1.60", {}, {}, "1.45", QStringLiteral("шт")}});
    storeShop();
    storeOrderLines({{QStringLiteral("Ромашка"), QStringLiteral("Батон"), 7, day}});
    const QStringList before = printedInvoice(dir, QStringLiteral("before.pdf"));
    EXPECT_TRUE(before.contains(defaultSupplier().inn)) << before.join(' ').toStdString();

    otherStation(dir, QStringLiteral("set inn"));
    const QStringList after = printedInvoice(dir, QStringLiteral("after.pdf"));
    EXPECT_TRUE(after.contains(otherInn)) << after.join(' ').toStdString();
    EXPECT_FALSE(after.contains(defaultSupplier().inn)) << after.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(settingsFilePath())) << "this user's file was not needed";
}

// The check that the daily orders and the day sheet ask before they open.
TEST(BakerySettings, AnAccessCodeSetOnOneStationOpensTheOrdersOnTheOther) {
    if (!childRole().isEmpty())
        return playOtherStation();
    WorkDir dir;
    otherStation(dir, QStringLiteral("set code"));
    QString typed = QStringLiteral("8312");
    EXPECT_TRUE(QCoro::waitFor(checkAccessCode(typed)));
    typed = QStringLiteral("4759");
    EXPECT_FALSE(QCoro::waitFor(checkAccessCode(typed)));
}

// The first start after the settings moved to the data: what the user's file holds of
// them moves, with a message, and leaves the file; the next start moves nothing. A
// station whose user's file still holds other values later finds the data's settings
// and leaves them as they are.
TEST(BakerySettings, SettingsMoveOnceFromTheUserFileWithAMessage) {
    WorkDir dir;
    writeUserFile(QStringLiteral("ООО \"Каравай\""), QStringLiteral("2580"));
    EXPECT_EQ(startAndCloseTheFrame(), QStringList{movedSettingsMessage()});
    EXPECT_EQ(supplier().name, QStringLiteral("ООО \"Каравай\""));
    EXPECT_EQ(supplier().inn, otherInn);
    EXPECT_EQ(supplier().bank, defaultSupplier().bank); // not in the file: the default
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("2580")));
    EXPECT_TRUE(settingsProblem().isEmpty()) << settingsProblem().toStdString();
    EXPECT_EQ(userFileKeys(), QStringList{databaseAddressKey()});

    EXPECT_EQ(startAndCloseTheFrame(), QStringList{}) << "moved a second time";
    EXPECT_EQ(supplier().name, QStringLiteral("ООО \"Каравай\""));

    // Another user of the same data, whose file holds settings of its own.
    writeUserFile(QStringLiteral("ООО \"Другое\""), QStringLiteral("1111"));
    EXPECT_EQ(startAndCloseTheFrame(), QStringList{});
    EXPECT_EQ(supplier().name, QStringLiteral("ООО \"Каравай\""));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("2580")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("1111")));
    EXPECT_TRUE(userFileKeys().contains(QStringLiteral("Supplier/Name"))) << "left, unused";
}

// While the requisites are the sample's, the frame's status line says so and where they
// are set; requisites of the bakery's own end the note.
TEST(BakerySettings, TheStatusLineSaysSoWhileTheRequisitesAreTheSamples) {
    WorkDir dir;
    Frame frame;
    frame.show();
    auto* note = frame.findChild<QLabel*>(QStringLiteral("settingsNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(&frame));
    EXPECT_EQ(note->text(), QStringLiteral("Реквизиты поставщика не заданы: на документах "
                                           "печатаются образцы. Файл → Настройки."));
    ASSERT_TRUE(saveSupplier(defaultSupplier())); // saved unchanged: still the samples
    frame.showSettings();
    EXPECT_TRUE(note->isVisibleTo(&frame));

    SupplierRequisites own = defaultSupplier();
    own.settlementAccount = QStringLiteral("40702810900000012345");
    ASSERT_TRUE(saveSupplier(own));
    frame.showSettings();
    EXPECT_FALSE(note->isVisibleTo(&frame));
    EXPECT_TRUE(note->text().isEmpty());
}

// The settings a bakery saved before the supplier had a КПП, a consignor and extra VAT
// rates are whole: those print as none ("он же" for the consignor), and nothing is said
// to be damaged.
TEST(BakerySettings, SettingsSavedBeforeTheTaxRequisitesAreWhole) {
    WorkDir dir;
    SettingValues before;
    for (const SupplierField& f : supplierFields())
        if (f.original)
            before[supplierSettingName(f)] = defaultSupplier().*f.member;
    before[QStringLiteral("Supplier/Name")] = QStringLiteral("ООО \"Каравай\"");
    ASSERT_EQ(writeBakerySettings(before), 0);
    EXPECT_TRUE(settingsProblem().isEmpty()) << settingsProblem().toStdString();
    EXPECT_EQ(supplier().kpp, QString());
    EXPECT_EQ(supplier().consignor(), QStringLiteral("он же"));
    EXPECT_EQ(supplier().vatRates(), (std::vector<int>{0, 10, 22}));
}
