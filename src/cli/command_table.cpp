/*
 * Dispatches the command-line tool. runTool collects the shared options that stand before the
 * command name and finds the command in the static table. It answers --help, then merges the
 * command's options with the shared ones and parses the remaining arguments. Only then does it run
 * the command inside a catch-all that turns any exception into exit code Odmowa with a message.
 * The general and per-command help are both built from the same Command and OptionDef lists, so
 * help text follows the table. Text goes out as UTF-8 through stdio: help to stdout, problems to
 * stderr.
 */
#include "cli/command_table.h"

#include "cli/terminal.h"
#include "core/store/store_error.h"

#include <cstdio>
#include <exception>
#include <new>

namespace dromak::cli {

namespace {

void out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

void err(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
}

QString optionLines(const QList<OptionDef>& options)
{
    QString text;
    for (const OptionDef& o : options) {
        QString head = o.name;
        if (!o.value.isEmpty()) head += u' ' + o.value;
        // A field width of -24 left-aligns the option and its value placeholder, padded to 24
        // characters. The second arg fills %2 with the help text and %3 with the required marker
        // or nothing.
        text += QStringLiteral("  %1 %2%3\n")
                    .arg(head, -24)
                    .arg(o.help, o.required ? QStringLiteral(" (wymagana)") : QString());
    }
    return text;
}

QString generalHelp()
{
    QString text = QStringLiteral(
        "dromak-cli – ewidencja przebiegu pojazdów i kosztów eksploatacji bez okien programu.\n"
        "\n"
        "Użycie: dromak-cli [OPCJE WSPÓLNE] POLECENIE [ARGUMENTY]\n"
        "        dromak-cli POLECENIE --help\n"
        "\n"
        "Polecenia:\n");
    // Lists commands in commandTable order, which is the order of the groups in commandTable().
    for (const Command& c : commandTable()) text += QStringLiteral("  %1 %2\n").arg(c.name, -16).arg(c.summary);
    text += QStringLiteral("\nOpcje wspólne (polecenia działające na katalogu roboczym):\n") +
            optionLines(workingDirectoryOptions()) +
            QStringLiteral("\n"
                           "Komunikaty programu trafiają na standardowe wyjście błędów, tabele na standardowe\n"
                           "wyjście. Kod wyjścia: 0 – wykonano, 1 – odmowa lub błąd, 2 – błędne argumenty.\n");
    return text;
}

QString usageLine(const Command& c)
{
    QString line = QStringLiteral("dromak-cli ") + c.name;
    if (!c.synopsis.isEmpty()) line += u' ' + c.synopsis;
    return line;
}

QString commandHelp(const Command& c)
{
    QString text = QStringLiteral("Użycie: ") + usageLine(c) + QStringLiteral("\n\n") + c.description + u'\n';
    if (!c.options.isEmpty()) text += QStringLiteral("\nOpcje:\n") + optionLines(c.options);
    if (c.workingDirectory) text += QStringLiteral("\nOpcje wspólne:\n") + optionLines(workingDirectoryOptions());
    return text;
}

// Every argument problem ends with exit code Argumenty. With a command it also prints that
// command's usage line and its help hint.
int usageError(const QString& what, const Command* c = nullptr)
{
    if (c) {
        err(QStringLiteral("dromak-cli %1: %2\nUżycie: %3\nPomoc: dromak-cli %1 --help\n").arg(c->name, what, usageLine(*c)));
    } else {
        err(QStringLiteral("dromak-cli: %1\nPomoc: dromak-cli --help\n").arg(what));
    }
    return kod::Argumenty;
}

int interrupted(const Command& c, const QString& why)
{
    // Reports that the command stopped and returns Odmowa, so an exception still yields exit code
    // 1, not a crash.
    err(QStringLiteral("dromak-cli %1: polecenie przerwane przez nieoczekiwany błąd:\n%2\n"
                       "Dane zapisane przed błędem pozostają w tabelach; zmiany niedokończone zostały wycofane.\n")
            .arg(c.name, why));
    return kod::Odmowa;
}

const Command* findCommand(const QString& name)
{
    for (const Command& c : commandTable())
        if (c.name == name) return &c;
    return nullptr;
}

bool isHelp(const QString& arg)
{
    return arg == u"--help" || arg == u"-h";
}

} // namespace

const QList<OptionDef>& workingDirectoryOptions()
{
    // Built once and kept for the program's lifetime, so the OptionDef pointers taken in runTool
    // stay valid. --tak is a switch because its value is empty.
    static const QList<OptionDef> options{
        {QStringLiteral("--dir"), QStringLiteral("KATALOG"),
         QStringLiteral("katalog roboczy z tabelą parametrów (domyślnie bieżący)")},
        {QStringLiteral("--rok"), QStringLiteral("RRRR"),
         QStringLiteral("rok obrachunkowy (domyślnie ten, który otworzyłby program)")},
        {QStringLiteral("--tak"), QString(), QStringLiteral("odpowiada „Tak” na pytania programu")},
    };
    return options;
}

const QList<Command>& commandTable()
{
    // Built once on first use by concatenating each group's list. findCommand returns pointers
    // into it that never dangle.
    static const QList<Command> table = [] {
        QList<Command> all;
        for (const auto& group : {installCommands, vehicleCommands, entryCommands, exchangeCommands,
                                  maintenanceCommands,
                                  postingCommands,
                                  printoutCommands})
            all += group();
        return all;
    }();
    return table;
}

int runTool(const QStringList& arguments)
{
    // With no arguments the general help goes to stderr with code Argumenty, whereas an explicit
    // --help prints it to stdout with code Ok.
    if (arguments.isEmpty()) {
        err(generalHelp());
        return kod::Argumenty;
    }
    // Shared options may stand before the command too.
    QStringList shared;
    qsizetype i = 0;
    // Leading arguments starting with "-" must all be shared options. Each one is copied as typed,
    // plus its separate value when no "=" is present, so that the command's own parse checks them
    // again.
    for (; i < arguments.size() && arguments[i].startsWith(u'-'); ++i) {
        const QString& arg = arguments[i];
        if (isHelp(arg)) {
            out(generalHelp());
            return kod::Ok;
        }
        const QString name = arg.section(u'=', 0, 0);
        const OptionDef* def = nullptr;
        for (const OptionDef& o : workingDirectoryOptions())
            if (o.name == name) def = &o;
        if (!def) return usageError(QStringLiteral("nieznana opcja %1").arg(name));
        shared << arg;
        if (!def->value.isEmpty() && !arg.contains(u'=')) {
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("opcja %1 wymaga wartości %2").arg(name, def->value));
            shared << arguments[++i];
        }
    }
    // Shared options with no command after them, e.g. "--dir KATALOG" alone, end here.
    if (i >= arguments.size()) return usageError(QStringLiteral("brak polecenia"));
    const Command* command = findCommand(arguments[i]);
    if (!command) return usageError(QStringLiteral("nieznane polecenie %1").arg(arguments[i]));
    // Shared options go first in rest. If a command does not declare them (workingDirectory
    // false), its parse rejects them as unknown.
    const QStringList rest = shared + arguments.mid(i + 1);
    // Any --help or -h after the command name, even in a value position, shows the command's help
    // before any parsing.
    for (const QString& arg : rest)
        if (isHelp(arg)) {
            out(commandHelp(*command));
            return kod::Ok;
        }
    QList<OptionDef> options = command->options;
    if (command->workingDirectory) options += workingDirectoryOptions();
    ParsedArguments parsed;
    const QString problem = parsed.parse(rest, options, command->minPositionals, command->maxPositionals);
    if (!problem.isEmpty()) return usageError(problem, command);
    Terminal terminal;
    // Invocation holds references to these locals, so it is valid only during run.
    Invocation invocation{parsed, terminal};
    // Whatever goes wrong inside a command ends it with a message, never the program with a
    // crash: what the command left in its tables is committed or rolled back by then.
    try {
        return command->run(invocation);
    } catch (const StoreError& e) {
        return interrupted(*command, e.message());
    } catch (const std::bad_alloc&) {
        return interrupted(*command, QStringLiteral("brak pamięci"));
    } catch (const std::exception& e) {
        // Converts what() from the local 8-bit encoding.
        return interrupted(*command, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return interrupted(*command, QStringLiteral("nieznany błąd"));
    }
}

} // namespace dromak::cli
