#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

namespace dromak::testing {

// One run of the built dromak-cli, as a script runs it: no terminal on standard input.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// setupChild, when given, runs in the child before the tool starts (limits, signals).
CliRun runCli(const QStringList& arguments, const std::function<void()>& setupChild = {});

// A run killed on purpose at a kill point ("name" or "name:N", see core/app/kill_point.h).
// True when the process died by SIGKILL there, false when it ended on its own (the point was
// never reached).
bool runCliKilledAt(const QString& point, const QStringList& arguments);

// A working directory made by "dromak-cli init" for the year 2019, with the options that point
// every command at it.
class CliWorkDir {
public:
    CliWorkDir();
    CliWorkDir(const CliWorkDir&) = delete;
    CliWorkDir& operator=(const CliWorkDir&) = delete;

    // The directory, ending with "/".
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] QString yearTable(const QString& table, const QString& year = QStringLiteral("2019")) const;
    // Runs a command on this directory and year: the command, then --dir and --rok, then args.
    CliRun run(const QString& command, const QStringList& args = {}, const QString& year = QStringLiteral("2019")) const;
    // The same with files that may grow only to limit bytes, as on a disk that fills up there:
    // a write beyond it fails (EFBIG) instead of ending the process.
    CliRun runLimited(qint64 limit, const QString& command, const QStringList& args) const;
    // The same command killed at a kill point; true when it died there.
    bool runKilledAt(const QString& point, const QString& command, const QStringList& args = {},
                     const QString& year = QStringLiteral("2019")) const;

    // Every file below the directory with its bytes' digest: what "nothing changed" compares.
    [[nodiscard]] std::map<std::string, std::string> snapshot() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A field of the month's summary row of a vehicle, "<no row>" without the row.
QString stored(const CliWorkDir& w, qint64 gauto, const QString& mc, const QString& field);

// The lines of a TSV output, each split at its TABs.
QList<QStringList> tsv(const QString& text);

} // namespace dromak::testing
