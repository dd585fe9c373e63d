/*
 * Creates the tables a working directory needs: parameters and company in the data directory, then
 * every year table under it. A table is created only when its file is absent. A file that is
 * already there is kept when tableFileProblem finds nothing wrong, and is reported as an error
 * otherwise. New tables get their first records in one transaction, and the company record stores
 * the data directory's own path.
 */
#include "core/app/installation.h"

#include "core/store/catalog.h"
#include "core/store/file_copy.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace dromak {

namespace {

// Official rates per kilometre for passenger cars: up to 900 cm3 and above.
struct OfficialRate {
    // The date text from which the rate applies, written into DATA as given.
    const char* from;
    double upTo900;
    double above900;
};
constexpr OfficialRate kOfficialRates[] = {
    {"2007.11.14", 0.5214, 0.8358},
    {"2023.01.17", 0.89, 1.15},
};

// Sets the text only when a pointer is given and returns false, so callers can write return
// fail(...).
bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// Creates the table unless its file exists, then lets fill() write its first records.
bool ensureTable(StoreSession& session, const QString& path, const TableDef& def, QString* error,
                 const std::function<void(Table&)>& fill = {})
{
    const QFileInfo info(path);
    // A dangling symbolic link makes exists() false; isSymLink sends it to the check, so no table
    // is created through it.
    if (info.exists() || info.isSymLink()) {
        // What is there is kept, and so it must be a table the program can work with.
        const QString why = tableFileProblem(path);
        if (why.isEmpty()) return true;
        return fail(error, QStringLiteral("Plik %1 %2.\nNiczego nie nadpisano; napraw go, odtwórz z archiwum albo "
                                          "usuń, a potem powtórz.")
                               .arg(path, why));
    }
    try {
        // If creating or filling throws, the file is removed, so a second run does not find a
        // half-made table and refuse it.
        session.createTable(path, def.name, def.fields, def.indexes);
        if (fill) {
            Table t(session, def.name);
            t.setFileName(path);
            t.open();
            Transaction tx(t);
            fill(t);
            tx.commit();
            t.close();
        }
    } catch (const StoreError& e) {
        QFile::remove(path);
        return fail(error, QStringLiteral("Nie można utworzyć tabeli %1:\n%2").arg(path, e.message()));
    }
    return true;
}

} // namespace

bool createYearTables(const QString& katalogDanych, const QString& year, QString* error)
{
    const QString dir = katalog::yearDirectory(katalogDanych, year);
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(dir)) return fail(error, QStringLiteral("Nie można utworzyć katalogu %1").arg(dir));
    StoreSession session;
    for (const TableDef* def : katalog::yearTables()) {
        std::function<void(Table&)> fill;
        // Only the rate table gets starting rows; the definition is matched by its address in the
        // catalogue.
        if (def == &katalog::STAWKA()) {
            fill = [](Table& t) {
                for (const OfficialRate& r : kOfficialRates) {
                    t.append();
                    t.field(QStringLiteral("DATA")).setAsString(QString::fromLatin1(r.from));
                    t.field(QStringLiteral("STAWKA1")).setDouble(r.upTo900);
                    t.field(QStringLiteral("STAWKA2")).setDouble(r.above900);
                    t.post();
                }
            };
        }
        // Stops at the first failure; tables created before it stay on disk.
        if (!ensureTable(session, dir + def->fileName(), *def, error, fill)) return false;
    }
    return true;
}

bool installWorkingDirectory(const QString& directory, const QString& year, QString* error)
{
    if (!QDir().mkpath(directory)) return fail(error, QStringLiteral("Nie można utworzyć katalogu %1").arg(directory));
    // The path is made absolute with a trailing slash because it is stored in the company table's
    // DR field, which TDANE reads back as the data directory.
    QString dataDir = QFileInfo(directory).absoluteFilePath();
    if (!dataDir.endsWith(u'/')) dataDir += u'/';
    const int drSize = katalog::FIRMA().fields[1].size;
    // The path must fit the width of the company definition's second field, which holds it, or it
    // would not be stored whole.
    if (dataDir.size() > drSize)
        return fail(error, QStringLiteral("Ścieżka katalogu danych %1 jest dłuższa niż %2 znaków.\n"
                                          "Wybierz katalog o krótszej ścieżce.")
                               .arg(dataDir)
                               .arg(drSize));

    StoreSession session;
    // && keeps the order: the company table is tried only after the parameter table succeeds, and
    // the year tables only after both.
    const bool ok =
        ensureTable(session, dataDir + katalog::PARA().fileName(), katalog::PARA(), error,
                    [](Table& t) {
                        t.append();
                        t.field(QStringLiteral("NR")).setInt(1);
                        t.field(QStringLiteral("P2")).setInt(10);
                        t.field(QStringLiteral("P3")).setInt(10);
                        t.field(QStringLiteral("L4")).setInt(0);
                        t.field(QStringLiteral("L5")).setInt(0);
                        t.field(QStringLiteral("ACYKL")).setInt(0);
                        t.post();
                    }) &&
        ensureTable(session, dataDir + katalog::FIRMA().fileName(), katalog::FIRMA(), error, [&](Table& t) {
            t.append();
            t.field(QStringLiteral("NR")).setInt(1);
            // The record stores the data directory with its slash, so later starts find the year
            // tables there.
            t.field(QStringLiteral("DR")).setAsString(dataDir);
            t.field(QStringLiteral("KRAJ")).setAsString(QStringLiteral("Polska"));
            t.field(QStringLiteral("ZKRAJ")).setAsString(QStringLiteral("Polska"));
            t.post();
        });
    if (!ok) return false;
    return createYearTables(dataDir, year, error);
}

} // namespace dromak
