#pragma once
// The tables of the bakery: labels, prefixes, fields in record order and keys.
// This is the one description the schema, the record buffers, the layout check and
// the filter compiler are all derived from.

#include <QString>
#include <array>
#include <span>
#include <vector>

namespace lurm {

// Nastroj holds the bakery's settings (data/bakery_settings.h), one row per setting.
// Postzaj holds the standing orders (a shop's order for a weekday), Nevyvoz the days
// without delivery (the bakery's holidays, a shop's pauses and weekdays without delivery),
// Postsdel the orders made from standing orders (orders/standing_orders.h).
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
    Postzaj,
    Nevyvoz,
    Postsdel
};
inline constexpr int tableCount = 12;
inline constexpr std::array<Table, tableCount> allTables{
    Table::Syrje,   Table::Region,  Table::Lurm,     Table::Magazin,
    Table::Nezaj,   Table::Prais,   Table::Nerecept, Table::Recept,
    Table::Nastroj, Table::Postzaj, Table::Nevyvoz,  Table::Postsdel};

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

inline constexpr int placeCount = 30;

} // namespace lurm
