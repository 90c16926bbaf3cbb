#include "layouts/form_windows.h"

namespace lurm::layout {

namespace {

constexpr int buttonWidth = 40;
constexpr int buttonHeight = 14;
constexpr int margin = 4;

} // namespace

Window formWindow(const QString& module, const QString& caption, QSize size, const QString& section,
                  QRect panel) {
    Window w;
    w.module = module;
    w.name = QStringLiteral("P1$QUICKWINDOW");
    w.caption = caption;
    w.size = size;
    w.section = section;
    Control sheet;
    sheet.number = 1;
    sheet.kind = Kind::Sheet;
    sheet.rect = panel;
    w.controls.push_back(sheet);
    Control tab;
    tab.number = 2;
    tab.kind = Kind::Tab;
    tab.parent = 1;
    w.controls.push_back(tab);
    return w;
}

Control formPrompt(int number, const QString& text, QRect rect) {
    Control c;
    c.number = number;
    c.kind = Kind::Prompt;
    c.text = text;
    c.rect = rect;
    return c;
}

Control formEntry(int number, QRect rect, const QString& picture, const QString& bind,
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

Control formCheck(int number, QRect rect, const QString& bind, int promptNumber) {
    Control c;
    c.number = number;
    c.kind = Kind::Check;
    c.rect = rect;
    c.bind = bind;
    c.prompt = promptNumber;
    return c;
}

Control formOptionGroup(int number, const QString& title, QRect rect, const QString& bind) {
    Control c;
    c.number = number;
    c.kind = Kind::OptionGroup;
    c.text = title;
    c.rect = rect;
    c.bind = bind;
    return c;
}

Control formRadio(int number, const QString& text, QRect rect, int group) {
    Control c;
    c.number = number;
    c.kind = Kind::Radio;
    c.text = text;
    c.rect = rect;
    c.parent = group;
    return c;
}

Control formDisplay(int number, QRect rect, const QString& picture, const QString& bind,
                    int promptNumber) {
    Control c;
    c.number = number;
    c.kind = Kind::Text;
    c.rect = rect;
    c.picture = picture;
    c.bind = bind;
    c.prompt = promptNumber;
    return c;
}

void addFormButtons(Window& window, int okNumber) {
    const int y = window.size.height() - margin - buttonHeight;
    const int cancelX = window.size.width() - margin - buttonWidth;
    const int okX = cancelX - margin - buttonWidth;
    Control ok;
    ok.number = okNumber;
    ok.kind = Kind::Button;
    ok.text = QStringLiteral("Ввод");
    ok.rect = QRect(okX, y, buttonWidth, buttonHeight);
    ok.isDefault = true;
    window.controls.push_back(ok);
    Control cancel = ok;
    cancel.number = okNumber + 1;
    cancel.text = QStringLiteral("Отмена");
    cancel.rect = QRect(cancelX, y, buttonWidth, buttonHeight);
    cancel.isDefault = false;
    window.controls.push_back(cancel);
}

} // namespace lurm::layout
