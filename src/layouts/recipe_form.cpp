// LURM016: the recipe form. The product and its yield at the top, with the weight and the
// semi-finished amount beside them; below, the thirty raw-material places in two halves
// of fifteen lines (places 1 to 15 on the left, 16 to 30 on the right), each line giving
// the raw material's name, its amount for the batch and its amount for one item.

#include "layouts/form_windows.h"

namespace lurm::layout {

namespace {

constexpr int linesPerHalf = 15;
constexpr int lineStep = 12; // one line every 12 units
constexpr int lineHeight = 10;
constexpr int headingY = 35;
constexpr int firstLineY = 47;
constexpr int halfWidth = 174;

// Columns of one half, relative to the half's left edge.
constexpr int nameX = 8, nameWidth = 76;
constexpr int amountX = 86, amountWidth = 40;
constexpr int perItemX = 130, perItemWidth = 40;

// The displays of the weight, the semi-finished amount and the item counts.
Control arialDisplay(int number, QRect rect, const QString& picture, const QString& bind,
                     int promptNumber) {
    Control c = display(number, rect, picture, bind, promptNumber);
    c.font.family = QStringLiteral("Arial Cyr");
    return c;
}

// The headings of the half that starts at `left`: "Сырье", "На" n "шт." (n = the item
// count, display `countNumber`) and "На 1 шт.", as controls `first` to `first + 3`.
void addHeadings(Window& w, int left, int first, int countNumber) {
    const int y = headingY;
    w.controls.push_back(
        prompt(first, QStringLiteral("Сырье"), QRect(left + nameX, y, nameWidth, lineHeight)));
    w.controls.push_back(
        prompt(first + 1, QStringLiteral("На"), QRect(left + amountX - 2, y, 11, lineHeight)));
    w.controls.push_back(arialDisplay(countNumber, QRect(left + amountX + 9, y, 19, lineHeight),
                                      QStringLiteral("@n4b"), QStringLiteral("REC:VYHOD1"), 0));
    w.controls.push_back(
        prompt(first + 2, QStringLiteral("шт."), QRect(left + amountX + 31, y, 14, lineHeight)));
    w.controls.push_back(prompt(first + 3, QStringLiteral("На 1 шт."),
                                QRect(left + perItemX + 4, y, perItemWidth, lineHeight)));
}

// Line k (1..30): the raw material at place k, its amount per batch (typed) and per item.
void addLine(Window& w, int k) {
    const int left = k <= linesPerHalf ? 0 : halfWidth;
    const int y = firstLineY + lineStep * ((k - 1) % linesPerHalf);
    const int name = 19 + 3 * (k - 1);
    w.controls.push_back(display(name, QRect(left + nameX, y, nameWidth, lineHeight),
                                 QStringLiteral("@s20"), QStringLiteral("syr[%1]").arg(k), 0));
    w.controls.push_back(entry(name + 1, QRect(left + amountX, y, amountWidth, lineHeight),
                               QStringLiteral("@n6.2b"), QStringLiteral("REC:RAS[%1]").arg(k),
                               name));
    w.controls.push_back(display(name + 2, QRect(left + perItemX, y, perItemWidth, lineHeight),
                                 QStringLiteral("@n6.4b"), QStringLiteral("REC:RASST[%1]").arg(k),
                                 0));
}

} // namespace

Window recipeForm() {
    Window w = formWindow(QStringLiteral("LURM016"), QStringLiteral("Рецепт"), QSize(357, 251),
                          QStringLiteral("ReceptUp"), QRect(3, 3, 351, 227));

    // The product and its yield, and what they give.
    w.controls.push_back(prompt(3, QStringLiteral("Изд.х/б:"), QRect(8, 9, 34, lineHeight)));
    w.controls.push_back(
        entry(4, QRect(44, 8, 112, 11), QStringLiteral("@s25"), QStringLiteral("REC:LURM"), 3));
    w.controls.push_back(prompt(5, QStringLiteral("Выход:"), QRect(182, 9, 28, lineHeight)));
    w.controls.push_back(
        entry(6, QRect(212, 8, 24, 11), QStringLiteral("@n3b"), QStringLiteral("REC:VYHOD"), 5));
    w.controls.push_back(arialDisplay(7, QRect(44, 21, 30, lineHeight), QStringLiteral("@n4.2b"),
                                      QStringLiteral("REC:VES"), 110));
    w.controls.push_back(arialDisplay(8, QRect(238, 21, 34, lineHeight), QStringLiteral("@n5.3b"),
                                      QStringLiteral("REC:POLUFABR"), 109));

    // The two halves of the raw-material lines under their headings.
    addHeadings(w, 0, 11, 9);
    addHeadings(w, halfWidth, 15, 10);
    for (int k = 1; k <= 2 * linesPerHalf; ++k)
        addLine(w, k);

    w.controls.push_back(
        prompt(109, QStringLiteral("Полуфабрикат"), QRect(182, 21, 54, lineHeight)));
    w.controls.push_back(prompt(110, QStringLiteral("Вес :"), QRect(8, 21, 34, lineHeight)));
    addFormButtons(w, 111);
    return w;
}

} // namespace lurm::layout
