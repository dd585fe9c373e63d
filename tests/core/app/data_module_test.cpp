/*
 * Tests how TDANE opens the tables of a data directory that a DataDir fixture installs: d.dane()
 * builds it, optionally with command-line arguments, and each test checks the session state in
 * dane.context().state, which cursors are open, and the messages d.port logged. The cases cover a
 * normal directory, choosing the directory with dr=, missing or damaged company (FIRMA), parameter
 * (WEX) and year tables, year tables of an older build lacking fields, and a rerun of
 * DataModuleCreate. In these cases only a missing or damaged WEX sets PrzerwijStart; the other
 * failures close the tables concerned, report them, and let the start go on.
 */
#include "core/app/data_module.h"
#include "core/app/installation.h"
#include "core/app/utils.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;


TEST(DataModule, OpensEveryTableOfAnInstalledDirectory)
{
    // Nothing is removed from the installed directory, so the start must log no message at all.
    DataDir d;
    TDANE& dane = d.dane();
    const SessionState& s = dane.context().state;

    // On failure the logged texts are printed joined by '|'.
    EXPECT_TRUE(d.port.log().isEmpty()) << d.port.texts().join(u'|').toStdString();
    EXPECT_FALSE(s.PrzerwijStart);
    EXPECT_FALSE(s.PierwszeUruchomienie);
    EXPECT_EQ(s.KatalogDanych, d.path());
    EXPECT_EQ(s.BiezacyRok, QStringLiteral("2019"));
    EXPECT_EQ(s.ListaLat, QStringList{QStringLiteral("2019")});
    // The table registry holds just the company table's path.
    EXPECT_EQ(s.RejestrTabel, QStringList{d.file(QStringLiteral("FIRMA"))});
    // Every cursor of the module must be open after a clean start.
    for (Table* t : {&dane.TAUTO, &dane.TTRASA, &dane.NTRASA, &dane.TKOSZTY, &dane.NKOSZTY, &dane.TSUMA,
                     &dane.TSTAWKA, &dane.TOPISTRASA, &dane.TOPISCEL, &dane.TOPISKOSZT, &dane.TFIRMA, &dane.TPARA})
        EXPECT_TRUE(t->isOpen()) << t->name().toStdString();
    EXPECT_EQ(dane.TTRASA.fileName(), d.yearTable(QStringLiteral("TRASA")));
    // The opened trip table's field definitions must match the catalogue's TRASA exactly.
    EXPECT_EQ(dane.TTRASA.fieldDefs(), katalog::TRASA().fields);
    EXPECT_EQ(dane.TSTAWKA.recordCount(), 2);
    EXPECT_TRUE(QFile::exists(d.file(QStringLiteral("FIRMA.STR"))));
    EXPECT_FALSE(QFile::exists(d.file(QStringLiteral("WEX.STR"))));
}

TEST(DataModule, MonthStatusesFollowTheCurrentVehicle)
{
    DataDir d;
    YearWriter w(d.path());
    // WA 1 has months 3 and 6 posted and WA 2 none, so scrolling from one to the other changes
    // every month status.
    w.vehicle(QStringLiteral("WA 1"), 1600, {3, 6}, {4});
    w.vehicle(QStringLiteral("WA 2"));
    TDANE& dane = d.dane();
    SessionState& s = dane.context().state;
    int repaints = 0;
    // Runs on each repaint; it requires that TSUMA has records exactly when some month is posted,
    // so the registers are refreshed before the repaint, not after.
    dane.FormCreateHook = [&] {
        ++repaints;
        // The registers already show the new vehicle when the window repaints.
        EXPECT_EQ(dane.TSUMA.recordCount() > 0, s.OstatniZaksiegowany > 0);
    };

    dane.TAUTO.first();
    // The highest posted month of WA 1 is 6.
    EXPECT_EQ(s.OstatniZaksiegowany, 6);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(s.posted(m), m == 3 || m == 6) << m;
    }

    // WA 2 has nothing posted, so OstatniZaksiegowany drops to 0 and every month reads as not
    // posted.
    dane.TAUTO.next();
    EXPECT_EQ(s.OstatniZaksiegowany, 0);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_FALSE(s.posted(m)) << m;
    }
    // One repaint for each of the two scrolls.
    EXPECT_EQ(repaints, 2);
}

