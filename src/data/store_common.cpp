/*
 * Holds the parts of a store that do not depend on how a back end keeps its tables: building
 * errors, checking a transaction or a totals request before it starts, merging grouped rows and
 * sizing read-ahead batches. For totals, checkTotals() has to pass first, because GroupMerge
 * indexes the field list without checking; rows then go through add() one by one and finish()
 * hands the result over. Only GroupMerge and BatchSize keep state between calls.
 */
#include "data/store_common.h"

#include "data/stored_layout.h"

#include <algorithm>

namespace lurm::storage {

StoreError notOpenError(Table t) {
    return storeError(Err::NotOpen,
                      QStringLiteral("File Not Open: ") + QString::fromLatin1(tableDef(t).label));
}

StoreError recordNotFoundError() {
    return storeError(Err::RecordNotFound, QStringLiteral("Record Not Found"));
}

StoreError noMoreRecordsError() {
    return storeError(Err::NoRecord, QStringLiteral("No More Records"));
}

StoreError recordChangedError() {
    return storeError(Err::RecordChanged, QStringLiteral("Record Changed By Another Station"));
}

StoreError alreadyOpenError() {
    return storeError(Err::AlreadyOpen, QStringLiteral("File Already Open"));
}

StoreError transactionError(const QString& why) {
    return storeError(Err::Transaction, QStringLiteral("Transaction Error: ") + why);
}

StoreError valueError(const Record& rec) {
    const QString name = misfitField(rec);
    if (name.isEmpty())
        return {};
    return storeError(Err::ValueTooLarge, QStringLiteral("Value Does Not Fit ") + name);
}

StoreError checkBegin(std::span<const Table> tables, bool inTransaction,
                      const std::function<bool(Table)>& isOpen, const HeldTables& held,
                      std::vector<Table>& order) {
    order.assign(tables.begin(), tables.end());
    if (inTransaction)
        return transactionError(QStringLiteral("a transaction is already active"));
    // Sorting has to come first, because std::unique drops only neighbouring duplicates: tables 5,
    // 2, 5 become 2, 5. When a transaction is already active, the return above leaves the order
    // unsorted.
    std::ranges::sort(order);
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (Table t : order)
        if (!isOpen(t))
            return notOpenError(t);
    return held.refusal(order);
}

namespace {

bool numeric(const FieldDef& f) {
    return f.type == FieldType::Byte || f.type == FieldType::Long || f.type == FieldType::Decimal;
}

// Records group by a text, or by a day or a whole number (a chart's days).
bool groupable(const FieldDef& f) {
    return f.type == FieldType::String || f.type == FieldType::Date || f.type == FieldType::Long;
}

} // namespace

StoreError checkTotals(Table t, int groupField, int sumField) {
    const TableDef& def = tableDef(t);
    const int fields = int(def.fields.size());
    // The range tests stand first so that short-circuiting keeps a bad index from reaching
    // def.fields. A field with more than one element is refused on either side, and a Byte field
    // can be summed but not grouped by.
    if (groupField < 0 || groupField >= fields || sumField < 0 || sumField >= fields ||
        !groupable(def.fields[groupField]) || def.fields[groupField].elements != 1 ||
        !numeric(def.fields[sumField]) || def.fields[sumField].elements != 1)
        return storeError(Err::Internal, QStringLiteral("Store Error: no such totals"));
    return {};
}

bool groupsByFoldedCopy(Table t, int groupField, bool folded) {
    return folded && std::ranges::count(foldedFields(t), groupField) > 0;
}

// Merging is needed only when folded groups are wanted and the query had no folded copy to group
// by; otherwise the rows arrive as final groups.
GroupMerge::GroupMerge(Table t, int groupField, int sumField, bool folded)
    : m_merge(folded && !groupsByFoldedCopy(t, groupField, folded)) {
    const FieldDef& sum = tableDef(t).fields[sumField];
    // Byte and Long sums are whole units, scale 0; for a decimal field with two decimals, 1250
    // units stand for 12.50.
    m_scale = sum.type == FieldType::Decimal ? sum.decimals : 0;
}

void GroupMerge::add(const QString& group, std::int64_t sumUnits, std::int64_t count) {
    const QString value = m_merge ? foldKey(group) : group;
    const Decimal sum = Decimal::fromUnits(sumUnits, m_scale);
    m_records += count;
    // When merging, rows whose texts differ only in case meet here: "Abc" with 3 records and "ABC"
    // with 2 end as one group of 5.
    auto it = std::ranges::find(m_groups, value, &GroupSum::value);
    if (it == m_groups.end()) {
        m_groups.push_back({value, sum, count});
        return;
    }
    it->sum = it->sum + sum;
    it->count += count;
}

void GroupMerge::finish(std::vector<GroupSum>& out, std::int64_t& records) {
    // Folding can change how the texts compare, so the query's order no longer holds; unmerged
    // groups keep the order they came in.
    if (m_merge)
        std::ranges::sort(m_groups, {}, &GroupSum::value);
    out = std::move(m_groups);
    records = m_records;
    // A moved-from vector has no guaranteed content, so it is cleared explicitly, and the next use
    // starts from no groups and a zero count.
    m_groups.clear();
    m_records = 0;
}

// Successive calls give 21, 40, 80, 160, 256 and then stay at 256; with a quick scan they go on
// through 320, 640 and 1280 to 2048. Doubling starts from 20, not from the 21 handed out first.
// The flag caps the following batch, not the one returned now.
int BatchSize::take(bool quickScan) {
    const int now = next();
    if (m_started)
        m_next = std::min(m_next * 2, quickScan ? largestQuickScan : largest);
    else
        m_next = std::min(first * 2, quickScan ? largestQuickScan : largest);
    m_started = true;
    return now;
}

} // namespace lurm::storage
