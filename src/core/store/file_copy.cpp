#include "core/store/file_copy.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace dromak {

namespace {

bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

bool isOurTable(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// SQLite's backup into a new file at temp, which must not exist.
bool backupTo(const QString& from, const QString& temp, QString* error)
{
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_open_v2(QFile::encodeName(temp).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(src, 3000);
        sqlite3_exec(dst, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        ok = b != nullptr;
        if (b) {
            int rc;
            do {
                rc = sqlite3_backup_step(b, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            ok = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE;
        }
        if (!ok && error) *error = QString::fromUtf8(sqlite3_errmsg(dst));
    } else if (error) {
        *error = QStringLiteral("Nie można otworzyć pliku %1").arg(from);
    }
    sqlite3_close(src);
    sqlite3_close(dst);
    return ok;
}

QString systemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool replaceFile(const QString& from, const QString& to, QString* error)
{
    if (!syncPath(from, O_RDONLY))
        return fail(error, QStringLiteral("Nie można zapisać na dysk pliku %1: %2").arg(from, systemText(errno)));
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fail(error, QStringLiteral("Nie można zastąpić pliku %1: %2").arg(to, systemText(errno)));
    // The new name is durable only once its directory is on disk as well.
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

bool copyFileSafely(const QString& from, const QString& to, QString* error)
{
    if (!QFileInfo(from).isFile()) return fail(error, QStringLiteral("Brak pliku %1").arg(from));
    const QString temp = to + QStringLiteral(".dromak-kopia");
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
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError) break;
            if (out.write(chunk) != chunk.size()) {
                out.cancelWriting();
                return fail(error, QStringLiteral("Nie można zapisać %1").arg(temp));
            }
        }
        if (!out.commit()) return fail(error, QStringLiteral("Nie można zapisać %1").arg(temp));
    }
    // A reader sees the old file or the new one.
    if (!replaceFile(temp, to, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace dromak