TEST(DataModule, DataDirectoryFromTheCommandLine)
{
    DataDir d;
    // The data moves to a directory whose name holds a space; the program is started elsewhere.
    const QString spaced = d.path() + QStringLiteral("MOJE DANE/");
    QDir().mkpath(spaced);
    ASSERT_TRUE(QFile::copy(d.file(QStringLiteral("FIRMA.DB")), spaced + QStringLiteral("FIRMA.DB")));
    // The year directory moves with FIRMA.DB under the spaced name, so only that directory holds
    // the data.
    ASSERT_TRUE(QDir(d.path()).rename(QStringLiteral("2019"), QStringLiteral("MOJE DANE/2019")));

    struct Case {
        QStringList args;
        QString expected;
    };
    // The dr= path is written with an underscore where the real directory has a space; the start
    // must resolve it to the spaced directory.
    const QString underscored = d.path() + QStringLiteral("MOJE_DANE/");
    const Case cases[] = {
        {{QStringLiteral("dr=") + underscored}, spaced},
        {{QStringLiteral("dr=/nie/ma/"), QStringLiteral("DR=") + underscored}, spaced},
    };
    for (const Case& c : cases) {
        // The log is cleared so each case's check covers only its own start.
        d.port.clear();
        TDANE& dane = d.dane(c.args);
        EXPECT_EQ(dane.context().state.KatalogDanych, c.expected);
        EXPECT_EQ(dane.TFIRMA.fileName(), spaced + QStringLiteral("FIRMA.DB"));
        EXPECT_TRUE(dane.TTRASA.isOpen());
        EXPECT_TRUE(d.port.log().isEmpty()) << d.port.texts().join(u'|').toStdString();
    }
}

TEST(DataModule, StartWithoutCompanyTable)
{
    DataDir d;
    // With FIRMA.DB removed, the start reports it in the first message.
    ASSERT_TRUE(QFile::remove(d.file(QStringLiteral("FIRMA.DB"))));
    // Without FIRMA and without "dr=" the data directory is the program's own.
    TDANE& dane = d.dane();
    const SessionState& s = dane.context().state;
    ASSERT_GE(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Plain);
    EXPECT_EQ(d.port.log()[0].message.text,
              QStringLiteral("Błąd otwarcia bazy : Brak danych o firmie\nBaza : FIRMA.DB\nUżyj polecenia Narzędzia/Naprawa indeksów.\n"
                                 "Jeżeli bład się powtórzy odtwórz dane z ARCHIWUM"));
    EXPECT_FALSE(s.PrzerwijStart);
    EXPECT_TRUE(s.SkrotFirmy.isEmpty());
    // With no company table and no dr= argument, KatalogDanych falls back to programDir.
    EXPECT_EQ(s.KatalogDanych, s.programDir);
    // The start must not recreate the missing company table.
    EXPECT_FALSE(QFile::exists(d.file(QStringLiteral("FIRMA.DB"))));
}

TEST(DataModule, YearTablesOpenWithoutCompanyTableWhenDirectoryGiven)
{
    DataDir d;
    ASSERT_TRUE(QFile::remove(d.file(QStringLiteral("FIRMA.DB"))));
    // Here dr= points at the data directory, so the year tables open there despite the missing
    // company table, with just the one message.
    TDANE& dane = d.dane({QStringLiteral("dr=") + d.path()});
    EXPECT_EQ(d.port.log().size(), 1);
    EXPECT_TRUE(dane.TTRASA.isOpen());
    EXPECT_TRUE(dane.context().state.SkrotFirmy.isEmpty());
}

