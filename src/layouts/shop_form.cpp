// Shop form.
#include "layouts/shop_form.h"

#include "layouts/form_windows.h"

namespace lurm::layout {

namespace {

constexpr FormColumns columns{.promptX = 10, .promptWidth = 40, .fieldX = 52};
constexpr int firstRow = 11;
constexpr int rowStep = 15;

int rowY(int row) {
    return firstRow + row * rowStep;
}

// A prompt and its entry on row `row` of the form.
void addRow(Window& w, int row, int entryNumber, int promptNumber, const QString& text, int width,
            const QString& picture, const QString& bind) {
    addPromptedEntry(w, columns, rowY(row), entryNumber, promptNumber, text, width, picture, bind);
}

} // namespace

Window shopForm() {
    Window w = formWindow(QStringLiteral("LURM013"), QStringLiteral("Update the magazin File"),
                          QSize(201, 226), QStringLiteral("MagazinUp"), QRect(4, 4, 193, 195));
    addRow(w, 0, 3, 4, QStringLiteral("Район:"), 112, QStringLiteral("@s20"),
           QStringLiteral("MAG:REGION"));
    addRow(w, 1, 5, 6, QStringLiteral("Магазин:"), 112, QStringLiteral("@s20"),
           QStringLiteral("MAG:MAGAZIN"));
    w.controls.push_back(
        check(7, QRect(columns.fieldX, rowY(2), 10, 10), QStringLiteral("MAG:UPAKOVKA"), 8));
    w.controls.push_back(
        prompt(8, QStringLiteral("Упаковка"), QRect(columns.fieldX + 12, rowY(2) + 1, 50, 10)));
    addRow(w, 3, 9, 10, QStringLiteral("Адрес:"), 139, QStringLiteral("@s35"),
           QStringLiteral("MAG:ADREC"));
    // Where the goods go, the consignee's address on the invoice: empty, the address.
    addRow(w, 4, 27, 28, QStringLiteral("Доставка:"), 139, QStringLiteral("@s35"),
           QStringLiteral("MAG:DOSTAVKA"));
    w.controls.back().tip =
        QStringLiteral("Адрес доставки (грузополучателя); пустое поле: адрес магазина");
    addRow(w, 5, 11, 12, QStringLiteral("Телефон:"), 58, QStringLiteral("@s10"),
           QStringLiteral("MAG:TELEFON"));
    addRow(w, 6, 13, 14, QStringLiteral("Р/с:"), 112, QStringLiteral("@s20"),
           QStringLiteral("MAG:PASH_SH"));
    addRow(w, 7, 15, 16, QStringLiteral("Банк:"), 139, QStringLiteral("@s30"),
           QStringLiteral("MAG:BANK"));
    addRow(w, 8, 17, 18, QStringLiteral("Город:"), 112, QStringLiteral("@s20"),
           QStringLiteral("MAG:VILL"));
    // ИНН of 10 digits (an organisation, with its КПП beside it) or 12 (a sole trader).
    addRow(w, 9, 19, 20, QStringLiteral("ИНН:"), 62, QStringLiteral("@s12"),
           QStringLiteral("MAG:INN"));
    w.controls.push_back(prompt(30, QStringLiteral("КПП:"), QRect(120, rowY(9) + 1, 20, 10)));
    w.controls.push_back(entry(29, QRect(142, rowY(9), 50, 10), QStringLiteral("@s9"),
                               QStringLiteral("MAG:KPP"), 30));
    w.controls.back().tip = QStringLiteral("КПП организации; у индивидуального предпринимателя "
                                           "пусто");
    addRow(w, 10, 21, 22, QStringLiteral("OKOHX:"), 34, QStringLiteral("@s5"),
           QStringLiteral("MAG:OKOHX"));
    addRow(w, 11, 23, 24, QStringLiteral("OKПO:"), 48, QStringLiteral("@s8"),
           QStringLiteral("MAG:OKPO"));
    w.controls.push_back(button(shopFormWebAccess, QStringLiteral("Доступ через сайт"),
                                QRect(112, rowY(11), 80, 11)));
    addFormButtons(w, 25);
    return w;
}

} // namespace lurm::layout
