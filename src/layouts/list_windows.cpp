#include "layouts/list_windows.h"

#include "layouts/controls.h"

#include <QCoreApplication>

namespace lurm::layout {

namespace {

constexpr int margin = 4;
constexpr int buttonHeight = 14;
constexpr int gap = 4;

Control hiddenButton(int number, const QString& text, QRect rect, Role role) {
    Control c = button(number, text, rect);
    c.hidden = true;
    c.role = role;
    return c;
}

Control roleButton(int number, const QString& text, QRect rect, Role role) {
    Control c = button(number, text, rect);
    c.role = role;
    return c;
}

} // namespace

Window listWindow(const ListWindowShape& shape) {
    Window w;
    w.module = shape.module;
    w.name = QStringLiteral("P1$QUICKWINDOW");
    w.caption = shape.caption;
    w.size = shape.window;
    w.section = shape.section;

    const int listX = (shape.window.width() - shape.list.width()) / 2;
    const int listY = 10;
    const int buttonsY = listY + shape.list.height() + 6;
    const int sheetBottom = buttonsY + buttonHeight + 4;
    const int closeY = shape.window.height() - buttonHeight - 6;

    Control list;
    list.number = 1;
    list.kind = Kind::List;
    list.rect = QRect(listX, listY, shape.list.width(), shape.list.height());
    list.format = shape.format;
    list.tip = QStringLiteral(QT_TRANSLATE_NOOP("StatusBar", "Browsing Records"));
    list.role = Role::List;
    w.controls.push_back(list);

    int next = 2;
    if (shape.kind == ListWindowShape::Kind::Update) {
        // Four buttons in a row under the list; Select only shows when picking.
        const int width = (shape.list.width() - 3 * gap) / 4;
        const QString texts[] = {shape.selectText, QStringLiteral("Добавить"),
                                 QStringLiteral("Изменить"), QStringLiteral("Удалить")};
        const Role roles[] = {Role::Select, Role::Insert, Role::Change, Role::Delete};
        for (int i = 0; i < 4; ++i)
            w.controls.push_back(roleButton(
                next++, texts[i], QRect(listX + i * (width + gap), buttonsY, width, buttonHeight),
                roles[i]));
    } else {
        const int width = shape.kind == ListWindowShape::Kind::Pick ? 106 : 60;
        w.controls.push_back(
            roleButton(next++, shape.selectText,
                       QRect((shape.window.width() - width) / 2, buttonsY, width, buttonHeight),
                       Role::Select));
        if (shape.kind == ListWindowShape::Kind::Pick) {
            const std::pair<QString, Role> hidden[] = {{QStringLiteral("Добавить"), Role::Insert},
                                                       {QStringLiteral("Изменить"), Role::Change},
                                                       {QStringLiteral("Удалить"), Role::Delete}};
            for (const auto& [text, role] : hidden)
                w.controls.push_back(
                    hiddenButton(next++, text, QRect(listX, buttonsY, 40, buttonHeight), role));
        }
    }
    // Extra buttons share the Close row, from the left.
    int extraX = margin + 2;
    for (const QString& text : shape.extraButtons) {
        const int width = int(text.size()) * 4 + 12;
        w.controls.push_back(button(next++, text, QRect(extraX, closeY, width, buttonHeight)));
        extraX += width + gap;
    }

    const int sheetNumber = next++;
    const int tabNumber = next++;
    addPanel(w, QRect(margin, margin, shape.window.width() - 2 * margin, sheetBottom - margin),
             sheetNumber, tabNumber);

    w.controls.push_back(roleButton(
        next, QStringLiteral("Закрыть"),
        QRect(shape.window.width() - margin - 2 - 45, closeY, 45, buttonHeight), Role::Close));
    return w;
}

} // namespace lurm::layout
