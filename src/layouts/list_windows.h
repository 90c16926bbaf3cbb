#pragma once
// The common layout of list windows: a list framed by a tab sheet with the buttons
// under it, and Close at the bottom right. Controls are numbered as every list engine
// expects: 1 list, 2 Select, 3 Insert, 4 Change, 5 Delete, then the extra buttons, the
// sheet, its tab and Close (or 1 list, 2 Select, 3 sheet, 4 tab, 5 Close for a list
// without update buttons).

#include "layouts/layout.h"

#include <QSize>
#include <QString>
#include <vector>

namespace lurm::layout {

struct ListWindowShape {
    QString module; // "LURM029"
    QString caption;
    QSize window;    // dialog units
    QSize list;      // dialog units
    QString format;  // list format string
    QString section; // section of lurm.INI
    enum class Kind {
        Update,          // Select (shown only when picking), Insert, Change, Delete
        Pick,            // Insert, Change and Delete hidden, a wide Select centred
        NoUpdateButtons, // only Select
    } kind = Kind::Update;
    QString selectText = QStringLiteral("Выбрать");
    std::vector<QString> extraButtons; // texts of the extra buttons, numbered from 6
};

Window listWindow(const ListWindowShape& shape);

} // namespace lurm::layout
