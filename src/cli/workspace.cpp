/*
 * Opens a working directory for one command and answers questions about its vehicles. The
 * constructor only records the directory (the current one by default), --rok and --tak. open then
 * checks the directory and WEX.DB, takes the lock, builds the AppContext with its data module, and
 * refuses any state the command must not work in. dane, require, vehiclesWith and selectVehicle go
 * through the context, so they need a successful open first. The wartosc functions check
 * command-line values and report problems through the workspace's message port.
 */
#include "cli/workspace.h"

#include "cli/arguments.h"
#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/locale.h"
#include "core/app/utils.h"
#include "core/store/store_routines.h"
#include "core/store/table.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace dromak::cli {

Workspace::Workspace(const ParsedArguments& args, Terminal& terminal)
    : m_terminal(terminal)
    , m_messages(terminal, args.has(QStringLiteral("--tak")))
    , m_progress(terminal)
    , m_directory(args.value(QStringLiteral("--dir"), QDir::currentPath()))
{
    // Without --rok the year stays unset, and the program's own choice of year is accepted.
    if (args.has(QStringLiteral("--rok"))) m_year = args.value(QStringLiteral("--rok"));
}

Workspace::~Workspace() = default;

void Workspace::error(const QString& text)
{
    // Goes through the message port, so every error here is counted in messages().errors().
    m_messages.show(MessageKind::Error, text);
}

bool Workspace::open(Dostep dostep, bool forRepair)
{
    const QFileInfo dir(m_directory);
    if (!dir.isDir()) {
        error(QStringLiteral("Katalog roboczy nie istnieje: ") + m_directory);
        return false;
    }
    // The directory is made absolute and cleaned, for example "./dane/" becomes "/home/u/dane";
    // the lock, the context and every message use this form.
    m_directory = QDir::cleanPath(dir.absoluteFilePath());
    // The program says nothing when its parameter table is missing; here that is all there is
    // to say.
    if (!QFileInfo::exists(m_directory + QStringLiteral("/WEX.DB"))) {
        error(QStringLiteral("W katalogu %1 nie ma tabeli parametrów WEX.DB.\n"
                             "Katalog roboczy przygotowuje polecenie: dromak-cli init KATALOG")
                  .arg(m_directory));
        return false;
    }
    // A bad year name is refused before any lock is taken or path is built from it.
    if (m_year && !wartosc::rok(*m_year)) {
        error(QStringLiteral("Błędny rok: %1").arg(*m_year));
        return false;
    }
    // Before anything is read, so that nothing read changes under the command's feet; a
    // directory that is no working directory gets no lock files.
    QStringList self = QCoreApplication::arguments();
    // Only the program's file name is kept, so "/usr/bin/dromak-cli pojazdy" is recorded with the
    // lock as "dromak-cli pojazdy".
    if (!self.isEmpty()) self.first() = QFileInfo(self.first()).fileName();
    m_lock = std::make_unique<WorkdirLock>(m_directory, self.join(u' '));
    // A refusal leaves m_context null, so no other member may be used after a false result.
    if (!m_lock->acquire(dostep)) {
        error(m_lock->refusal() + QStringLiteral("\nPolecenie nie zostało wykonane."));
        return false;
    }
    QStringList arguments;
    // The year is passed as the pair "rok" and its name, the same way as a start argument of the
    // program.
    if (m_year) arguments << QStringLiteral("rok") << *m_year;
    m_context = std::make_unique<AppContext>(m_messages, m_progress, m_clock, arguments,
                                             QCoreApplication::applicationDirPath(), m_directory);
    // The context only borrows the lock; the workspace keeps ownership.
    m_context->workdirLock = m_lock.get();
    // Today's date is set in the state before the data module opens its tables.
    UstawDzisiaj(m_context->state, m_clock);
    m_context->createDANE();
    const SessionState& s = m_context->state;
    if (forRepair) {
        // For repair it is enough that tables were registered, even when the checks below would
        // refuse the directory.
        if (!s.RejestrTabel.isEmpty()) return true;
        error(QStringLiteral("Nie można otworzyć katalogu roboczego ") + m_directory);
        return false;
    }
    if (s.PrzerwijStart) {
        error(QStringLiteral("Nie można otworzyć katalogu roboczego ") + m_directory);
        return false;
    }
    if (!dane().TFIRMA.isOpen()) {
        error(QStringLiteral("Tabela firmy %1FIRMA.DB nie jest otwarta; polecenie nie zostało wykonane.\n"
                             "Indeksy odtwarza polecenie: dromak-cli napraw-indeksy")
                  .arg(m_directory + u'/'));
        return false;
    }
    if (s.ListaLat.isEmpty()) {
        error(QStringLiteral("Brak katalogu roku w katalogu danych ") + s.KatalogDanych);
        return false;
    }
    // The program falls back to another year; a script asking for one must not write there.
    if (m_year && s.BiezacyRok != *m_year) {
        error(QStringLiteral("Brak otwartego roku : %1\nPolecenie nie zostało wykonane.").arg(*m_year));
        return false;
    }
    return true;
}

TDANE& Workspace::dane()
{
    return m_context->DANE();
}

