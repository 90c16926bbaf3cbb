#pragma once
// The bakery's settings that work without windows. What is the bakery's (the supplier's
// requisites that the documents print: name, address, telephone, bank and tax codes, and
// the identification text of the frame caption; the access code's hash) lives with its
// data, in the table NASTROJ, shared by every station on the same data directory or
// server; a requisite that the table does not hold has its default. What says where the
// data is (the address of the database server, data/back_end.h) cannot live in it: it
// stays in a file of the user's own ("lurm-settings.ini") in the user's configuration
// folder of the application. Writing them, and judging damaged settings, is the settings
// window's business (shell/settings.h).

#include "data/store_error.h"

#include <QString>
#include <map>
#include <optional>
#include <span>
#include <vector>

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
    QString kpp;                  // КПП (none for a sole trader)
    QString okonh;                // ОКОНХ
    QString okpo;                 // ОКПО
    QString correspondentAccount; // К/с
    QString identification;       // free text shown in the frame caption
    // The consignor, when the goods are shipped by another than the supplier or from
    // another address: its name and address; both empty: the supplier itself.
    QString consignorName;
    QString consignorAddress;
    // VAT rates a product may take besides 0, 10 and 22 percent: "5, 7".
    QString extraVatRates;

    // The postal address on one line: postcode and town, then the street.
    QString postalAddress() const;
    // The consignor as the invoice names it: "он же" for the supplier from its own
    // address, else the name and address.
    QString consignor() const;
    // The rates a product may take, ascending: 0, 10, 22 and the extra ones.
    std::vector<int> vatRates() const;
};

// The rates of `text` ("5, 7", separated by commas or blanks), or nullopt when it holds
// anything but whole numbers 0..99.
std::optional<std::vector<int>> parseVatRates(const QString& text);

// Each requisite with its key (which the settings form also binds its entries to), in the
// order the form shows them. The table names a requisite "<group>/<key>", as the user's
// file named it before the requisites moved to the data.
// A requisite added after the settings were first written (КПП, the consignor, the extra
// VAT rates) is no `original`: settings written before it lack it, and are whole all the
// same.
struct SupplierField {
    const char* key;
    QString SupplierRequisites::*member;
    bool original = true;
};
std::span<const SupplierField> supplierFields();
// The group that holds the requisites.
QString supplierGroup();
// The name of a requisite in the table: "Supplier/Inn".
QString supplierSettingName(const SupplierField& field);

// The requisites of a bakery that has not yet entered its own.
SupplierRequisites defaultSupplier();
// Whether every requisite of `s` is the sample's of defaultSupplier().
bool isSampleSupplier(const SupplierRequisites& s);

// The full path of the user's settings file, in the configuration folder of the
// application named "lurm".
QString settingsFilePath();

// The bakery's settings as the table holds them: each value by the setting's name.
using SettingValues = std::map<QString, QString>;
// Reads every setting of the table, opening it for the read if no screen holds it open
// (and creating it, empty, in data from before it). No error, or the store's (and then
// `out` is empty). Without an installed store: none, and no error.
StoreError readBakerySettings(SettingValues& out);
// Writes `values` in one transaction, so that values that belong together (the access
// code's salt, hash and iteration count) change together: each named setting takes its
// value, a null value removes it, the others stay as they are. Two stations writing at
// once: the later transaction's values are the ones kept.
StoreError writeBakerySettings(const SettingValues& values);
// Writes, in one transaction, those of `values` whose group (the part of the name before
// '/') the table holds no setting of yet, so that a station never writes over what
// another one has set. `written` gets the names written.
StoreError writeNewBakerySettings(const SettingValues& values, std::vector<QString>& written);

// Reads the requisites from the table; missing ones (and all of them when the table
// cannot be read) keep their defaults.
SupplierRequisites supplier();

// How many days ahead the orders list makes the orders of the standing orders when it is
// opened for a day: 0 (as delivered) makes none ahead. The name of the setting in the
// table is standingDaysAheadName().
inline constexpr int largestStandingDaysAhead = 14;
QString standingDaysAheadName();
// The setting as the table holds it, within 0..largestStandingDaysAhead (0 when the table
// cannot be read or holds no number).
int standingDaysAhead();
StoreError setStandingDaysAhead(int days);

// The key of the server's address in the user's settings file.
QString databaseAddressKey();
// The setting "database/address": the server the tables are on, as
// "postgresql://user@host:port/database"; empty: the tables of the working directory.
// LURM_DATABASE, when set, comes before it. Read at start only.
QString databaseAddressSetting();

} // namespace lurm
