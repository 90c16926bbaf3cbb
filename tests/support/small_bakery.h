#pragma once
// A small bakery in real tables for the tests that print every document: products,
// raw materials and a recipe, two shops of one region, and their orders and order lines
// of one day.

#include "data/record.h"
#include "data/store.h"
#include "report_fixtures.h"
#include "text/dates.h"

#include <QDate>

namespace lurm::test {

inline const QDate bakeryDay(2027, 1, 4);

// Creates `t` (if it is not there yet) and adds `fill`'s records to it; closed afterwards.
template <typename Fill> void storeRecords(Table t, Fill fill) {
    Store& store = Store::instance();
    if (!store.isOpen(t)) {
        std::ignore = store.create(t);
        EXPECT_EQ(store.open(t), 0);
    }
    Record r(t);
    fill([&](auto set) {
        r.clear();
        set(r);
        EXPECT_EQ(store.add(r), 0);
    });
    std::ignore = store.close(t);
}

inline void storeSmallBakery() {
    const std::int64_t day = dates::dayNumber(bakeryDay);
    storeProducts({{QStringLiteral("Хлеб белый"),
                    "0.70",
                    "4.40",
                    QStringLiteral("1с"),
                    {},
                    "4.00",
                    QStringLiteral("шт")},
                   {QStringLiteral("Батон"),
                    "0.40",
                    "1.60",
                    QStringLiteral("в/с"),
                    {},
                    "1.45",
                    QStringLiteral("шт")}});
    storeOrderLines({{QStringLiteral("Ромашка"), QStringLiteral("Хлеб белый"), 12, day},
                     {QStringLiteral("Ромашка"), QStringLiteral("Батон"), 7, day},
                     {QStringLiteral("Берёзка"), QStringLiteral("Хлеб белый"), 3, day}});
    storeOrders(
        {{"Ромашка", "Центр", 0, {{1, 7}, {2, 12}}, day}, {"Берёзка", "Центр", 1, {{2, 3}}, day}});
    // Ромашка brought back two loaves of the day's white bread.
    storeReturnLines({{QStringLiteral("Ромашка"), QStringLiteral("Хлеб белый"), 2, day}});
    storeRecords(Table::Region, [](auto add) {
        add([](Record& r) { r.setText(REG::REGION, QStringLiteral("Центр")); });
    });
    storeRecords(Table::Magazin, [](auto add) {
        for (const char* shop : {"Ромашка", "Берёзка"})
            add([shop](Record& r) {
                r.setText(MAG::MAGAZIN, QString::fromUtf8(shop));
                r.setText(MAG::REGION, QStringLiteral("Центр"));
            });
    });
    storeRecords(Table::Syrje, [](auto add) {
        int n = 0;
        for (const char* name : {"Мука", "Дрожжи", "Корица"})
            add([name, number = ++n](Record& r) {
                r.setNumber(SYR::N, number);
                r.setText(SYR::SYRJE, QString::fromUtf8(name));
            });
    });
    storeRecords(Table::Recept, [](auto add) {
        add([](Record& r) {
            r.setText(REC::LURM, QStringLiteral("Батон"));
            r.setDecimal(REC::VES, *Decimal::parse(QStringLiteral("0.40")));
            r.setDecimal(REC::RASST, *Decimal::parse(QStringLiteral("0.25")), 1);
        });
    });
}

// The day as lurm-print takes it.
inline QString bakeryDayOption() {
    return bakeryDay.toString(Qt::ISODate);
}

} // namespace lurm::test
