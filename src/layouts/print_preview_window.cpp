// LURM_SF: the print preview and its jump and display dialogs.

#include "layouts/print_preview_window.h"

namespace lurm::layout {

namespace {

MenuItem item(int number, const char* text, const char* tip = "") {
    return MenuItem{number, QString::fromUtf8(text), QString::fromUtf8(tip), {}};
}

MenuItem menu(int number, const char* text, std::vector<MenuItem> items) {
    return MenuItem{number, QString::fromUtf8(text), {}, std::move(items)};
}

Control control(int number, Kind kind, QRect rect, const char* text, const char* picture = "",
                const char* tip = "", int prompt = 0) {
    Control c;
    c.number = number;
    c.kind = kind;
    c.rect = rect;
    c.text = QString::fromUtf8(text);
    c.picture = QString::fromUtf8(picture);
    c.tip = QString::fromUtf8(tip);
    c.prompt = prompt;
    return c;
}

} // namespace

Window printPreview() {
    using namespace SF;
    Window w;
    w.module = QStringLiteral("LURM_SF");
    w.name = QStringLiteral("P9$PREVIEW:WINDOW");
    w.caption = QStringLiteral("Report Preview");
    w.size = QSize(315, 230);
    w.minimum = QSize(315, 100);
    w.menu = {
        menu(FileMenu, "&File",
             {
                 item(Print, "&Print", "Print the report"),
                 item(SavePdf, "Save as P&DF...", "Save the report as a PDF file"),
                 MenuItem{},
                 item(Exit, "E&xit", "Exit without printing the report"),
             }),
        menu(ViewMenu, "&View",
             {
                 item(Next, "&Next Page(s)", "View the next page or pages of the report"),
                 item(Previous, "&Previous Page(s)",
                      "View the previous page or pages of the report"),
                 item(Jump, "&Jump to a page", "Jump to a specific page of the report"),
                 item(ChangeDisplay, "&Change Display", "Change the number of pages displayed"),
             }),
        menu(ZoomMenu, "&Zoom",
             {
                 item(NoZoom, "No &Zoom"),
                 item(NoZoom - 1, "Page &Width"),
                 item(NoZoom - 2, "&50 Percent"),
                 item(NoZoom - 3, "&75 Percent"),
                 item(NoZoom - 4, "&100 Percent"),
                 item(NoZoom - 5, "&200 Percent"),
                 item(NoZoom - 6, "&300 Percent"),
             }),
    };
    // The tool bar. The page field's help names the number of pages, so the preview
    // completes it when it opens.
    w.controls = {
        control(PrintButton, Kind::Button, {2, 2, 14, 14}, "Print", "", "Print this report"),
        control(ExitButton, Kind::Button, {17, 2, 14, 14}, "Exit", "",
                "Exit without printing the report"),
        control(ZoomButton, Kind::Button, {32, 2, 14, 14}, "Zoom", "",
                "Zoom in on a page of the report"),
        control(PagePrompt, Kind::Prompt, {52, 5, 22, 8}, "&Page:"),
        control(PageField, Kind::Spin, {75, 3, 30, 12}, "", "@n4", "Enter a page number from 1 to ",
                PagePrompt),
        control(AcrossPrompt, Kind::Prompt, {110, 5, 26, 8}, "&Across:"),
        control(AcrossField, Kind::Spin, {137, 3, 24, 12}, "", "@N2",
                "Select the number of thumbnails in a row", AcrossPrompt),
        control(DownPrompt, Kind::Prompt, {166, 5, 22, 8}, "&Down:"),
        control(DownField, Kind::Spin, {189, 3, 24, 12}, "", "@n2",
                "Select the number of thumbnails in a column", DownPrompt),
    };
    return w;
}

Window previewJumpDialog() {
    using namespace SF;
    Window w;
    w.module = QStringLiteral("LURM_SF");
    w.name = QStringLiteral("P22$JUMPWINDOW");
    w.caption = QStringLiteral("Jump to a Report Page");
    w.size = QSize(124, 48);
    w.resizable = false;
    w.controls = {
        control(JumpPrompt, Kind::Prompt, {8, 10, 24, 10}, "&Page:"),
        control(JumpField, Kind::Spin, {36, 8, 44, 13}, "", "@n5", "", JumpPrompt),
        control(JumpOk, Kind::Button, {14, 29, 44, 14}, "OK"),
        control(JumpCancel, Kind::Button, {66, 29, 44, 14}, "Cancel"),
    };
    w.controls[2].isDefault = true;
    return w;
}

Window previewDisplayDialog() {
    using namespace SF;
    Window w;
    w.module = QStringLiteral("LURM_SF");
    w.name = QStringLiteral("P23$SELECTWINDOW");
    w.caption = QStringLiteral("Change the Report Display");
    w.size = QSize(150, 64);
    w.resizable = false;
    w.controls = {
        control(SelectGroup, Kind::OptionGroup, {6, 4, 138, 34}, "Pages Displayed"),
        control(SelectAcrossPrompt, Kind::Prompt, {14, 20, 26, 10}, "Across"),
        control(SelectAcross, Kind::Spin, {40, 18, 28, 13}, "", "@N2", "", SelectAcrossPrompt),
        control(SelectDownPrompt, Kind::Prompt, {78, 20, 24, 10}, "Down"),
        control(SelectDown, Kind::Spin, {104, 18, 28, 13}, "", "@N2", "", SelectDownPrompt),
        control(SelectOk, Kind::Button, {53, 44, 44, 14}, "OK"),
    };
    w.controls[5].isDefault = true;
    return w;
}

} // namespace lurm::layout
