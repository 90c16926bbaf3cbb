// The rights of each role against each kind of write, where the write happens: straight
// through the store, as a window that did not disable its button (or any other program)
// would make it, on the SQLite files and, in the program's run there, on the server.

#include "data/actor.h"
#include "data/store.h"
#include "record_count.h"
#include "users/rights.h"
#include "work_dir.h"

#include <QSysInfo>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace lurm;
using namespace lurm::test;

namespace {

enum class Kind { Add, Put, Remove, RemoveSome, RemoveOld };

const Kind allKinds[] = {Kind::Add, Kind::Put, Kind::Remove, Kind::RemoveSome, Kind::RemoveOld};

const char* kindName(Kind k) {
    switch (k) {
    case Kind::Add:
        return "add";
    case Kind::Put:
        return "put";
    case Kind::Remove:
        return "remove";
    case Kind::RemoveSome:
        return "removeSome";
    case Kind::RemoveOld:
        return "removal of old data";
    }
    return "";
}

// The words the refusal begins with, the table's label after them.
QString refusalWords(Kind k) {
    switch (k) {
    case Kind::Add:
        return QStringLiteral("No Right To Add To ");
    case Kind::Put:
        return QStringLiteral("No Right To Change ");
    case Kind::Remove:
    case Kind::RemoveSome:
        return QStringLiteral("No Right To Delete From ");
    case Kind::RemoveOld:
        return QStringLiteral("No Right To Remove Old Data From ");
    }
    return {};
}

// The orders come with their history, the standing orders, the days without delivery and
// the returns; the shops with their logins to the ordering pages.
const std::set<Table> referenceAndOrders{
    Table::Syrje,   Table::Region,   Table::Lurm,   Table::Magazin,  Table::Nezaj,
    Table::Prais,   Table::Nerecept, Table::Recept, Table::Istorija, Table::Postzaj,
    Table::Nevyvoz, Table::Postsdel, Table::Sajt,   Table::Vozvrat};
const std::set<Table> everyTable(allTables.begin(), allTables.end());

// What each role may write, as the bakery has it: the tables it may add to, change and
// delete from, and whether it may remove old data.
struct RoleCase {
    const char* name;
    Role role;
    std::set<Table> writable;
    bool removesOldData;
};

const RoleCase roleCases[] = {
    {"Unrestricted", Role::Unrestricted, everyTable, true},
    {"Administrator", Role::Administrator, everyTable, true},
    {"SeniorOperator", Role::SeniorOperator, referenceAndOrders, false},
    {"Operator", Role::Operator, referenceAndOrders, false},
    {"Viewer", Role::Viewer, {}, false},
};

void PrintTo(const RoleCase& c, std::ostream* out) {
    *out << c.name;
}

void actAs(Role role) {
    setCurrentActor({QStringLiteral("someone"), QSysInfo::machineHostName(), role, false});
}

// A record of `t` told apart from the others by `n` in every text field.
Record sample(Table t, int n) {
    Record r(t);
    const TableDef& def = tableDef(t);
    for (int f = 0; f < int(def.fields.size()); ++f)
        if (def.fields[f].type == FieldType::String)
            r.setText(f, QStringLiteral("R%1").arg(n));
    return r;
}

// Every text of the first text field, in stored order: what a write changed.
QStringList firstTexts(Table t) {
    const TableDef& def = tableDef(t);
    int field = 0;
    while (def.fields[field].type != FieldType::String)
        ++field;
    QStringList texts;
    View view(t, -1);
    Record r(t);
    EXPECT_EQ(view.set(), 0);
    while (view.next(r) == 0)
        texts << r.text(field);
    return texts;
}

// The `n`-th record of `t` in stored order.
Record stored(Table t, int n) {
    View view(t, -1);
    Record r(t);
    EXPECT_EQ(view.set(), 0);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(view.next(r), 0);
    return r;
}

// Makes `t` hold just R1 and R2, as the station may (unrestricted).
void startFromTwoRecords(Table t) {
    Store& store = Store::instance();
    std::int64_t removed = 0;
    ASSERT_EQ(store.removeSome(t, Filter{}, 1000, removed), 0);
    for (int n : {1, 2}) {
        Record r = sample(t, n);
        ASSERT_EQ(store.add(r), 0);
    }
}

// Makes one write of `kind` on `t`, whose records are R1 and R2.
StoreError write(Table t, Kind kind) {
    Store& store = Store::instance();
    switch (kind) {
    case Kind::Add: {
        Record r = sample(t, 3);
        return store.add(r);
    }
    case Kind::Put: {
        const Record r = stored(t, 1);
        Record changed = sample(t, 9);
        changed.setIdentity(r.rowId(), r.version());
        return store.put(changed);
    }
    case Kind::Remove: {
        Record r = stored(t, 2);
        return store.remove(r);
    }
    case Kind::RemoveSome: {
        std::int64_t removed = 0;
        return store.removeSome(t, Filter{}, 1, removed);
    }
    case Kind::RemoveOld: {
        std::unique_ptr<ApartRemoval> removal;
        const Table tables[] = {t};
        StoreError e = store.beginApart(tables, 2000, QStringLiteral("test"), removal);
        if (removal) {
            std::int64_t removed = 0;
            EXPECT_EQ(removal->removeSome(t, Filter{}, 1, removed), 0);
            EXPECT_EQ(removal->commit(), 0);
        }
        return e;
    }
    }
    return {};
}

class Rights : public ::testing::TestWithParam<RoleCase> {
protected:
    WorkDir dir;
};

} // namespace

