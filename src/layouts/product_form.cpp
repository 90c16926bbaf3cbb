// Product form.
#include "layouts/form_windows.h"

namespace lurm::layout {

namespace {

constexpr FormColumns columns{.promptX = 10, .promptWidth = 60, .fieldX = 72};

void addRow(Window& w, int y, int entryNumber, int promptNumber, const QString& text, int width,
            const QString& picture, const QString& bind) {
    addPromptedEntry(w, columns, y, entryNumber, promptNumber, text, width, picture, bind);
}

} // namespace

Window productForm() {
    Window w = formWindow(QStringLiteral("LURM020"), QStringLiteral("Update the lurm File"),
                          QSize(213, 180), QStringLiteral("LurmUp"), QRect(4, 4, 205, 150));
    addRow(w, 10, 3, 4, QStringLiteral("№ по порядку:"), 22, QStringLiteral("@n3"),
           QStringLiteral("LUR:N"));
    addRow(w, 24, 5, 6, QStringLiteral("Х/Б изделие:"), 131, QStringLiteral("@s25"),
           QStringLiteral("LUR:LURM"));
    addRow(w, 38, 7, 8, QStringLiteral("Вес:"), 28, QStringLiteral("@n4.2b"),
           QStringLiteral("LUR:VES"));

    w.controls.push_back(
        optionGroup(9, QStringLiteral("Сорт"), QRect(10, 51, 90, 46), QStringLiteral("LUR:SORT")));
    const QString grades[] = {QStringLiteral("1с "), QStringLiteral("в/с"), QStringLiteral("р/п")};
    for (int i = 0; i < 3; ++i)
        w.controls.push_back(radio(10 + i, grades[i], QRect(18, 62 + 11 * i, 70, 10), 9));
    w.controls.push_back(optionGroup(13, QStringLiteral("Единица измерения"),
                                     QRect(106, 51, 97, 46), QStringLiteral("LUR:STYC")));
    const QString units[] = {QStringLiteral("шт. "), QStringLiteral(" кГ")};
    for (int i = 0; i < 2; ++i)
        w.controls.push_back(radio(14 + i, units[i], QRect(114, 62 + 11 * i, 70, 10), 13));

    // The product's VAT rate, beside the price and chosen before it: the price with VAT
    // follows both.
    w.controls.push_back(prompt(25, QStringLiteral("НДС, %:"), QRect(116, 103, 36, 10)));
    Control rate =
        entry(24, QRect(154, 102, 20, 10), QStringLiteral("@n2"), QStringLiteral("LUR:NDS"), 25);
    rate.tip = QStringLiteral("Ставка НДС изделия в процентах: 0, 10, 22 или ставка из настроек");
    w.controls.push_back(rate);
    addRow(w, 102, 16, 17, QStringLiteral("Цена:"), 28, QStringLiteral("@n4.2b"),
           QStringLiteral("LUR:CENA1"));
    Control vatPrice = display(18, QRect(columns.fieldX, 116, 28, 10), QStringLiteral("@n4.2b"),
                               QStringLiteral("LUR:CENA"), 19);
    vatPrice.font.family = QStringLiteral("Arial Cyr");
    w.controls.push_back(vatPrice);
    w.controls.push_back(prompt(19, QStringLiteral("Цена с НДС:"),
                                QRect(columns.promptX, 117, columns.promptWidth, 10)));
    // The standard has 35 characters: its prompt stands above it and it takes the
    // panel's whole width.
    w.controls.push_back(entry(20, QRect(columns.promptX, 140, 193, 10), QStringLiteral("@s35"),
                               QStringLiteral("LUR:STAND"), 21));
    w.controls.push_back(prompt(21, QStringLiteral("Стандарт:"),
                                QRect(columns.promptX, 129, columns.promptWidth, 10)));
    addFormButtons(w, 22);
    return w;
}

} // namespace lurm::layout
