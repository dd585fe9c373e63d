#include "core/maintenance/output_target.h"

#include "core/app/session.h"
#include "core/maintenance/archive.h"
#include "core/store/file_copy.h"
#include "core/store/store_routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dromak {

namespace {

bool inside(const QString& path, const QString& dir)
{
    return path == dir || path.startsWith(dir + u'/');
}

// The files of the table engine: tables, their structure files, SQLite's companions (a journal
// is how an interrupted write gets undone, losing it loses data) and the archive's table files.
bool plikProgramu(const QString& name)
{
    if (plikTabeli(name)) return true;
    for (const char* tail : {"-journal", "-wal", "-shm"})
        if (name.endsWith(QLatin1String(tail), Qt::CaseInsensitive)) return true;
    const QString ext = QFileInfo(name).suffix();
    for (const char* known : {"DB", "PX", "MB", "STR"})
        if (ext.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
    return name.compare(QStringLiteral("ImpExp.txt"), Qt::CaseInsensitive) == 0;
}

bool writeAll(int fd, const QByteArray& bytes, int* err)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            return false;
        }
        // Nothing written and no error: the device takes no more.
        if (n == 0) {
            *err = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The file a write really lands on: links followed one by one, so that a link to a file that
// does not exist yet still names where it points.
QString followLinks(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

bool fail(QString* blad, int err)
{
    if (blad) *blad = bladZapisu(err);
    return false;
}

// A device or a pipe: there is nothing to replace, every byte goes straight there.
bool writeDirectly(const QByteArray& name, const QByteArray& bytes, QString* blad)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(blad, errno);
    int err = 0;
    const bool ok = writeAll(fd, bytes, &err);
    if (::close(fd) != 0 && ok) return fail(blad, errno);
    return ok || fail(blad, err);
}

} // namespace

QString rozwiazanaSciezka(const QString& path)
{
    QString rest;
    QString existing = QDir::cleanPath(followLinks(path));
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash <= 0) break;
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

QString odmowaPlikuWyjsciowego(const SessionState& session, const QString& plik)
{
    if (plik.trimmed().isEmpty()) return QStringLiteral("Nie podano nazwy pliku.");
    const QString target = rozwiazanaSciezka(plik);
    const QString shown = QDir::toNativeSeparators(plik);
    const QString name = QFileInfo(target).fileName();
    const QString parent = QFileInfo(target).path();

    // The working directory holds the parameter table (and the company table without "dr=");
    // before the data directory is known it stands for it.
    const QString working =
        rozwiazanaSciezka(session.workingDir.isEmpty() ? QDir::currentPath() : session.workingDir);
    const QString data = session.KatalogDanych.isEmpty()
                             ? working
                             : rozwiazanaSciezka(resolvePath(session, session.KatalogDanych));
    if ((parent == working || parent == data) && plikProgramu(name))
        return QStringLiteral("Plik %1 należy do tabel programu – wydruk ani eksport nie może go zastąpić.\n"
                              "Wybierz inną nazwę pliku.")
            .arg(shown);

    // Below them the program's own directories: the years' tables, the base tables of a new
    // year and the archive copies.
    const QString archive = rozwiazanaSciezka(data + QStringLiteral("/ARCHIWUM"));
    if (inside(target, archive))
        return QStringLiteral(
                   "Plik %1 leży w katalogu archiwum %2 – wydruk ani eksport nie może tam trafić.\n"
                   "Wybierz inny katalog.")
            .arg(shown, QDir::toNativeSeparators(archive));
    for (const QFileInfo& e : QDir(data).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString dirName = e.fileName();
        if (!dirName.startsWith(u'1') && !dirName.startsWith(u'2') && dirName != u"BAZA") continue;
        const QString dir = rozwiazanaSciezka(e.absoluteFilePath());
        if (!inside(target, dir)) continue;
        const QString what =
            dirName == u"BAZA" ? QStringLiteral("katalogu BAZA") : QStringLiteral("katalogu roku");
        return QStringLiteral("Plik %1 leży w %2 %3 z tabelami programu – wydruk ani eksport nie może tam "
                              "trafić.\nWybierz inny katalog.")
            .arg(shown, what, QDir::toNativeSeparators(dir));
    }
    return {};
}

bool zapiszPlikWyjsciowy(const QString& plik, const QByteArray& dane, QString* blad)
{
    const QString target = followLinks(plik);
    const QByteArray name = QFile::encodeName(target);
    struct stat st {};
    const bool exists = ::stat(name.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return fail(blad, EISDIR);
    if (exists && !S_ISREG(st.st_mode)) return writeDirectly(name, dane, blad);

    QByteArray temp = QFile::encodeName(QFileInfo(target).path() + QStringLiteral("/.") +
                                        QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(blad, errno);
    // The new file gets the old one's permissions, or what a newly created file would get.
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int err = 0;
    const auto step = [&err](bool done) {
        if (!done && err == 0) err = errno;
        return done;
    };
    bool ok = step(::fchmod(fd, mode) == 0) && writeAll(fd, dane, &err);
    // A full disk may show only when the data reaches it.
    ok = ok && step(::fsync(fd) == 0);
    ok = step(::close(fd) == 0) && ok;
    ok = ok && step(::rename(temp.constData(), name.constData()) == 0);
    if (!ok) {
        ::unlink(temp.constData());
        return fail(blad, err);
    }
    return true;
}

} // namespace dromak
