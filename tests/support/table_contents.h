#pragma once
// Every record of a table in stored order, each as the text of its values: for tests
// that compare two stores (a migration's, a backup's) record by record.

#include "data/record.h"
#include "data/store.h"
#include "store_printing.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <tuple>
#include <variant>

namespace lurm::test {

inline QStringList tableContents(Store& store, Table t) {
    QStringList out;
    const bool wasOpen = store.isOpen(t);
    if (!wasOpen)
        if (const StoreError e = store.open(t); e.failed())
            return {QStringLiteral("cannot open: ") + describe(e)};
    std::unique_ptr<Cursor> records = store.cursor(t, 0, {});
    Record r(t);
    if (records->set() == 0)
        while (records->next(r) == 0) {
            QStringList values;
            for (int slot = 0; slot < r.slotCount(); ++slot)
                values << std::visit(
                    [](const auto& v) { return QVariant::fromValue(v).toString(); }, r.slot(slot));
            out << values.join(QLatin1Char('|'));
        }
    if (!wasOpen)
        std::ignore = store.close(t);
    return out;
}

} // namespace lurm::test
