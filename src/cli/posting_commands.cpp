// ksieguj, odksieguj: the monthly summary of the vehicles, under the rules of the "Zadania" menu.

#include "cli/command_table.h"
#include "cli/report_host.h"
#include "cli/table_output.h"
#include "cli/terminal.h"
#include "cli/vehicle_choice.h"
#include "cli/workspace.h"
#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/app/kill_point.h"
#include "core/app/utils.h"
#include "core/maintenance/export_import.h"
#include "core/posting/posting.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <cstdio>

namespace dromak::cli {

namespace {

// Column order of the TSV output. The header below is built from the same list, so adding a field
// keeps the header and the rows aligned.
const QStringList kSummaryFields{QStringLiteral("MC"),  QStringLiteral("MCTEXT"), QStringLiteral("OZN"),
                                 QStringLiteral("PKM"), QStringLiteral("PKMN"),   QStringLiteral("PW"),
                                 QStringLiteral("PWN"), QStringLiteral("KE"),     QStringLiteral("KEN"),
                                 QStringLiteral("UP"),  QStringLiteral("UPN")};

// Formats a month number through the mask "99" for the messages below.
QString dwieCyfry(int m)
{
    return FormatujMaske(QStringLiteral("99"), m);
}

// The current vehicle's summary rows as TSV lines, each led by its registration number.
QString summaryLines(TDANE& dane, const QString& pnr)
{
    // Refreshes TSUMA and walks it from the first row to eof, leaving the cursor at the end. Each
    // value, including the leading registration number, goes through impexp::doPliku, values are
    // joined by tabs, and each row ends with a newline.
    QString out;
    Table& suma = dane.TSUMA;
    suma.refresh();
    for (suma.first(); !suma.eof(); suma.next()) {
        QStringList values{impexp::doPliku(pnr)};
        for (const QString& f : kSummaryFields) values << impexp::doPliku(suma.field(f).asString());
        out += values.join(u'\t') + u'\n';
    }
    return out;
}

// Selects the month of the vehicle as the month buttons do.
void selectMonth(Workspace& ws, const QString& month)
{
    // The month is stored in the session first because zastosujFiltr reads it from there to filter
    // the data.
    ws.context().state.WybranyMiesiac = month;
    miesiace::zastosujFiltr(ws.dane());
}

// Why the monthly posting of the selected month is not offered for the current vehicle.
QString whyNotClosed(const SessionState& s, const QString& pnr)
{
    // Three cases. A last posted month of 12 or more means nothing is left. A selected month at or
    // before the last one is already posted. Anything else skips a month: with last = 3 and month
    // 05, the message names 04 as the first unposted month.
    const int last = s.OstatniZaksiegowany;
    if (last >= 12) return QStringLiteral("Wszystkie miesiące pojazdu %1 są już zaksięgowane.").arg(pnr);
    if (miesiace::wybrany(s) <= last)
        return QStringLiteral("Miesiąc %1 pojazdu %2 jest już zaksięgowany (ostatni zaksięgowany miesiąc: %3).")
            .arg(s.WybranyMiesiac, pnr, dwieCyfry(last));
    return QStringLiteral("Miesiąca %1 pojazdu %2 nie można zaksięgować: miesiące księguje się po kolei, a pierwszym "
                          "niezaksięgowanym miesiącem jest %3.")
        .arg(s.WybranyMiesiac, pnr, dwieCyfry(last + 1));
}

// Why the selected month cannot be unposted for the current vehicle.
QString whyNotReopened(const SessionState& s, const QString& pnr)
{
    // Three cases. Nothing posted yet; the selected month is after the last posted one; or it is
    // an earlier posted month. For example, with last = 5 and month 03, the message says 05 must
    // be unposted first.
    const int last = s.OstatniZaksiegowany;
    if (last == 0) return QStringLiteral("Pojazd %1 nie ma zaksięgowanych miesięcy – nie ma czego odksięgować.").arg(pnr);
    if (miesiace::wybrany(s) > last)
        return QStringLiteral("Miesiąc %1 pojazdu %2 nie jest zaksięgowany (ostatni zaksięgowany miesiąc: %3).")
            .arg(s.WybranyMiesiac, pnr, dwieCyfry(last));
    return QStringLiteral("Odksięgować można tylko ostatni zaksięgowany miesiąc pojazdu %1, czyli %2; przed miesiącem %3 "
                          "trzeba odksięgować miesiące późniejsze.")
        .arg(pnr, dwieCyfry(last), s.WybranyMiesiac);
}

// Posts one vehicle or all of them for one month, either as a running posting or, with --zamknij,
// as a monthly closing. All vehicles' rows are written in one transaction on TSUMA, and the
// summaries are printed as TSV only after a commit.
int ksieguj(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    // A nonzero value is an argument error and is returned before any table is opened.
    if (const int usage = sprawdzWyborPojazdu(QStringLiteral("ksieguj"), a)) return usage;
    Workspace ws(a, inv.terminal);
    if (!ws.open()) return kod::Odmowa;
    TDANE& dane = ws.dane();
    if (!ws.require({&dane.TAUTO, &dane.TTRASA, &dane.NTRASA, &dane.TKOSZTY, &dane.NKOSZTY, &dane.TSUMA}))
        return kod::Odmowa;
    // An empty optional ends the command with Odmowa without a further message here.
    const std::optional<QString> month = wartosc::miesiac(ws, a.value(QStringLiteral("--miesiac")));
    if (!month) return kod::Odmowa;
    const std::optional<QList<WybranyPojazd>> vehicles = wybranePojazdy(ws, a);
    if (!vehicles) return kod::Odmowa;
    const bool close = a.has(QStringLiteral("--zamknij"));
    const SessionState& s = ws.context().state;

    // Every vehicle must be able to close the month before any is posted.
    if (close) {
        // Every vehicle is checked, not just up to the first refusal, so one run lists every
        // vehicle that blocks the closing; setting each vehicle here changes the session, which
        // the posting loop sets again.
        QStringList refused;
        for (const WybranyPojazd& v : *vehicles) {
            if (!ustawPojazd(ws, v)) return kod::Odmowa;
            selectMonth(ws, *month);
            if (!miesiace::ksiegowanieMiesieczne(s)) refused << whyNotClosed(s, v.pnr);
        }
        if (!refused.isEmpty()) {
            ws.error(refused.join(u'\n') + QStringLiteral("\nKsięgowanie miesięczne nie zostało wykonane."));
            return kod::Odmowa;
        }
    }

    // Posting reports are routed to the terminal under a heading per vehicle; shown() counts them
    // for the exit code at the end.
    TerminalPrintHost reports(ws.context().DRUK(), inv.terminal);
    const auto rodzaj = close ? ksiegowanie::Rodzaj::Miesieczne : ksiegowanie::Rodzaj::Biezace;
    const bool many = vehicles->size() > 1;
    const int errorsBefore = ws.messages().errors();
    QString summaries;
    bool failed = false;
    try {
        // Every vehicle's rows go into the one summary file in one transaction: a run cut short
        // (a failure, a kill) leaves no vehicle posted and the next run starts from the same state.
        Transaction all(dane.TSUMA);
        int step = 0;
        for (const WybranyPojazd& v : *vehicles) {
            ++step;
            // Returning here leaves the try block with the transaction not committed.
            if (!ustawPojazd(ws, v)) return kod::Odmowa;
            selectMonth(ws, *month);
            reports.setHeading(QStringLiteral("Pojazd %1:").arg(v.pnr));
            // The first vehicle whose posting fails stops the loop, and the commit below is
            // skipped.
            if (!ksiegowanie::KBClick(dane, rodzaj)) {
                failed = true;
                break;
            }
            // Rows are collected before the commit but printed only once the commit has happened.
            summaries += summaryLines(dane, v.pnr);
            // The posting's own bars run per vehicle; between vehicles the bar shows how far the run is.
            if (many) {
                inv.terminal.startBar(QStringLiteral("Księgowanie pojazdów"), int(vehicles->size()));
                for (int i = 0; i < step; ++i) inv.terminal.stepBar();
            }
            // Named point after a vehicle's rows are written and before the commit.
            killPoint("ksieguj-pojazd");
        }
        // The commit happens only when every vehicle was posted.
        if (!failed) all.commit();
    } catch (const StoreError& e) {
        ws.error(e.message());
        failed = true;
    }
    if (many) inv.terminal.stopBar();
    if (failed) {
        // The cause was shown; this says what it means for the run.
        inv.terminal.line(close ? QStringLiteral("Miesiąc %1 nie został zaksięgowany; zestawienie pozostało bez zmian.").arg(*month)
                                : QStringLiteral("Księgowanie nie zostało wykonane; zestawienie pozostało bez zmian."));
        return kod::Odmowa;
    }

    // The header is the PNR column followed by the summary fields, printed before any rows.
    QStringList header{QStringLiteral("PNR")};
    header += kSummaryFields;
    printHeader(header);
    // Rows are written to stdout and flushed before the closing status lines.
    std::fputs(summaries.toUtf8().constData(), stdout);
    std::fflush(stdout);

    const QString what = close ? QStringLiteral("Zaksięgowano miesiąc %1").arg(*month) : QStringLiteral("Wykonano księgowanie bieżące");
    inv.terminal.line(QStringLiteral("%1 – pojazdów: %2.").arg(what).arg(vehicles->size()));
    // The posting was committed, but skipped entries still give a nonzero exit code.
    if (reports.shown() > 0) {
        inv.terminal.line(QStringLiteral("Wpisy z błędnym miesiącem księgowania pominięto (raport błędów powyżej)."));
        return kod::Odmowa;
    }
    return ws.messages().errors() == errorsBefore ? kod::Ok : kod::Odmowa;
}

// Takes exactly one vehicle from --pojazd; there is no --wszystkie path here.
int odksieguj(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    Workspace ws(a, inv.terminal);
    if (!ws.open()) return kod::Odmowa;
    TDANE& dane = ws.dane();
    if (!ws.require({&dane.TAUTO, &dane.TSUMA})) return kod::Odmowa;
    const std::optional<QString> month = wartosc::miesiac(ws, a.value(QStringLiteral("--miesiac")));
    if (!month) return kod::Odmowa;
    const QString pnr = a.value(QStringLiteral("--pojazd"));
    if (!ws.selectVehicle(pnr)) return kod::Odmowa;
    selectMonth(ws, *month);
    const SessionState& s = ws.context().state;
    // Messages use the PNR as stored in TAUTO, trimmed, rather than the argument text.
    const QString shown = dane.TAUTO.field(QStringLiteral("PNR")).asString().trimmed();
    if (!miesiace::odksiegowanie(s)) {
        ws.error(whyNotReopened(s, shown) + QStringLiteral("\nOdksięgowanie nie zostało wykonane."));
        return kod::Odmowa;
    }
    const int errorsBefore = ws.messages().errors();
    // Failure is either a false result or a new error raised during the call. The generic "missing
    // summary row" message is added only when nothing was reported, so a cause is never shown
    // twice.
    if (!ksiegowanie::OMClick(dane) || ws.messages().errors() != errorsBefore) {
        if (ws.messages().errors() == errorsBefore)
            ws.error(QStringLiteral("Brak wiersza zestawienia miesiąca %1 pojazdu %2; nic nie zmieniono.").arg(*month, shown));
        return kod::Odmowa;
    }
    inv.terminal.line(QStringLiteral("Odksięgowano miesiąc %1 pojazdu %2.").arg(*month, shown));
    return kod::Ok;
}

} // namespace

QList<Command> postingCommands()
{
    // Both definitions are shared: vehicle by ksieguj, month by both commands; odksieguj declares
    // its own --pojazd with the extra flag.
    const OptionDef vehicle{QStringLiteral("--pojazd"), QStringLiteral("PNR"), QStringLiteral("numer rejestracyjny pojazdu")};
    const OptionDef month{QStringLiteral("--miesiac"), QStringLiteral("MM"), QStringLiteral("wybrany miesiąc (01–12)"), true};

    Command post;
    post.name = QStringLiteral("ksieguj");
    // The vehicle part of the synopsis comes from opisWyboruPojazdu, which is shared with drukuj.
    post.synopsis = opisWyboruPojazdu() + QStringLiteral(" --miesiac MM [--zamknij]");
    post.summary = QStringLiteral("księguje ewidencje pojazdu do zestawienia miesięcznego");
    post.description = QStringLiteral(
        "Bez --zamknij: księgowanie bieżące, jak „Księgowanie bieżące” w menu „Zadania” – przelicza\n"
        "z ewidencji przebiegu i kosztów sumy wszystkich niezaksięgowanych miesięcy; zaksięgowane\n"
        "miesiące zachowują zapisane sumy, a następne liczą się od nich narastająco.\n"
        "Z --zamknij: księgowanie miesięczne – to samo przeliczenie, po którym miesiąc MM zostaje\n"
        "zaksięgowany. Wolno to tylko dla pierwszego niezaksięgowanego miesiąca pojazdu; inaczej\n"
        "polecenie mówi dlaczego i niczego nie zmienia. Z --wszystkie dotyczy to każdego pojazdu\n"
        "roku: gdy choć jeden nie może zaksięgować miesiąca MM, żaden nie zostaje zaksięgowany.\n"
        "Zestawienia wszystkich pojazdów zapisują się razem: błąd zapisu lub przerwanie w trakcie\n"
        "nie zmienia zestawienia żadnego pojazdu (kod wyjścia 1 przy błędzie).\n"
        "Wpisy z miesiącem księgowania spoza 01–12 są pomijane, a raport błędów księgowania trafia\n"
        "na standardowe wyjście błędów (kod wyjścia 1). Zestawienie każdego zaksięgowanego\n"
        "pojazdu trafia na standardowe wyjście (TSV, pierwsza kolumna: numer rejestracyjny).");
    // The order here is the order in which the options are listed.
    post.options = {
        vehicle,
        {QStringLiteral("--wszystkie"), QString(), QStringLiteral("wszystkie pojazdy roku (na terminalu z paskiem postępu)")},
        month,
        {QStringLiteral("--zamknij"), QString(), QStringLiteral("księgowanie miesięczne: zaksięgowuje miesiąc MM")},
    };
    post.run = ksieguj;

    Command reopen;
    reopen.name = QStringLiteral("odksieguj");
    reopen.synopsis = QStringLiteral("--pojazd PNR --miesiac MM");
    reopen.summary = QStringLiteral("odksięgowuje ostatni zaksięgowany miesiąc pojazdu");
    reopen.description = QStringLiteral(
        "Zdejmuje znak zaksięgowania z miesiąca MM, jak „Odksięgowanie miesiaca” w menu „Zadania”.\n"
        "Wolno to tylko dla ostatniego zaksięgowanego miesiąca pojazdu; inaczej polecenie mówi\n"
        "dlaczego i niczego nie zmienia. Sumy miesiąca zostają do następnego księgowania.");
    // Unlike the shared vehicle option, this one carries the fourth field set to true, as the
    // month option does.
    reopen.options = {
        {QStringLiteral("--pojazd"), QStringLiteral("PNR"), QStringLiteral("numer rejestracyjny pojazdu"), true},
        month,
    };
    reopen.run = odksieguj;
    return {post, reopen};
}

} // namespace dromak::cli
