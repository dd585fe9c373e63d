/*
 * Rebuilds the indexes of every table listed in the session's table register from that table's
 * ".STR" structure file, after asking the user and closing the session. For each table, the index
 * definitions are read first, then the companion files are deleted, the ".DB" file is opened
 * exclusively, checked, and its indexes are dropped and re-added. Progress goes through log, and
 * each table's result overwrites its " ..." line through replaceLastLine. The session reopens and
 * the data module is rebuilt only after the loop.
 */
#include "core/maintenance/index_repair.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/ports.h"
#include "core/store/structure_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dromak {

namespace {

} // namespace

// SQLite's journals stay too: they are how an interrupted write is repaired.
bool zostajePrzyNaprawie(const QString& fileName)
{
    // The whole upper-cased name is matched, not just its extension: "TRASA.DB" and "TRASA.STR"
    // (ending "TR") stay, while "TRASA.PX" is deleted.
    const QString upper = fileName.toUpper();
    for (const char* end : {"MB", "DB", "XE", "TR", "-JOURNAL", "-WAL", "-SHM"})
        if (upper.endsWith(QLatin1String(end))) return true;
    return false;
}

namespace {

void removeCompanions(const QString& p)
{
    const QFileInfo base(p);
    const QDir dir = base.absoluteDir();
    // Only names of the form "<table>.<anything>" in the table's own directory, hidden ones
    // included, are considered; a file that cannot be removed is passed over silently.
    for (const QFileInfo& f : dir.entryInfoList({base.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        if (!zostajePrzyNaprawie(f.fileName())) QFile::remove(f.absoluteFilePath());
}

// The index lines of a structure file, its last line (the closing one) left out.
QList<IndexDef> indexesOf(QByteArray text)
{
    while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
    // For "A\nB\nEND\n", the chop leaves "A\nB\nEND", the last '\n' is at index 5, and the text is
    // cut to "A\nB\n". Text with no newline at all is passed on whole.
    const qsizetype lastLine = text.lastIndexOf('\n');
    if (lastLine >= 0) text.truncate(lastLine + 1);
    return readStructureIndexes(text);
}

} // namespace

bool NaprawaIndeksow(TDANE& dane, const std::function<void(const QString&)>& log,
                     const std::function<void(const QString&)>& replaceLastLine)
{
    AppContext& ctx = dane.context();
    const Answer a = ctx.messages.ask(Message{MessageKind::Warning,
                                              QStringLiteral("Uwaga ! Proszę zamknąć pozostałe programy.\n"
                                                             "Czy zacząć odtwarzanie indeksów ?"),
                                              {}, Answer::Yes | Answer::No, 0});
    if (a != Answer::Yes) return false;

    dane.SESJA.close();
    const QStringList tables = ctx.state.RejestrTabel;
    log(QStringLiteral("Bazy danych używane w programie:"));
    for (const QString& p : tables) log(p);
    log(QStringLiteral("Odtwarzanie baz danych używanych w programie:"));
    {
        // One Table object is reused for every file, and the braces destroy it before the session
        // is reopened below.
        Table work(dane.SESJA, QStringLiteral("TW"));
        for (const QString& p : tables) {
            log(p + QStringLiteral(" ..."));
            QFile str(p + QStringLiteral(".STR"));
            if (!str.open(QIODevice::ReadOnly)) {
                replaceLastLine(p + QStringLiteral(" nienaprawiono."));
                continue;
            }
            // The definitions are read before the companions are deleted, so a table that then
            // fails to open or check is left without them.
            const QList<IndexDef> indexes = indexesOf(str.readAll());
            str.close();
            removeCompanions(p);
            work.setFileName(p + QStringLiteral(".DB"));
            work.setExclusive(true);
            try {
                work.open();
            } catch (const StoreError&) {
                replaceLastLine(p + QStringLiteral(" nienaprawiono."));
                continue;
            }
            if (!work.integrityProblem().isEmpty()) {
                work.close();
                replaceLastLine(p + QStringLiteral(" nienaprawiono."));
                continue;
            }
            try {
                work.dropAllIndexes();
                for (const IndexDef& ix : indexes) work.addIndex(ix);
            } catch (const StoreError& e) {
                // The engine's own words, and the repair ends here; the program goes on below.
                work.close();
                replaceLastLine(p + QStringLiteral(" nienaprawiono."));
                ctx.messages.show(MessageKind::Error, e.message());
                // Break, not continue: the remaining tables are not attempted, but the session is
                // still reopened below.
                break;
            }
            work.close();
            replaceLastLine(p + QStringLiteral(" naprawiono."));
        }
    }
    log(QStringLiteral("KONIEC"));
    dane.SESJA.reopen();
    dane.DataModuleCreate();
    return true;
}

} // namespace dromak
