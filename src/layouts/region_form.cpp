// Region form.
#include "layouts/form_windows.h"

namespace lurm::layout {

Window regionForm() {
    Window w = formWindow(QStringLiteral("LURM030"), QStringLiteral("Update the region File"),
                          QSize(153, 56), QStringLiteral("RegionUp"), QRect(4, 4, 145, 30));
    w.controls.push_back(prompt(3, QStringLiteral("Район:"), QRect(9, 14, 28, 10)));
    w.controls.push_back(
        entry(4, QRect(38, 13, 107, 10), QStringLiteral("@s20"), QStringLiteral("REG:REGION"), 3));
    addFormButtons(w, 5);
    return w;
}

} // namespace lurm::layout
