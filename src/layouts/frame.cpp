// LURM001: the frame window with the application's menu. Its items are numbered as
// FrameMenu (layouts/frame.h) names them.

#include "layouts/frame.h"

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
    using namespace FrameMenu;
    Window w;
    w.module = QStringLiteral("LURM001");
    w.name = QStringLiteral("P1$APPFRAME");
    w.caption = QStringLiteral("ХЛЕБОПЕКАРНЯ    \"КОРУН\"");
    w.size = QSize(310, 190);
    w.minimum = QSize(100, 50);
    w.section = QStringLiteral("Main");
    w.icon = QStringLiteral(":/lurm.png");
    w.menu = {
        menu(FileMenu, "&Файл",
             {
                 item(PrinterSetup, "Установка принтера", "Setup Printer"),
                 item(Settings, "Настройки", "Supplier requisites and access code"),
                 item(Backup, "Резервная копия", "Copy every table into a dated folder"),
                 item(Users, "Пользователи", "Users of the bakery and their roles"),
                 separator(),
                 item(Exit, "Выход", "Exit this application"),
             }),
        menu(BaseDataMenu, "&Базовые данные",
             {
                 item(Regions, "Районы"),
                 item(Shops, "Магазины"),
                 item(Products, "Х/Б изделия"),
                 item(RawMaterials, "Сырье"),
                 item(Recipes, "Ввод рецептов"),
                 item(RecipeCompositions, "Составы рецептов"),
             }),
        menu(CurrentDataMenu, "&Текущие данные",
             {
                 item(DailyOrders, "Ежедневная общая заявка"),
                 item(DaySheet, "Заявки дня (таблица)"),
                 item(ReturnsSheet, "Возвраты дня (таблица)"),
                 item(StandingOrders, "Постоянные заявки"),
                 item(NoDelivery, "Дни без доставки"),
                 item(Processing, "Обработка общей заявки"),
                 item(PeriodInvoices, "Счета - фактуры за период"),
                 item(RegionOrders, "Заявки по районам"),
             }),
        menu(SummaryDataMenu, "&Итоговые данные",
             {
                 item(PeriodTotals, "Итоги за период"),
                 item(Charts, "Графики"),
                 item(RemoveOldData, "Удаление старых данных"),
             }),
        menu(WindowMenu, "&Окно",
             {
                 item(Tile, "Часть", "Make all open windows visible"),
                 item(Cascade, "Каскад", "Stack all open windows"),
                 item(ArrangeIcons, "Выровнить иконы", "Align all window icons"),
             },
             "Create and Arrange windows"),
    };
    return w;
}

} // namespace lurm::layout
