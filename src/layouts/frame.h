#pragma once
// The items of the frame's menu (layout::frame) by number. The frame, the registration
// of the menu's screens and the tests name an item here, never by its number: the
// windowing system's own items (printer setup, exit, the window menu's arrangements),
// the items that start screens, and the menus themselves.

namespace lurm::layout::FrameMenu {

enum Item : int {
    FileMenu = -1,
    PrinterSetup = -2,
    Exit = -3,
    BaseDataMenu = -4,
    Regions = -5,
    Shops = -6,
    Products = -7,
    RawMaterials = -8,
    Recipes = -9,
    RecipeCompositions = -10,
    CurrentDataMenu = -11,
    DailyOrders = -12,
    Processing = -13,
    PeriodInvoices = -14,
    RegionOrders = -15,
    SummaryDataMenu = -16,
    PeriodTotals = -17,
    RemoveOldData = -18,
    WindowMenu = -19,
    Tile = -20,
    Cascade = -21,
    ArrangeIcons = -22,
    Settings = -23,
    DaySheet = -24,
    Backup = -25,         // "Файл" → "Резервная копия"
    StandingOrders = -26, // "Текущие данные" → "Постоянные заявки"
    NoDelivery = -27,     // "Текущие данные" → "Дни без доставки"
    ReturnsSheet = -28, // "Текущие данные" → "Возвраты дня (таблица)"
    Users = -30,        // "Файл" → "Пользователи", for the administrator
    Charts = -40,       // "Итоговые данные" → "Графики"
};

} // namespace lurm::layout::FrameMenu
