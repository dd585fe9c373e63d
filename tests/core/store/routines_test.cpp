/*
 * Tests the store routines and the structure-file format against a DataDir fixture whose port logs
 * each message shown. OtworzTabele opens a table by path or bare name, adds a path to the state's
 * RejestrTabel when given a description, and writes a .STR structure file only when one is
 * missing. PrzebudujFirme and UzupelnijPara upgrade old company and parameter tables by building a
 * scratch table and only then putting it in the old table's place. When building fails, they leave
 * the old table as it was and report an error. UtworzTabele copies a table's structure and
 * optionally its records, and ZapiszRekord posts a record and cancels it with a message when
 * posting fails.
 */
#include "core/app/app_context.h"
#include "core/app/utils.h"
#include "core/store/catalog.h"
#include "core/store/store_routines.h"
#include "core/store/store_session.h"
#include "core/store/structure_file.h"
#include "core/store/table.h"
#include "support/data_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;

namespace {

// Yields an empty array for a missing file, so a byte comparison also fails when the file has been
// removed.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The last FieldDef member is shown as Obecnosc in the structure file (TRUE for the required KWOTA
// field below); both helpers set it to false.
FieldDef text(const char* n, int size) { return {QString::fromLatin1(n), FieldType::Text, size, false}; }
FieldDef integer(const char* n) { return {QString::fromLatin1(n), FieldType::Integer, 0, false}; }

} // namespace

TEST(StructureFile, CompanyTableLinesAsWritten)
{
    DataDir d;
    AppContext& ctx = d.context();
    StoreSession store;
    Table firma(store, QStringLiteral("TFIRMA"));
    ASSERT_TRUE(OtworzTabele(firma, d.path() + QStringLiteral("FIRMA"), QStringLiteral("Brak danych o firmie"),
                             ctx.state, d.port));
    const QByteArray str = readAll(d.file(QStringLiteral("FIRMA.STR")));
    const QList<QByteArray> lines = str.split('\n');
    // Lines end in CR LF, so splitting on LF leaves a CR at the end of each line and an empty
    // element after the final line.
    ASSERT_EQ(lines.size(), 68 + 2 + 2 + 1 + 1);  // header, fields, INDEKSY, indexes, KONIEC, after last CR LF
    EXPECT_TRUE(str.endsWith("KONIEC\r\n"));
    EXPECT_EQ(lines[0], "STRUKTURA ZBIORU\r");
    // Each field line pads the name to a fixed width, then gives a two-digit type code, the
    // Obecnosc flag and the size.
    EXPECT_EQ(lines[1], "Pole:NR                                      Typ:03Obecnosc:FALSEWielkosc:0\r");
    EXPECT_EQ(lines[2], "Pole:DR                                      Typ:01Obecnosc:FALSEWielkosc:50\r");
    // The primary index is written with an empty name, padded like any other name.
    const QByteArray indexPart = "INDEKSY\r\n"
                                 "Nazwa:                                        Pole:NR                                      \r\n"
                                 "Nazwa:Ninx                                    Pole:SKROT                                   \r\n"
                                 "KONIEC\r\n";
    EXPECT_TRUE(str.endsWith(indexPart));
    EXPECT_EQ(lines[42], "Pole:DRPODZIAL                               Typ:05Obecnosc:FALSEWielkosc:0\r");
    EXPECT_EQ(lines[56], "Pole:ZAPAS4                                  Typ:06Obecnosc:FALSEWielkosc:0\r");
}

// Money is written as type 07, AutoInc as 14, and a required field as " TRUE", padded to the width
// of FALSE.
TEST(StructureFile, LongNamesAreCutAndRequiredShown)
{
    const QList<FieldDef> fields{{QStringLiteral("KWOTA"), FieldType::Money, 0, true},
                                 {QStringLiteral("ID"), FieldType::AutoInc, 0, false}};
    const QString longName = QString(45, u'N');
    const QString longFields = QStringLiteral("POLE_A;POLE_B;POLE_C;POLE_D;POLE_E;POLE_F;POLE_G");
    const QByteArray str = structureFileText(fields, {{longName, longFields, IxCaseInsensitive}});
    const QList<QByteArray> lines = str.split('\n');
    EXPECT_EQ(lines[1], "Pole:KWOTA                                   Typ:07Obecnosc: TRUEWielkosc:0\r");
    EXPECT_EQ(lines[2], "Pole:ID                                      Typ:14Obecnosc:FALSEWielkosc:0\r");
    // An index name and field list over 40 characters are cut to 40, and readStructureIndexes
    // reads back the cut values rather than the originals.
    EXPECT_EQ(lines[4], "Nazwa:" + QByteArray(40, 'N') + "Pole:" + longFields.left(40).toLatin1() + "\r");
    const QList<IndexDef> back = readStructureIndexes(str);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].name, QString(40, u'N'));
    EXPECT_EQ(back[0].fields, longFields.left(40));
}

