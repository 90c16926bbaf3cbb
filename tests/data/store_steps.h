#pragma once
// The steps the store tests take over and over: the store in use, a table created and
// opened, a shop or an order line added, a view read to its end.

#include "data/store.h"

#include <gtest/gtest.h>
#include <vector>

namespace lurm::test {

inline Store& store() {
    return Store::instance();
}

inline void createAndOpen(Table t) {
    ASSERT_EQ(store().create(t), 0);
    ASSERT_EQ(store().open(t), 0);
}

inline std::int64_t addShop(const QString& name, const QString& region = QStringLiteral("Центр")) {
    Record r(Table::Magazin);
    r.setText(MAG::MAGAZIN, name);
    r.setText(MAG::REGION, region);
    EXPECT_EQ(store().add(r), 0);
    return r.rowId();
}

inline std::int64_t addLine(const QString& shop, std::int64_t date,
                            const QString& product = QStringLiteral("Батон"),
                            std::int64_t pieces = 1) {
    Record r(Table::Prais);
    r.setText(PRA::MAGAZIN, shop);
    r.setNumber(PRA::DATA, date);
    r.setText(PRA::LURM, product);
    r.setNumber(PRA::SHTUK, pieces);
    EXPECT_EQ(store().add(r), 0);
    return r.rowId();
}

// Reads a view to its end in one direction, giving the positions in reading order.
inline std::vector<std::int64_t> readAll(View& v, bool forward) {
    std::vector<std::int64_t> ids;
    Record r(v.table());
    StoreError read;
    while ((read = forward ? v.next(r) : v.previous(r)) == 0) {
        EXPECT_EQ(v.position(), r.rowId());
        ids.push_back(r.rowId());
    }
    EXPECT_EQ(read.code, Err::NoRecord);
    return ids;
}

} // namespace lurm::test
