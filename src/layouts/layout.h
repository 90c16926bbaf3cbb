#pragma once
// Window layout descriptions: what a window looks like, independently of the code that
// runs it. Each module ("LURM001" ... "LURM051", "LURM_SF") describes its window in a
// file of its own named for what it shows (src/layouts/regions_list.cpp, ...), the module
// name inside, and is listed once in catalogue.cpp;
// the window builder (shell/window_builder.h) turns a description into a Qt window.
//
// Geometry is in dialog units (a quarter of the average character width across, an
// eighth of the character height down), as the windows were designed. Controls are
// addressed by number, menu items by negative numbers.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace lurm::layout {

enum class Kind {
    Prompt,      // a fixed text, usually the prompt of the control it names as buddy
    Entry,       // one-line entry field (picture and bound value)
    Button,      // push button
    Check,       // check box
    OptionGroup, // framed group of radio buttons; stores the chosen radio's text
    Radio,       // radio button of the option group named by `parent`
    List,        // list box fed from the list engine's page (format string in `format`)
    Sheet,       // tab sheet; its tabs follow it
    Tab,         // one tab of the sheet named by `parent`
    Spin,        // spin box
    Progress,    // progress bar
    Image,       // picture from the resource named in `picture`
    Text,        // display-only text showing a bound value through its picture
};

// What a control is for, as the engines look it up: the list a list engine shows, the
// buttons that select, insert, change or delete its record, and OK, Cancel and Close.
// The builders of the common windows set them; each role other than List stands at most
// once in a window.
enum class Role { None, List, Select, Insert, Change, Delete, Ok, Cancel, Close };

// A font other than the window's own.
struct Font {
    QString family;    // empty: the window's family
    int pointSize = 0; // 0: the window's size
    bool bold = false;
    bool isSet() const { return !family.isEmpty() || pointSize != 0 || bold; }
};

struct Control {
    int number = 0;
    Kind kind = Kind::Prompt;
    QRect rect;      // position and size in dialog units, in the window's coordinates
    QString text;    // caption, prompt or button text ('&' marks the mnemonic)
    QString picture; // display/entry picture ("@s20", "@d6.") or, for an image, a resource
    QString bind;    // bound value: a field ("REG:REGION") or a variable ("data")
    QString format;  // list format string of a list
    QString tip;     // status-bar text shown while the control has the focus
    int prompt = 0;  // number of the prompt that names this control (0: none)
    int parent = 0;  // option group of a radio, sheet of a tab (0: none)
    bool hidden = false;
    bool isDefault = false; // the button that Enter presses
    bool disabled = false;
    bool readOnly = false; // an entry that shows but does not take typing
    Font font;
    Role role = Role::None;
};

struct MenuItem {
    int number = 0;              // negative; 0 for a separator
    QString text;                // empty for a separator
    QString tip;                 // status-bar tip
    std::vector<MenuItem> items; // non-empty for a menu
    bool isSeparator() const { return number == 0 && text.isEmpty(); }
};

struct Window {
    QString module; // "LURM029"
    QString name;   // "P1$QUICKWINDOW"
    QString caption;
    QSize size;                    // designed size of the client area, dialog units
    QSize minimum;                 // empty: the designed size
    QPoint position{-1, -1};       // designed position; (-1, -1): chosen by the system
    bool resizable = true;         // false: the user cannot change the size
    QString section;               // section of lurm.INI
    QString icon;                  // resource of the window's icon; empty: the application's
    std::vector<Control> controls; // in number order
    std::vector<MenuItem> menu;    // menu bar (the frame only)

    // The number of the control with role `role`, or 0 when the window has none.
    int numberOf(Role role) const {
        for (const Control& c : controls)
            if (c.role == role)
                return c.number;
        return 0;
    }

    // The control with `number`, or nullptr.
    const Control* control(int number) const;
    // The menu item with `number` anywhere in the menu, or nullptr.
    const MenuItem* menuItem(int number) const;
    QSize minimumSize() const { return minimum.isEmpty() ? size : minimum; }
};

// The description of `module` (case-insensitive, with or without a "lurm$" prefix), or
// nullptr for a module nobody has described.
const Window* find(const QString& module);
// Every described module, in the catalogue's order.
const std::vector<Window>& all();

} // namespace lurm::layout