TEST(DataModule, MissingParameterTableStopsStart)
{
    struct Case {
        bool removeFirma;
        int messages;
    };
    // WEX missing alone aborts the start with no message; with FIRMA also missing, two messages
    // are expected.
    for (const Case c : {Case{false, 0}, Case{true, 2}}) {
        DataDir d;
        ASSERT_TRUE(QFile::remove(d.file(QStringLiteral("WEX.DB"))));
        if (c.removeFirma) {
            ASSERT_TRUE(QFile::remove(d.file(QStringLiteral("FIRMA.DB"))));
        }
        TDANE& dane = d.dane();
        EXPECT_TRUE(dane.context().state.PrzerwijStart);
        // The start stops before the vehicle table is opened.
        EXPECT_FALSE(dane.TAUTO.isOpen());
        ASSERT_EQ(d.port.log().size(), c.messages);
        if (c.removeFirma) {
            EXPECT_EQ(d.port.log()[1].message.kind, MessageKind::Error);
            EXPECT_TRUE(d.port.log()[1].message.text.startsWith(QStringLiteral("Błąd sterownika BDE.\n")));
            // The driver message must span three lines: two newlines in all.
            EXPECT_EQ(d.port.log()[1].message.text.count(u'\n'), 2);
        }
    }
}

TEST(DataModule, MissingYearTableIsReportedAndStartGoesOn)
{
    DataDir d;
    // WA 1 with month 2 posted, so the first start reads OstatniZaksiegowany as 2.
    YearWriter(d.path()).vehicle(QStringLiteral("WA 1"), 1600, {2});
    {
        TDANE& first = d.dane();
        ASSERT_EQ(first.context().state.OstatniZaksiegowany, 2);
    }
    ASSERT_TRUE(QFile::remove(d.yearTable(QStringLiteral("SUMA"))));
    d.port.clear();
    AppContext& ctx = d.context();
    // State seeded as if month 2 were posted, so the test can see what the start resets and what
    // it keeps.
    ctx.state.KolorMiesiaca[2] = MonthColour::MoneyGreen;
    ctx.state.OstatniZaksiegowany = 2;
    // Rebuilt on the same context, so the seeded state is what the start finds.
    TDANE& dane = ctx.createDANE();
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.text,
              QStringLiteral("Błąd otwarcia bazy : Sumy : ") + d.yearTable(QStringLiteral("SUMA")));
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Plain);
    EXPECT_FALSE(dane.TSUMA.isOpen());
    EXPECT_TRUE(dane.TSTAWKA.isOpen());
    // Without a SUMA table the last posted month is reset to 0, even though it was seeded as 2.
    EXPECT_EQ(ctx.state.OstatniZaksiegowany, 0);
    EXPECT_TRUE(ctx.state.posted(2));  // the colours keep what they were
}

