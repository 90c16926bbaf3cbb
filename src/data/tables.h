#pragma once
// The tables of the bakery: labels, prefixes, fields in record order and keys.
// This is the one description the schema, the record buffers, the layout check and
// the filter compiler are all derived from.

#include <QString>
#include <array>
#include <span>
#include <vector>

namespace lurm {

// Nastroj holds the bakery's settings (data/bakery_settings.h), one row per setting;
// Polzovat the bakery's users (users/users.h), one row per login; Istorija the history
// of the orders (orders/history.h): appended to, never edited; Sajt the shops' logins
// to the ordering pages (users/shop_logins.h).
enum class Table {
    Syrje,
    Region,
    Lurm,
    Magazin,
    Nezaj,
    Prais,
    Nerecept,
    Recept,
    Nastroj,
    Polzovat,
    Istorija,
    Sajt,
};
inline constexpr int tableCount = 12;
inline constexpr std::array<Table, tableCount> allTables{
    Table::Syrje, Table::Region,   Table::Lurm,   Table::Magazin, Table::Nezaj,
    Table::Prais, Table::Nerecept, Table::Recept, Table::Nastroj, Table::Polzovat,
    Table::Istorija, Table::Sajt,
};

enum class FieldType {
    String,  // fixed width text, blank padded, trailing blanks ignored in comparisons
    Byte,    // unsigned 0..255
    Long,    // signed 32-bit
    Date,    // day number (QDate Julian day), 0 = no date
    Decimal, // fixed point: `digits` digits, `decimals` of them after the point
};

struct FieldDef {
    const char* name; // with prefix, upper case, e.g. "PRA:DATA"
    FieldType type;
    int width = 0;    // characters for String, digits for Decimal
    int decimals = 0; // Decimal only
    int elements = 1; // 30 for the arrays NEZ:SHTUK, REC:RAS, REC:RASST
};

struct KeyDef {
    const char* name;            // with prefix, e.g. "PRA:MAG_KEY"
    std::vector<int> components; // field indices, in key order
};

struct TableDef {
    Table table;
    const char* label;  // "SYRJE" ... also the file name stem
    const char* prefix; // "SYR"
    const char* word;   // the table word used in warnings: "syrje", "NeZaj", ...
    std::vector<FieldDef> fields;
    std::vector<KeyDef> keys;

    // Index of a field given its name with or without prefix, any case; -1 if none.
    int fieldIndex(QStringView name) const;
    // Index of a key given its name with or without prefix, any case; -1 if none.
    int keyIndex(QStringView name) const;
    // Number of value slots of a record (array fields count each element).
    int slotCount() const;
    // First slot of a field.
    int slotOf(int field) const;
};

const TableDef& tableDef(Table t);
// The table whose label or prefix is `name` (any case), or nullptr.
const TableDef* findTable(QStringView labelOrPrefix);

// SQL column of one element of a field: the field name without prefix in lower case,
// with "_<element>" (1-based) appended for array fields, e.g. "data", "shtuk_7".
QString columnName(const FieldDef& f, int element = 1);
// Column holding the folded (case-free, trailing-blank-free) copy of a text key part.
QString foldedColumnName(const FieldDef& f);

// Field numbers per table, in record order, and key numbers, named as in the data.
namespace SYR {
enum Field { N, SYRJE };
enum Key { SYR_KEY, N_KEY };
} // namespace SYR
namespace REG {
enum Field { REGION };
enum Key { REG_KEY };
} // namespace REG
namespace LUR {
enum Field { LURM, N, SORT, STYC, VES, CENA1, CENA, STAND };
enum Key { LUR_KEY, N_KEY };
} // namespace LUR
namespace MAG {
enum Field { REGION, MAGAZIN, UPAKOVKA, ADREC, TELEFON, PASH_SH, BANK, VILL, INN, OKOHX, OKPO };
enum Key { MAG_KEY };
} // namespace MAG
namespace NEZ {
enum Field { DATA, REGION, MAGAZIN, UPAKOVKA, SHTUK };
enum Key { MAG_KEY };
} // namespace NEZ
namespace PRA {
enum Field { DATA, REGION, MAGAZIN, LURM, SHTUK };
enum Key { LUR_KEY, MAG_KEY, MAG_LUR_KEY };
} // namespace PRA
namespace NER {
enum Field { LURM, SYRJE, RASST };
enum Key { LUR_KEY };
} // namespace NER
namespace REC {
enum Field { LURM, VES, VYHOD, VYHOD1, POLUFABR, RAS, RASST };
enum Key { LUR_KEY };
} // namespace REC
namespace NAS {
enum Field { NAME, VALUE };
enum Key { NAME_KEY };
} // namespace NAS
namespace POL {
// LOGIN: the name a user logs in with (unique whatever its letter case); FIO: the full
// name; PAROL: the password's salted slow hash, never the password; ROL: the role's
// caption (users/rights.h); AKTIV: 1 while the user may log in.
enum Field { LOGIN, FIO, PAROL, ROL, AKTIV };
enum Key { LOGIN_KEY };
} // namespace POL

namespace SAJ {
// MAGAZIN: the shop (one login each); LOGIN: the name it logs in with on the ordering
// pages (unique whatever its letter case); PAROL: the password's salted slow hash; BLOK 1:
// blocked; VHOD: the last login, in milliseconds since 1970 UTC (0: never).
enum Field { MAGAZIN, LOGIN, PAROL, BLOK, VHOD };
enum Key { MAG_KEY, LOGIN_KEY };
} // namespace SAJ

namespace IST {
// ZAJAVKA: the order's position in NEZAJ (0 for what concerns the whole day); VREMJA:
// milliseconds since 1970 UTC; KTO: the user's login, or the shop's on the web (SAJT 1);
// DEJSTVIE: orders::HistoryAction; POZDNO 1: written after the day closed; MESTO: the
// product place (0 when no quantity changed); BYLO, STALO: its quantity before and after.
enum Field {
    ZAJAVKA,
    DATA,
    MAGAZIN,
    VREMJA,
    KTO,
    SAJT,
    STANCIJA,
    DEJSTVIE,
    POZDNO,
    MESTO,
    LURM,
    BYLO,
    STALO
};
enum Key { ZAJ_KEY, DATA_KEY };
} // namespace IST

inline constexpr int placeCount = 30;

} // namespace lurm