// With a description, every call adds the path to RejestrTabel: two calls give two entries. An
// existing .STR is kept as the user left it.
TEST(OtworzTabele, RegistersEveryCallAndNeverRewritesStructureFile)
{
    DataDir d;
    AppContext& ctx = d.context();
    StoreSession store;
    Table firma(store, QStringLiteral("TFIRMA"));
    const QString path = d.path() + QStringLiteral("FIRMA");
    ASSERT_TRUE(OtworzTabele(firma, path, QStringLiteral("opis"), ctx.state, d.port));
    QFile str(path + QStringLiteral(".STR"));
    ASSERT_TRUE(str.open(QIODevice::WriteOnly | QIODevice::Truncate));
    str.write("moja wersja\r\n");
    str.close();
    ASSERT_TRUE(OtworzTabele(firma, path, QStringLiteral("opis"), ctx.state, d.port));
    EXPECT_EQ(readAll(path + QStringLiteral(".STR")), "moja wersja\r\n");
    EXPECT_EQ(ctx.state.RejestrTabel, (QStringList{path, path}));

    // Without a description: no registration, no structure file, no message on failure.
    Table para(store, QStringLiteral("TPARA"));
    // A bare name without a description resolves to a .DB file in the data directory and writes no
    // .STR file.
    ASSERT_TRUE(OtworzTabele(para, QStringLiteral("WEX"), QString(), ctx.state, d.port));
    EXPECT_EQ(para.fileName(), d.file(QStringLiteral("WEX.DB")));
    EXPECT_FALSE(QFile::exists(d.file(QStringLiteral("WEX.STR"))));
    Table none(store, QStringLiteral("TX"));
    // A failed open without a description returns false, adds nothing to RejestrTabel and shows no
    // message.
    EXPECT_FALSE(OtworzTabele(none, QStringLiteral("NIEMA"), QString(), ctx.state, d.port));
    EXPECT_EQ(ctx.state.RejestrTabel.size(), 2);
    EXPECT_TRUE(d.port.log().isEmpty());
}

// A file of constant bytes is not a database. The open fails with one plain message naming the
// description and the .DB path, and the file keeps its bytes. No .STR is written, but the path is
// still added to RejestrTabel.
TEST(OtworzTabele, FailureMessageAndNoFileChanged)
{
    DataDir d;
    AppContext& ctx = d.context();
    const QString path = d.path() + QStringLiteral("ZEPSUTA");
    QFile f(path + QStringLiteral(".DB"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, '\x5a'));
    f.close();
    StoreSession store;
    Table t(store, QStringLiteral("TX"));
    EXPECT_FALSE(OtworzTabele(t, path, QStringLiteral("Coś : "), ctx.state, d.port));
    EXPECT_FALSE(t.isOpen());
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Plain);
    EXPECT_EQ(d.port.log()[0].message.text, QStringLiteral("Błąd otwarcia bazy : Coś : \nBaza : ") + path +
                                                QStringLiteral(".DB\nUżyj polecenia Narzędzia/Naprawa indeksów.\n"
                                                               "Jeżeli bład się powtórzy odtwórz dane z ARCHIWUM"));
    EXPECT_EQ(readAll(path + QStringLiteral(".DB")), QByteArray(3000, '\x5a'));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".STR")));
    EXPECT_EQ(ctx.state.RejestrTabel, QStringList{path});
}

// Each answer gets a fresh DataDir and a file made read-only. Yes gives the owner write permission
// again and No leaves the file read-only, yet the table opens in both cases.
TEST(OtworzTabele, ReadOnlyFileQuestion)
{
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        DataDir d;
        AppContext& ctx = d.context();
        const QString db = d.file(QStringLiteral("FIRMA.DB"));
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        d.port.script({answer});
        StoreSession store;
        Table firma(store, QStringLiteral("TFIRMA"));
        EXPECT_TRUE(OtworzTabele(firma, d.path() + QStringLiteral("FIRMA"), QStringLiteral("opis"), ctx.state, d.port));
        ASSERT_EQ(d.port.log().size(), 1);
        const Message& m = d.port.log()[0].message;
        EXPECT_EQ(m.kind, MessageKind::Warning);
        EXPECT_EQ(m.buttons, Answer::Yes | Answer::No);
        EXPECT_EQ(m.text, QStringLiteral("Uwaga baza: ") + db +
                              QStringLiteral("\njest w trybie Tylko Do Odczytu\nCzy zmienić automatycznie atrybut Bazy?"));
        EXPECT_EQ(bool(QFileInfo(db).permissions() & QFileDevice::WriteOwner), answer == Answer::Yes);
        EXPECT_TRUE(firma.isOpen());
    }
}

