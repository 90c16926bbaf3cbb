// One day without delivery: a shop (none: the whole bakery), the first and last day of a
// holiday or pause, or instead a weekday (1 Monday .. 7 Sunday) without delivery every
// week, and the reason.

#include "layouts/form_windows.h"

namespace lurm::layout {

Window noDeliveryForm() {
    Window w = formWindow(QStringLiteral("LURM064"), QStringLiteral("Update the NeVyvoz File"),
                          QSize(250, 118), QStringLiteral("NeVyvozUp"), QRect(4, 4, 242, 92));
    const FormColumns columns{9, 80, 92};
    addPromptedEntry(w, columns, 12, 4, 3, QStringLiteral("Магазин (пусто — все):"), 92,
                     QStringLiteral("@s20"), QStringLiteral("NEV:MAGAZIN"));
    addPromptedEntry(w, columns, 27, 6, 5, QStringLiteral("С:"), 48, QStringLiteral("@d6."),
                     QStringLiteral("NEV:NACH"));
    addPromptedEntry(w, columns, 42, 8, 7, QStringLiteral("По:"), 48, QStringLiteral("@d6."),
                     QStringLiteral("NEV:KON"));
    addPromptedEntry(w, columns, 57, 10, 9, QStringLiteral("Или день недели (1-7):"), 16,
                     QStringLiteral("@n1b"), QStringLiteral("NEV:DEN"));
    addPromptedEntry(w, columns, 72, 12, 11, QStringLiteral("Причина:"), 140,
                     QStringLiteral("@s30"), QStringLiteral("NEV:PRICH"));
    addFormButtons(w, 13);
    return w;
}

} // namespace lurm::layout
