#pragma once
// The bakery's settings that work without windows: the supplier's requisites that the
// documents print (name, address, telephone, bank and tax codes, and the identification
// text of the frame caption) and the address of the database server the station works on
// (data/back_end.h). They are kept in a file of their own ("lurm-settings.ini") in the
// user's configuration folder of the application; a requisite that the file does not
// hold has its default. Writing them, and judging a damaged file, is the settings
// window's business (shell/settings.h).

#include <QString>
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
// The group of the settings file that holds the requisites.
QString supplierGroup();

// The requisites of a bakery that has not yet entered its own.
SupplierRequisites defaultSupplier();

// The full path of the settings file, in the configuration folder of the application
// named "lurm".
QString settingsFilePath();

// Reads the requisites from the settings file; missing entries keep their defaults.
SupplierRequisites supplier();

// The key of the server's address in the settings file.
QString databaseAddressKey();
// The setting "database/address": the server the tables are on, as
// "postgresql://user@host:port/database"; empty: the tables of the working directory.
// LURM_DATABASE, when set, comes before it. Read at start only.
QString databaseAddressSetting();

} // namespace lurm
