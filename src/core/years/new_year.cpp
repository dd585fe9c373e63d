/*
 * Opens a new accounting year by copying a year directory tree. otworz makes the target directory,
 * asking before it continues when that directory exists or cannot be made. Kopiuj then recurses,
 * skipping the staging directory and non-DB files; it opens each source table and looks up its row
 * to decide whether records go along and which fields are emptied. utworz builds each table in a
 * staging directory beside its target, checks it and moves it into place. incomplete decides
 * whether a table already present is kept or rebuilt, so a rerun after a cut carries on.
 */
#include "core/years/new_year.h"

#include "core/app/kill_point.h"
#include "core/app/ports.h"
#include "core/store/file_copy.h"
#include "core/store/store_routines.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dromak {

const QList<WierszNowegoRoku>& tabelaNowegoRoku()
{
    static const QList<WierszNowegoRoku> rows{
        {QStringLiteral("AUTO/AUTO.DB"), true, {}},      {QStringLiteral("AUTO/TRASA.DB"), false, {}},
        {QStringLiteral("AUTO/KOSZTY.DB"), false, {}},   {QStringLiteral("AUTO/SUMA.DB"), false, {}},
        {QStringLiteral("AUTO/OPISTRASA.DB"), true, {}}, {QStringLiteral("AUTO/OPISCEL.DB"), true, {}},
        {QStringLiteral("AUTO/OPISKOSZT.DB"), true, {}}, {QStringLiteral("AUTO/STAWKA.DB"), true, {}},
    };
    return rows;
}

const WierszNowegoRoku* wierszDla(const QString& sciezkaPliku)
{
    const QString upper = sciezkaPliku.toUpper();
    const WierszNowegoRoku* found = nullptr;
    // Suffix match on the upper-cased path, with the last match winning:
    // "/dane/2024/auto/Trasa.db" ends with "AUTO/TRASA.DB", so its records are not carried.
    for (const WierszNowegoRoku& row : tabelaNowegoRoku())
        if (upper.endsWith(row.sciezka)) found = &row;
    return found;
}

namespace {

// New tables are built here, beside their final place, and renamed into it only when complete.
const QString kStaging = QStringLiteral(".dromak-nowy-rok");

// Why a table found at the target cannot stay, empty when it is whole: it must be a sound
// table of ours, and one that receives records must have them when the source has any (a run
// cut between creating it and filling it left it empty).
QString incomplete(const QString& target, Table& source, bool copiesRecords)
{
    (void)settleJournal(target);
    const QString problem = tableFileProblem(target);
    if (!problem.isEmpty()) return problem;
    if (!copiesRecords) return {};
    StoreSession session;
    Table t(session, QStringLiteral("CEL"));
    t.setFileName(target);
    try {
        t.open();
        const int n = t.recordCount();
        t.close();
        // An empty target counts as incomplete only when the source has records; with an empty
        // source, an empty target is whole.
        if (n == 0 && source.recordCount() > 0) return QStringLiteral("nie ma zapisów");
    } catch (const StoreError& e) {
        // A target that cannot be opened is rebuilt, with the error as the reason.
        return e.message();
    }
    return {};
}

} // namespace

OtwarcieRoku::OtwarcieRoku(StoreSession& session, MessagePort& port, Log log)
    : m_session(session)
    , m_port(port)
    , m_log(std::move(log))
{
}

bool OtwarcieRoku::otworz(QString katalog, const QString& nowyRok, const QString& zRoku,
                          QStringList& listaLat)
{
    // An empty katalog stays empty, leaving the year paths relative.
    if (!katalog.isEmpty() && !katalog.endsWith(u'/')) katalog += u'/';
    m_log(QStringLiteral("Generowanie nowego roku."));
    m_log(QStringLiteral("Baza danych w katalogu : ") + katalog + zRoku);
    if (!QFileInfo(katalog + zRoku).isDir()) m_log(QStringLiteral("Brak katalogu : ") + katalog + zRoku);
    const QString target = katalog + nowyRok;
    // Answering Yes continues into an existing directory, which is how a run cut earlier is
    // resumed; a missing source above is only logged.
    if (nowyRok.isEmpty() || QFileInfo::exists(target) || !QDir().mkdir(target)) {
        const Answer a =
            m_port.ask(Message{MessageKind::Warning,
                               QStringLiteral("Błąd otwarcia roku. Kontynuacja może doprowadzić do utarty "
                                              "danych.\nCzy kontynuować ?"),
                               {},
                               Answer::Yes | Answer::No,
                               0});
        if (a != Answer::Yes) return false;
    }
    m_log(QStringLiteral("Tworzenie katalogu :") + target);
    Kopiuj(katalog + zRoku, target);
    listaLat.append(nowyRok);
    m_log(QStringLiteral("KONIEC."));
    return true;
}

