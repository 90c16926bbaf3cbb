#pragma once
// The window resizer: keeps a window's controls in proportion when the window is resized.
//
// Set up right after the window is built (before its saved position is restored), it notes
// the window's designed size and every control's designed geometry. Whenever the window's
// size changes it places every control again, scaled by the ratio of the current window
// size to the designed one (four decimals, rounded), and, in mode 2, by the positional
// rules of the control's kind. Moving a window without resizing it moves no control.
//
//   Resizer resizer(window, Resizer::Proportional);   // before restorePosition
//   restorePosition(window, section, resizable);
//   resizer.apply();                                  // after restoring
//
// The resizer watches the window's resize events and re-lays it out by itself; a screen
// that handles the resize itself may call apply() first thing (a second call for the same
// size does nothing). release() (or destruction) forgets the controls.
//
// Controls are the child widgets that the window places by their geometry: its children,
// and the children of group boxes, plain frames and widgets without a layout, and of the
// pages of tab widgets and stacked widgets. Widgets placed by a layout, internal widgets
// of Qt's own (named "qt_..."), windows of their own, menus and menu bars are left alone.
// Geometry is worked out in the window's coordinates and in pixels: the rules compare
// lengths with lengths of the same window, so their outcome does not depend on the unit,
// and pixels avoid rounding the designed geometry.
//
// Control kinds. The kind of a control is taken from its class, or from the dynamic
// property "lurmKind" (an int holding a ControlKind value) when the window's builder sets
// it. Classes map to kinds as follows (first match wins):
//
//   QMenuBar, QMenu                      Menu       not a control: skipped
//   QCheckBox                            Check      mode 2: scale position, keep size
//   QRadioButton                         Radio      mode 2: scale position, keep size
//   other QAbstractButton (QPushButton,  Button     mode 2: keep the distance to the nearer
//     QToolButton)                                  edge on each axis, keep size
//   QAbstractSpinBox (QSpinBox, QDate..) Spin       mode 2: scale, keep height
//   QComboBox, editable                  Combo      mode 2: scale, keep height
//   QComboBox, not editable              DropCombo  mode 2: scale, keep height
//   QLineEdit                            Entry      mode 2: scale, keep height
//   QTextEdit, QPlainTextEdit            TextBox    scale
//   QGroupBox                            Group      scale
//   QTabWidget                           Sheet      scale
//   QAbstractItemView (QListView,        List       scale
//     QTableView, QTreeView, ...)
//   QProgressBar                         Progress   scale
//   QLabel showing a picture             Image      scale
//   QLabel that is some field's buddy    Prompt     scale
//   any other QLabel                     Text       scale; designed 1 dialog unit wide:
//                                                   keeps its natural width (size hint)
//   anything else                        Other      scale
//
// In mode 1 (proportional, every window but the frame) every control is simply scaled.

#include <QPointer>
#include <QRect>
#include <QtGlobal>
#include <memory>
#include <vector>

class QWidget;

namespace lurm {

// What a control is, for the resizer's rules. The kinds below 100 carry the codes by
// which the rules tell them apart; the others are treated alike and only named.
enum class ControlKind : int {
    Text = 1,       // a text showing a variable
    Entry = 8,      // one-line entry field
    Button = 9,     // push button
    Check = 12,     // check box
    Combo = 15,     // entry field with a drop-down list
    Spin = 16,      // spin box
    Menu = 19,      // menu or menu bar: not a control
    MenuItem = 20,  // menu item: not a control
    Radio = 21,     // radio button
    DropCombo = 34, // drop-down list
    Prompt = 100,   // the prompt of an entry field
    Group = 101,    // group box or option group
    Sheet = 102,    // tab sheet
    List = 103,     // list box
    Progress = 104, // progress bar
    Image = 105,    // picture
    TextBox = 106,  // multi-line text
    Other = 107,
};

// The kind of `control`: its "lurmKind" property if set, else from its class (above).
ControlKind controlKind(const QWidget* control);

// Positional strategy: low byte the horizontal rule, high byte the vertical rule.
namespace Position {
constexpr quint16 Scale = 0;          // both axes: scale the position
constexpr quint16 KeepX = 1;          // keep the designed x
constexpr quint16 KeepRight = 2;      // keep the distance to the right edge
constexpr quint16 KeepLeft = 4;       // keep the left edge (scaled unless width fixed)
constexpr quint16 KeepCentreX = 8;    // keep the offset from the centre
constexpr quint16 NearestX = 16;      // KeepRight or KeepLeft, whichever edge is nearer
constexpr quint16 KeepY = 256;        // keep the designed y
constexpr quint16 KeepBottom = 512;   // keep the distance to the bottom edge
constexpr quint16 KeepTop = 1024;     // keep the top edge (scaled unless height fixed)
constexpr quint16 KeepCentreY = 2048; // keep the offset from the centre
constexpr quint16 NearestY = 4096;    // KeepBottom or KeepTop, whichever edge is nearer
} // namespace Position

// Resize strategy bits.
namespace Size {
constexpr quint16 Scale = 0;
constexpr quint16 KeepWidth = 1;
constexpr quint16 KeepHeight = 2;
} // namespace Size

struct Strategies {
    quint16 position = Position::Scale;
    quint16 size = Size::Scale;
};

// The strategies that set-up gives a control of `kind` in `mode`.
Strategies strategiesFor(ControlKind kind, int mode);

class Resizer {
public:
    enum Mode { Proportional = 1, ByKind = 2 };

    // One control as noted at set-up.
    struct Control {
        QPointer<QWidget> widget;
        ControlKind kind = ControlKind::Other;
        Strategies strategies;
        QRect designed; // in the window's coordinates
        // Where the control's parent lies, relative to the nearest enclosing control
        // (`anchor`, an index into the list) or to the window (anchor -1).
        int anchor = -1;
        QPoint parentOffset;
    };

    // Notes the window's size and its controls' geometry now: call it once the window is
    // built at its designed size.
    Resizer(QWidget* window, int mode);
    ~Resizer();
    Resizer(const Resizer&) = delete;
    Resizer& operator=(const Resizer&) = delete;

    // Places every control for the window's current size; does nothing when the size
    // has not changed since the last time.
    void apply();
    // Forgets the controls and stops watching the window.
    void release();

    // Gives one control other rules than its kind's; for windows that want, say, a
    // button kept at the bottom right. Takes effect at the next size change.
    void setStrategies(QWidget* control, Strategies strategies);

    const std::vector<Control>& controls() const { return m_controls; }
    QRect designedWindow() const { return m_original; }

private:
    class Watcher;
    void collect(QWidget* container, int anchor, QPoint offsetFromAnchor);
    void add(QWidget* control, int anchor, QPoint parentOffset);
    QRect placed(const Control& control, QSize window, qint64 scaleX, qint64 scaleY) const;

    QPointer<QWidget> m_window;
    int m_mode;
    QRect m_original; // ORIGWIN
    QRect m_previous; // PREVIOUSWIN
    std::vector<Control> m_controls;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace lurm
