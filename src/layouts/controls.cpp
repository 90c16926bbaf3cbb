#include "layouts/controls.h"

namespace lurm::layout {

namespace {

Control control(int number, Kind kind, QRect rect) {
    Control c;
    c.number = number;
    c.kind = kind;
    c.rect = rect;
    return c;
}

Control bound(int number, Kind kind, QRect rect, const QString& bind, int promptNumber) {
    Control c = control(number, kind, rect);
    c.bind = bind;
    c.prompt = promptNumber;
    return c;
}

} // namespace

Control prompt(int number, const QString& text, QRect rect) {
    Control c = control(number, Kind::Prompt, rect);
    c.text = text;
    return c;
}

Control entry(int number, QRect rect, const QString& picture, const QString& bind,
              int promptNumber) {
    Control c = bound(number, Kind::Entry, rect, bind, promptNumber);
    c.picture = picture;
    return c;
}

Control button(int number, const QString& text, QRect rect) {
    Control c = control(number, Kind::Button, rect);
    c.text = text;
    return c;
}

Control check(int number, QRect rect, const QString& bind, int promptNumber) {
    return bound(number, Kind::Check, rect, bind, promptNumber);
}

Control optionGroup(int number, const QString& title, QRect rect, const QString& bind) {
    Control c = bound(number, Kind::OptionGroup, rect, bind, 0);
    c.text = title;
    return c;
}

Control radio(int number, const QString& text, QRect rect, int group) {
    Control c = control(number, Kind::Radio, rect);
    c.text = text;
    c.parent = group;
    return c;
}

Control display(int number, QRect rect, const QString& picture, const QString& bind,
                int promptNumber) {
    Control c = bound(number, Kind::Text, rect, bind, promptNumber);
    c.picture = picture;
    return c;
}

void addPanel(Window& window, QRect rect, int sheetNumber, int tabNumber) {
    window.controls.push_back(control(sheetNumber, Kind::Sheet, rect));
    Control tab = control(tabNumber, Kind::Tab, QRect());
    tab.parent = sheetNumber;
    window.controls.push_back(tab);
}

} // namespace lurm::layout
