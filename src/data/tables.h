#pragma once
// The tables of the bakery: labels, prefixes, fields in record order and keys.
// This is the one description the schema, the record buffers, the layout check and
// the filter compiler are all derived from.

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lurm {

// Nastroj holds the bakery's settings (data/bakery_settings.h), one row per setting;
// Polzovat the bakery's users (users/users.h), one row per login; Istorija the history
// of the orders (orders/history.h): appended to, never edited. Postzaj holds the standing
// orders (a shop's order for a weekday), Nevyvoz the days without delivery (the bakery's
// holidays, a shop's pauses and weekdays without delivery), Postsdel the orders made from
// standing orders (orders/standing_orders.h). Sajt holds the shops' logins to the ordering
// pages (users/shop_logins.h). Vozvrat holds the returns of unsold bread: a shop's return
// of a day is its lines, one per product returned, laid out as the order lines of PRAIS
// (orders/returns.h).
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
    Postzaj,
    Nevyvoz,
    Postsdel,
    Sajt,
    Vozvrat,
};
inline constexpr int tableCount = 16;
inline constexpr std::array<Table, tableCount> allTables{
    Table::Syrje,   Table::Region,   Table::Lurm,     Table::Magazin,
    Table::Nezaj,   Table::Prais,    Table::Nerecept, Table::Recept,
    Table::Nastroj, Table::Polzovat, Table::Istorija, Table::Postzaj,
    Table::Nevyvoz, Table::Postsdel, Table::Sajt,     Table::Vozvrat,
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
    // A number field's value in a cleared record, and in the records of a table stored
    // before the field was added (data/stored_layout.h): the VAT rate of a product is 10
    // unless it is given.
    std::int64_t initial = 0;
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
// NDS: the product's VAT rate in percent.
enum Field { LURM, N, SORT, STYC, VES, CENA1, CENA, STAND, NDS };
enum Key { LUR_KEY, N_KEY };
} // namespace LUR
namespace MAG {
// KPP: the organisation's КПП (empty for a sole trader); DOSTAVKA: where the goods go, the
// consignee's address on the invoice (empty: the shop's address).
enum Field {
    REGION,
    MAGAZIN,
    UPAKOVKA,
    ADREC,
    TELEFON,
    PASH_SH,
    BANK,
    VILL,
    INN,
    OKOHX,
    OKPO,
    KPP,
    DOSTAVKA
};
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
// ZAJAVKA: the order's position in NEZAJ (0 for what concerns the whole day, so that the
// day's closes, asked at every save of an order, are found by ZAJ_KEY among the day's
// many rows without reading them); VREMJA:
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
// A standing order: the shop, the weekday (1 Monday .. 7 Sunday) and, by element, a
// product's name and its quantity. The names are kept so that a product that moves to
// another place keeps its quantity.
namespace POS {
enum Field { MAGAZIN, DEN, LURM, SHTUK };
enum Key { MAG_KEY };
} // namespace POS
// A day without delivery: of the whole bakery (no shop) or of one shop; either the days
// from NACH to KON or, with DEN (1..7) given, that weekday every week; PRICH says why.
namespace NEV {
enum Field { MAGAZIN, NACH, KON, DEN, PRICH };
enum Key { MAG_KEY };
} // namespace NEV
// An order made from a standing order: the shop, the day, and the order's position and
// version as made (the order counts as made from its standing order until it changes).
namespace PSD {
enum Field { MAGAZIN, DATA, NOMER, VERS };
enum Key { MAG_KEY };
} // namespace PSD
namespace VOZ {
enum Field { DATA, REGION, MAGAZIN, LURM, SHTUK };
enum Key { LUR_KEY, MAG_KEY };
} // namespace VOZ

inline constexpr int placeCount = 30;

} // namespace lurm