TEST(DataModule, BrokenTripTableClosesOnlyItsCursors)
{
    DataDir d;
    {
        // Overwrites the trip table with text so it exists but cannot be opened.
        QFile f(d.yearTable(QStringLiteral("TRASA")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("to nie jest tabela");
    }
    TDANE& dane = d.dane();
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.text,
              QStringLiteral("Błąd otwarcia bazy : Trasa : ") + d.yearTable(QStringLiteral("TRASA")));
    // TTRASA and NTRASA share this one file, so both must be closed, while TKOSZTY, on another
    // file, stays open.
    EXPECT_FALSE(dane.TTRASA.isOpen());
    EXPECT_FALSE(dane.NTRASA.isOpen());
    EXPECT_TRUE(dane.TKOSZTY.isOpen());
}

TEST(DataModule, ReinitialisationKeepsChosenYearAndRebuildsRegistry)
{
    // Today is 2019-03-15 for this start.
    DataDir d(QDate(2019, 3, 15));
    QString error;
    // Year tables for 2018 exist beside the installed 2019 ones.
    ASSERT_TRUE(createYearTables(d.path(), QStringLiteral("2018"), &error)) << error.toStdString();
    {
        StoreSession s;
        Table firma(s, QStringLiteral("FIRMA"));
        firma.setFileName(d.file(QStringLiteral("FIRMA.DB")));
        firma.open();
        firma.edit();
        // With OBRDATA "07.01" and today 2019-03-15, the start is expected to choose 2018.
        firma.field(QStringLiteral("OBRDATA")).setAsString(QStringLiteral("07.01"));
        firma.post();
    }
    TDANE& dane = d.dane();
    SessionState& s = dane.context().state;
    EXPECT_EQ(s.BiezacyRok, QStringLiteral("2018"));
    EXPECT_EQ(dane.TTRASA.fileName(), d.yearTable(QStringLiteral("TRASA"), QStringLiteral("2018")));

    s.BiezacyRok = QStringLiteral("2019");
    // Rerun after BiezacyRok is set by hand: the chosen year must survive the rerun, and the
    // registry is rebuilt to one entry instead of growing.
    dane.DataModuleCreate();
    EXPECT_EQ(s.BiezacyRok, QStringLiteral("2019"));
    EXPECT_EQ(dane.TTRASA.fileName(), d.yearTable(QStringLiteral("TRASA")));
    EXPECT_EQ(s.RejestrTabel.size(), 1);
}

namespace {

void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is truncated first, so only these bytes remain.
    f.write(bytes);
}

// Replaces a year table by an empty one of an older build without the given fields.
void writeOlderTable(DataDir& d, const TableDef& def, const QStringList& without)
{
    // The table is deleted and created anew under the same file name, holding only the kept fields
    // and no records.
    const QString file = d.yearTable(def.name);
    ASSERT_TRUE(QFile::remove(file));
    QList<FieldDef> fields;
    for (const FieldDef& f : def.fields)
        if (!without.contains(f.name)) fields << f;
    StoreSession store;
    store.createTable(file, def.name, fields, def.indexes);
}

} // namespace

// A table of an older build lacking a field the program reads stays closed with a message
// naming the table and the field; the start goes on.
TEST(DataModule, TableOfAnOlderBuildIsNamedWithItsMissingFields)
{
    struct Case {
        const TableDef& def;
        QStringList without;
        const char* said;
    };
    // One missing field gives the singular message; TRASA without LKM and CEL1 lists both as
    // "CEL1, LKM"; AUTO lacks PNR and L1 but only PNR is named.
    const Case cases[] = {
        {katalog::SUMA(), {QStringLiteral("OZN")}, "Tabela SUMA (%1) nie ma pola OZN, którego potrzebuje program"},
        {katalog::AUTO(), {QStringLiteral("PNR"), QStringLiteral("L1")},
         "Tabela AUTO (%1) nie ma pola PNR, którego potrzebuje program"},
        {katalog::TRASA(), {QStringLiteral("LKM"), QStringLiteral("CEL1")},
         "Tabela TRASA (%1) nie ma pól CEL1, LKM, których potrzebuje program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def.name.toStdString());
        DataDir d;
        YearWriter(d.path()).vehicle(QStringLiteral("WA 1"), 1600, {2});
        writeOlderTable(d, c.def, c.without);
        TDANE& dane = d.dane();
        const QStringList texts = d.port.texts();
        ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
        // %1 is replaced by the spoiled table's full path.
        EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8(c.said).arg(d.yearTable(c.def.name)))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].endsWith(QStringLiteral("\nTabela nie została otwarta.")));
        EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
        EXPECT_FALSE(dane.context().state.PrzerwijStart);
        for (Table* t : {&dane.TAUTO, &dane.TTRASA, &dane.TSUMA}) {
            // A cursor is expected closed only when its file is the spoiled table's file.
            const bool sameFile = QFileInfo(t->fileName()).fileName() == c.def.fileName();
            EXPECT_EQ(t->isOpen(), !sameFile) << t->name().toStdString();
        }
        // NTRASA opens or stays closed with TTRASA, since both use the trip table.
        EXPECT_EQ(dane.NTRASA.isOpen(), dane.TTRASA.isOpen());
        // Moving among vehicles reads no missing field.
        if (dane.TAUTO.isOpen()) {
            dane.TAUTO.first();
            dane.TAUTOAfterScroll();
        }
    }
}

