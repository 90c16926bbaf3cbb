// SETTINGS: the settings form, the supplier's requisites that the documents print on
// the left; the access code of the daily orders list and the database server the
// station works on, on the right. Entries are bound by the settings' own names:
// "Supplier:<key>" for a requisite, "AccessCode:<Current|Next|Repeat>" for the three
// code fields, "Database:<Host|Port|Name|User>" for the parts of the server's address;
// the texts under them, "Database:Note" and "Database:Override", are filled by the form.
// Under the requisites, the cut-off of each weekday of the ordered day D: "до HH:MM дня
// D−k", bound as "CutOff:<1..7>:Time" and "CutOff:<1..7>:Days" (an empty time: none).

#include "layouts/dialog_windows.h"

#include <algorithm>
#include <initializer_list>

namespace lurm::layout {

namespace {

constexpr int promptX = 6; // from the column's left
constexpr int promptWidth = 92;
constexpr int entryX = 100; // from the column's left
constexpr int rowHeight = 10;
constexpr int rowStep = 13;
constexpr int lineHeight = 9; // a line of a text broken into lines
constexpr int margin = 4;
constexpr int leftWidth = 284;  // the requisites
constexpr int rightWidth = 250; // the access code and the server
constexpr int rightX = margin + leftWidth + margin;
constexpr int windowWidth = rightX + rightWidth + margin;
constexpr int firstRowBelowTabs = 17; // room for the sheet's tab
constexpr int noteLines = 4;
constexpr int overrideLines = 2;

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
    {"ИНН:", "Supplier:Inn", "@s12", 70},
    {"КПП:", "Supplier:Kpp", "@s9", 70},
    {"ОКОНХ:", "Supplier:Okonh", "@s20", 70},
    {"ОКПО:", "Supplier:Okpo", "@s20", 70},
    {"Корр. счет:", "Supplier:CorrespondentAccount", "@s25", 90},
    {"Строка в заголовке:", "Supplier:Identification", "@s60", 180},
    // Empty: the supplier ships from its own address, "он же" on the invoice.
    {"Грузоотправитель:", "Supplier:ConsignorName", "@s60", 180},
    {"Адрес отправителя:", "Supplier:ConsignorAddress", "@s60", 180},
    {"Другие ставки НДС, %:", "Supplier:ExtraVatRates", "@s20", 70},
};

const Row accessCode[] = {
    {"Текущий код:", "AccessCode:Current", "@s7", 40},
    {"Новый код:", "AccessCode:Next", "@s7", 40},
    {"Повторите новый код:", "AccessCode:Repeat", "@s7", 40},
};

// The parts of the server's address; an empty host: the tables of the working directory.
const Row server[] = {
    {"Сервер:", "Database:Host", "@s60", 140},
    {"Порт:", "Database:Port", "@s5", 30},
    {"База данных:", "Database:Name", "@s40", 100},
    {"Пользователь:", "Database:User", "@s40", 100},
};

// A text under the rows of a section, broken into `lines` lines by the form.
struct Note {
    const char* bind;
    int lines;
};

// A titled frame of `width` at `x` with its rows of prompts and entries and the notes
// under them; returns the frame's bottom.
template <std::size_t N>
int addSection(Window& w, int& number, int x, int width, int top, const char* title,
               const Row (&rows)[N], std::initializer_list<Note> notes = {}) {
    int notesHeight = 0;
    for (const Note& n : notes)
        notesHeight += n.lines * lineHeight + 3;
    const int height = firstRowBelowTabs + int(N) * rowStep + notesHeight + 4;
    addPanel(w, QRect(x, top, width, height), number, number + 1);
    w.controls.back().text = QString::fromUtf8(title);
    number += 2;
    int y = top + firstRowBelowTabs;
    for (const Row& row : rows) {
        w.controls.push_back(prompt(number, QString::fromUtf8(row.prompt),
                                    QRect(x + promptX, y, promptWidth, rowHeight)));
        w.controls.push_back(entry(number + 1, QRect(x + entryX, y, row.width, rowHeight),
                                   QString::fromLatin1(row.picture), QString::fromLatin1(row.bind),
                                   number));
        number += 2;
        y += rowStep;
    }
    for (const Note& n : notes) {
        const int height = n.lines * lineHeight;
        w.controls.push_back(display(number++, QRect(x + promptX, y, width - 2 * promptX, height),
                                     QString(), QString::fromLatin1(n.bind), 0));
        y += height + 3;
    }
    return top + height;
}

const char* const weekdays[] = {"понедельник", "вторник", "среду",      "четверг",
                                "пятницу",     "субботу", "воскресенье"};

// "Приём заявок": per weekday of the ordered day, "на <день> до [HH:MM] дня D− [k]".
int addCutOffs(Window& w, int& number, int x, int width, int top) {
    const int height = firstRowBelowTabs + 7 * rowStep + 4;
    addPanel(w, QRect(x, top, width, height), number, number + 1);
    w.controls.back().text = QStringLiteral("Приём заявок (пустое время — без срока)");
    number += 2;
    int y = top + firstRowBelowTabs;
    for (int day = 1; day <= 7; ++day) {
        const int timePrompt = number;
        w.controls.push_back(
            prompt(timePrompt,
                   QStringLiteral("Заявки на %1 до:").arg(QString::fromUtf8(weekdays[day - 1])),
                   QRect(x + promptX, y, promptWidth, rowHeight)));
        w.controls.push_back(entry(number + 1, QRect(x + entryX, y, 30, rowHeight),
                                   QStringLiteral("@s5"), QStringLiteral("CutOff:%1:Time").arg(day),
                                   timePrompt));
        w.controls.push_back(
            prompt(number + 2, QStringLiteral("дня D−"), QRect(x + entryX + 34, y, 30, rowHeight)));
        w.controls.push_back(entry(number + 3, QRect(x + entryX + 66, y, 16, rowHeight),
                                   QStringLiteral("@s1"), QStringLiteral("CutOff:%1:Days").arg(day),
                                   number + 2));
        number += 4;
        y += rowStep;
    }
    return top + height;
}

} // namespace

Window settingsForm() {
    Window w;
    w.module = QStringLiteral("SETTINGS");
    w.name = QStringLiteral("P1$WINDOW");
    w.caption = QStringLiteral("Настройки");
    w.section = QStringLiteral("Settings");
    int number = 1;
    int left = addSection(w, number, margin, leftWidth, margin, "Реквизиты поставщика", requisites);
    const int cutOffSheet = number;
    left = addCutOffs(w, number, margin, leftWidth, left + margin);
    int right = addSection(w, number, rightX, rightWidth, margin, "Код доступа", accessCode);
    const int serverSheet = number;
    right = addSection(w, number, rightX, rightWidth, right + margin, "Сервер базы данных", server,
                       {{"Database:Note", noteLines}, {"Database:Override", overrideLines}});
    // The columns' frames end level: the shorter column's last frame reaches down.
    const int bottom = std::max(left, right);
    for (Control& c : w.controls)
        if (c.number == (left < right ? cutOffSheet : serverSheet))
            c.rect.setBottom(bottom - 1);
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
