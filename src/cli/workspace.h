#pragma once

#include "cli/terminal.h"
#include "core/app/clock.h"
#include "core/store/workdir_lock.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>

namespace dromak {
class AppContext;
class TDANE;
class Table;
}

namespace dromak::cli {

class ParsedArguments;

// The working directory a command works on, opened the way the program opens it when started
// there: the company and parameter tables, the year the program would choose (or --rok) and
// that year's tables, with the messages on standard error.
class Workspace {
public:
    Workspace(const ParsedArguments& args, Terminal& terminal);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Opens it; false (the reason shown) when the directory cannot be worked in. For the index
    // repair it is enough that the program got as far as registering its tables.
    //
    // First the directory's lock, held until the command ends: shared for a command that only
    // reads, exclusive for one that replaces table files. A command that writes holds the write
    // step for its whole run, so everything it checks (a month not posted, the last number, the
    // entries it sums) is read after every other writer has finished and stays true until its
    // own writes are done; commands are short, and serialising them whole needs no check to be
    // moved into the engine.
    [[nodiscard]] bool open(Dostep dostep = Dostep::Zapis, bool forRepair = false);
    // True when every table given is open; otherwise says the command was not done.
    [[nodiscard]] bool require(std::initializer_list<const Table*> tables);

    // The numbers (GAUTO) of the vehicles with this registration number, letter case and
    // surrounding blanks aside.
    [[nodiscard]] QList<qint64> vehiclesWith(const QString& pnr);
    // Makes the vehicle with this registration number current; false with a message when there
    // is none or more than one.
    [[nodiscard]] bool selectVehicle(const QString& pnr);

    // Shows an error message.
    void error(const QString& text);

    AppContext& context() { return *m_context; }
    TDANE& dane();
    TerminalMessagePort& messages() { return m_messages; }
    Terminal& terminal() { return m_terminal; }
    [[nodiscard]] const QString& directory() const { return m_directory; }

private:
    Terminal& m_terminal;
    TerminalMessagePort m_messages;
    TerminalProgressPort m_progress;
    SystemClock m_clock;
    QString m_directory;
    std::optional<QString> m_year;
    std::unique_ptr<WorkdirLock> m_lock;  // outlives the context: released after every table closes
    std::unique_ptr<AppContext> m_context;
};

// Values typed on the command line. Each returns nothing after telling the user what is wrong.
namespace wartosc {

// A date written yyyy.mm.dd that exists.
std::optional<QString> data(Workspace& ws, const QString& text);
// A number with a decimal comma or point.
std::optional<double> liczba(Workspace& ws, const QString& text, const QString& what);
// A month 1 to 12 (one or two digits), as the two-digit text the registers use.
std::optional<QString> miesiac(Workspace& ws, const QString& text);
// A text that fits into its field.
bool tekst(Workspace& ws, const QString& text, int size, const QString& what);
// A year directory name: begins with 1 or 2, no path in it.
bool rok(const QString& text);
// Why a file could not be written, in words a user can act on; the system's text otherwise.
QString dlaczegoNieZapisano(const QString& file, const QString& systemText);

} // namespace wartosc

} // namespace dromak::cli
