#pragma once

#include "cli/arguments.h"

#include <QList>
#include <QString>

#include <functional>

namespace dromak::cli {

class Terminal;

// Exit codes: done, refused or failed, wrong arguments.
namespace kod {
constexpr int Ok = 0;
constexpr int Odmowa = 1;
constexpr int Argumenty = 2;
} // namespace kod

// What a command is run with.
struct Invocation {
    const ParsedArguments& args;
    Terminal& terminal;
};

// One subcommand: its name, its help and what runs it. A command that works on a working
// directory gets the shared options --dir, --rok and --tak besides its own.
struct Command {
    QString name;
    QString synopsis;      // the arguments after the name, as the help shows them
    QString summary;       // one line for the list of commands
    QString description;   // what --help on the command says besides the options
    QList<OptionDef> options;
    bool workingDirectory = true;
    int minPositionals = 0;
    int maxPositionals = 0;
    std::function<int(Invocation&)> run;
};

// The commands of each group, in the order the help lists them. A new group of commands is
// one more function here and one line in commandTable().
QList<Command> installCommands();
QList<Command> vehicleCommands();
QList<Command> entryCommands();
QList<Command> exchangeCommands();
QList<Command> maintenanceCommands();
QList<Command> postingCommands();
QList<Command> printoutCommands();

// Every command of the tool.
const QList<Command>& commandTable();

// The options every working-directory command accepts.
const QList<OptionDef>& workingDirectoryOptions();

// Runs the tool on its arguments (without the program name); returns the exit code.
int runTool(const QStringList& arguments);

} // namespace dromak::cli
