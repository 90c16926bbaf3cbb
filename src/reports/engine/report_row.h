#pragma once
// What the bands of a document show: the row its run scanned. A row is a value the run
// owns: the record it read, the records its per-record step joined to it, the values
// that step computed, and the run's input, the parameters the document was started with.
// Nothing a band prints comes from a shared record buffer or a process-wide variable, so
// what other windows read or choose while the run waits for its next slice never shows
// in the document.

#include "data/globals.h"
#include "data/record.h"
#include "data/tables.h"
#include "text/decimal.h"

#include <memory>
#include <vector>

namespace lurm::reports {

// The parameters of one run: a copy of the Parameters of the window that starts the
// document, taken at the moment it starts it (the work date `data`, the period `dn` to
// `dk`, the shop `mag`, the region `reg`, the document number `nomer`, the product and
// raw-material places and the totals by place `kol`). A document that needs a value the
// windows do not keep adds a member here, and its entry function fills it.
struct ReportInput : Parameters {};

// The totals by place `kol` of a run's input added up: the pieces of every place.
Decimal totalOfPlaces(const ReportInput& input);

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
