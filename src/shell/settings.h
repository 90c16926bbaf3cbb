#pragma once
// Writing the settings of data/bakery_settings.h (the supplier's requisites, with the
// bakery's data, and the server's address, in the user's file), as the settings window
// does; judging damaged settings; and the one move of the bakery's settings that a
// station kept in the user's file before they lived with the data.

#include "data/bakery_settings.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace lurm {

// Writes every requisite to the bakery's settings, in one transaction. False when they
// could not be written (a table that cannot be written, a lock held too long): they then
// stay as they were, on every station.
bool saveSupplier(const SupplierRequisites& requisites);

// Writes the requisites and the server's address (empty: none, the key removed from the
// user's file). False, with both kept as they were, when either could not be written.
bool saveSettings(const SupplierRequisites& requisites, const QString& databaseAddress);

// Writes the server's address alone (empty: none) to the user's file. False, with the
// file keeping the address it had, when it could not be written.
bool saveDatabaseAddress(const QString& databaseAddress);

// What is wrong with the settings, as the warning at start says it: empty when they are
// sound or not entered yet; otherwise a text saying what is damaged (the user's file by
// its name, or the bakery's settings in the data) and what applies meanwhile (the
// working directory's tables, the sample requisites, the delivered code).
QString settingsProblem();
// Shows settingsProblem(), if there is one, at most once in the process.
QCoro::Task<void> warnOfSettingsProblem();

// Moves the bakery's settings (the requisites, the access code) that the user's file
// still holds to the data, in one transaction, and removes them from the file, so that
// it happens once. A group that the data holds already (another station moved or set
// it) is not written over; its values stay in the user's file, unused. A move that
// cannot be written leaves the file as it was, for the next start. True when something
// was moved, which tellMovedSettings() then says.
bool moveSettingsFromUserFile();
QString movedSettingsMessage();
QCoro::Task<void> tellMovedSettings();

// The supplier's identification text for the frame caption.
QString supplierIdentification();

// What the frame's status line says while the requisites `supplier` are still the
// sample's; empty once the bakery has set its own.
QString sampleSettingsNote(const SupplierRequisites& supplier);

} // namespace lurm
