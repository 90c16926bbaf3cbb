#include "reports/engine/report_row.h"

#include <algorithm>

namespace lurm::reports {

Decimal totalOfPlaces(const ReportInput& input) {
    Decimal sum;
    for (int k = 1; k <= placeCount; ++k)
        sum += input.kol[k];
    return sum;
}

ReportRow::ReportRow(Table scanned, std::shared_ptr<const ReportInput> input)
    : record(scanned), m_input(input ? std::move(input) : std::make_shared<const ReportInput>()) {}

const Record& ReportRow::joined(Table t) const {
    for (const Record& r : m_joined)
        if (r.table() == t)
            return r;
    // Nothing joined: the cleared record of the table, as a failed look-up leaves it.
    static const std::vector<Record> cleared = [] {
        std::vector<Record> records;
        for (int i = 0; i < tableCount; ++i)
            records.emplace_back(Table(i));
        return records;
    }();
    return cleared[std::size_t(t)];
}

Record& ReportRow::join(Table t) {
    for (Record& r : m_joined)
        if (r.table() == t) {
            r.clear();
            return r;
        }
    return m_joined.emplace_back(t);
}

Decimal ReportRow::value(int index) const {
    return index >= 0 && index < int(m_values.size()) ? m_values[std::size_t(index)] : Decimal();
}

void ReportRow::setValue(int index, Decimal value) {
    if (index < 0)
        return;
    if (index >= int(m_values.size()))
        m_values.resize(std::size_t(index) + 1);
    m_values[std::size_t(index)] = value;
}

void ReportRow::clearValues() {
    std::fill(m_values.begin(), m_values.end(), Decimal());
}

} // namespace lurm::reports
