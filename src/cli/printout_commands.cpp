// zestawienie, drukuj: the summary as the text table of its window, the registers as PDF documents.

#include "cli/command_table.h"
#include "cli/terminal.h"
#include "cli/vehicle_choice.h"
#include "cli/workspace.h"
#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "core/app/data_module.h"
#include "core/app/utils.h"
#include "core/maintenance/output_target.h"
#include "core/posting/summary.h"
#include "core/print/text_print.h"
#include "core/store/file_copy.h"
#include "core/store/table.h"
#include "report/document_printout.h"
#include "report/register_printout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <span>

namespace dromak::cli {

namespace {

// The whole file or nothing: an existing file stays as it was when writing fails.
bool writeFile(Workspace& ws, const QString& path, const QByteArray& bytes)
{
    // zapiszPlikWyjsciowy does the writing. On failure, its reason text and the path go through
    // dlaczegoNieZapisano to build the message.
    QString blad;
    if (zapiszPlikWyjsciowy(path, bytes, &blad)) return true;
    ws.error(QStringLiteral("Nie można zapisać pliku %1: %2.").arg(path, wartosc::dlaczegoNieZapisano(path, blad)));
    return false;
}

// Every file a command is about to write, checked before the first of them is written.
bool allowedTargets(Workspace& ws, const QStringList& files)
{
    // Stops at the first refused file; an empty reason means the file is allowed. Callers run this
    // before anything is written, so a refusal leaves no partial output.
    for (const QString& file : files)
        if (const QString why = odmowaPlikuWyjsciowego(ws.context().state, file); !why.isEmpty()) {
            ws.error(why + QStringLiteral("\nNic nie zapisano."));
            return false;
        }
    return true;
}

// Opens for reading only and checks --plik before selecting the vehicle and printing, so a refused
// target costs no work.
int zestawienie(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    Workspace ws(a, inv.terminal);
    if (!ws.open(Dostep::Odczyt)) return kod::Odmowa;
    TDANE& dane = ws.dane();
    if (!ws.require({&dane.TAUTO, &dane.TSUMA})) return kod::Odmowa;
    if (a.has(QStringLiteral("--plik")) && !allowedTargets(ws, {a.value(QStringLiteral("--plik"))}))
        return kod::Odmowa;
    if (!ws.selectVehicle(a.value(QStringLiteral("--pojazd")))) return kod::Odmowa;
    dane.TSUMA.refresh();
    // An empty summary means the vehicle was never posted; the message points to ksieguj.
    if (dane.TSUMA.isEmpty()) {
        ws.error(QStringLiteral("Pojazd %1 nie ma jeszcze zestawienia: nie był księgowany (polecenie: dromak-cli ksieguj).")
                     .arg(dane.TAUTO.field(QStringLiteral("PNR")).asString().trimmed()));
        return kod::Odmowa;
    }
    // The printed file lives in a temporary directory that is removed when the command returns.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        ws.error(QStringLiteral("Nie można utworzyć katalogu tymczasowego: ") + tmp.errorString());
        return kod::Odmowa;
    }
    // The window's printout sent to the "Bez wycinania" file in the Windows code page, written as
    // it goes; the bytes are the engine's.
    TDRUK& druk = ws.context().DRUK();
    // These settings are made on the context's shared print object and stay there for the rest of
    // the run; PlikWyjsciowy sends the print into the temporary directory.
    druk.TypWydruku = drBW;
    druk.Pl = drLATIN852;
    druk.Rodzaj = drAUTO;
    druk.Bufor = true;
    druk.Auto = false;
    druk.MarG = 0;
    druk.MarL = 0;
    druk.PlikWyjsciowy = tmp.filePath(QStringLiteral("zestawienie.txt"));
    const int errorsBefore = ws.messages().errors();
    // The grid is passed without a widget, with the summary's own columns.
    zestawienie::drukuj(dane, PrintedGrid{nullptr, zestawienie::kolumny(), {}});
    QFile written(druk.PlikWyjsciowy);
    // Either a new error during printing or an unreadable output file counts as failure. The
    // generic message is added only when the print raised none of its own.
    if (ws.messages().errors() != errorsBefore || !written.open(QIODevice::ReadOnly)) {
        if (ws.messages().errors() == errorsBefore) ws.error(QStringLiteral("Zestawienie nie zostało wydrukowane."));
        return kod::Odmowa;
    }
    QByteArray bytes = written.readAll();
    // Without --utf8 the bytes go out exactly as the engine wrote them.
    if (a.has(QStringLiteral("--utf8"))) bytes = zCp1250(bytes).toUtf8();
    if (!a.has(QStringLiteral("--plik"))) {
        // Success needs every byte written and a successful flush, so a closed pipe or full disk
        // yields Odmowa with the errno text.
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
            std::fflush(stdout) == 0)
            return kod::Ok;
        ws.error(QStringLiteral("Nie można zapisać zestawienia na standardowe wyjście: ") + bladZapisu(errno) +
                 u'.');
        return kod::Odmowa;
    }
    const QString file = a.value(QStringLiteral("--plik"));
    // Through writeFile, an existing target is replaced only by complete bytes.
    if (!writeFile(ws, file, bytes)) return kod::Odmowa;
    inv.terminal.line(QStringLiteral("Zestawienie zapisane do pliku ") + file);
    return kod::Ok;
}