// A company table that is there but cannot be read holds the data directory: the message
// names it and what is wrong, and no year table is looked for in the program's directory.
TEST(DataModule, UnreadableCompanyTableIsNamedNotTheProgramDirectory)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> spoil;
        const char* reason;
    };
    // Two ways of spoiling FIRMA.DB: 8192 bytes of 'x', or a table rebuilt without SKROT, with two
    // extra integer fields and only the first index.
    const Case cases[] = {
        {"damaged", [](const QString& f) { writeBytes(f, QByteArray(8192, 'x')); },
         "nie jest tabelą programu lub jest uszkodzony"},
        {"without SKROT",
         [](const QString& f) {
             ASSERT_TRUE(QFile::remove(f));
             QList<FieldDef> fields = katalog::FIRMA().fields;
             fields.removeIf([](const FieldDef& x) { return x.name == QStringLiteral("SKROT"); });
             fields << FieldDef{QStringLiteral("X1"), FieldType::Integer, 0, false}
                    << FieldDef{QStringLiteral("X2"), FieldType::Integer, 0, false};
             StoreSession store;
             store.createTable(f, QStringLiteral("FIRMA"), fields, katalog::FIRMA().indexes.mid(0, 1));
         },
         "nie ma pola SKROT, którego potrzebuje program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataDir d;
        const QString firma = d.file(QStringLiteral("FIRMA.DB"));
        c.spoil(firma);
        TDANE& dane = d.dane();
        const SessionState& s = dane.context().state;
        const QStringList texts = d.port.texts();
        // Every message about the company table must start with this line naming the file.
        const QString told = QStringLiteral("Nie można odczytać tabeli firmy ") + firma + QStringLiteral(":\n");
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.last().startsWith(told)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.last().contains(QString::fromUtf8(c.reason))) << texts.last().toStdString();
        // The company table must be reported in exactly one message.
        EXPECT_EQ(texts.filter(told).size(), 1);
        // No message may mention the program's directory, since no year table is looked for there.
        for (const QString& t : texts) EXPECT_FALSE(t.contains(s.programDir)) << t.toStdString();
        EXPECT_FALSE(s.PrzerwijStart);
        EXPECT_FALSE(dane.TFIRMA.isOpen());
        EXPECT_FALSE(dane.TAUTO.isOpen());
        // TPARA must still be open when the company table is not.
        EXPECT_TRUE(dane.TPARA.isOpen());
    }
}

// A parameter table that is there but damaged ends the start with its reason; a missing one
// ends it quietly, as before.
TEST(DataModule, DamagedParameterTableEndsTheStartWithItsReason)
{
    DataDir d;
    // WEX.DB exists but holds only 8192 bytes of 'x'.
    writeBytes(d.file(QStringLiteral("WEX.DB")), QByteArray(8192, 'x'));
    TDANE& dane = d.dane();
    EXPECT_TRUE(dane.context().state.PrzerwijStart);
    ASSERT_EQ(d.port.log().size(), 1) << d.port.texts().join(u'|').toStdString();
    const Message& m = d.port.log()[0].message;
    EXPECT_EQ(m.kind, MessageKind::Error);
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("Nie można otworzyć tabeli parametrów ") + d.file(QStringLiteral("WEX.DB")) +
                                  QStringLiteral(":\n")))
        << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(QStringLiteral("nie jest tabelą programu lub jest uszkodzony")));
}