void OtwarcieRoku::Kopiuj(const QString& skad, const QString& dokad)
{
    const QDir source(skad);
    const QFileInfoList entries = source.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // A staging directory left by a cut run is not copied into the new year.
        if (name == kStaging) continue;
        const QString from = skad + u'/' + name;
        const QString to = dokad + u'/' + name;
        if (entry.isDir()) {
            QDir().mkdir(to);
            m_log(QStringLiteral("Tworzenie katalogu :") + to);
            Kopiuj(from, to);
            continue;
        }
        // Only files whose last two characters are DB, in any case, are treated as tables; other
        // files are not copied.
        if (!name.right(2).toUpper().endsWith(QStringLiteral("DB"))) continue;
        Table ts(m_session, QStringLiteral("TS"));
        ts.setFileName(from);
        try {
            ts.open();
        } catch (const StoreError&) {
            m_log(QStringLiteral("Bląd bazy :") + to);
            continue;
        }
        const WierszNowegoRoku* row = wierszDla(from);
        // Files without a row keep their records.
        const bool copiesRecords = row ? row->kopiujRekordy : true;
        m_log(QStringLiteral("Tworzenie bazy :") + to);
        // A table already in the new year is never replaced, unless an earlier run was cut
        // before it was complete.
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
            // isSymLink in the test above also catches a link whose target is gone, which exists()
            // reports as absent.
            const QString why = incomplete(to, ts, copiesRecords);
            if (why.isEmpty()) {
                ts.close();
                continue;
            }
            m_log(QStringLiteral("Baza niepełna, tworzona od nowa :") + to + QStringLiteral(" (") + why +
                  u')');
        }
        (void)utworz(ts, to, copiesRecords, row ? row->polaDoCzyszczenia : QString());
        ts.close();
    }
}

bool OtwarcieRoku::utworz(Table& ts, const QString& to, bool copiesRecords, const QString& fieldsToClear)
{
    const QFileInfo target(to);
    // Staging sits in the target's own directory, so the finished file moves within it.
    const QString stagingDir = target.absolutePath() + u'/' + kStaging;
    const QString staged = stagingDir + u'/' + target.fileName();
    QDir().mkpath(stagingDir);
    // Clears a file left by an earlier cut run before building.
    removeScratchTable(staged);
    bool done = UtworzTabele(ts, staged, copiesRecords, fieldsToClear, m_port);
    killPoint("nowy-rok-tabela");
    if (done) {
        if (const QString why = tableFileProblem(staged); !why.isEmpty()) {
            m_port.show(MessageKind::Error, QStringLiteral("Nowa tabela %1 %2.").arg(staged, why));
            done = false;
        }
    }
    // Only a non-empty damaged file is set aside; the rename's result is not checked.
    if (done) {
        // A damaged table found in place is kept aside, not deleted: it may still be rescued.
        if (target.exists() && target.size() > 0 && !tableFileProblem(to).isEmpty())
            (void)QFile::rename(to, to + QStringLiteral(".uszkodzony"));
        // The complete table goes in place in one step.
        if (QString why; !replaceFile(staged, to, &why)) {
            m_port.show(MessageKind::Error,
                        QStringLiteral("Nie można przenieść nowej tabeli %1 na miejsce %2.\n%3").arg(staged, to, why));
            done = false;
        }
    }
    // On failure the target keeps whatever it had, apart from a damaged file set aside above.
    if (!done) removeScratchTable(staged);
    // rmdir removes only an empty directory, so the staging directory stays while anything is left
    // in it.
    QDir().rmdir(stagingDir);
    return done;
}

} // namespace dromak