// A document "drukuj" writes: its name on the command line and what writes one vehicle's month.
struct Document {
    const char* name;
    const char* help;
    std::function<report::WynikWydruku(Workspace& ws, const WybranyPojazd& vehicle, const QString& month,
                                       const QString& pdf, std::optional<int> firstPage)>
        write;
    bool numbered = true;  // its pages carry the year's numbers, stored in the summary
};

// Shared by both register kinds. It passes the session state, the message port, the application
// title and today's date from the context's clock to the report module.
report::WynikWydruku registerPdf(RodzajRejestru kind, Workspace& ws, qint64 gauto, const QString& month,
                                 const QString& pdf, std::optional<int> firstPage)
{
    AppContext& ctx = ws.context();
    return report::DrukujRejestrDoPdf(ctx.state, ws.messages(), kind, gauto, month, pdf, ctx.state.TytulAplikacji,
                                      ctx.clock.today(), firstPage);
}

// Built once on first use; the array order is the order of the names in the synopsis, the help and
// the error message.
std::span<const Document> documents()
{
    static const Document all[] = {
        {"ewidencja", "ewidencja przebiegu pojazdu za miesiąc",
         [](Workspace& ws, const WybranyPojazd& v, const QString& m, const QString& pdf, std::optional<int> first) {
             return registerPdf(RodzajRejestru::Ewidencja, ws, v.gauto, m, pdf, first);
         }},
        {"koszty", "ewidencja kosztów eksploatacji za miesiąc",
         [](Workspace& ws, const WybranyPojazd& v, const QString& m, const QString& pdf, std::optional<int> first) {
             return registerPdf(RodzajRejestru::Koszty, ws, v.gauto, m, pdf, first);
         }},
        {"strona-tytulowa", "strona tytułowa ewidencji pojazdu (miesiąc i numer strony bez znaczenia)",
         [](Workspace& ws, const WybranyPojazd& v, const QString&, const QString& pdf, std::optional<int>) {
             // The title page takes only the registration number and path; the month and first
             // page are ignored.
             return report::DrukujStroneTytulowaDoPdf(ws.context().state, v.pnr, pdf);
         },
         false},
    };
    return all;
}

// For example, "ewidencja|koszty|strona-tytulowa" for the entries above.
QString documentNames()
{
    QStringList names;
    for (const Document& d : documents()) names << QString::fromLatin1(d.name);
    return names.join(u'|');
}

// With every vehicle: the registration number (its letters and digits) goes before ".pdf".
QString fileOfVehicle(const QString& pdf, const WybranyPojazd& v)
{
    // A case-insensitive ".pdf" ending is dropped, and only letters and digits of the PNR are
    // kept. For example, "marzec.PDF" with "WA 123-45" gives "marzec_WA12345.pdf", and "out" gives
    // "out_WA12345.pdf". A PNR with no such characters falls back to "pojazd" plus gauto.
    QString base = pdf;
    if (base.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) base.chop(4);
    QString name;
    for (QChar c : v.pnr)
        if (c.isLetterOrNumber()) name += c;
    if (name.isEmpty()) name = QStringLiteral("pojazd%1").arg(v.gauto);
    return base + u'_' + name + QStringLiteral(".pdf");
}

