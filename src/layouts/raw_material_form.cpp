// Raw-material form. The long prompt of the name stands above its field, so that the
// field can show the whole name.
#include "layouts/form_windows.h"

namespace lurm::layout {

Window rawMaterialForm() {
    Window w = formWindow(QStringLiteral("LURM036"), QStringLiteral("Update the syrje File"),
                          QSize(184, 76), QStringLiteral("SyrjeUp"), QRect(4, 4, 176, 50));
    w.controls.push_back(
        entry(3, QRect(102, 10, 18, 10), QStringLiteral("@n2"), QStringLiteral("SYR:N"), 4));
    w.controls.push_back(prompt(4, QStringLiteral("Порядковый номер:"), QRect(10, 11, 90, 10)));
    w.controls.push_back(prompt(5, QStringLiteral("Наименование сырья:"), QRect(10, 25, 100, 10)));
    w.controls.push_back(
        entry(6, QRect(10, 36, 112, 10), QStringLiteral("@s20"), QStringLiteral("SYR:SYRJE"), 5));
    addFormButtons(w, 7);
    return w;
}

} // namespace lurm::layout
