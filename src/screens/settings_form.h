#pragma once
// The settings form (menu "&Файл", item "Настройки"): the supplier's requisites that the
// documents print, the access code of the daily orders list, and the database server the
// station works on from its next start (host, port, database, user; an empty host: the
// tables of the working directory). "Сохранить" writes the requisites and the server's
// address and, when a new code is typed, changes the code, which takes the current
// code first; nothing is written while anything typed is refused. "Закрыть" and the
// close box leave the settings as they were.

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

// Runs the form until its window closes. `caller`, when given, is disabled meanwhile.
QCoro::Task<void> settingsForm(QWidget* caller = nullptr);

} // namespace lurm
