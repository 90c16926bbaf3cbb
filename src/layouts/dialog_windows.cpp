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

Control prompt(int number, const QString& text, QRect rect) {
    Control c;
    c.number = number;
    c.kind = Kind::Prompt;
    c.text = text;
    c.rect = rect;
    return c;
}

Control entry(int number, QRect rect, const QString& picture, const QString& bind,
              int promptNumber) {
    Control c;
    c.number = number;
    c.kind = Kind::Entry;
    c.rect = rect;
    c.picture = picture;
    c.bind = bind;
    c.prompt = promptNumber;
    return c;
}

Control button(int number, const QString& text, QRect rect) {
    Control c;
    c.number = number;
    c.kind = Kind::Button;
    c.text = text;
    c.rect = rect;
    return c;
}

Control hiddenOkButton(int number, QRect rect) {
    Control c = button(number, QStringLiteral("OK"), rect);
    c.hidden = true;
    c.isDefault = true;
    return c;
}

void addPanel(Window& window, QRect rect, int sheetNumber, int tabNumber) {
    Control sheet;
    sheet.number = sheetNumber;
    sheet.kind = Kind::Sheet;
    sheet.rect = rect;
    window.controls.push_back(sheet);
    Control tab;
    tab.number = tabNumber;
    tab.kind = Kind::Tab;
    tab.parent = sheetNumber;
    window.controls.push_back(tab);
}

} // namespace lurm::layout
