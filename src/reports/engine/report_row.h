#pragma once
// What the bands of a document show: the row its run scanned. A row is a value the run
// owns: the record it read, the records its per-record step joined to it, the values
// that step computed, and the run's input, the parameters the document was started with.
// Nothing a band prints comes from a shared record buffer or a process-wide variable, so
// what other windows read or choose while the run waits for its next slice never shows
// in the document.

#include "data/decimal.h"
#include "data/record.h"
#include "data/tables.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace lurm::reports {

// The parameters of one run, copied from the window that starts the document at the
// moment it is started: its work date, period, shop, region and document number, and
// the product and raw-material places with the day's totals by place. A document that
// needs another parameter adds a member here and has its starting window fill it.
struct ReportInput {
    std::int64_t date = 0;        // the work date (day number)
    std::int64_t periodStart = 0; // the period, for documents over several days
    std::int64_t periodEnd = 0;
    QString shop;
    QString region;
    QString number; // the document number, STRING(7)

    // Places 1..30 are elements [1..30]; element 0 is unused so that place i is [i].
    std::array<QString, placeCount + 1> products;     // product names, STRING(25)
    std::array<QString, placeCount + 1> rawMaterials; // raw-material names, STRING(20)
    std::array<QString, placeCount + 1> units;        // product units, STRING(3)
    std::array<Decimal, placeCount + 1> prices;       // product prices
    std::array<Decimal, placeCount + 1> weights;      // product weights
    std::array<Decimal, placeCount + 1> totals;       // total quantity of each product place
};

class ReportRow {
public:
    // A row of a scan of table `scanned`, with the run's `input` (none: a default input).
    explicit ReportRow(Table scanned, std::shared_ptr<const ReportInput> input = {});

    // The record the scan read.
    Record record;

    // The record of table `t` that the per-record step joined to this row; a cleared
    // record when it joined none (a look-up that found nothing leaves it so, too).
    const Record& joined(Table t) const;
    // The joined record of table `t`, cleared, for the per-record step to read into.
    Record& join(Table t);

    // The values the per-record step computed for this row, by the document's own
    // numbering; a value never set is zero.
    Decimal value(int index) const;
    void setValue(int index, Decimal value);
    // Sets every computed value back to zero, so no row shows another row's figures.
    void clearValues();

    const ReportInput& input() const { return *m_input; }
    const std::shared_ptr<const ReportInput>& sharedInput() const { return m_input; }

private:
    std::vector<Record> m_joined;
    std::vector<Decimal> m_values;
    std::shared_ptr<const ReportInput> m_input;
};

} // namespace lurm::reports
