#include "data/integrity.h"

#include "data/open.h"
#include "data/record.h"
#include "data/store.h"
#include "data/warnings.h"

#include <optional>
#include <utility>

namespace lurm {
namespace {

// A parent table whose rows own rows of a child table: deleting the parent deletes
// every child row whose link fields hold the parent's values.
struct Cascade {
    Table child;
    int childKey; // the child key that starts with the link fields, in link order
    std::vector<std::pair<int, int>> links; // parent field, child field
};

const Cascade* cascadeOf(Table parent) {
    static const Cascade recipeLines{Table::Nerecept, NER::LUR_KEY, {{REC::LURM, NER::LURM}}};
    static const Cascade orderLines{
        Table::Prais, PRA::MAG_KEY, {{NEZ::MAGAZIN, PRA::MAGAZIN}, {NEZ::DATA, PRA::DATA}}};
    switch (parent) {
    case Table::Recept:
        return &recipeLines;
    case Table::Nezaj:
        return &orderLines;
    default:
        return nullptr;
    }
}

QString wordOf(Table t) {
    return QString::fromLatin1(tableDef(t).word);
}

// A failure found inside a transaction: the error is already saved; the warning is shown
// once the transaction has been rolled back, so that no lock is held while it is open.
struct Failure {
    Warning warning;
    QString name;
    QString second = {};
};

bool isText(const Record& r, int field) {
    return r.def().fields[field].type == FieldType::String;
}

bool sameExactly(const Record& a, int fa, const Record& b, int fb) {
    return isText(a, fa) ? a.text(fa) == b.text(fb) : a.number(fa) == b.number(fb);
}

// Equal as key values: the keys fold text to one letter case.
bool sameIgnoringCase(const Record& a, int fa, const Record& b, int fb) {
    return isText(a, fa) ? a.text(fa).toUpper() == b.text(fb).toUpper()
                         : a.number(fa) == b.number(fb);
}

// How a child row read in key order stands to the parent.
enum class Row {
    Child,    // its links hold exactly the parent's values: it goes with the parent
    CaseTwin, // same key value, but a name differs in letter case: another parent's row
    Past,     // the key has moved past the parent's value: no further child follows
};

Row classify(const Cascade& c, const Record& parent, const Record& row) {
    bool exact = true;
    for (const auto& [parentField, childField] : c.links) {
        if (!sameIgnoringCase(parent, parentField, row, childField))
            return Row::Past;
        exact = exact && sameExactly(parent, parentField, row, childField);
    }
    return exact ? Row::Child : Row::CaseTwin;
}

// Deletes the child rows of `parent` inside the running transaction. The key orders
// names without regard to case, so rows of a name that differs only in case may come
// before or between the real children; they are passed over, not taken for the end.
std::optional<Failure> deleteChildren(const Cascade& c, const Record& parent) {
    Record first(c.child);
    for (const auto& [parentField, childField] : c.links)
        first.setSlot(first.def().slotOf(childField),
                      parent.slot(parent.def().slotOf(parentField)));
    View rows(c.child, c.childKey);
    Record row(c.child);
    int code = rows.setAt(first);
    while (code == Err::None) {
        code = rows.next(row);
        if (code != Err::None)
            break;
        const Row kind = classify(c, parent, row);
        if (kind == Row::Past)
            return std::nullopt;
        if (kind == Row::Child && Store::instance().remove(row) != Err::None) {
            saveCurrentError();
            return Failure{Warning::DeleteError, wordOf(c.child)};
        }
    }
    if (code == Err::NoRecord)
        return std::nullopt;
    saveCurrentError();
    return Failure{Warning::ReadError, wordOf(c.child)};
}

// Deletes the record at `position` and its child rows inside the running transaction.
std::optional<Failure> deleteInTransaction(Table t, std::int64_t position) {
    Store& store = Store::instance();
    Record rec(t);
    if (store.reget(rec, position) != Err::None) {
        saveCurrentError();
        return Failure{Warning::DeleteError, wordOf(t)};
    }
    if (const Cascade* c = cascadeOf(t))
        if (auto failure = deleteChildren(*c, rec))
            return failure;
    if (store.remove(rec) != Err::None || store.commit() != Err::None) {
        saveCurrentError();
        return Failure{Warning::DeleteError, wordOf(t)};
    }
    return std::nullopt;
}

int beginOn(Table t) {
    Store& store = Store::instance();
    if (const Cascade* c = cascadeOf(t))
        return store.begin({t, c->child}, transactionWaitMs);
    return store.begin({t}, transactionWaitMs);
}

void rollbackIfOpen() {
    if (Store::instance().inTransaction())
        Store::instance().rollback();
}

// Takes a named Failure: this compiler destroys a braced temporary in a co_await
// expression twice.
QCoro::Task<int> failed(const Failure& f) {
    rollbackIfOpen();
    co_await warn(f.warning, f.name, f.second);
    co_return Integrity::Failed;
}

std::vector<Table> childrenOf(Table t) {
    if (const Cascade* c = cascadeOf(t))
        return {c->child};
    return {};
}

// `rec` could not be written because another station wrote it since it was read: read
// that station's version into it and compare the next save against it.
QCoro::Task<int> showOtherVersion(Record& rec, std::int64_t position) {
    rollbackIfOpen();
    co_await warn(Warning::ChangedElsewhere);
    Store& store = Store::instance();
    store.watch(rec);
    store.reget(rec, position);
    co_return Integrity::Changed;
}

} // namespace

int deleteDependentRows(const Record& parent) {
    const Cascade* c = cascadeOf(parent.table());
    if (!c)
        return Err::None;
    if (deleteChildren(*c, parent))
        return savedError().code;
    return Err::None;
}

QCoro::Task<int> deleteRecord(const Record& rec) {
    const Table t = rec.table();
    const std::int64_t position = rec.rowId();
    TableUse children(childrenOf(t));
    co_await children.open();
    if (beginOn(t) != Err::None) {
        saveCurrentError();
        const Failure cannotBegin{Warning::TransactionError, QStringLiteral("Delete"), wordOf(t)};
        co_return co_await failed(cannotBegin);
    }
    if (auto failure = deleteInTransaction(t, position))
        co_return co_await failed(*failure);
    co_return Integrity::Done;
}

std::vector<Table> withAlongside(Table t, const SaveAlongside& alongside) {
    std::vector<Table> tables{t};
    tables.insert(tables.end(), alongside.tables.begin(), alongside.tables.end());
    return tables;
}

QCoro::Task<int> updateRecord(Record& rec, const SaveAlongside& alongside) {
    Store& store = Store::instance();
    const Table t = rec.table();
    if (store.begin(withAlongside(t, alongside), transactionWaitMs) != Err::None) {
        saveCurrentError();
        const Failure cannotBegin{Warning::TransactionError, QStringLiteral("Update"), wordOf(t)};
        co_return co_await failed(cannotBegin);
    }
    const std::int64_t position = rec.rowId();
    if (store.put(rec) != Err::None) {
        saveCurrentError();
        if (savedError().code == Err::RecordChanged)
            co_return co_await showOtherVersion(rec, position);
        const Failure notWritten{Warning::UpdateError, wordOf(t)};
        co_return co_await failed(notWritten);
    }
    if (alongside.isSet() && alongside.write(rec) != Err::None) {
        saveCurrentError();
        const Failure rowsNotWritten{Warning::UpdateError, alongside.word};
        co_return co_await failed(rowsNotWritten);
    }
    if (store.commit() != Err::None) {
        saveCurrentError();
        const Failure notCommitted{Warning::UpdateError, wordOf(t)};
        co_return co_await failed(notCommitted);
    }
    co_return Integrity::Done;
}

QCoro::Task<int> updateRecord(Record& rec) {
    static const SaveAlongside nothing;
    co_return co_await updateRecord(rec, nothing);
}

int addRecord(Record& rec, const SaveAlongside& alongside) {
    Store& store = Store::instance();
    const Table t = rec.table();
    if (!alongside.isSet()) {
        const int code = store.add(rec);
        if (code != Err::None)
            saveCurrentError();
        return code;
    }
    int code = store.begin(withAlongside(t, alongside), transactionWaitMs);
    if (code == Err::None)
        code = store.add(rec);
    if (code == Err::None)
        code = alongside.write(rec);
    if (code == Err::None)
        code = store.commit();
    if (code != Err::None) {
        saveCurrentError();
        rollbackIfOpen();
        rec.setIdentity(0, 0); // nothing was stored
    }
    return code;
}

} // namespace lurm
