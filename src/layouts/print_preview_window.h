#pragma once
// LURM_SF: the print preview ("P9$PREVIEW:WINDOW") with its menus and tool bar, and its
// two dialogs, the jump dialog ("P22$JUMPWINDOW") and the display dialog
// ("P23$SELECTWINDOW").

#include "layouts/layout.h"

namespace lurm::layout {

namespace SF {
// Menu items of the preview.
enum Menu {
    FileMenu = -1,
    Print = -2,
    SavePdf = -3,
    Exit = -4,
    ViewMenu = -5,
    Next = -6,
    Previous = -7,
    Jump = -8,
    ChangeDisplay = -9,
    ZoomMenu = -10,
    NoZoom = -11, // the seven zoom choices follow in order, to -17
};
// Tool bar controls of the preview.
enum Control {
    PrintButton = 1,
    ExitButton,
    ZoomButton,
    PagePrompt,
    PageField,
    AcrossPrompt,
    AcrossField,
    DownPrompt,
    DownField,
};
// Controls of the jump dialog.
enum Jump { JumpPrompt = 1, JumpField, JumpOk, JumpCancel };
// Controls of the display dialog.
enum Select {
    SelectGroup = 1,
    SelectAcrossPrompt,
    SelectAcross,
    SelectDownPrompt,
    SelectDown,
    SelectOk
};
} // namespace SF

Window printPreview();
Window previewJumpDialog();
Window previewDisplayDialog();

} // namespace lurm::layout