// Writes the chosen document as one PDF per vehicle. Every argument, name collision and target
// check happens before the first file is written. After that, files are written in order until the
// first failure.
int drukuj(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    const QString kind = a.positionals().value(0);
    const Document* document = nullptr;
    for (const Document& d : documents())
        if (kind == QString::fromLatin1(d.name)) document = &d;
    // An unknown document is an argument error and is reported before the workspace is opened.
    if (!document) {
        std::fputs(QStringLiteral("dromak-cli drukuj: nieznany dokument %1 (do wyboru: %2)\nPomoc: dromak-cli drukuj --help\n")
                       .arg(kind, documentNames())
                       .toUtf8()
                       .constData(),
                   stderr);
        return kod::Argumenty;
    }
    if (const int usage = sprawdzWyborPojazdu(QStringLiteral("drukuj"), a)) return usage;
    Workspace ws(a, inv.terminal);
    if (!ws.open()) return kod::Odmowa;
    TDANE& dane = ws.dane();
    if (!ws.require({&dane.TAUTO})) return kod::Odmowa;
    const std::optional<QString> month = wartosc::miesiac(ws, a.value(QStringLiteral("--miesiac")));
    if (!month) return kod::Odmowa;
    std::optional<int> firstPage;
    if (a.has(QStringLiteral("--od-strony"))) {
        // One to six digits, so the value cannot overflow toInt. The < 1 check rejects "0" and
        // "000000", which leaves 1 to 999999.
        static const QRegularExpression number(QStringLiteral("^\\d{1,6}$"));
        const QString text = a.value(QStringLiteral("--od-strony"));
        if (!number.match(text).hasMatch() || text.toInt() < 1) {
            ws.error(QStringLiteral("Błędny numer pierwszej strony: %1 (oczekiwano liczby od 1)").arg(text));
            return kod::Odmowa;
        }
        firstPage = text.toInt();
    }
    const std::optional<QList<WybranyPojazd>> vehicles = wybranePojazdy(ws, a);
    if (!vehicles) return kod::Odmowa;
    const QString pdf = a.value(QStringLiteral("--pdf"));
    // Per-vehicle file names depend on the flag, not on the count, so --wszystkie with a single
    // vehicle still gets the suffixed name.
    const bool many = a.has(QStringLiteral("--wszystkie"));
    QStringList files;
    for (const WybranyPojazd& v : *vehicles) {
        const QString file = many ? fileOfVehicle(pdf, v) : pdf;
        // Two PNRs that reduce to the same letters and digits, such as "WA 1" and "WA-1", would
        // overwrite each other. Because files is built in vehicle order, the index found also
        // points to the earlier vehicle.
        if (const qsizetype twin = files.indexOf(file); twin >= 0) {
            ws.error(QStringLiteral("Pojazdy %1 i %2 dałyby ten sam plik %3; nic nie zapisano.")
                         .arg((*vehicles)[twin].pnr, v.pnr, file));
            return kod::Odmowa;
        }
        files << file;
    }
    // Every target is checked before the first write.
    if (!allowedTargets(ws, files)) return kod::Odmowa;

    if (many) inv.terminal.startBar(QStringLiteral("Wydruk do PDF"), int(vehicles->size()));
    int result = kod::Ok;
    for (qsizetype i = 0; i < vehicles->size(); ++i) {
        const WybranyPojazd& v = (*vehicles)[i];
        const report::WynikWydruku w = document->write(ws, v, *month, files[i], firstPage);
        // The bar steps for each attempted vehicle, including the one that fails.
        if (many) inv.terminal.stepBar();
        // The first failure stops the loop; files already written for earlier vehicles remain.
        if (!w.ok) {
            ws.error(w.blad);
            result = kod::Odmowa;
            break;
        }
        // Unnumbered documents have no page numbers to report.
        if (!document->numbered) {
            inv.terminal.line(QStringLiteral("Zapisano %1 (pojazd %2).").arg(files[i], v.pnr));
            continue;
        }
        inv.terminal.line(QStringLiteral("Zapisano %1 (pojazd %2): stron %3, numery %4–%5.")
                              .arg(files[i], v.pnr)
                              .arg(w.strony)
                              .arg(w.pierwszaStrona)
                              .arg(w.ostatniaStrona));
        // The PDF exists, but its page numbers were not stored. Later months would number from an
        // old value, so the run stops with an error.
        if (!w.bladNumeracji.isEmpty()) {
            ws.error(w.bladNumeracji + QStringLiteral("\nPlik został zapisany; powtórz wydruk, gdy tabela będzie "
                                                      "znów zapisywalna."));
            result = kod::Odmowa;
            break;
        }
        // A missing summary row only means the last page number has nowhere to go; it is a warning
        // and leaves the exit code unchanged.
        if (!w.zapisano)
            ws.messages().show(MessageKind::Warning,
                               QStringLiteral("Numer ostatniej strony pojazdu %1 nie został zapisany: brak wiersza "
                                              "zestawienia miesiąca %2 (zestawienie tworzy dromak-cli ksieguj).")
                                   .arg(v.pnr, *month));
    }
    if (many) inv.terminal.stopBar();
    return result;
}

} // namespace