bool Workspace::require(std::initializer_list<const Table*> tables)
{
    for (const Table* t : tables) {
        if (t->isOpen()) continue;
        // A table held by another program or of an older build is not damaged: no repair hint.
        const std::optional<StoreError> why = tableOpenError(t->fileName());
        // No recorded reason is treated as a busy table, and Locked or UnknownField get their own
        // message; every other reason gets the index-repair hint. Only the first closed table is
        // reported.
        if (!why || why->hasCode(engine_code::Locked) || why->hasCode(engine_code::UnknownField)) {
            error(QStringLiteral("Tabela %1 nie jest otwarta; polecenie nie zostało wykonane.\n").arg(t->fileName()) +
                  (why ? why->message()
                       : QStringLiteral("Była zajęta przez inny program; spróbuj ponownie.")));
            return false;
        }
        error(QStringLiteral("Tabela %1 nie jest otwarta; polecenie nie zostało wykonane.\n"
                             "Indeksy odtwarza polecenie: dromak-cli napraw-indeksy")
                  .arg(t->fileName()));
        return false;
    }
    return true;
}

QList<qint64> Workspace::vehiclesWith(const QString& pnr)
{
    // Read row by row without moving the cursor: every move would re-read the registers.
    const Table& autos = dane().TAUTO;
    const int pnrField = autos.fieldIndex(QStringLiteral("PNR"));
    const int gautoField = autos.fieldIndex(QStringLiteral("GAUTO"));
    // Both sides are trimmed and compared ignoring case, so " ab 1 " matches "AB 1".
    const QString wanted = pnr.trimmed();
    QList<qint64> found;
    for (int row = 0; row < autos.viewRowCount(); ++row) {
        const QString text = autos.textOf(pnrField, autos.viewValue(row, pnrField)).trimmed();
        if (text.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        const Value& g = autos.viewValue(row, gautoField);
        // A non-integer GAUTO is recorded as 0, so the count still shows a duplicate number.
        found << (std::holds_alternative<qint64>(g) ? std::get<qint64>(g) : 0);
    }
    return found;
}

bool Workspace::selectVehicle(const QString& pnr)
{
    Table& autos = dane().TAUTO;
    const QList<qint64> found = vehiclesWith(pnr);
    if (found.isEmpty()) {
        error(QStringLiteral("Nieznany pojazd: %1 (listę pojazdów pokazuje polecenie: dromak-cli pojazdy)").arg(pnr));
        return false;
    }
    if (found.size() > 1) {
        QStringList numbers;
        for (qint64 g : std::as_const(found)) numbers << QString::number(g);
        error(QStringLiteral("Numer rejestracyjny %1 ma kilka pojazdów (GAUTO %2); popraw dane pojazdów w programie.")
                  .arg(pnr, numbers.join(QStringLiteral(", "))));
        return false;
    }
    // Moving the vehicle cursor brings its registers and its month statuses along; a register
    // held by another program cannot be read then.
    try {
        // The result of locate is returned as it is, so a failed search is false with no message
        // of its own here.
        return autos.locate(QStringLiteral("GAUTO"), Value{found.first()}, false);
    } catch (const StoreError& e) {
        error(e.message() + QStringLiteral("\nPolecenie nie zostało wykonane."));
        return false;
    }
}

namespace wartosc {

std::optional<QString> data(Workspace& ws, const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$"));
    // The form and the calendar are both checked: "2023.02.30" matches the pattern but is not a
    // valid QDate, so it is refused. A valid date is returned unchanged.
    if (form.match(text).hasMatch() &&
        QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt()).isValid())
        return text;
    ws.error(QStringLiteral("Błędna data: %1 (oczekiwano RRRR.MM.DD)").arg(text));
    return std::nullopt;
}

std::optional<double> liczba(Workspace& ws, const QString& text, const QString& what)
{
    const std::optional<double> n = AppLocale::instance().parseFloat(text);
    // Parsing goes through the application locale; a result that is infinite or not a number is
    // refused.
    if (n && std::isfinite(*n)) return n;
    ws.error(QStringLiteral("Błędna liczba (%1): %2").arg(what, text));
    return std::nullopt;
}

std::optional<QString> miesiac(Workspace& ws, const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{1,2}$"));
    const int m = text.toInt();
    // The one-or-two-digit pattern refuses "007" and "+7", and the range refuses "0" and "13".
    if (form.match(text).hasMatch() && m >= 1 && m <= 12) return FormatujMaske(QStringLiteral("99"), m);
    ws.error(QStringLiteral("Błędny miesiąc: %1 (oczekiwano 01–12)").arg(text));
    return std::nullopt;
}

bool tekst(Workspace& ws, const QString& text, int size, const QString& what)
{
    // Length is counted in QString characters and compared with the field size, for example 15 for
    // PNR.
    if (text.size() <= size) return true;
    ws.error(QStringLiteral("%1: najwyżej %2 znaków, podano %3.").arg(what).arg(size).arg(text.size()));
    return false;
}

bool rok(const QString& text)
{
    // The name must begin with 1 or 2 and may contain only letters, digits, '_', ' ' and '-'.
    // "2024" and "2024 A" pass, but "2024/x" and "../x" fail.
    static const QRegularExpression form(QStringLiteral("^[12][0-9A-Za-z_ -]*$"));
    return form.match(text).hasMatch();
}

QString dlaczegoNieZapisano(const QString& file, const QString& systemText)
{
    const QFileInfo info(file);
    // Checked in order: the path is a directory, its parent is missing, or the parent is not
    // writable. Only when none applies is the system's own text returned.
    if (info.isDir()) return QStringLiteral("to jest katalog");
    if (!info.absoluteDir().exists()) return QStringLiteral("katalog %1 nie istnieje").arg(info.absolutePath());
    if (!QFileInfo(info.absolutePath()).isWritable()) return QStringLiteral("brak prawa zapisu w katalogu ") + info.absolutePath();
    return systemText;
}

} // namespace wartosc

} // namespace dromak::cli
