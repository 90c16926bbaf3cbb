#pragma once
// Start and stop of the application.
//
// Start: the platform (QApplication), then the process-wide data (the last choices and
// every record buffer cleared), the screens of the menu, then the record store the
// station works on (data/back_end.h: a server named by LURM_DATABASE or the settings, or
// the tables of the working directory), then, once the bakery has users, the login
// (screens/login.h), then the frame procedure. No table is opened at
// start. A server that is named but refused or out of reach is told, and the
// application ends. A failed start (a platform that cannot start, a server that cannot
// be used) ends with failureExitCode (data/warnings.h), so that scripts and service
// managers see it.
//
// Stop: closing the frame closes every child window (each screen ends in its usual way:
// releases its tables, saves its position), then saves the frame's position to section
// "Main"; the exit code is 0. "Halt" (the warnings that end the application) exits at
// once with failureExitCode, without saving any position.

#include <qcoro/qcorotask.h>

namespace lurm {

// Clears the process-wide variables and record buffers and registers the names that
// filter expressions may use.
void initialiseProcessData();

// The frame procedure: opens the frame, restores its position, waits until it is closed
// and its children have ended, saves its position. Completes when the frame is gone.
QCoro::Task<void> runFrame();

// The station: in a bakery with users, the login window first (closed without a login,
// the station ends there); then the frame procedure, for the user who logged in.
QCoro::Task<void> runStation();

// The whole application; returns the process's exit code: 0 after the frame closed,
// failureExitCode after a failed start.
int runApplication(int argc, char** argv);
// The application once its platform (the QApplication) has started: prepares it, starts
// the record store and runs the frame; returns the exit code as runApplication does.
int runStartedApplication();
// What follows the start of the platform, in the QApplication that exists: the
// application's name and icon, the process-wide data, the warning presenter and the
// screens of the menu.
// Sets the font every window is laid out in.
void useApplicationFont();
void prepareApplication();
// Chooses the record store and installs it; false, once the user has been told why (in a
// warning box, awaited), when the server named cannot be used and the application must
// end.
bool startChosenBackEnd();
// Runs the frame procedure in the event loop until the frame has closed; returns 0.
int execFrame();

} // namespace lurm
