// The removal window over real table files: both lists, the line count, and the
// removal that only "Ввод" and "Да" start.

#include "layouts/removal_window.h"
#include "screen_fixtures.h"
#include "screens/removal.h"

#include <QDate>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr int oneDateEntry = 2, oneDateEnter = 5; // LURM041
const QDate day(2026, 12, 18);

struct RemovalWindowTest : ::testing::Test {
    WorkDir dir;
    Frame frame;

    RemovalWindowTest() {
        // Three shops, each with an order and two lines on the day before and on the day.
        for (const char* shop : {"Заря", "Весна", "Аист"})
            for (const QDate& d : {day.addDays(-1), day}) {
                seed(Table::Nezaj, [&](Record& r) {
                    r.setText(NEZ::MAGAZIN, qs(shop));
                    r.setNumber(NEZ::DATA, d.toJulianDay());
                });
                for (int i = 1; i <= 2; ++i)
                    seed(Table::Prais, [&](Record& r) {
                        r.setText(PRA::MAGAZIN, qs(shop));
                        r.setNumber(PRA::DATA, d.toJulianDay());
                        r.setText(PRA::LURM, QStringLiteral("Изделие %1").arg(i));
                    });
            }
    }

    LayoutWindow* open() {
        startScreen(removalScreen);
        return waitForWindow(QStringLiteral("LURM049"));
    }

    // Presses the removal button and types `date` into the date dialog; `confirm` false
    // closes the dialog with its close box instead of "Ввод".
    void askRemoval(LayoutWindow* w, const QDate& date, bool confirm = true) {
        click(w, layout::removalButton);
        LayoutWindow* dialog = waitForWindow(QStringLiteral("LURM041"));
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, oneDateEntry, date.toString(QStringLiteral("dd.MM.yyyy")));
        if (confirm)
            click(dialog, oneDateEnter);
        else
            outerWindow(dialog)->close();
        waitForClosed(QStringLiteral("LURM041"));
    }

    static QStringList rowsOf(LayoutWindow* w, int list) {
        QStringList rows;
        auto* view = w->control<QTableView>(list);
        for (int r = 0; r < view->model()->rowCount(); ++r)
            rows << view->model()->index(r, 0).data().toString().trimmed();
        return rows;
    }
};

} // namespace

TEST_F(RemovalWindowTest, ShowsEveryLineAndOrderAndCountsEveryLine) {
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shown(w, layout::removalCount).trimmed(), QStringLiteral("12"));
    EXPECT_EQ(rowsOf(w, layout::removalLines).first(), qs("Аист"));
    EXPECT_EQ(rowsOf(w, layout::removalOrders), (QStringList{qs("Аист"), qs("Аист"), qs("Весна"),
                                                             qs("Весна"), qs("Заря"), qs("Заря")}));
}

TEST_F(RemovalWindowTest, ClosingTheDialogOrAnsweringNoRemovesNothing) {
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);
    askRemoval(w, day, false);
    settle();
    EXPECT_TRUE(shownBoxes().empty());
    scriptAnswer(Button::No);
    askRemoval(w, day.addDays(-1));
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes().back().text,
              qs("Удалить 3 заявок и 6 строк заявок по 17.12.26 включительно?"));
    settle();
    EXPECT_EQ(records(Table::Nezaj).size(), 6u);
    EXPECT_EQ(records(Table::Prais).size(), 12u);
}

// Every order of the day or before goes, those sorted before the highlighted one too.
TEST_F(RemovalWindowTest, RemovesEveryOrderAndLineUpToTheDayAndReports) {
    LayoutWindow* w = open();
    ASSERT_NE(w, nullptr);
    auto* orders = w->control<QTableView>(layout::removalOrders);
    orders->setCurrentIndex(orders->model()->index(5, 0)); // the last order
    settle();
    scriptAnswer(Button::Yes);
    scriptAnswer(Button::Ok);
    askRemoval(w, day.addDays(-1));
    ASSERT_TRUE(waitForClosed(QStringLiteral("LURM049")));
    ASSERT_EQ(shownBoxes().size(), 2u);
    EXPECT_EQ(shownBoxes().back().text, qs("Удалено 3 заявок и 6 строк заявок."));
    for (const Record& r : records(Table::Nezaj))
        EXPECT_EQ(r.number(NEZ::DATA), day.toJulianDay()) << qPrintable(r.text(NEZ::MAGAZIN));
    EXPECT_EQ(records(Table::Nezaj).size(), 3u);
    EXPECT_EQ(records(Table::Prais).size(), 6u);
}