// Each kind of write on each table: made when the role has the right, and otherwise
// refused with 64 and the right named, the table left as it was.
TEST_P(Rights, TheStoreMakesOnlyTheWritesOfTheRole) {
    const RoleCase& c = GetParam();
    Store& store = Store::instance();
    for (Table t : allTables) {
        ASSERT_EQ(store.create(t), 0);
        ASSERT_EQ(store.open(t), 0);
        for (Kind kind : allKinds) {
            SCOPED_TRACE(std::string(tableDef(t).label) + " " + kindName(kind));
            actAs(Role::Unrestricted);
            startFromTwoRecords(t); // every write starts from the same two records
            const QStringList before = firstTexts(t);

            actAs(c.role);
            const StoreError e = write(t, kind);
            const bool allowed = kind == Kind::RemoveOld ? c.removesOldData && c.writable.count(t)
                                                         : c.writable.count(t) > 0;
            // The history of the orders is appended to, never edited, whoever asks.
            const bool neverEdited =
                t == Table::Istorija && (kind == Kind::Put || kind == Kind::Remove);
            if (allowed && neverEdited) {
                EXPECT_EQ(e.code, Err::AccessDenied) << describe(e).toStdString();
                EXPECT_EQ(firstTexts(t), before);
            } else if (allowed) {
                EXPECT_EQ(e.code, 0) << describe(e).toStdString();
                EXPECT_NE(firstTexts(t), before);
            } else {
                EXPECT_EQ(e.code, Err::NoRight);
                EXPECT_EQ(e.text, refusalWords(kind) + QLatin1String(tableDef(t).label));
                EXPECT_EQ(firstTexts(t), before);
            }
        }
        actAs(Role::Unrestricted);
        ASSERT_EQ(store.close(t), 0);
    }
}

// A refused write inside a transaction leaves the transaction to its writer, who rolls it
// back: nothing of it stays, and the next transaction begins as usual.
TEST(RightsInATransaction, ARefusedWriteIsRolledBackWithTheWholeTransaction) {
    for (const RoleCase& c : roleCases) {
        if (c.writable.count(Table::Nastroj))
            continue; // may write the settings: nothing is refused
        SCOPED_TRACE(c.name);
        actAs(Role::Unrestricted);
        WorkDir dir;
        Store& store = Store::instance();
        for (Table t : {Table::Prais, Table::Nastroj}) {
            ASSERT_EQ(store.create(t), 0);
            ASSERT_EQ(store.open(t), 0);
        }
        actAs(c.role);
        ASSERT_EQ(store.begin({Table::Prais, Table::Nastroj}, 2000), 0);
        Record line = sample(Table::Prais, 1);
        EXPECT_EQ(store.add(line).code, c.writable.count(Table::Prais) ? 0 : Err::NoRight);
        Record setting = sample(Table::Nastroj, 1);
        EXPECT_EQ(store.add(setting).code, Err::NoRight);
        ASSERT_EQ(store.rollback(), 0);
        EXPECT_EQ(recordCount(store, Table::Prais), 0);
        EXPECT_EQ(recordCount(store, Table::Nastroj), 0);
        EXPECT_EQ(store.begin({Table::Prais}, 2000), 0);
        EXPECT_EQ(store.rollback(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EachRole, Rights, ::testing::ValuesIn(roleCases),
                         [](const auto& info) { return std::string(info.param.name); });
