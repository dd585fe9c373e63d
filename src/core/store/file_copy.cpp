/*
 * Replaces files so that a reader, or the program after a crash, finds either the old content or
 * the complete new one. A copy goes to a temporary name beside its target, is fsynced and renamed
 * over the target, and the directory is synced last. Files carrying the SQLite header are copied
 * through SQLite's backup API rather than byte by byte. `FileSetSwap` extends this to a group of
 * files. `begin` writes a marker in the staging state, `stage` copies each file to its
 * `.dromak-nowy` name, `commit` switches the marker to swapping before any rename, and `recover`
 * finishes or discards a swap left by a cut. `tableFileProblem` and `settleJournal` check and
 * settle a table file before it is used or replaced.
 */
#include "core/store/file_copy.h"

#include "core/app/kill_point.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace dromak {

namespace {

bool fail(QString* error, const QString& text)
{
    // The text is stored only when the caller asked for it; the result is always false, so callers
    // can `return fail(...)`.
    if (error) *error = text;
    return false;
}

bool isOurTable(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The explicit length keeps the header's trailing NUL in the comparison; a short or unreadable
    // file fails.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// SQLite's backup into a new file at temp, which must not exist.
bool backupTo(const QString& from, const QString& temp, QString* error)
{
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    // The destination is opened only when the source opened. Either handle may be non-null even on
    // failure, which is why both are closed below.
    bool ok = sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr) ==
                  SQLITE_OK &&
              sqlite3_open_v2(QFile::encodeName(temp).constData(), &dst,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(src, 3000);
        sqlite3_exec(dst, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        ok = b != nullptr;
        if (b) {
            int rc;
            do {
                // -1 copies all remaining pages in one step. A busy or locked source waits 50 ms
                // and retries; the loop ends on DONE or on any other error.
                rc = sqlite3_backup_step(b, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            // `finish` must always be called to release the backup. Success needs both a clean
            // finish and a final DONE.
            ok = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE;
        }
        // The backup reports its errors on the destination handle.
        if (!ok && error) *error = QString::fromUtf8(sqlite3_errmsg(dst));
    } else if (error) {
        *error = QStringLiteral("Nie można otworzyć pliku %1").arg(from);
    }
    sqlite3_close(src);
    sqlite3_close(dst);
    return ok;
}

bool syncPath(const QString& path, int flags)
{
    // A directory is opened with O_DIRECTORY so that it can be fsynced like a file. On failure
    // `errno` is left for the caller to read.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

QString journalOf(const QString& path)
{
    return path + QStringLiteral("-journal");
}

bool writeMarker(const QString& marker, const QString& state, const QStringList& targets, QString* error)
{
    QSaveFile out(marker);
    if (out.open(QIODevice::WriteOnly)) {
        // Example: staging targets `a` and `b` writes the lines `PRZYGOTOWANIE`, `a`, `b`.
        // QSaveFile writes to a temporary file and renames it on commit, so the marker is either
        // the old one or the new one.
        out.write((QStringList{state} + targets).join(u'\n').toUtf8() + '\n');
        if (out.commit()) return true;
    }
    return fail(error, QStringLiteral("Nie można zapisać pliku %1").arg(marker));
}

const QString kStaging = QStringLiteral("PRZYGOTOWANIE");
const QString kSwapping = QStringLiteral("ZAMIANA");

// Renames every staged file over its target; true when none is left staged.
bool swapIn(const QStringList& targets, QString* error)
{
    for (const QString& t : targets) {
        const QString staged = FileSetSwap::stagedName(t);
        // A target without a staged file was already renamed in by an earlier, interrupted pass,
        // so the swap can be repeated. The first failure stops the loop and leaves the rest
        // staged.
        if (!QFileInfo::exists(staged)) continue;
        if (!replaceFile(staged, t, error)) return false;
        killPoint("zamiana-plik");
    }
    return true;
}

void discardStaged(const QStringList& targets)
{
    for (const QString& t : targets) {
        const QString staged = FileSetSwap::stagedName(t);
        removeScratchTable(staged);
        // Also removes the temporary that `copyFileSafely` leaves beside a staged name when a copy
        // was cut.
        removeScratchTable(staged + QStringLiteral(".dromak-kopia"));
    }
}

} // namespace

QString bladZapisu(int err)
{
    // Expects an `errno` captured right after the failing call; unknown numbers fall back to the
    // system's text.
    switch (err) {
    case ENOSPC:
        return QStringLiteral("brak miejsca na dysku");
    case EDQUOT:
        return QStringLiteral("wyczerpany przydział miejsca na dysku");
    case EFBIG:
        return QStringLiteral("plik przekroczyłby dopuszczalny rozmiar");
    case EACCES:
    case EPERM:
        return QStringLiteral("brak prawa zapisu");
    case EROFS:
        return QStringLiteral("dysk jest tylko do odczytu");
    case ENOENT:
        return QStringLiteral("katalog nie istnieje");
    case ENOTDIR:
        return QStringLiteral("część ścieżki nie jest katalogiem");
    case EISDIR:
        return QStringLiteral("to jest katalog");
    case EIO:
        return QStringLiteral("błąd wejścia-wyjścia urządzenia");
    default:
        return QStringLiteral("błąd systemu: ") + QString::fromLocal8Bit(std::strerror(err));
    }
}

void removeScratchTable(const QString& path)
{
    // The journal goes first, so an interruption between the two removals never leaves a journal
    // without its file.
    QFile::remove(journalOf(path));
    QFile::remove(path);
}

bool replaceFile(const QString& from, const QString& to, QString* error)
{
    // Forcing the data to disk before the rename means the name never points at content that is
    // not yet written.
    if (!syncPath(from, O_RDONLY))
        return fail(error, QStringLiteral("Nie można zapisać na dysk pliku %1: %2").arg(from, bladZapisu(errno)));
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fail(error, QStringLiteral("Nie można zastąpić pliku %1: %2").arg(to, bladZapisu(errno)));
    // The new name is durable only once its directory is on disk as well.
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

QString tableFileProblem(const QString& path)
{
    const QFileInfo info(path);
    // Checked first because `exists` and `isFile` would follow the link.
    if (info.isSymLink()) return QStringLiteral("jest dowiązaniem symbolicznym");
    if (!info.exists()) return QStringLiteral("nie istnieje");
    if (!info.isFile()) return QStringLiteral("nie jest zwykłym plikiem");
    if (info.size() == 0) return QStringLiteral("jest pusty (0 bajtów)");
    // Checked before opening, since SQLite's first read would roll such a hot journal back and so
    // change the file.
    if (QFileInfo::exists(journalOf(path)))
        return QStringLiteral("ma niedokończony zapis (plik -journal obok)");
    if (!isOurTable(path)) return QStringLiteral("nie jest plikiem bazy danych");
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    const DbPtr db(raw);
    if (rc != SQLITE_OK)
        return QStringLiteral("nie daje się odczytać (%1)").arg(QString::fromUtf8(sqlite3_errmsg(raw)));
    sqlite3_busy_timeout(raw, 3000);
    // Runs a query and stores the first column of its first row. It is true only when a row came
    // back, and the statement is finalized on every path.
    auto firstRow = [&](const char* sql, QString* value) {
        sqlite3_stmt* st = nullptr;
        int r = sqlite3_prepare_v2(raw, sql, -1, &st, nullptr);
        if (r == SQLITE_OK) r = sqlite3_step(st);
        if (r == SQLITE_ROW)
            *value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return r == SQLITE_ROW;
    };
    QString value;
    if (!firstRow("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='dromak_meta'", &value))
        return QStringLiteral("jest uszkodzony (%1)").arg(QString::fromUtf8(sqlite3_errmsg(raw)));
    // `count(*)` arrives as text, so exactly one metadata table reads as "1".
    if (value != u"1") return QStringLiteral("nie jest tabelą programu");
    if (!firstRow("PRAGMA quick_check", &value))
        return QStringLiteral("jest uszkodzony (%1)").arg(QString::fromUtf8(sqlite3_errmsg(raw)));
    // `quick_check` returns one row reading "ok" when the file is sound; otherwise the first row
    // describes the first problem found.
    if (value != u"ok") return QStringLiteral("jest uszkodzony (%1)").arg(value);
    return {};
}

bool settleJournal(const QString& path)
{
    if (!QFileInfo::exists(journalOf(path))) return true;
    sqlite3* raw = nullptr;
    // Opened read-write because rolling a journal back writes to the file.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(raw, 3000);
        // The first read finds the hot journal and rolls it back.
        sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    // Closed even when the open failed, since SQLite may still have handed out a handle.
    sqlite3_close(raw);
    return !QFileInfo::exists(journalOf(path));
}

FileSetSwap::FileSetSwap(QString marker)
    : m_marker(std::move(marker))
{
}

QString FileSetSwap::stagedName(const QString& target)
{
    return target + QStringLiteral(".dromak-nowy");
}

bool FileSetSwap::recover(const QString& marker)
{
    QFile in(marker);
    // No marker means there was nothing left to settle.
    if (!in.exists()) return true;
    if (!in.open(QIODevice::ReadOnly)) return false;
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
    in.close();
    // An empty marker lists no targets, so only the marker needs removing.
    if (lines.isEmpty()) return QFile::remove(marker);
    const QString state = lines.takeFirst();
    // Any state other than swapping is treated as staging, and its staged files are thrown away.
    if (state == kSwapping) {
        // The marker is kept on failure, so the next run tries the swap again.
        if (!swapIn(lines, nullptr)) return false;
    } else {
        discardStaged(lines);
    }
    return QFile::remove(marker);
}

bool FileSetSwap::begin(const QStringList& targets, QString* error)
{
    m_targets = targets;
    // Leftovers under the staged names are cleared before the marker is written.
    discardStaged(m_targets);
    return writeMarker(m_marker, kStaging, m_targets, error);
}

bool FileSetSwap::stage(const QString& from, const QString& target, QString* error)
{
    // Settled first: a journal left beside the target after the rename would be played into the
    // new file.
    if (!settleJournal(target))
        return fail(
            error,
            QStringLiteral("Plik %1 ma niedokończony zapis, którego nie udało się cofnąć.").arg(target));
    // The result is ignored; a missing directory makes the copy below fail with its own reason.
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!copyFileSafely(from, stagedName(target), error)) return false;
    killPoint("zamiana-kopia");
    return true;
}

bool FileSetSwap::commit(QString* error)
{
    // From here on the new set is the one that counts: a cut is finished by recover().
    if (!writeMarker(m_marker, kSwapping, m_targets, error)) {
        // No rename has happened yet, so discarding the staged files leaves every target as it
        // was.
        rollback();
        return false;
    }
    // On failure the marker stays in the swapping state, so `recover` later finishes the renames
    // that remain.
    if (!swapIn(m_targets, error)) return false;
    QFile::remove(m_marker);
    return true;
}

void FileSetSwap::rollback()
{
    discardStaged(m_targets);
    QFile::remove(m_marker);
}

bool copyFileSafely(const QString& from, const QString& to, QString* error)
{
    if (!QFileInfo(from).isFile()) return fail(error, QStringLiteral("Brak pliku %1").arg(from));
    const QString temp = to + QStringLiteral(".dromak-kopia");
    // Removed first because `backupTo` needs a destination that does not yet exist.
    QFile::remove(temp);
    if (isOurTable(from)) {
        if (!backupTo(from, temp, error)) {
            QFile::remove(temp);
            return false;
        }
    } else {
        QFile in(from);
        QSaveFile out(temp);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return fail(error, QStringLiteral("Nie można skopiować %1").arg(from));
        while (!in.atEnd()) {
            // Copies in 1 MiB chunks.
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError) break;
            if (out.write(chunk) != chunk.size()) {
                // Discards the partial temporary file, so `commit` is never reached with short
                // content.
                out.cancelWriting();
                return fail(error, QStringLiteral("Nie można zapisać %1").arg(temp));
            }
        }
        if (!out.commit()) return fail(error, QStringLiteral("Nie można zapisać %1").arg(temp));
    }
    // A reader sees the old file or the new one.
    if (!replaceFile(temp, to, error)) {
        // The target is untouched; only the finished temporary copy is removed.
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace dromak
