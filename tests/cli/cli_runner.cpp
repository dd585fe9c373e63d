/*
 * Runs the built dromak-cli as a child process and hands back its exit code, standard output and
 * standard error. runCli and runCliKilledAt share runTool, which gives the child no input and
 * waits at most a minute. CliWorkDir makes a fresh temporary directory with init for 2019 and
 * prepends --dir and --rok to every command it runs. snapshot digests every file so a test can
 * tell whether a command changed anything, stored reads one SUMA row, and tsv splits printed
 * output into records.
 */
#include "cli_runner.h"

#include "core/store/store_session.h"
#include "core/store/table.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace dromak::testing {

namespace {

// One run of the tool; false when it did not end on its own within a minute (then killed).
bool runTool(QProcess& p, const QStringList& arguments)
{
    // With standard input at the null device, a command that reads input gets end-of-file instead
    // of waiting for a terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(DROMAK_TEST_BIN_DIR "/dromak-cli"), arguments);
    if (p.waitForFinished(60000)) return true;
    ADD_FAILURE() << "dromak-cli did not finish: " << arguments.join(u' ').toStdString();
    // After the 60000 ms timeout the child is killed and reaped before the QProcess goes out of
    // scope.
    p.kill();
    p.waitForFinished();
    return false;
}

} // namespace

CliRun runCli(const QStringList& arguments, const std::function<void()>& setupChild)
{
    QProcess p;
    if (setupChild) p.setChildProcessModifier(setupChild);
    CliRun r;
    // On a hang or crash the returned CliRun keeps exitCode -1 and empty text, so callers'
    // exit-code checks fail too.
    if (!runTool(p, arguments)) return r;
    if (p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "dromak-cli crashed: " << arguments.join(u' ').toStdString();
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool runCliKilledAt(const QString& point, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The kill point travels in DROMAK_KILL_AT; only a crash exit counts as dying there, and a
    // normal end means the point was never reached.
    env.insert(QStringLiteral("DROMAK_KILL_AT"), point);
    p.setProcessEnvironment(env);
    return runTool(p, arguments) && p.exitStatus() == QProcess::CrashExit;
}

// m_dir is declared before m_path, so the temporary directory exists before its path is read; init
// creates the "w/" subdirectory itself.
CliWorkDir::CliWorkDir() : m_path(m_dir.path() + QStringLiteral("/w/"))
{
    const CliRun r = runCli({QStringLiteral("init"), m_path, QStringLiteral("--rok"), QStringLiteral("2019")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The first start writes the company table's structure file; later runs leave it.
    EXPECT_EQ(run(QStringLiteral("pojazdy")).exitCode, 0);
}

QString CliWorkDir::yearTable(const QString& table, const QString& year) const
{
    // For example yearTable("TRASA") gives "<tmp>/w/2019/AUTO/TRASA.DB".
    return m_path + year + QStringLiteral("/AUTO/") + table + QStringLiteral(".DB");
}

CliRun CliWorkDir::run(const QString& command, const QStringList& args, const QString& year) const
{
    return runCli(QStringList{command, QStringLiteral("--dir"), m_path, QStringLiteral("--rok"), year} + args);
}

CliRun CliWorkDir::runLimited(qint64 limit, const QString& command, const QStringList& args) const
{
    return runCli(QStringList{command, QStringLiteral("--dir"), m_path, QStringLiteral("--rok"), QStringLiteral("2019")} + args,
                  [limit] {
                      // SIGXFSZ would otherwise end the process at the limit; ignored, the write
                      // fails with EFBIG instead. Soft and hard limits are both set to limit.
                      std::signal(SIGXFSZ, SIG_IGN);
                      const struct rlimit r {
                          rlim_t(limit), rlim_t(limit)
                      };
                      setrlimit(RLIMIT_FSIZE, &r);
                  });
}

bool CliWorkDir::runKilledAt(const QString& point, const QString& command, const QStringList& args,
                             const QString& year) const
{
    return runCliKilledAt(point, QStringList{command, QStringLiteral("--dir"), m_path, QStringLiteral("--rok"), year} + args);
}

QString stored(const CliWorkDir& w, qint64 gauto, const QString& mc, const QString& field)
{
    StoreSession s;
    Table suma(s, QStringLiteral("SUMA"));
    suma.setFileName(w.yearTable(QStringLiteral("SUMA")));
    suma.open();
    // SUMA is looked up by vehicle number and month string together.
    if (!suma.findKey({Value{gauto}, Value{mc}})) return QStringLiteral("<no row>");
    return suma.field(field).asString();
}

std::map<std::string, std::string> CliWorkDir::snapshot() const
{
    std::map<std::string, std::string> files;
    QDirIterator it(m_path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The working directory's lock files say who works there, not what is in it.
        if (it.fileName().startsWith(QStringLiteral(".dromak")) && path.endsWith(QStringLiteral(".lock"))) continue;
        QFile f(path);
        // Keys are paths relative to the directory and values the first 12 hex digits of the
        // SHA-1; files that cannot be opened are left out.
        if (f.open(QIODevice::ReadOnly))
            files[path.mid(m_path.size()).toStdString()] =
                QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex().left(12).toStdString();
    }
    return files;
}

QList<QStringList> tsv(const QString& text)
{
    QList<QStringList> lines;
    // SkipEmptyParts drops the empty piece after the final newline, while splitting at TABs keeps
    // empty fields, so column positions hold.
    for (const QString& l : text.split(u'\n', Qt::SkipEmptyParts)) lines << l.split(u'\t');
    return lines;
}

} // namespace dromak::testing
