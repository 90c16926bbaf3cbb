#pragma once
// The supplier's requisites that the documents print (name, address, telephone, bank
// and tax codes), the identification text of the frame caption, and the address of the
// database server the station works on (data/back_end.h). They are settings of the
// application, kept in a file of their own ("lurm-settings.ini") beside the
// window positions of "lurm.INI" in the user's configuration folder; a requisite that
// the file does not hold has its default.

#include <QString>
#include <qcoro/qcorotask.h>
#include <span>

namespace lurm {

struct SupplierRequisites {
    QString name;                 // the company, as documents name the supplier
    QString postcodeTown;         // "623100 г. ..."
    QString street;               // street address
    QString phoneFax;             // telephone and fax number with its area code
    QString settlementAccount;    // Р/с
    QString bank;                 // the bank of the settlement account
    QString bankBik;              // the bank's БИК
    QString bankTown;             // the bank's town
    QString inn;                  // ИНН
    QString okonh;                // ОКОНХ
    QString okpo;                 // ОКПО
    QString correspondentAccount; // К/с
    QString identification;       // free text shown in the frame caption

    // The postal address on one line: postcode and town, then the street.
    QString postalAddress() const;
};

// Each requisite with its key in the settings file (which the settings form also binds
// its entries to), in the order the form shows them.
struct SupplierField {
    const char* key;
    QString SupplierRequisites::*member;
};
std::span<const SupplierField> supplierFields();

// The requisites of a bakery that has not yet entered its own.
SupplierRequisites defaultSupplier();

// The full path of the settings file.
QString settingsFilePath();

// Reads the requisites from the settings file; missing entries keep their defaults.
SupplierRequisites supplier();
// Writes every requisite to the settings file. False when the file could not be written
// (a read-only folder, a full disk): the file and what this process reads then keep the
// requisites as they were.
bool saveSupplier(const SupplierRequisites& requisites);

// The setting "database/address": the server the tables are on, as
// "postgresql://user@host:port/database"; empty: the tables of the working directory.
// LURM_DATABASE, when set, comes before it. Read at start only.
QString databaseAddressSetting();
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
