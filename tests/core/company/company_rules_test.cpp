/*
 * Checks the company-address rules on the TFIRMA table of a freshly created data directory.
 * uzupelnijAdres takes the seat field the user just left and copies its value into the residence
 * twin, the field of the same name prefixed with "Z", but only where that twin is still empty.
 * Leaving POCZTA also fills the empty district, commune and town fields of both addresses. Each
 * case resets the record with ustaw, runs the rule, checks every seat field and its twin, then
 * saves. The run as a whole must end without any message box.
 */
#include "core/app/data_module.h"
#include "core/company/company_rules.h"
#include "core/store/store_routines.h"
#include "core/store/table.h"
#include "support/data_dir.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;

namespace {

using Pola = QMap<QString, QString>;

// The company record of a fresh installation with the given fields set and saved.
void ustaw(TDANE& dane, const Pola& pola)
{
    // WymusEdycje puts the record into edit mode first, so the clears and sets below are accepted.
    Table& f = dane.TFIRMA;
    WymusEdycje(f);
    // Clearing both the seat fields and their twins keeps one case's values from leaking into the
    // next, since every case reuses the same record.
    for (const QString& name : polaAdresuSiedziby()) {
        f.field(name).clear();
        f.field(QStringLiteral("Z") + name).clear();
    }
    for (auto it = pola.cbegin(); it != pola.cend(); ++it)
        f.field(it.key()).setAsString(it.value());
    // Saving here makes the rule under test start from a stored, non-editing record.
    f.post();
}

} // namespace

TEST(CompanyAddress, SeatValuesFillOnlyWhatIsStillEmpty)
{
    struct Case {
        const char* name;
        Pola before;
        QString left;
        Pola expected; // fields not listed stay as they were before
    };
    const QString waw = QStringLiteral("Warszawa");
    const Case cases[] = {
        {"street copied to an empty residence street",
         {{QStringLiteral("ULICA"), QStringLiteral("Polna")}},
         QStringLiteral("ULICA"),
         {{QStringLiteral("ZULICA"), QStringLiteral("Polna")}}},
        {"a residence street typed first is kept",
         {{QStringLiteral("ULICA"), QStringLiteral("Polna")},
          {QStringLiteral("ZULICA"), QStringLiteral("Leśna")}},
         QStringLiteral("ULICA"),
         {{QStringLiteral("ZULICA"), QStringLiteral("Leśna")}}},
        {"province copied like any other seat field",
         {{QStringLiteral("WOJEWODZTWO"), QStringLiteral("ŁÓDZKIE")}},
         QStringLiteral("WOJEWODZTWO"),
         {{QStringLiteral("ZWOJEWODZTWO"), QStringLiteral("ŁÓDZKIE")}}},
        {"post office fills district, commune and town of both addresses",
         {{QStringLiteral("POCZTA"), waw}},
         QStringLiteral("POCZTA"),
         {{QStringLiteral("ZPOCZTA"), waw},
          {QStringLiteral("POWIAT"), waw},
          {QStringLiteral("GMINA"), waw},
          {QStringLiteral("MIEJSCOWOSC"), waw},
          {QStringLiteral("ZPOWIAT"), waw},
          {QStringLiteral("ZGMINA"), waw},
          {QStringLiteral("ZMIEJSCOWOSC"), waw}}},
        {"post office leaves filled fields alone",
         {{QStringLiteral("POCZTA"), waw},
          {QStringLiteral("ZPOCZTA"), QStringLiteral("Radom")},
          {QStringLiteral("GMINA"), QStringLiteral("Ząbki")},
          {QStringLiteral("ZMIEJSCOWOSC"), QStringLiteral("Kobyłka")}},
         QStringLiteral("POCZTA"),
         {{QStringLiteral("POWIAT"), waw},
          {QStringLiteral("MIEJSCOWOSC"), waw},
          {QStringLiteral("ZPOWIAT"), waw},
          {QStringLiteral("ZGMINA"), waw}}},
        {"town does not spread further than its twin",
         {{QStringLiteral("MIEJSCOWOSC"), waw}},
         QStringLiteral("MIEJSCOWOSC"),
         {{QStringLiteral("ZMIEJSCOWOSC"), waw}}},
        {"an empty seat field copies nothing", {}, QStringLiteral("POCZTA"), {}},
    };
    DataDir d;
    TDANE& dane = d.dane();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ustaw(dane, c.before);
        uzupelnijAdres(dane.TFIRMA, c.left);
        // The rule leaves the table in edit mode, which is why each case ends with ZapiszRekord.
        EXPECT_TRUE(dane.TFIRMA.editing());
        Pola expected = c.before;
        // insert overwrites keys already in before, so a twin value the rule should change
        // replaces the starting one.
        expected.insert(c.expected);
        for (const QString& seat : polaAdresuSiedziby()) {
            for (const QString& name : {seat, QStringLiteral("Z") + seat})
                EXPECT_EQ(dane.TFIRMA.field(name).asString(), expected.value(name)) << name.toStdString();
        }
        ZapiszRekord(dane.TFIRMA, d.port);
    }
    // Every save in the loop must have gone through without raising a message.
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST(CompanyAddress, EverySeatFieldHasItsResidenceTwin)
{
    DataDir d;
    TDANE& dane = d.dane();
    for (const QString& name : polaAdresuSiedziby()) {
        EXPECT_TRUE(dane.TFIRMA.hasField(name)) << name.toStdString();
        // A seat field without a "Z" twin would break the copy rule above, so each one is checked
        // to exist.
        EXPECT_TRUE(dane.TFIRMA.hasField(QStringLiteral("Z") + name)) << name.toStdString();
    }
}
