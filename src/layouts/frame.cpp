// LURM001: the frame window with the application's menu. Items -2, -3 and -19 to -22
// are the windowing system's own actions; -5 to -18 start screens, and so do -23, the
// application's settings, and -24, the day's orders as one sheet.

#include "layouts/layout.h"

namespace lurm::layout {

namespace {

MenuItem item(int number, const char* text, const char* tip = "") {
    return MenuItem{number, QString::fromUtf8(text), QString::fromUtf8(tip), {}};
}

MenuItem menu(int number, const char* text, std::vector<MenuItem> items, const char* tip = "") {
    return MenuItem{number, QString::fromUtf8(text), QString::fromUtf8(tip), std::move(items)};
}

MenuItem separator() {
    return MenuItem{};
}

} // namespace

Window frame() {
    Window w;
    w.module = QStringLiteral("LURM001");
    w.name = QStringLiteral("P1$APPFRAME");
    w.caption = QStringLiteral("ХЛЕБОПЕКАРНЯ    \"КОРУН\"");
    w.size = QSize(310, 190);
    w.minimum = QSize(100, 50);
    w.section = QStringLiteral("Main");
    w.icon = QStringLiteral(":/lurm.png");
    w.menu = {
        menu(-1, "&Файл",
             {
                 item(-2, "Установка принтера", "Setup Printer"),
                 item(-23, "Настройки", "Supplier requisites and access code"),
                 separator(),
                 item(-3, "Выход", "Exit this application"),
             }),
        menu(-4, "&Базовые данные",
             {
                 item(-5, "Районы"),
                 item(-6, "Магазины"),
                 item(-7, "Х/Б изделия"),
                 item(-8, "Сырье"),
                 item(-9, "Ввод рецептов"),
                 item(-10, "Составы рецептов"),
             }),
        menu(-11, "&Текущие данные",
             {
                 item(-12, "Ежедневная общая заявка"),
                 item(-24, "Заявки дня (таблица)"),
                 item(-13, "Обработка общей заявки"),
                 item(-14, "Счета - фактуры за период"),
                 item(-15, "Заявки по районам"),
             }),
        menu(-16, "&Итоговые данные",
             {
                 item(-17, "Итоги за период"),
                 item(-18, "Удаление старых данных"),
             }),
        menu(-19, "&Окно",
             {
                 item(-20, "Часть", "Make all open windows visible"),
                 item(-21, "Каскад", "Stack all open windows"),
                 item(-22, "Выровнить иконы", "Align all window icons"),
             },
             "Create and Arrange windows"),
    };
    return w;
}

} // namespace lurm::layout