// An old company table with twelve fields is rebuilt by OtworzTabele to the catalog's current
// structure, keeping its one record and moving values into new fields.
TEST(PrzebudujFirme, OldCompanyTableIsRebuiltKeepingItsRecord)
{
    DataDir d;
    AppContext& ctx = d.context();
    const QString db = d.file(QStringLiteral("FIRMA.DB"));
    ASSERT_TRUE(QFile::remove(db));
    QFile old(d.file(QStringLiteral("FIRMA.STR")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stara\r\n");
    old.close();
    {
        StoreSession store;
        store.createTable(db, QStringLiteral("FIRMA"),
                          {integer("NR"), text("DR", 50), text("SKROT", 50), text("NUM1", 40), text("NUM2", 40),
                           text("NUM3", 40), text("ZAPAS1", 50), text("ZAPAS2", 50), integer("ZAPAS3"),
                           text("ARCHDATA", 10), integer("ARCHDNI"), text("BANK2", 40)},
                          {{QString(), QStringLiteral("NR"), IxPrimary | IxUnique}});
        Table t(store, QStringLiteral("FIRMA"));
        t.setFileName(db);
        t.open();
        t.append();
        const std::pair<const char*, const char*> values[] = {
            {"NR", "1"},         {"DR", "/dane/"},      {"SKROT", "Firma Sp. z o.o."}, {"NUM1", "12"},
            {"NUM2", "34567890"}, {"NUM3", "1"},        {"ZAPAS1", "ul. Bankowa 1"},   {"ZAPAS2", "US Wola"},
            {"ZAPAS3", "5000"},   {"ARCHDATA", ""},     {"BANK2", "drugi bank"}};
        for (const auto& [f, v] : values) t.field(QString::fromLatin1(f)).setAsString(QString::fromUtf8(v));
        t.post();
    }
    StoreSession store;
    Table firma(store, QStringLiteral("TFIRMA"));
    ASSERT_TRUE(OtworzTabele(firma, d.path() + QStringLiteral("FIRMA"), QStringLiteral("opis"), ctx.state, d.port));
    EXPECT_EQ(firma.fieldDefs(), katalog::FIRMA().fields);
    EXPECT_EQ(firma.indexDefs(), katalog::FIRMA().indexes);
    ASSERT_EQ(firma.recordCount(), 1);
    auto v = [&](const char* f) { return firma.field(QString::fromLatin1(f)).asString(); };
    // The three number parts are joined into NUM1 with spaces: "12", "34567890" and "1" become "12
    // 3456 7890 1", NUM2 split into two groups of four. NUM2 and BANK2 are then emptied.
    EXPECT_EQ(v("NUM1"), QStringLiteral("12 3456 7890 1"));
    EXPECT_EQ(v("NUM2"), QString());
    EXPECT_EQ(v("BANK2"), QString());
    // ZAPAS1, ZAPAS2 and ZAPAS3 reappear as ADRES1, URZAD and KAPITAL.
    EXPECT_EQ(v("ADRES1"), QStringLiteral("ul. Bankowa 1"));
    EXPECT_EQ(v("URZAD"), QStringLiteral("US Wola"));
    EXPECT_EQ(v("KAPITAL"), QStringLiteral("5000"));
    EXPECT_EQ(v("SKROT"), QStringLiteral("Firma Sp. z o.o."));
    EXPECT_EQ(v("DR"), QStringLiteral("/dane/"));
    // The old structure file went with the old table; the new one describes the new table.
    EXPECT_TRUE(readAll(d.file(QStringLiteral("FIRMA.STR"))).startsWith("STRUKTURA ZBIORU\r\n"));
    EXPECT_TRUE(d.port.log().isEmpty()) << d.port.texts().join(u'|').toStdString();

    // A current table is left alone.
    const QByteArray before = readAll(db);
    // On a table that already has the current structure, PrzebudujFirme leaves the file byte for
    // byte as it was.
    PrzebudujFirme(firma, d.port);
    EXPECT_EQ(readAll(db), before);
}

// UzupelnijPara adds L4, L5, ADATA and ACYKL after the old fields and keeps the existing values.
// L5 gets the integer 0 rather than null, and the scratch TEMP.DB is gone afterwards.
TEST(UzupelnijPara, OldParameterTableGainsFieldsOnce)
{
    DataDir d;
    AppContext& ctx = d.context();
    const QString db = d.file(QStringLiteral("WEX.DB"));
    ASSERT_TRUE(QFile::remove(db));
    {
        StoreSession store;
        store.createTable(db, QStringLiteral("WEX"), {integer("NR"), integer("P2"), integer("P3"), text("T1", 20)},
                          {{QString(), QStringLiteral("NR"), IxPrimary | IxUnique}});
        Table t(store, QStringLiteral("WEX"));
        t.setFileName(db);
        t.open();
        t.append();
        t.field(QStringLiteral("NR")).setInt(1);
        t.field(QStringLiteral("P2")).setInt(25);
        t.field(QStringLiteral("P3")).setInt(15);
        t.field(QStringLiteral("T1")).setAsString(QStringLiteral("zażółć"));
        t.post();
    }
    StoreSession store;
    Table para(store, QStringLiteral("TPARA"));
    ASSERT_TRUE(OtworzTabele(para, QStringLiteral("WEX"), QString(), ctx.state, d.port));
    UzupelnijPara(para, ctx.state, d.port);
    ASSERT_TRUE(para.isOpen());
    QStringList names;
    for (const FieldDef& f : para.fieldDefs()) names << f.name;
    EXPECT_EQ(names, (QStringList{"NR", "P2", "P3", "T1", "L4", "L5", "ADATA", "ACYKL"}));
    ASSERT_EQ(para.recordCount(), 1);
    EXPECT_EQ(para.field(QStringLiteral("P2")).asInt(), 25);
    EXPECT_EQ(para.field(QStringLiteral("T1")).asString(), QStringLiteral("zażółć"));
    EXPECT_EQ(para.field(QStringLiteral("ADATA")).asString(), QStringLiteral("2019.03.00"));
    EXPECT_EQ(para.field(QStringLiteral("L5")).value(), Value(qint64(0)));
    EXPECT_FALSE(QFile::exists(d.file(QStringLiteral("TEMP.DB"))));
    EXPECT_EQ(para.indexDefs().size(), 1);

    const QByteArray after = readAll(db);
    // A second call finds the fields already there and leaves the file unchanged, without a
    // message.
    UzupelnijPara(para, ctx.state, d.port);
    EXPECT_EQ(readAll(db), after);
    EXPECT_TRUE(d.port.log().isEmpty());
}

namespace {

// An old parameter table of three fields and one record.
void writeOldParameterTable(const QString& db)
{
    // Only NR and P2 are set, so P3 stays null.
    StoreSession store;
    store.createTable(db, QStringLiteral("WEX"), {integer("NR"), integer("P2"), integer("P3")},
                      {{QString(), QStringLiteral("NR"), IxPrimary | IxUnique}});
    Table t(store, QStringLiteral("WEX"));
    t.setFileName(db);
    t.open();
    t.append();
    t.field(QStringLiteral("NR")).setInt(1);
    t.field(QStringLiteral("P2")).setInt(25);
    t.post();
}

// An old company table with a few fields and one record.
void writeOldCompanyTable(const QString& db)
{
    // Only NR and SKROT are set, so DR stays null.
    StoreSession store;
    store.createTable(db, QStringLiteral("FIRMA"), {integer("NR"), text("DR", 50), text("SKROT", 50)},
                      {{QString(), QStringLiteral("NR"), IxPrimary | IxUnique}});
    Table t(store, QStringLiteral("FIRMA"));
    t.setFileName(db);
    t.open();
    t.append();
    t.field(QStringLiteral("NR")).setInt(1);
    t.field(QStringLiteral("SKROT")).setAsString(QStringLiteral("Stara firma"));
    t.post();
}

} // namespace

// The new table is built under a scratch name and only then put in the old one's place: when
// it cannot be built the old table stays as it was, open, and the user learns why.
TEST(TableUpgrade, FailureLeavesTheOldTableAndSaysSo)
{
    // The scratch file name each upgrade builds, which a directory blocks in this test, and the
    // start of the error message it must show.
    struct Case {
        const char* table;
        const char* scratch;
        const char* message;
    };
    for (const Case c : {Case{"FIRMA", "FIRMA.DB.nowy", "Nie można przebudować tabeli firmy "},
                         Case{"WEX", "TEMP.DB", "Nie można uzupełnić tabeli parametrów "}}) {
        SCOPED_TRACE(c.table);
        DataDir d;
        AppContext& ctx = d.context();
        const QString db = d.file(QString::fromLatin1(c.table) + QStringLiteral(".DB"));
        ASSERT_TRUE(QFile::remove(db));
        if (QLatin1String(c.table) == QLatin1String("FIRMA"))
            writeOldCompanyTable(db);
        else
            writeOldParameterTable(db);
        const QByteArray before = readAll(db);
        // Something that is not ours is in the way of the scratch table.
        ASSERT_TRUE(QDir(d.path()).mkdir(QString::fromLatin1(c.scratch)));

        StoreSession store;
        Table t(store, QStringLiteral("T"));
        // For FIRMA the upgrade runs inside OtworzTabele; the parameter table needs the explicit
        // UzupelnijPara call.
        if (QLatin1String(c.table) == QLatin1String("FIRMA")) {
            ASSERT_TRUE(OtworzTabele(t, d.path() + QStringLiteral("FIRMA"), QString(), ctx.state, d.port));
        } else {
            ASSERT_TRUE(OtworzTabele(t, QStringLiteral("WEX"), QString(), ctx.state, d.port));
            UzupelnijPara(t, ctx.state, d.port);
        }
        EXPECT_TRUE(t.isOpen());
        // Three fields means the old structure is still what is open.
        EXPECT_EQ(t.fieldCount(), 3);
        EXPECT_EQ(t.recordCount(), 1);
        t.close();
        EXPECT_EQ(readAll(db), before);
        ASSERT_EQ(d.port.log().size(), 1);
        const Message& m = d.port.log()[0].message;
        EXPECT_EQ(m.kind, MessageKind::Error);
        // The message names the table's path after the prefix and ends by saying the table was
        // left unchanged; the blocking directory is left in place.
        EXPECT_TRUE(m.text.startsWith(QString::fromUtf8(c.message) + db)) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(QStringLiteral("\nTabela pozostała bez zmian."))) << m.text.toStdString();
        EXPECT_TRUE(QFileInfo(d.file(QString::fromLatin1(c.scratch))).isDir());
    }
}

// What a killed upgrade left under the scratch name, its unfinished journal included, is
// thrown away: it must not keep the upgrade from running nor be applied to the new file.
TEST(TableUpgrade, LeftoversOfAKilledUpgradeAreThrownAway)
{
    // Stale 4096-byte files under the scratch name and its journal name must not stop the upgrade.
    // They must not be applied to the new file either: integrityProblem stays empty, and both
    // files are removed without a message.
    DataDir d;
    AppContext& ctx = d.context();
    const QString db = d.file(QStringLiteral("WEX.DB"));
    ASSERT_TRUE(QFile::remove(db));
    writeOldParameterTable(db);
    for (const char* leftover : {"TEMP.DB", "TEMP.DB-journal"}) {
        QFile f(d.file(QString::fromLatin1(leftover)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    StoreSession store;
    Table para(store, QStringLiteral("TPARA"));
    ASSERT_TRUE(OtworzTabele(para, QStringLiteral("WEX"), QString(), ctx.state, d.port));
    UzupelnijPara(para, ctx.state, d.port);
    EXPECT_TRUE(para.hasField(QStringLiteral("L5")));
    EXPECT_EQ(para.field(QStringLiteral("P2")).asInt(), 25);
    EXPECT_EQ(para.integrityProblem(), QString());
    para.close();
    EXPECT_FALSE(QFile::exists(d.file(QStringLiteral("TEMP.DB"))));
    EXPECT_FALSE(QFile::exists(d.file(QStringLiteral("TEMP.DB-journal"))));
    EXPECT_TRUE(d.port.log().isEmpty()) << d.port.texts().join(u'|').toStdString();
}

TEST(UtworzTabele, CopiesStructureAndRecordsWithEmptiedFields)
{
    DataDir d;
    TDANE& dane = d.dane();
    Q_UNUSED(dane);
    StoreSession store;
    Table src(store, QStringLiteral("STAWKA"));
    src.setFileName(d.yearTable(QStringLiteral("STAWKA")));
    src.open();
    // The filter keeps only records whose DATA text sorts after "2020", which leaves one visible
    // record.
    src.setFilter([](Table& t) { return t.field(QStringLiteral("DATA")).asString() > u"2020"; });
    src.setFiltered(true);
    ASSERT_EQ(src.recordCount(), 1);

    const QString target = d.path() + QStringLiteral("NOWA.DB");
    // The copy takes every record of the source, not just the filtered one, and the source keeps
    // its filter on. The listed fields are emptied in the copy; NIEMA names no field and is passed
    // over without a message.
    ASSERT_TRUE(UtworzTabele(src, target, true, QStringLiteral("STAWKA2;NIEMA"), d.port));
    EXPECT_TRUE(src.filtered());
    EXPECT_EQ(src.recordCount(), 1);

    Table copy(store, QStringLiteral("NOWA"));
    copy.setFileName(target);
    copy.open();
    EXPECT_EQ(copy.fieldDefs(), src.fieldDefs());
    EXPECT_EQ(copy.indexDefs(), src.indexDefs());
    ASSERT_EQ(copy.recordCount(), 2);
    for (copy.first(); !copy.eof(); copy.next()) {
        EXPECT_TRUE(copy.field(QStringLiteral("STAWKA2")).isNull());
        EXPECT_FALSE(copy.field(QStringLiteral("STAWKA1")).isNull());
    }

    // Structure only; and an existing target is left as it is.
    const QString empty = d.path() + QStringLiteral("PUSTA.DB");
    // Passing false copies only the structure. A second call onto the now existing target returns
    // false, leaves its bytes alone and shows no message.
    ASSERT_TRUE(UtworzTabele(src, empty, false, QString(), d.port));
    Table e(store, QStringLiteral("PUSTA"));
    e.setFileName(empty);
    e.open();
    EXPECT_EQ(e.recordCount(), 0);
    e.close();
    const QByteArray before = readAll(empty);
    EXPECT_FALSE(UtworzTabele(src, empty, true, QString(), d.port));
    EXPECT_EQ(readAll(empty), before);
    EXPECT_TRUE(d.port.log().isEmpty());
}

// A target in a directory that does not exist fails with one message titled Błąd. Its text starts
// with a fixed line and the target path, then continues with the system's reason, and no file is
// created.
TEST(UtworzTabele, TargetThatCannotBeCreated)
{
    DataDir d;
    StoreSession store;
    Table src(store, QStringLiteral("STAWKA"));
    src.setFileName(d.yearTable(QStringLiteral("STAWKA")));
    src.open();
    const QString target = d.path() + QStringLiteral("nie/ma/katalogu/X.DB");
    EXPECT_FALSE(UtworzTabele(src, target, true, QString(), d.port));
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.title, QStringLiteral("Błąd"));
    // Which table, and the reason the system gave.
    const QString head = QStringLiteral("Nie mozna utworzyć tabeli\n") + target + u'\n';
    const QString text = d.port.log()[0].message.text;
    EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
    EXPECT_GT(text.size(), head.size());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(ZapiszRekord, FailedPostIsCancelledAndReported)
{
    DataDir d;
    StoreSession store;
    Table t(store, QStringLiteral("TSTAWKA"));
    t.setFileName(d.yearTable(QStringLiteral("STAWKA")));
    t.open();
    t.append();
    // DATA repeats an existing key, so the post fails. ZapiszRekord cancels the append back to
    // Browse, the record count stays at two, and one error message with help context 1 is shown.
    t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2023.01.17"));  // the key exists
    t.field(QStringLiteral("STAWKA1")).setDouble(2);
    ZapiszRekord(t, d.port);
    EXPECT_EQ(t.state(), Table::State::Browse);
    EXPECT_EQ(t.recordCount(), 2);
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
    EXPECT_EQ(d.port.log()[0].message.text, QStringLiteral("Błąd zapisu"));
    EXPECT_EQ(d.port.log()[0].message.helpContext, 1);

    // WymusEdycje puts the current record into Edit. This time ZapiszRekord posts without a
    // message, and refresh rereads the stored value to confirm it.
    WymusEdycje(t);
    EXPECT_EQ(t.state(), Table::State::Edit);
    t.field(QStringLiteral("STAWKA1")).setDouble(0.6);
    ZapiszRekord(t, d.port);
    EXPECT_EQ(t.state(), Table::State::Browse);
    t.refresh();
    EXPECT_DOUBLE_EQ(t.field(QStringLiteral("STAWKA1")).asDouble(), 0.6);
    EXPECT_EQ(d.port.log().size(), 1);
}
