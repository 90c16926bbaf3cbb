#include "layouts/dialog_windows.h"

namespace lurm::layout {

Window dialogWindow(const QString& module, const QString& caption, QSize size,
                    const QString& section, QPoint position) {
    Window w;
    w.module = module;
    w.name = QStringLiteral("P1$WINDOW");
    w.caption = caption;
    w.size = size;
    w.position = position;
    w.section = section;
    return w;
}

Control hiddenOkButton(int number, QRect rect) {
    Control c = button(number, QStringLiteral("OK"), rect);
    c.hidden = true;
    return c;
}

Control confirmButton(int number, QRect rect) {
    Control c = button(number, QStringLiteral("Ввод"), rect);
    c.isDefault = true;
    return c;
}

} // namespace lurm::layout
