// What a station sees of the ordering pages: an order a shop saves on them appears in the
// clerk's open list of the day by itself, the day sheet marks it too, (on the server, through its
// announcements), and is marked as coming from the web until a clerk changes it (the list shows the
// change of its mark when it reads its page again).

#include "../screens/screen_fixtures.h"
#include "data/places.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "orders/history.h"
#include "orders/orders.h"
#include "screens/daily_orders.h"
#include "screens/day_sheet.h"
#include "screens/day_sheet_model.h"
#include "web_client.h"

#include <QTableView>

using namespace lurm;
using namespace lurm::test;

namespace {

const std::vector<Table> tables{Table::Region,   Table::Magazin, Table::Lurm,
                                Table::Nezaj,    Table::Prais,   Table::Nastroj,
                                Table::Istorija, Table::Sajt,    Table::Postzaj};

TEST(WebStation, AShopsOrderAppearsInTheOpenListByItselfMarkedAsFromTheWeb) {
    if (!onServer())
        GTEST_SKIP() << "a data directory announces nothing: its lists read again when entered";
    WorkDir dir;
    Frame frame;
    for (Table t : tables)
        QCoro::waitFor(openCounted(t));
    Record product(Table::Lurm);
    product.setNumber(LUR::N, 1);
    product.setText(LUR::LURM, qs("Батон"));
    ASSERT_EQ(Store::instance().add(product), 0);
    Record shop(Table::Magazin);
    shop.setText(MAG::MAGAZIN, qs("Весна"));
    shop.setText(MAG::REGION, qs("Центр"));
    ASSERT_EQ(Store::instance().add(shop), 0);
    QString password;
    ASSERT_TRUE(users::giveShopLogin(qs("Весна"), qs("vesna"), password).written());

    const std::int64_t tomorrow = QDate::currentDate().toJulianDay() + 1;
    Parameters window;
    window.data = tomorrow;
    QCoro::waitFor(loadProductPlaces(window));
    auto list = runList(dailyOrdersList(window));
    LayoutWindow* lw = waitForWindow(layout::dailyOrdersList);
    ASSERT_NE(lw, nullptr);
    EXPECT_TRUE(listRows(lw, 1).join(QString()).isEmpty());

    WebServerProcess server(dir.path());
    ASSERT_NE(server.port(), 0) << server.log().toStdString();
    WebClient web(server.port());
    ASSERT_EQ(web.logIn(qs("vesna"), password).status, 303);
    const QString path =
        QStringLiteral("/order/") + QDate::fromJulianDay(tomorrow).toString(Qt::ISODate);
    const HttpReply page = web.get(path);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("token"), web.token(page));
    form.addQueryItem(QStringLiteral("version"), QStringLiteral("0"));
    form.addQueryItem(QStringLiteral("q1"), QStringLiteral("8"));
    ASSERT_EQ(web.post(path, form).status, 303);

    // Nobody touches the station: the row comes, with the web's mark.
    ASSERT_TRUE(eventually([&] { return listRows(lw, 1).contains(qs("Весна")); }));
    auto* view = lw->control<QTableView>(1);
    const int row = int(listRows(lw, 1).indexOf(qs("Весна")));
    EXPECT_EQ(view->model()->index(row, 1).data(Qt::ToolTipRole).toString(),
              orders::fromTheWebText());

    // The day sheet marks it too.
    startScreen([window] { return runDaySheet(window); });
    DaySheet* sheet = nullptr;
    ASSERT_TRUE(eventually([&] { return (sheet = child<DaySheet>()) != nullptr; }));
    bool marked = false;
    for (int r = 0; r < sheet->model()->rowCount(); ++r)
        marked |= sheet->model()->headerData(r, Qt::Vertical, Qt::ToolTipRole).toString() ==
                  qs("Весна: ") + orders::fromTheWebText();
    EXPECT_TRUE(marked);
    outerWindow(sheet)->close();
    settle();

    // A clerk's change takes the mark away.
    Record order(Table::Nezaj);
    bool found = false;
    ASSERT_EQ(orders::findOrder(qs("Весна"), tomorrow, order, found), 0);
    ASSERT_TRUE(found);
    std::set<std::int64_t> fromWeb;
    ASSERT_EQ(orders::webOrdersOf(tomorrow, fromWeb), 0);
    EXPECT_EQ(fromWeb, std::set<std::int64_t>{order.rowId()});
    order.setDecimal(NEZ::SHTUK, Decimal(9), 1);
    ASSERT_TRUE(orders::saveOrder(order, window).saved());
    ASSERT_EQ(orders::webOrdersOf(tomorrow, fromWeb), 0);
    EXPECT_TRUE(fromWeb.empty());
    for (Table t : tables)
        releaseCounted(t);
}

} // namespace
