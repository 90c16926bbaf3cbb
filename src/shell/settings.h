#pragma once
// Writing the settings of data/bakery_settings.h (the supplier's requisites and the
// server's address), as the settings window does, and judging a damaged settings file.

#include "data/bakery_settings.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace lurm {

// Writes every requisite to the settings file. False when the file could not be written
// (a read-only folder, a full disk): the file and what this process reads then keep the
// requisites as they were.
bool saveSupplier(const SupplierRequisites& requisites);

// Writes the requisites and the server's address (empty: none, the key removed) to the
// settings file together. False, with both kept as they were, when the file could not
// be written.
bool saveSettings(const SupplierRequisites& requisites, const QString& databaseAddress);

// What is wrong with the settings file, as the warning at start says it: empty when the
// file is sound or missing (nothing entered yet); otherwise a text naming the file and
// saying what the documents and the access code fall back to (the requisites of a bakery
// that has not entered its own, the delivered code) until they are entered again.
QString settingsFileProblem();
// Shows settingsFileProblem(), if there is one, at most once in the process.
QCoro::Task<void> warnOfSettingsFileProblem();

// The supplier's identification text for the frame caption.
QString supplierIdentification();

} // namespace lurm
