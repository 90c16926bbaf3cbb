#include "data/integrity.h"

#include "data/open.h"
#include "data/record.h"
#include "data/slowdown.h"
#include "data/store.h"
#include "data/warnings.h"

#include <optional>
#include <tuple>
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

// A failure found inside a transaction, with the error of the step that failed; the
// warning is shown once the transaction has been rolled back, so that no lock is held
// while it is open.
struct Failure {
    Warning warning;
    StoreError error;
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
    StoreError read = rows.setAt(first);
    while (!read.failed()) {
        read = rows.next(row);
        if (read.failed())
            break;
        const Row kind = classify(c, parent, row);
        if (kind == Row::Past)
            return std::nullopt;
        if (kind == Row::Child)
            if (StoreError e = Store::instance().remove(row); e.failed())
                return Failure{Warning::DeleteError, e, wordOf(c.child)};
    }
    if (read.code == Err::NoRecord)
        return std::nullopt;
    return Failure{Warning::ReadError, read, wordOf(c.child)};
}

// Deletes the record at `position` and its child rows inside the running transaction,
// then writes the rows of `afterwards`.
std::optional<Failure> deleteInTransaction(Table t, std::int64_t position,
                                           const SaveAlongside& afterwards) {
    Store& store = Store::instance();
    Record rec(t);
    if (StoreError e = store.reget(rec, position); e.failed())
        return Failure{Warning::DeleteError, e, wordOf(t)};
    if (const Cascade* c = cascadeOf(t)) {
        slowdown::pause(slowdown::Point::OrderSave);
        if (auto failure = deleteChildren(*c, rec))
            return failure;
    }
    StoreError e = store.remove(rec);
    if (!e.failed() && afterwards.isSet())
        if (StoreError written = afterwards.write(rec); written.failed())
            return Failure{Warning::DeleteError, written, afterwards.word};
    if (!e.failed())
        e = store.commit();
    if (e.failed())
        return Failure{Warning::DeleteError, e, wordOf(t)};
    return std::nullopt;
}

StoreError beginOn(Table t, const std::vector<Table>& further) {
    std::vector<Table> tables{t};
    if (const Cascade* c = cascadeOf(t))
        tables.push_back(c->child);
    tables.insert(tables.end(), further.begin(), further.end());
    return Store::instance().begin(tables, transactionWaitMs);
}

// What failed is already known; a rollback that fails as well (the connection lost)
// leaves nothing behind either, so its own error is not shown on top.
void rollbackIfOpen() {
    if (Store::instance().inTransaction())
        std::ignore = Store::instance().rollback();
}

// Takes a named Failure: this compiler destroys a braced temporary in a co_await
// expression twice.
QCoro::Task<int> failed(const Failure& f) {
    rollbackIfOpen();
    co_await warn(f.warning, f.error, f.name, f.second);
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
    co_await warn(Warning::ChangedElsewhere, {});
    Store& store = Store::instance();
    // Watched before it is re-read, so that the version read is the one compared.
    std::ignore = store.watch(rec);
    if (StoreError e = store.reget(rec, position); e.failed()) {
        co_await warn(Warning::ReadError, e, wordOf(rec.table()));
        co_return Integrity::Failed;
    }
    co_return Integrity::Changed;
}

} // namespace

StoreError deleteDependentRows(const Record& parent) {
    const Cascade* c = cascadeOf(parent.table());
    if (!c)
        return {};
    if (auto failure = deleteChildren(*c, parent))
        return failure->error;
    return {};
}

QCoro::Task<int> deleteRecord(const Record& rec) {
    static const SaveAlongside nothing;
    co_return co_await deleteRecord(rec, nothing);
}

QCoro::Task<int> deleteRecord(const Record& rec, const SaveAlongside& afterwards) {
    const Table t = rec.table();
    const std::int64_t position = rec.rowId();
    TableUse children(childrenOf(t));
    co_await children.open();
    if (StoreError e = beginOn(t, afterwards.tables); e.failed()) {
        const Failure cannotBegin{Warning::TransactionError, e, QStringLiteral("Delete"),
                                  wordOf(t)};
        co_return co_await failed(cannotBegin);
    }
    if (auto failure = deleteInTransaction(t, position, afterwards))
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
    if (StoreError e = store.begin(withAlongside(t, alongside), transactionWaitMs); e.failed()) {
        const Failure cannotBegin{Warning::TransactionError, e, QStringLiteral("Update"),
                                  wordOf(t)};
        co_return co_await failed(cannotBegin);
    }
    const std::int64_t position = rec.rowId();
    if (StoreError e = store.put(rec); e.failed()) {
        if (e.code == Err::RecordChanged)
            co_return co_await showOtherVersion(rec, position);
        const Failure notWritten{Warning::UpdateError, e, wordOf(t)};
        co_return co_await failed(notWritten);
    }
    if (alongside.isSet())
        if (StoreError e = alongside.write(rec); e.failed()) {
            const Failure rowsNotWritten{Warning::UpdateError, e, alongside.word};
            co_return co_await failed(rowsNotWritten);
        }
    if (StoreError e = store.commit(); e.failed()) {
        const Failure notCommitted{Warning::UpdateError, e, wordOf(t)};
        co_return co_await failed(notCommitted);
    }
    co_return Integrity::Done;
}

QCoro::Task<int> updateRecord(Record& rec) {
    static const SaveAlongside nothing;
    co_return co_await updateRecord(rec, nothing);
}

StoreError addRecord(Record& rec, const SaveAlongside& alongside) {
    Store& store = Store::instance();
    const Table t = rec.table();
    if (!alongside.isSet())
        return store.add(rec);
    StoreError e = store.begin(withAlongside(t, alongside), transactionWaitMs);
    if (!e.failed())
        e = store.add(rec);
    if (!e.failed())
        e = alongside.write(rec);
    if (!e.failed())
        e = store.commit();
    if (e.failed()) {
        rollbackIfOpen();
        rec.setIdentity(0, 0); // nothing was stored
    }
    return e;
}

} // namespace lurm
