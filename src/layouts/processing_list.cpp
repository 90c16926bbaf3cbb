// LURM021: the processing of the day's orders. The order lines of the work date in shop
// order, "ВСЕГО :" with their number under the list and the pieces returned that day
// beside it, and the six buttons that print the day's documents. The update buttons are
// there but hidden. Under the count, a line tells what changed after the day closed and
// which printed documents that left out of date.

#include "layouts/processing_list.h"

#include "layouts/controls.h"
#include "layouts/list_windows.h"

namespace lurm::layout {

namespace {

constexpr int countPrompt = 14;
constexpr int returnsPrompt = 16;
constexpr int closeButton = 19; // the highest number, after the line of late changes

} // namespace

Window processingList() {
    Window w = listWindow(
        {.module = QStringLiteral("LURM021"),
         .caption = QStringLiteral("Обработка заявок на хлебобулочные изделия"),
         .window = {277, 236},
         .list = {243, 140},
         .format = QStringLiteral("85L(2)|M~Магазин~C(0)@s20@107L(2)|M~Изделие~C(0)@s25@"
                                  "33C(0)|M~Кол-во~C(0)@n4b@"),
         .section = QStringLiteral("ZajToday"),
         .extraButtons = {QStringLiteral("Накладная"), QStringLiteral("Накладные"),
                          QStringLiteral("Счет -фактура"), QStringLiteral("Счета -фактуры"),
                          QStringLiteral("Заявка на сырье"), QStringLiteral("Продолжение")}});
    // The update buttons stay hidden; the document buttons stand in two rows of three
    // under the count, and Close keeps the highest number.
    const int listBottom = 10 + 140;
    for (Control& c : w.controls) {
        if (c.number >= 2 && c.number <= 5)
            c.hidden = true;
        if (c.number >= 6 && c.number <= 11) {
            const int k = c.number - 6;
            c.rect = QRect(17 + (k % 3) * 82, listBottom + 30 + (k / 3) * 18, 78, 14);
        }
        if (c.kind == Kind::Button && c.text == QStringLiteral("Закрыть"))
            c.number = closeButton;
    }
    w.controls.push_back(
        prompt(countPrompt, QStringLiteral("ВСЕГО :"), QRect(150, listBottom + 6, 36, 10)));
    w.controls.push_back(display(processingCount, QRect(188, listBottom + 6, 30, 10),
                                 QStringLiteral("@n4b"), QString(), countPrompt));
    w.controls.push_back(
        prompt(returnsPrompt, QStringLiteral("Возвраты дня :"), QRect(17, listBottom + 6, 60, 10)));
    w.controls.push_back(display(processingReturns, QRect(79, listBottom + 6, 40, 10),
                                 QStringLiteral("@n6b"), QString(), returnsPrompt));
    // Between the count and the buttons: empty while nothing changed after the close.
    w.controls.push_back(
        prompt(processingLateNote, QString(), QRect(17, listBottom + 18, 246, 10)));
    return w;
}

} // namespace lurm::layout
