// A shop orders on the pages in a real browser: Debian's Chromium, headless, driven by
// tests/web/browser/order_in_browser.py against a real lurm-web on the test's tables (the
// files, or the test server's database). The invoice it downloads is read back as a PDF.
// With LURM_SCREENSHOT set to a folder, a picture of each page is saved there (docs/).

#include "data/bakery_settings.h"
#include "orders/cut_off.h"
#include "orders/orders.h"
#include "pdf_words.h"
#include "web_client.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace lurm;
using namespace lurm::test;

namespace {

// Both loops of the test run over this one list, so that each table opened before the first record
// is stored is also released at the end.
const std::vector<Table> tables{Table::Region,   Table::Magazin, Table::Lurm,
                                Table::Nezaj,    Table::Prais,   Table::Nastroj,
                                Table::Istorija, Table::Sajt,    Table::Postzaj};

// The ISO form, such as 2031-05-09, is what the script gets as its two days and what the name of
// the downloaded invoice ends with.
QString addressOf(std::int64_t day) {
    return QDate::fromJulianDay(day).toString(Qt::ISODate);
}

TEST(WebBrowser, AShopOrdersChangesSeesTheCutOffAndFetchesAnInvoice) {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/chromium")) ||
        !QFileInfo::exists(QStringLiteral("/usr/bin/chromedriver")))
        GTEST_SKIP() << "Chromium and its driver are not installed";
    WorkDir dir;
    for (Table t : tables)
        QCoro::waitFor(openCounted(t));
    // Read once, so that the stored order, the script's arguments and the checks at the end mean
    // the same days even if midnight passes while the browser runs.
    const std::int64_t today = QDate::currentDate().toJulianDay();
    const char* products[] = {"Батон нарезной", "Хлеб \"Дарницкий\"", "Бублик с маком"};
    Parameters places;
    for (int i = 0; i < 3; ++i) {
        Record r(Table::Lurm);
        r.setNumber(LUR::N, i + 1);
        r.setText(LUR::LURM, qs(products[i]));
        // Units with two decimals: the three products get CENA1 2.50, 2.90 and 3.30, and CENA
        // 2.75, 3.19 and 3.63.
        r.setDecimal(LUR::CENA1, Decimal::fromUnits(250 + 40 * i, 2));
        r.setDecimal(LUR::CENA, Decimal::fromUnits(275 + 44 * i, 2));
        ASSERT_EQ(Store::instance().add(r), 0);
        // Places count from 1 while the loop counts from 0, so the product in izd[i + 1] is the
        // one stored with number i + 1.
        places.izd[i + 1] = qs(products[i]);
    }
    Record shop(Table::Magazin);
    shop.setText(MAG::MAGAZIN, qs("Весна"));
    shop.setText(MAG::REGION, qs("Центр"));
    ASSERT_EQ(Store::instance().add(shop), 0);
    Record yesterday(Table::Nezaj);
    yesterday.setText(NEZ::MAGAZIN, qs("Весна"));
    yesterday.setText(NEZ::REGION, qs("Центр"));
    yesterday.setNumber(NEZ::DATA, today - 1);
    // Places 1 and 3 are ordered and place 2 is left out. The invoice checked at the end must
    // therefore name the third product.
    yesterday.setDecimal(NEZ::SHTUK, Decimal(12), 1);
    yesterday.setDecimal(NEZ::SHTUK, Decimal(7), 3);
    ASSERT_TRUE(orders::saveOrder(yesterday, places).saved());
    QString password;
    ASSERT_TRUE(users::giveShopLogin(qs("Весна"), qs("vesna"), password).written());

    WebServerProcess server(dir.path());
    ASSERT_NE(server.port(), 0) << server.log().toStdString();
    QTemporaryDir downloads;
    QProcess browser;
    QStringList args{QStringLiteral(LURM_SOURCE_DIR "/tests/web/browser/order_in_browser.py"),
                     QStringLiteral("http://127.0.0.1:%1").arg(server.port()),
                     qs("vesna"),
                     password,
                     addressOf(today + 1),
                     addressOf(today - 1),
                     downloads.path()};
    // The folder is a last, optional argument; without the variable the script gets one argument
    // fewer.
    if (const QString shots = qEnvironmentVariable("LURM_SCREENSHOT"); !shots.isEmpty())
        args << shots;
    browser.start(QStringLiteral("/usr/bin/python3"), args);
    QByteArray said;
    bool closed = false;
    // The wait does two jobs: it ends when the script has ended, and on the way it answers the
    // script's request to close the day. It gives false if the script still runs after 120
    // seconds.
    const bool ended = QTest::qWaitFor(
        [&] {
            // Output is gathered, not looked at piece by piece, because the word and its line end
            // may arrive in two reads. As the word then stays in the text, the flag closed keeps
            // the setting from being written again on each turn.
            said += browser.readAllStandardOutput();
            if (!closed && said.contains("close\n")) {
                // The bakery closes tomorrow's orders: the cut-off was midnight before today.
                const int weekday = QDate::fromJulianDay(today + 1).dayOfWeek();
                EXPECT_EQ(
                    writeBakerySettings({{orders::cutOffSettingName(weekday), qs("2 00:00")}}), 0);
                // Sent only after the setting is written, so that a script waiting for this line
                // goes on when the day is already closed.
                browser.write("\n");
                closed = true;
            }
            return browser.state() == QProcess::NotRunning;
        },
        120000);
    // Takes what was still in the pipe when the last turn of the wait ended.
    said += browser.readAllStandardOutput();
    ASSERT_TRUE(ended) << said.constData();
    EXPECT_EQ(browser.exitCode(), 0)
        << said.constData() << browser.readAllStandardError().constData();
    // Asked for besides the exit code, so that a script that stops early with code 0 does not
    // pass.
    EXPECT_TRUE(said.contains("DONE")) << said.constData();

    // What the browser saved is at the bakery: the order as changed, by the shop's login.
    Record order(Table::Nezaj);
    // An order that does not exist is no error: findOrder() can return 0 and leave found false, so
    // both are checked.
    bool found = false;
    ASSERT_EQ(orders::findOrder(qs("Весна"), today + 1, order, found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(order.decimal(NEZ::SHTUK, 1).units(), 5);
    const QString invoice =
        downloads.filePath(QStringLiteral("schet-faktura-%1.pdf").arg(addressOf(today - 1)));
    const QString text = pdfLayoutText(invoice);
    EXPECT_TRUE(text.contains(qs("Весна"))) << text.toStdString();
    EXPECT_TRUE(text.contains(qs("Бублик с маком"))) << text.toStdString();
    for (Table t : tables)
        releaseCounted(t);
}

} // namespace
