#pragma once
// Window positions: every window remembers where the user left it (position, size and
// whether it was maximised) in the configuration file "lurm.INI", one section per window
// with the keys Maximize ("Yes"/"No"), XPosit, YPosit, Width and Height.
//
// The file lives in the user's configuration folder (QStandardPaths::AppConfigLocation),
// never in the working directory of the tables. A missing file, section or key, a value
// that is not a whole number, and a file that cannot be parsed all read as empty, which
// means "open at the designed position and size".
//
// Units. Positions and sizes are stored in dialog units, the units in which the windows
// are designed (the frame is 310 x 190 of them), so that a saved size means the same
// thing whatever the font. One dialog unit is a quarter of the average character width
// across and an eighth of the character height down, in the window's font.
//
// What is stored is the window as the user sees it:
// - an MDI child: the position of its frame (the QMdiSubWindow) within the MDI area, and
//   the size of its content (the window widget inside the frame);
// - a top-level window: the position of its frame on the screen, and the size of its
//   client area.
// The position of a maximised window is its normal (not maximised) one.

#include <QSizeF>
#include <QString>

class QWidget;

namespace lurm {

// Pixels per dialog unit for `widget`'s font: width across, height down.
QSizeF dialogUnit(const QWidget* widget);

// The full path of "lurm.INI".
QString positionsFilePath();

// Restores the position of `window` (the content widget of an MDI child, or a top-level
// window) from `section`. Call it right after the window has been opened and the resizer
// set up, then apply the resizer. A resizable window gets the saved position and size; a
// window of fixed size only the position; an MDI child saved in a larger frame is moved
// to lie wholly inside this one where it fits. A saved horizontal position of 0 counts as no
// saved entry: nothing is restored, not even the maximised state. Missing or zero
// vertical position, width or height leave position and size alone, but the maximised
// state is still restored.
void restorePosition(QWidget* window, const QString& section, bool resizable);

// True when `section` holds a position that restorePosition applies (a horizontal
// position other than 0).
bool hasSavedPosition(const QString& section);

// Saves the position of `window` into `section`: whether it is maximised, and its normal
// position and size. A minimised window writes nothing, so its previous entries stay.
// The window may already be closed (hidden); it must still exist. Write failures are not
// reported.
void savePosition(QWidget* window, const QString& section);

} // namespace lurm
