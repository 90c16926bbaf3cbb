/*
 * Holds the fixed description of each table as static data and answers lookups on it. Small
 * builders turn a name and sizes into a FieldDef, definitions() lists the tables with them once,
 * and the lookup functions read that list. Position carries meaning throughout: a table's place in
 * the list, a field's place in its table and a key's place among the keys are the numbers that the
 * enums of tables.h stand for. Names are compared without regard to case, and the SQL column names
 * are derived from the same field names, so a renamed field also renames its column.
 */
#include "data/tables.h"

namespace lurm {
namespace {

using enum FieldType;

// The width counts characters. The initial value is left at FieldDef's 0, which has a meaning for
// number fields only.
FieldDef text(const char* name, int width) {
    return {name, String, width, 0, 1};
}
// Three digits are enough for 0..255. The initial value matters where 0 would be a wrong start:
// LUR:NDS passes 10, so a cleared product record begins with a rate of 10.
FieldDef byte(const char* name, std::int64_t initial = 0) {
    return {name, Byte, 3, 0, 1, initial};
}
FieldDef date(const char* name) {
    return {name, Date, 10, 0, 1};
}
FieldDef number(const char* name) {
    return {name, Long, 10, 0, 1};
}
FieldDef texts(const char* name, int width, int elements) {
    return {name, String, width, 0, elements};
}
// `digits` counts all digits, including those after the point: decimal("LUR:VES", 3, 2) holds at
// most 9.99, and decimal("PRA:SHTUK", 5, 0) whole numbers up to 99999.
FieldDef decimal(const char* name, int digits, int decimals, int elements = 1) {
    return {name, Decimal, digits, decimals, elements};
}

// The entries must stand in the order of the Table enum, because tableDef() takes the enum value
// as the index. Inside an entry, the fields and keys must follow the Field and Key enums of the
// table's namespace, since key components and record access use those numbers. The list is built
// at the first call and lives until the program ends, so references and pointers into it stay
// valid. A field put between others would shift the numbers and slots of all that follow it.
const std::array<TableDef, tableCount>& definitions() {
    static const std::array<TableDef, tableCount> defs{{
        {Table::Syrje,
         "SYRJE",
         "SYR",
         "syrje",
         {byte("SYR:N"), text("SYR:SYRJE", 20)},
         {{"SYR:SYR_KEY", {SYR::SYRJE}}, {"SYR:N_KEY", {SYR::N}}}},
        {Table::Region,
         "REGION",
         "REG",
         "region",
         {text("REG:REGION", 20)},
         {{"REG:REG_KEY", {REG::REGION}}}},
        {Table::Lurm,
         "LURM",
         "LUR",
         "lurm",
         {text("LUR:LURM", 25), byte("LUR:N"), text("LUR:SORT", 3), text("LUR:STYC", 3),
          decimal("LUR:VES", 3, 2), decimal("LUR:CENA1", 3, 2), decimal("LUR:CENA", 3, 2),
          text("LUR:STAND", 35), byte("LUR:NDS", 10)},
         {{"LUR:LUR_KEY", {LUR::LURM}}, {"LUR:N_KEY", {LUR::N}}}},
        {Table::Magazin,
         "MAGAZIN",
         "MAG",
         "magazin",
         {text("MAG:REGION", 20), text("MAG:MAGAZIN", 20), byte("MAG:UPAKOVKA"),
          text("MAG:ADREC", 35), text("MAG:TELEFON", 10), text("MAG:PASH_SH", 20),
          text("MAG:BANK", 30), text("MAG:VILL", 20), text("MAG:INN", 12), text("MAG:OKOHX", 5),
          text("MAG:OKPO", 8), text("MAG:KPP", 9), text("MAG:DOSTAVKA", 35)},
         {{"MAG:MAG_KEY", {MAG::MAGAZIN}}}},
        {Table::Nezaj,
         "NEZAJ",
         "NEZ",
         "NeZaj",
         {date("NEZ:DATA"), text("NEZ:REGION", 20), text("NEZ:MAGAZIN", 20), byte("NEZ:UPAKOVKA"),
          decimal("NEZ:SHTUK", 5, 0, placeCount)},
         {{"NEZ:MAG_KEY", {NEZ::MAGAZIN, NEZ::DATA}}}},
        {Table::Prais,
         "PRAIS",
         "PRA",
         "prais",
         {date("PRA:DATA"), text("PRA:REGION", 20), text("PRA:MAGAZIN", 20), text("PRA:LURM", 25),
          decimal("PRA:SHTUK", 5, 0)},
         {{"PRA:LUR_KEY", {PRA::LURM}},
          {"PRA:MAG_KEY", {PRA::MAGAZIN, PRA::DATA}},
          {"PRA:MAG_LUR_KEY", {PRA::MAGAZIN, PRA::LURM}}}},
        {Table::Nerecept,
         "NERECEPT",
         "NER",
         "NeRecept",
         {text("NER:LURM", 25), text("NER:SYRJE", 20), decimal("NER:RASST", 5, 4)},
         {{"NER:LUR_KEY", {NER::LURM}}}},
        {Table::Recept,
         "RECEPT",
         "REC",
         "recept",
         {text("REC:LURM", 25), decimal("REC:VES", 3, 2), byte("REC:VYHOD"),
          decimal("REC:VYHOD1", 5, 0), decimal("REC:POLUFABR", 5, 3),
          decimal("REC:RAS", 5, 2, placeCount), decimal("REC:RASST", 5, 4, placeCount)},
         {{"REC:LUR_KEY", {REC::LURM}}}},
        {Table::Nastroj,
         "NASTROJ",
         "NAS",
         "nastroj",
         {text("NAS:NAME", 40), text("NAS:VALUE", 250)},
         {{"NAS:NAME_KEY", {NAS::NAME}}}},
        {Table::Polzovat,
         "POLZOVAT",
         "POL",
         "polzovat",
         {text("POL:LOGIN", 20), text("POL:FIO", 40), text("POL:PAROL", 120), text("POL:ROL", 20),
          byte("POL:AKTIV")},
         {{"POL:LOGIN_KEY", {POL::LOGIN}}}},
        {Table::Istorija,
         "ISTORIJA",
         "IST",
         "istorija",
         {decimal("IST:ZAJAVKA", 12, 0), date("IST:DATA"), text("IST:MAGAZIN", 20),
          decimal("IST:VREMJA", 15, 0), text("IST:KTO", 40), byte("IST:SAJT"),
          text("IST:STANCIJA", 40), byte("IST:DEJSTVIE"), byte("IST:POZDNO"), byte("IST:MESTO"),
          text("IST:LURM", 25), decimal("IST:BYLO", 9, 0), decimal("IST:STALO", 9, 0)},
         {{"IST:ZAJ_KEY", {IST::ZAJAVKA, IST::DATA}}, {"IST:DATA_KEY", {IST::DATA}}}},
        {Table::Postzaj,
         "POSTZAJ",
         "POS",
         "PostZaj",
         {text("POS:MAGAZIN", 20), byte("POS:DEN"), texts("POS:LURM", 25, placeCount),
          decimal("POS:SHTUK", 5, 0, placeCount)},
         {{"POS:MAG_KEY", {POS::MAGAZIN, POS::DEN}}}},
        {Table::Nevyvoz,
         "NEVYVOZ",
         "NEV",
         "NeVyvoz",
         {text("NEV:MAGAZIN", 20), date("NEV:NACH"), date("NEV:KON"), byte("NEV:DEN"),
          text("NEV:PRICH", 30)},
         {{"NEV:MAG_KEY", {NEV::MAGAZIN, NEV::NACH}}}},
        {Table::Postsdel,
         "POSTSDEL",
         "PSD",
         "PostSdel",
         {text("PSD:MAGAZIN", 20), date("PSD:DATA"), number("PSD:NOMER"), number("PSD:VERS")},
         {{"PSD:MAG_KEY", {PSD::MAGAZIN, PSD::DATA}}}},
        {Table::Sajt,
         "SAJT",
         "SAJ",
         "sajt",
         {text("SAJ:MAGAZIN", 20), text("SAJ:LOGIN", 20), text("SAJ:PAROL", 120), byte("SAJ:BLOK"),
          decimal("SAJ:VHOD", 15, 0)},
         {{"SAJ:MAG_KEY", {SAJ::MAGAZIN}}, {"SAJ:LOGIN_KEY", {SAJ::LOGIN}}}},
        {Table::Vozvrat,
         "VOZVRAT",
         "VOZ",
         "vozvrat",
         {date("VOZ:DATA"), text("VOZ:REGION", 20), text("VOZ:MAGAZIN", 20), text("VOZ:LURM", 25),
          decimal("VOZ:SHTUK", 5, 0)},
         {{"VOZ:LUR_KEY", {VOZ::LURM}}, {"VOZ:MAG_KEY", {VOZ::MAGAZIN, VOZ::DATA}}}},
    }};
    return defs;
}

// "PRA:DATA" matches "pra:data" and "data"; "PRA:MAG_KEY" matches "mag_key".
bool nameMatches(const char* fullName, QStringView name) {
    const QString full = QString::fromLatin1(fullName);
    if (full.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    const int colon = full.indexOf(QLatin1Char(':'));
    // A name given with a colon has to match in full, so "NEZ:DATA" does not pass for "PRA:DATA"
    // although both end in "data".
    return !name.contains(QLatin1Char(':')) &&
           QStringView(full).mid(colon + 1).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

// The result is the same number as the table's Field enum: "shtuk" in NEZAJ gives 4, which is
// NEZ::SHTUK.
int TableDef::fieldIndex(QStringView name) const {
    for (int i = 0; i < int(fields.size()); ++i)
        if (nameMatches(fields[i].name, name))
            return i;
    return -1;
}

// The search stays within this table, which matters because several tables have a key named
// MAG_KEY.
int TableDef::keyIndex(QStringView name) const {
    for (int i = 0; i < int(keys.size()); ++i)
        if (nameMatches(keys[i].name, name))
            return i;
    return -1;
}

// For NEZAJ this is 34: four single fields and the 30 elements of NEZ:SHTUK.
int TableDef::slotCount() const {
    int n = 0;
    for (const FieldDef& f : fields)
        n += f.elements;
    return n;
}

// Adds up the elements of the fields before this one. For REC::RASST these are five single fields
// and the 30 elements of REC:RAS, so its first slot is 35. The field number must not exceed the
// number of fields; a -1 from fieldIndex() gives 0 here, the same as the first field, so test for
// it beforehand.
int TableDef::slotOf(int field) const {
    int n = 0;
    for (int i = 0; i < field; ++i)
        n += fields[i].elements;
    return n;
}

const TableDef& tableDef(Table t) {
    return definitions()[static_cast<int>(t)];
}

// Compares whole names without trimming, so "prais" and "PRA" both find PRAIS, but a name with
// trailing blanks finds nothing.
const TableDef* findTable(QStringView labelOrPrefix) {
    for (const TableDef& d : definitions())
        if (labelOrPrefix.compare(QLatin1String(d.label), Qt::CaseInsensitive) == 0 ||
            labelOrPrefix.compare(QLatin1String(d.prefix), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QString columnName(const FieldDef& f, int element) {
    QString name = QString::fromLatin1(f.name);
    name = name.mid(name.indexOf(QLatin1Char(':')) + 1).toLower();
    // The underscore keeps an element's column apart from a field whose own name ends in a digit,
    // such as REC:VYHOD1. For a single field `element` is ignored.
    if (f.elements > 1)
        name += QLatin1Char('_') + QString::number(element);
    return name;
}

// Takes the column of the first element, which fits the text fields used in keys, as these are all
// single: PRA:MAGAZIN gives "magazin_fold".
QString foldedColumnName(const FieldDef& f) {
    return columnName(f) + QLatin1String("_fold");
}

} // namespace lurm
