// SETTINGS: the settings form, the supplier's requisites that the documents print and
// the access code of the daily orders list. Entries are bound by the settings' own
// names: "Supplier:<key>" for a requisite, "AccessCode:<Current|Next|Repeat>" for the
// three code fields.

#include "layouts/dialog_windows.h"

namespace lurm::layout {

namespace {

constexpr int promptX = 10;
constexpr int promptWidth = 92;
constexpr int entryX = 104;
constexpr int rowHeight = 10;
constexpr int rowStep = 13;
constexpr int windowWidth = 292;
constexpr int sheetX = 4;
constexpr int sheetWidth = windowWidth - 2 * sheetX;
constexpr int firstRowBelowTabs = 17; // room for the sheet's tab

struct Row {
    const char* prompt;
    const char* bind;
    const char* picture;
    int width; // of the entry, dialog units
};

const Row requisites[] = {
    {"Наименование:", "Supplier:Name", "@s60", 180},
    {"Индекс и город:", "Supplier:PostcodeTown", "@s60", 180},
    {"Улица, дом:", "Supplier:Street", "@s60", 180},
    {"Телефон, факс:", "Supplier:PhoneFax", "@s40", 120},
    {"Расчетный счет:", "Supplier:SettlementAccount", "@s25", 90},
    {"Банк:", "Supplier:Bank", "@s60", 180},
    {"БИК банка:", "Supplier:BankBik", "@s20", 70},
    {"Город банка:", "Supplier:BankTown", "@s60", 180},
    {"ИНН:", "Supplier:Inn", "@s20", 70},
    {"ОКОНХ:", "Supplier:Okonh", "@s20", 70},
    {"ОКПО:", "Supplier:Okpo", "@s20", 70},
    {"Корр. счет:", "Supplier:CorrespondentAccount", "@s25", 90},
    {"Строка в заголовке:", "Supplier:Identification", "@s60", 180},
};

const Row accessCode[] = {
    {"Текущий код:", "AccessCode:Current", "@s7", 40},
    {"Новый код:", "AccessCode:Next", "@s7", 40},
    {"Повторите новый код:", "AccessCode:Repeat", "@s7", 40},
};

// A titled frame with its rows of prompts and entries; returns the frame's bottom.
template <std::size_t N>
int addSection(Window& w, int& number, int top, const char* title, const Row (&rows)[N]) {
    const int height = firstRowBelowTabs + int(N) * rowStep + 4;
    addPanel(w, QRect(sheetX, top, sheetWidth, height), number, number + 1);
    w.controls.back().text = QString::fromUtf8(title);
    number += 2;
    int y = top + firstRowBelowTabs;
    for (const Row& row : rows) {
        w.controls.push_back(prompt(number, QString::fromUtf8(row.prompt),
                                    QRect(promptX, y, promptWidth, rowHeight)));
        w.controls.push_back(entry(number + 1, QRect(entryX, y, row.width, rowHeight),
                                   QString::fromLatin1(row.picture), QString::fromLatin1(row.bind),
                                   number));
        number += 2;
        y += rowStep;
    }
    return top + height;
}

} // namespace

Window lurmSettings() {
    Window w;
    w.module = QStringLiteral("SETTINGS");
    w.name = QStringLiteral("P1$WINDOW");
    w.caption = QStringLiteral("Настройки");
    w.section = QStringLiteral("Settings");
    int number = 1;
    int bottom = addSection(w, number, 4, "Реквизиты поставщика", requisites);
    bottom = addSection(w, number, bottom + 4, "Код доступа", accessCode);
    const int buttonY = bottom + 6;
    Control save = button(number++, QStringLiteral("Сохранить"),
                          QRect(windowWidth - 2 * (50 + 4), buttonY, 50, 14));
    save.isDefault = true;
    w.controls.push_back(save);
    w.controls.push_back(
        button(number, QStringLiteral("Закрыть"), QRect(windowWidth - (50 + 4), buttonY, 50, 14)));
    w.size = QSize(windowWidth, buttonY + 14 + 6);
    return w;
}

} // namespace lurm::layout
