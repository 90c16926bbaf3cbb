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
    addPanel(w, panel, 1, 2);
    return w;
}

void addPromptedEntry(Window& window, FormColumns columns, int y, int entryNumber, int promptNumber,
                      const QString& text, int width, const QString& picture, const QString& bind) {
    window.controls.push_back(
        entry(entryNumber, QRect(columns.fieldX, y, width, 10), picture, bind, promptNumber));
    window.controls.push_back(
        prompt(promptNumber, text, QRect(columns.promptX, y + 1, columns.promptWidth, 10)));
}

void addFormButtons(Window& window, int okNumber) {
    const int y = window.size.height() - margin - buttonHeight;
    const int cancelX = window.size.width() - margin - buttonWidth;
    const int okX = cancelX - margin - buttonWidth;
    Control ok = button(okNumber, QStringLiteral("Ввод"), QRect(okX, y, buttonWidth, buttonHeight));
    ok.isDefault = true;
    ok.role = Role::Ok;
    window.controls.push_back(ok);
    Control cancel = button(okNumber + 1, QStringLiteral("Отмена"),
                            QRect(cancelX, y, buttonWidth, buttonHeight));
    cancel.role = Role::Cancel;
    window.controls.push_back(cancel);
}

} // namespace lurm::layout
