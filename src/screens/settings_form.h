#pragma once
// The settings form (menu "&Файл", item "Настройки"): the supplier's requisites that the
// documents print, and the access code of the daily orders list. "Сохранить" writes the
// requisites and, when a new code is typed, changes the code, which takes the current
// code first; nothing is written while anything typed is refused. "Закрыть" and the
// close box leave the settings as they were.

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

// Runs the form until its window closes. `caller`, when given, is disabled meanwhile.
QCoro::Task<void> settingsForm(QWidget* caller = nullptr);

} // namespace lurm