// Builds the two printout commands; drukuj's synopsis and help list the document names from
// documents().
QList<Command> printoutCommands()
{
    Command summary;
    summary.name = QStringLiteral("zestawienie");
    summary.synopsis = QStringLiteral("--pojazd PNR [--plik F] [--utf8]");
    summary.summary = QStringLiteral("drukuje zestawienie miesięczne kosztów pojazdu jako tabelę tekstową");
    summary.description = QStringLiteral(
        "Drukuje wiersze zestawienia pojazdu (tak jak zostawiło je ostatnie księgowanie) jako tabelę\n"
        "tekstową – ten sam wydruk co przycisk drukarki okna „Zestawienie miesięczne kosztów”,\n"
        "skierowany przez moduł wydruku do pliku „Bez wycinania”: dwa puste wiersze w miejscu\n"
        "nagłówka, tabela z ramkami, na końcu wiersz „Tervalo - Koniec wydruku”. Wiersze kończą się\n"
        "CR LF; polskie litery w kodowaniu Windows-1250, z --utf8 w UTF-8. Bez --plik tabela trafia\n"
        "na standardowe wyjście; istniejący plik zostaje zastąpiony dopiero gotowym tekstem.\n"
        "Plik nie może być tabelą programu ani leżeć w katalogu roku, BAZA lub ARCHIWUM.");
    summary.options = {
        {QStringLiteral("--pojazd"), QStringLiteral("PNR"), QStringLiteral("numer rejestracyjny pojazdu"), true},
        {QStringLiteral("--plik"), QStringLiteral("F"), QStringLiteral("plik do zapisania (domyślnie standardowe wyjście)")},
        {QStringLiteral("--utf8"), QString(), QStringLiteral("tekst w UTF-8 zamiast Windows-1250")},
    };
    summary.run = zestawienie;

    Command print;
    print.name = QStringLiteral("drukuj");
    print.synopsis = documentNames() + u' ' + opisWyboruPojazdu() + QStringLiteral(" --miesiac MM --pdf F [--od-strony N]");
    print.summary = QStringLiteral("zapisuje wydruk ewidencji miesiąca do pliku PDF");
    QString kinds;
    // The name is padded to 24 characters and left-aligned, so the descriptions line up in the
    // help.
    for (const Document& d : documents())
        kinds += QStringLiteral("  %1 %2\n").arg(QString::fromLatin1(d.name), -24).arg(QString::fromUtf8(d.help));
    print.description =
        QStringLiteral("Zapisuje dokument pojazdu za miesiąc MM do pliku PDF, tak jak wydruk z okna programu.\n"
                       "Dokumenty:\n") +
        kinds +
        QStringLiteral(
            "Strony są numerowane w ciągu roku: pierwsza jest następną po ostatniej stronie wydruku\n"
            "miesiąca poprzedniego (--od-strony N zaczyna od N), a numer ostatniej strony zostaje\n"
            "zapisany w zestawieniu miesiąca – dopiero po zapisaniu pliku. Istniejący plik zostaje\n"
            "zastąpiony. Z --wszystkie powstaje jeden plik na pojazd: do nazwy F przed „.pdf”\n"
            "dochodzi podkreślenie i numer rejestracyjny (same litery i cyfry), np. --pdf marzec.pdf\n"
            "daje marzec_WA12345.pdf; gdy F nie kończy się na „.pdf”, końcówka zostaje dodana.\n"
            "Plik nie może być tabelą programu ani leżeć w katalogu roku, BAZA lub ARCHIWUM.");
    print.options = {
        {QStringLiteral("--pojazd"), QStringLiteral("PNR"), QStringLiteral("numer rejestracyjny pojazdu")},
        {QStringLiteral("--wszystkie"), QString(), QStringLiteral("wszystkie pojazdy roku, plik na pojazd")},
        {QStringLiteral("--miesiac"), QStringLiteral("MM"), QStringLiteral("miesiąc wydruku (01–12)"), true},
        {QStringLiteral("--pdf"), QStringLiteral("F"), QStringLiteral("plik PDF do zapisania"), true},
        {QStringLiteral("--od-strony"), QStringLiteral("N"), QStringLiteral("numer pierwszej strony")},
    };
    // Exactly one positional argument, the document name, which drukuj looks up.
    print.minPositionals = 1;
    print.maxPositionals = 1;
    print.run = drukuj;
    return {summary, print};
}

} // namespace dromak::cli
