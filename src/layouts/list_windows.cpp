#include "layouts/list_windows.h"

#include "layouts/controls.h"

namespace lurm::layout {

namespace {

constexpr int margin = 4;
constexpr int buttonHeight = 14;
constexpr int gap = 4;

Control hiddenButton(int number, const QString& text, QRect rect) {
    Control c = button(number, text, rect);
    c.hidden = true;
    return c;
}

} // namespace

Window listWindow(const ListWindowSpec& spec) {
    Window w;
    w.module = spec.module;
    w.name = QStringLiteral("P1$QUICKWINDOW");
    w.caption = spec.caption;
    w.size = spec.window;
    w.section = spec.section;

    const int listX = (spec.window.width() - spec.list.width()) / 2;
    const int listY = 10;
    const int buttonsY = listY + spec.list.height() + 6;
    const int sheetBottom = buttonsY + buttonHeight + 4;
    const int closeY = spec.window.height() - buttonHeight - 6;

    Control list;
    list.number = 1;
    list.kind = Kind::List;
    list.rect = QRect(listX, listY, spec.list.width(), spec.list.height());
    list.format = spec.format;
    list.tip = QStringLiteral("Browsing Records");
    w.controls.push_back(list);

    int next = 2;
    if (spec.kind == ListWindowSpec::Kind::Update) {
        // Four buttons in a row under the list; Select only shows when picking.
        const int width = (spec.list.width() - 3 * gap) / 4;
        const QString texts[] = {spec.selectText, QStringLiteral("Добавить"),
                                 QStringLiteral("Изменить"), QStringLiteral("Удалить")};
        for (int i = 0; i < 4; ++i)
            w.controls.push_back(button(
                next++, texts[i], QRect(listX + i * (width + gap), buttonsY, width, buttonHeight)));
    } else {
        const int width = spec.kind == ListWindowSpec::Kind::Pick ? 106 : 60;
        w.controls.push_back(
            button(next++, spec.selectText,
                   QRect((spec.window.width() - width) / 2, buttonsY, width, buttonHeight)));
        if (spec.kind == ListWindowSpec::Kind::Pick)
            for (const QString& text : {QStringLiteral("Добавить"), QStringLiteral("Изменить"),
                                        QStringLiteral("Удалить")})
                w.controls.push_back(
                    hiddenButton(next++, text, QRect(listX, buttonsY, 40, buttonHeight)));
    }
    // Extra buttons share the Close row, from the left.
    int extraX = margin + 2;
    for (const QString& text : spec.extraButtons) {
        const int width = int(text.size()) * 4 + 12;
        w.controls.push_back(button(next++, text, QRect(extraX, closeY, width, buttonHeight)));
        extraX += width + gap;
    }

    const int sheetNumber = next++;
    const int tabNumber = next++;
    addPanel(w, QRect(margin, margin, spec.window.width() - 2 * margin, sheetBottom - margin),
             sheetNumber, tabNumber);

    w.controls.push_back(
        button(next, QStringLiteral("Закрыть"),
               QRect(spec.window.width() - margin - 2 - 45, closeY, 45, buttonHeight)));
    return w;
}

} // namespace lurm::layout
