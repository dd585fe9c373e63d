/*
 * Builds the program's table catalogue. Each accessor holds a function-local static TableDef,
 * built from small field, index and display helpers on its first call and returned as the same
 * object on every later call. yearTables groups the eight per-year tables, and byName searches
 * those and then FIRMA and PARA, ignoring case. applyDisplay pushes a definition's display
 * settings onto a table, and the path helpers place a year's files under the data directory.
 */
#include "core/store/catalog.h"

namespace dromak::katalog {

namespace {

// Text fields carry their size. Every field built in this file passes false as its fourth member.
FieldDef text(const char* name, int size)
{
    return FieldDef{QString::fromLatin1(name), FieldType::Text, size, false};
}
// Non-text fields are given size 0.
FieldDef of(const char* name, FieldType type)
{
    return FieldDef{QString::fromLatin1(name), type, 0, false};
}
FieldDef integer(const char* name) { return of(name, FieldType::Integer); }
FieldDef money(const char* name) { return of(name, FieldType::Money); }
FieldDef floating(const char* name) { return of(name, FieldType::Floating); }
FieldDef logical(const char* name) { return of(name, FieldType::Logical); }
FieldDef autoInc(const char* name) { return of(name, FieldType::AutoInc); }

// A primary index has an empty name and is flagged both primary and unique. Its fields string
// separates fields by semicolons, as in "GAUTO;LP".
IndexDef primary(const char* fields)
{
    return IndexDef{QString(), QString::fromLatin1(fields), IxPrimary | IxUnique};
}
// Secondary indexes are named and have no options by default. Only FIRMA's Ninx passes
// IxCaseInsensitive.
IndexDef secondary(const char* name, const char* fields, unsigned options = 0)
{
    return IndexDef{QString::fromLatin1(name), QString::fromLatin1(fields), options};
}

// The edit mask for the DATA fields of TRASA, KOSZTY and STAWKA. Its ten characters match those
// fields' text size of 10.
const QString kDateMask = QStringLiteral("9999.99.99");

FieldDisplay mask(const QString& m)
{
    FieldDisplay d;
    d.editMask = m;
    return d;
}
// Returns a default-constructed FieldDisplay. It is listed only for the rate fields: STAWKA of
// TRASA and STAWKA1 to STAWKA5 of STAWKA.
FieldDisplay noCurrency()
{
    return FieldDisplay{};
}
// Groups the integer part in threes and shows two decimals. It is used for the six totals PW to
// UPN of SUMA.
FieldDisplay grouped()
{
    FieldDisplay d;
    d.displayFormat = QStringLiteral("### ### ##0.00");
    return d;
}

} // namespace

const TableDef& AUTO()
{
    // GAUTO is the auto-increment key here. TRASA, KOSZTY and SUMA carry it as the first field of
    // their primary keys.
    static const TableDef def{
        QStringLiteral("AUTO"),
        {autoInc("GAUTO"), text("NAZ1", 50), text("NAZ2", 50), text("KOD", 6), text("MIEJSC", 35), text("UL", 35),
         text("OZN", 10), text("PNR", 15), integer("POJ"), text("MARKA", 50), money("L1"), money("L2"), money("L3"),
         text("A1", 50), text("A2", 50), text("A3", 50), logical("B1")},
        {primary("GAUTO")},
        {}};
    return def;
}

const TableDef& TRASA()
{
    // An entry is keyed by vehicle and number LP, while AUTO identifies it apart from its number.
    // Dinx orders by vehicle and then by the DATA text, which gives date order only while dates
    // are written as yyyy.mm.dd.
    static const TableDef def{
        QStringLiteral("TRASA"),
        {integer("GAUTO"), integer("LP"), autoInc("AUTO"), text("MC", 2), text("DATA", 10), text("OPIS1", 50),
         text("OPIS2", 50), text("CEL1", 30), text("CEL2", 30), money("STAWKA"), money("WARTOSC"),
         text("UWAGI1", 30), text("UWAGI2", 30), money("L1"), money("L2"), money("L3"), text("A1", 50),
         text("A2", 10), text("A3", 10), logical("B1"), floating("LKM")},
        {primary("GAUTO;LP"), secondary("Dinx", "GAUTO;DATA")},
        {{QStringLiteral("DATA"), mask(kDateMask)}, {QStringLiteral("STAWKA"), noCurrency()}}};
    return def;
}

const TableDef& KOSZTY()
{
    // AUTO identifies an entry for renumbering and copying, as in the trip table.
    static const TableDef def{
        QStringLiteral("KOSZTY"),
        {integer("GAUTO"), integer("LP"), autoInc("AUTO"), text("MC", 2), text("DATA", 10), text("NUMER", 35),
         text("OPIS1", 50), text("OPIS2", 50), money("WARTOSC"), text("UWAGI1", 30), text("UWAGI2", 30),
         money("L1"), logical("B1")},
        {primary("GAUTO;LP"), secondary("Dinx", "GAUTO;DATA")},
        {{QStringLiteral("DATA"), mask(kDateMask)}}};
    return def;
}

const TableDef& SUMA()
{
    // Holds one row per vehicle and month, since the primary key is GAUTO with the two-character
    // MC.
    static const TableDef def{
        QStringLiteral("SUMA"),
        {integer("GAUTO"), text("MC", 2), text("MCTEXT", 15), text("OZN", 1), money("PW"), money("PWN"), money("KE"),
         money("KEN"), money("UP"), money("UPN"), money("L1"), money("L2"), money("L3"), integer("ILSTR"),
         integer("ILSTR2"), floating("PKM"), floating("PKMN")},
        {primary("GAUTO;MC")},
        {{QStringLiteral("PW"), grouped()},
         {QStringLiteral("PWN"), grouped()},
         {QStringLiteral("KE"), grouped()},
         {QStringLiteral("KEN"), grouped()},
         {QStringLiteral("UP"), grouped()},
         {QStringLiteral("UPN"), grouped()}}};
    return def;
}

const TableDef& STAWKA()
{
    // Rates are keyed by the DATA text alone, so the table holds at most one rate row per date
    // string.
    static const TableDef def{
        QStringLiteral("STAWKA"),
        {text("DATA", 10), autoInc("AUTO"), money("STAWKA1"), money("STAWKA2"), money("STAWKA3"), money("STAWKA4"),
         money("STAWKA5"), text("A1", 50)},
        {primary("DATA")},
        {{QStringLiteral("DATA"), mask(kDateMask)},
         {QStringLiteral("STAWKA1"), noCurrency()},
         {QStringLiteral("STAWKA2"), noCurrency()},
         {QStringLiteral("STAWKA3"), noCurrency()},
         {QStringLiteral("STAWKA4"), noCurrency()},
         {QStringLiteral("STAWKA5"), noCurrency()}}};
    return def;
}

const TableDef& OPISTRASA()
{
    // Holds one row per OPIS text, each with its CEL and LKM.
    static const TableDef def{QStringLiteral("OPISTRASA"),
                              {text("OPIS", 50), text("CEL", 30), floating("LKM")},
                              {primary("OPIS")},
                              {}};
    return def;
}

const TableDef& OPISCEL()
{
    static const TableDef def{QStringLiteral("OPISCEL"), {text("NAZWA", 30)}, {primary("NAZWA")}, {}};
    return def;
}

const TableDef& OPISKOSZT()
{
    static const TableDef def{QStringLiteral("OPISKOSZT"), {text("NAZWA", 50)}, {primary("NAZWA")}, {}};
    return def;
}

const TableDef& FIRMA()
{
    // Keyed by NR. Ninx orders by SKROT without regard to case.
    static const TableDef def{
        QStringLiteral("FIRMA"),
        {integer("NR"),           text("DR", 50),           text("NIP", 13),          text("REGON", 14),
         text("PESEL", 11),       text("RHB", 50),          text("SKROT", 50),        text("NAZWA1", 50),
         text("NAZWA2", 50),      text("NAZWISKO", 30),     text("IMIE", 20),         text("DATAUR", 10),
         text("RD", 1),           text("NRD", 9),           text("ULICA", 30),        text("NUMER", 7),
         text("LOKAL", 7),        text("KOD", 6),           text("POCZTA", 30),       text("KRAJ", 30),
         text("WOJEWODZTWO", 30), text("POWIAT", 30),       text("GMINA", 30),        text("MIEJSCOWOSC", 30),
         text("EMAIL", 50),       text("WWW", 50),          text("RP", 1),            text("BANK", 40),
         text("BANK2", 40),       text("BANK3", 40),        text("ADRES1", 40),       text("ADRES2", 40),
         text("ADRES3", 40),      text("NUM1", 40),         text("NUM2", 40),         text("NUM3", 40),
         integer("DRTYP"),        integer("DRPORT"),        integer("DREKS"),         integer("DRRODZAJ"),
         integer("DRPL"),         logical("DRPODZIAL"),     integer("DRLEWY"),        integer("DRGORA"),
         integer("DRLINIDOS"),    logical("DRBUFOR"),       text("URZAD", 50),        text("KAPITAL", 30),
         text("OBRDATA", 5),      text("ARCHDATA", 10),     integer("ARCHDNI"),       logical("LOGO"),
         text("ZAPAS1", 50),      text("ZAPAS2", 50),       integer("ZAPAS3"),        floating("ZAPAS4"),
         logical("ZL1"),          logical("ZL2"),           text("ZULICA", 30),       text("ZNUMER", 7),
         text("ZLOKAL", 7),       text("ZKOD", 6),          text("ZPOCZTA", 30),      text("ZKRAJ", 30),
         text("ZWOJEWODZTWO", 30), text("ZPOWIAT", 30),     text("ZGMINA", 30),       text("ZMIEJSCOWOSC", 30)},
        {primary("NR"), secondary("Ninx", "SKROT", IxCaseInsensitive)},
        {}};
    return def;
}

const TableDef& PARA()
{
    // P1 to P10 hold print settings (P2 and P3 are the report margins in mm); L4 to ACYKL came
    // with a later version and are added to older files when the program opens them.
    static const TableDef def{
        QStringLiteral("WEX"),
        {integer("NR"), integer("P1"), integer("P2"), integer("P3"), integer("P4"), integer("P5"), integer("P6"),
         integer("P7"), integer("P8"), integer("P9"), integer("P10"), text("T1", 50), text("T2", 50), integer("L1"),
         integer("L2"), integer("L3"), integer("L4"), integer("L5"), text("ADATA", 10), integer("ACYKL")},
        {primary("NR")},
        {}};
    return def;
}

const QList<const TableDef*>& yearTables()
{
    // Lists the eight per-year tables; FIRMA and PARA are not among them.
    static const QList<const TableDef*> list{&AUTO(),   &TRASA(),     &KOSZTY(),  &SUMA(),
                                             &STAWKA(), &OPISTRASA(), &OPISCEL(), &OPISKOSZT()};
    return list;
}

const TableDef* byName(const QString& name)
{
    // Matches table names, not accessor names: "PARA" gives nullptr, while "wex" gives the
    // parameter table.
    for (const TableDef* d : yearTables())
        if (d->name.compare(name, Qt::CaseInsensitive) == 0) return d;
    if (FIRMA().name.compare(name, Qt::CaseInsensitive) == 0) return &FIRMA();
    if (PARA().name.compare(name, Qt::CaseInsensitive) == 0) return &PARA();
    return nullptr;
}

void applyDisplay(Table& table, const TableDef& def)
{
    // Only the fields listed in def.display are touched. Tables with an empty list, such as AUTO
    // or OPISCEL, are left as they are.
    for (const auto& [field, display] : def.display) table.setFieldDisplay(field, display);
}

QString yearDirectory(const QString& katalogDanych, const QString& year)
{
    // Plain concatenation, so katalogDanych must already end in a separator: "dane/" with year "X"
    // gives "dane/X/AUTO/".
    return katalogDanych + year + QStringLiteral("/AUTO/");
}

QString yearTablePath(const QString& katalogDanych, const QString& year, const QString& tableName)
{
    // Uses the same ".DB" suffix as TableDef::fileName: "TRASA" gives the year directory followed
    // by "TRASA.DB".
    return yearDirectory(katalogDanych, year) + tableName + QStringLiteral(".DB");
}

} // namespace dromak::katalog
