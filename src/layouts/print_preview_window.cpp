// LURM_SF: the print preview and its jump and display dialogs.

#include "layouts/print_preview_window.h"

#include <QCoreApplication>

namespace lurm::layout {

namespace {

// The preview speaks the language of the desktop; its texts are English, translated in
// the context "Preview".
QString translated(const char* text) {
    return QCoreApplication::translate("Preview", text);
}

MenuItem item(int number, const char* text, const char* tip = "") {
    return MenuItem{number, translated(text), translated(tip), {}};
}

MenuItem menu(int number, const char* text, std::vector<MenuItem> items) {
    return MenuItem{number, translated(text), {}, std::move(items)};
}

Control control(int number, Kind kind, QRect rect, const char* text, const char* picture = "",
                const char* tip = "", int prompt = 0) {
    Control c;
    c.number = number;
    c.kind = kind;
    c.rect = rect;
    c.text = translated(text);
    c.picture = QString::fromUtf8(picture);
    c.tip = translated(tip);
    c.prompt = prompt;
    return c;
}

} // namespace

Window printPreview() {
    using namespace SF;
    Window w;
    w.module = QStringLiteral("LURM_SF");
    w.name = QStringLiteral("P9$PREVIEW:WINDOW");
    w.caption = QCoreApplication::translate("Preview", "Report Preview");
    w.size = QSize(315, 230);
    w.minimum = QSize(315, 100);
    w.menu = {
        menu(FileMenu, QT_TRANSLATE_NOOP("Preview", "&File"),
             {
                 item(Print, QT_TRANSLATE_NOOP("Preview", "&Print"),
                      QT_TRANSLATE_NOOP("Preview", "Print the report")),
                 item(SavePdf, QT_TRANSLATE_NOOP("Preview", "Save as P&DF..."),
                      QT_TRANSLATE_NOOP("Preview", "Save the report as a PDF file")),
                 MenuItem{},
                 item(Exit, QT_TRANSLATE_NOOP("Preview", "E&xit"),
                      QT_TRANSLATE_NOOP("Preview", "Exit without printing the report")),
             }),
        menu(
            ViewMenu, QT_TRANSLATE_NOOP("Preview", "&View"),
            {
                item(Next, QT_TRANSLATE_NOOP("Preview", "&Next Page(s)"),
                     QT_TRANSLATE_NOOP("Preview", "View the next page or pages of the report")),
                item(Previous, QT_TRANSLATE_NOOP("Preview", "&Previous Page(s)"),
                     QT_TRANSLATE_NOOP("Preview", "View the previous page or pages of the report")),
                item(Jump, QT_TRANSLATE_NOOP("Preview", "&Jump to a page"),
                     QT_TRANSLATE_NOOP("Preview", "Jump to a specific page of the report")),
                item(ChangeDisplay, QT_TRANSLATE_NOOP("Preview", "&Change Display"),
                     QT_TRANSLATE_NOOP("Preview", "Change the number of pages displayed")),
            }),
        menu(ZoomMenu, QT_TRANSLATE_NOOP("Preview", "&Zoom"),
             {
                 item(NoZoom, QT_TRANSLATE_NOOP("Preview", "No &Zoom")),
                 item(NoZoom - 1, QT_TRANSLATE_NOOP("Preview", "Page &Width")),
                 item(NoZoom - 2, QT_TRANSLATE_NOOP("Preview", "&50 Percent")),
                 item(NoZoom - 3, QT_TRANSLATE_NOOP("Preview", "&75 Percent")),
                 item(NoZoom - 4, QT_TRANSLATE_NOOP("Preview", "&100 Percent")),
                 item(NoZoom - 5, QT_TRANSLATE_NOOP("Preview", "&200 Percent")),
                 item(NoZoom - 6, QT_TRANSLATE_NOOP("Preview", "&300 Percent")),
             }),
    };
    // The tool bar. The page field's help names the number of pages, so the preview
    // completes it when it opens.
    w.controls = {
        control(PrintButton, Kind::Button, {2, 2, 14, 14}, QT_TRANSLATE_NOOP("Preview", "Print"),
                "", QT_TRANSLATE_NOOP("Preview", "Print this report")),
        control(ExitButton, Kind::Button, {17, 2, 14, 14}, QT_TRANSLATE_NOOP("Preview", "Exit"), "",
                QT_TRANSLATE_NOOP("Preview", "Exit without printing the report")),
        control(ZoomButton, Kind::Button, {32, 2, 14, 14}, QT_TRANSLATE_NOOP("Preview", "Zoom"), "",
                QT_TRANSLATE_NOOP("Preview", "Zoom in on a page of the report")),
        control(PagePrompt, Kind::Prompt, {52, 5, 22, 8}, QT_TRANSLATE_NOOP("Preview", "&Page:")),
        control(PageField, Kind::Spin, {75, 3, 30, 12}, "", "@n4",
                QT_TRANSLATE_NOOP("Preview", "Enter a page number from 1 to "), PagePrompt),
        control(AcrossPrompt, Kind::Prompt, {110, 5, 26, 8},
                QT_TRANSLATE_NOOP("Preview", "&Across:")),
        control(AcrossField, Kind::Spin, {137, 3, 24, 12}, "", "@N2",
                QT_TRANSLATE_NOOP("Preview", "Select the number of thumbnails in a row"),
                AcrossPrompt),
        control(DownPrompt, Kind::Prompt, {166, 5, 22, 8}, QT_TRANSLATE_NOOP("Preview", "&Down:")),
        control(DownField, Kind::Spin, {189, 3, 24, 12}, "", "@n2",
                QT_TRANSLATE_NOOP("Preview", "Select the number of thumbnails in a column"),
                DownPrompt),
    };
    return w;
}

Window previewJumpDialog() {
    using namespace SF;
    Window w;
    w.module = QStringLiteral("LURM_SF");
    w.name = QStringLiteral("P22$JUMPWINDOW");
    w.caption = QCoreApplication::translate("Preview", "Jump to a Report Page");
    w.size = QSize(124, 48);
    w.resizable = false;
    w.controls = {
        control(JumpPrompt, Kind::Prompt, {8, 10, 24, 10}, QT_TRANSLATE_NOOP("Preview", "&Page:")),
        control(JumpField, Kind::Spin, {36, 8, 44, 13}, "", "@n5", "", JumpPrompt),
        control(JumpOk, Kind::Button, {14, 29, 44, 14}, QT_TRANSLATE_NOOP("Preview", "OK")),
        control(JumpCancel, Kind::Button, {66, 29, 44, 14}, QT_TRANSLATE_NOOP("Preview", "Cancel")),
    };
    w.controls[2].isDefault = true;
    return w;
}

Window previewDisplayDialog() {
    using namespace SF;
    Window w;
    w.module = QStringLiteral("LURM_SF");
    w.name = QStringLiteral("P23$SELECTWINDOW");
    w.caption = QCoreApplication::translate("Preview", "Change the Report Display");
    w.size = QSize(150, 64);
    w.resizable = false;
    w.controls = {
        control(SelectGroup, Kind::OptionGroup, {6, 4, 138, 34},
                QT_TRANSLATE_NOOP("Preview", "Pages Displayed")),
        control(SelectAcrossPrompt, Kind::Prompt, {14, 20, 26, 10},
                QT_TRANSLATE_NOOP("Preview", "Across")),
        control(SelectAcross, Kind::Spin, {40, 18, 28, 13}, "", "@N2", "", SelectAcrossPrompt),
        control(SelectDownPrompt, Kind::Prompt, {78, 20, 24, 10},
                QT_TRANSLATE_NOOP("Preview", "Down")),
        control(SelectDown, Kind::Spin, {104, 18, 28, 13}, "", "@N2", "", SelectDownPrompt),
        control(SelectOk, Kind::Button, {53, 44, 44, 14}, QT_TRANSLATE_NOOP("Preview", "OK")),
    };
    w.controls[5].isDefault = true;
    return w;
}

} // namespace lurm::layout
