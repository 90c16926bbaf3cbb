#include "screens/window_documents.h"

#include "engine/bound_values.h"
#include "orders/orders.h"
#include "shell/windows.h"
#include "text/picture.h"

namespace lurm {

std::function<void()> startWithSnapshot(const Parameters* window, WindowDocument document) {
    return [window, document] {
        const Parameters snapshot = *window;
        startScreen([document, snapshot] { return document(snapshot); });
    };
}

StoreError recomputeTotals(LayoutWindow& list, Parameters& window, const Filter& lines,
                           int countControl, const QString& countPicture) {
    orders::PlaceTotals totals;
    if (StoreError e = orders::totalLines(lines, window, totals); e.failed())
        return e;
    for (int i = 1; i <= placeCount; ++i)
        window.kol[i] = totals.quantity[i];
    if (countControl)
        showText(list, countControl, format(*Picture::parse(countPicture), totals.lines));
    return {};
}

QString dayText(std::int64_t day) {
    return format(*Picture::parse(QStringLiteral("@d6.")), day).trimmed();
}

} // namespace lurm
