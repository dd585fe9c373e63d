#include "core/posting/posting.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/locale.h"
#include "core/app/month_state.h"
#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/print/text_print.h"
#include "core/registers/register_commands.h"
#include "core/store/store_routines.h"
#include "core/store/store_session.h"

#include <array>
#include <cmath>

namespace dromak::ksiegowanie {

namespace {

// Money is summed exactly: ten-thousandths of a złoty in whole numbers.
using Kwota = qint64;

// A sum the exact amounts cannot hold: entries bigger than any the program lets in now, written
// by an older version or by hand. The run stops rather than store a wrapped-round sum.
struct Przepelnienie {
    QString co;  // what overflowed: "Suma kosztów", ...
    int miesiac = 0;
};

Kwota kwota(const Field& f, const Przepelnienie& gdzie)
{
    if (f.isNull()) return 0;
    const double v = std::round(f.asDouble() * 10000.0);
    // 2^63 is a double exactly; anything from there on does not fit.
    constexpr double granica = 9223372036854775808.0;
    if (!std::isfinite(v) || v >= granica || v < -granica) throw gdzie;
    return Kwota(v);
}

void dodaj(Kwota& suma, Kwota k, const Przepelnienie& gdzie)
{
    if (__builtin_add_overflow(suma, k, &suma)) throw gdzie;
}

Kwota roznica(Kwota a, Kwota b, const Przepelnienie& gdzie)
{
    Kwota r = 0;
    if (__builtin_sub_overflow(a, b, &r)) throw gdzie;
    return r;
}

void dodajKm(double& suma, double km, const Przepelnienie& gdzie)
{
    suma += km;
    if (!std::isfinite(suma)) throw gdzie;
}

double naZlote(Kwota k)
{
    return double(k) / 10000.0;
}

struct Sumy {
    double PKM = 0, PKMN = 0;
    Kwota PW = 0, PWN = 0, KE = 0, KEN = 0, UP = 0, UPN = 0;
};

// The posting month of an entry; anything that is not a number counts as 0.
int miesiacWpisu(const Field& mc)
{
    const auto v = AppLocale::instance().parseInt(mc.asString());
    return v && *v >= 0 && *v <= 99 ? int(*v) : 0;
}

QString dwieCyfry(int m)
{
    return FormatujMaske(QStringLiteral("99"), m);
}

QString numerRejestracyjny(TDANE& dane)
{
    return dane.TAUTO.isOpen() && !dane.TAUTO.isEmpty() ? dane.TAUTO.field(QStringLiteral("PNR")).asString().trimmed()
                                                        : QString();
}

// The error report opens with the first wrong entry; one report collects both registers.
class RaportBledow {
public:
    explicit RaportBledow(TDRUK& druk) : m_druk(druk) {}
    void pisz(const QString& linia)
    {
        if (!m_otwarty) {
            m_druk.START(QStringLiteral("Raport błędów Księgowania"), false, 0, 0, true);
            m_otwarty = true;
        }
        m_druk.PISZ(linia);
    }
    [[nodiscard]] bool otwarty() const { return m_otwarty; }

private:
    TDRUK& m_druk;
    bool m_otwarty = false;
};

// Sums of the twelve months over both registers; entries outside them go to the report.
void zsumujRejestry(TDANE& dane, std::array<Sumy, 13>& r, RaportBledow& raport)
{
    AppContext& ctx = dane.context();
    Table& trasy = dane.NTRASA;
    trasy.refresh();
    ctx.progress.Start(QStringLiteral("Księgowanie trasy"), trasy.recordCount());
    {
        const Field mc = trasy.field(QStringLiteral("MC"));
        const Field lkm = trasy.field(QStringLiteral("LKM"));
        const Field wartosc = trasy.field(QStringLiteral("WARTOSC"));
        const Field lp = trasy.field(QStringLiteral("LP"));
        for (trasy.first(); !trasy.eof(); trasy.next()) {
            ctx.progress.Postep();
            const int m = miesiacWpisu(mc);
            if (m >= 1 && m <= 12) {
                dodajKm(r[size_t(m)].PKM, lkm.asDouble(), {QStringLiteral("Suma kilometrów"), m});
                const Przepelnienie gdzie{QStringLiteral("Suma wartości tras"), m};
                dodaj(r[size_t(m)].PW, kwota(wartosc, gdzie), gdzie);
            } else {
                raport.pisz(QStringLiteral("Błąd miesiąca ksiegowania dla TRASY. Numer wpisu :") + lp.asString());
            }
        }
    }
    Table& koszty = dane.NKOSZTY;
    koszty.refresh();
    ctx.progress.Start(QStringLiteral("Księgowanie kosztów"), koszty.recordCount());
    {
        const Field mc = koszty.field(QStringLiteral("MC"));
        const Field wartosc = koszty.field(QStringLiteral("WARTOSC"));
        const Field lp = koszty.field(QStringLiteral("LP"));
        for (koszty.first(); !koszty.eof(); koszty.next()) {
            ctx.progress.Postep();
            const int m = miesiacWpisu(mc);
            if (m >= 1 && m <= 12) {
                const Przepelnienie gdzie{QStringLiteral("Suma kosztów"), m};
                dodaj(r[size_t(m)].KE, kwota(wartosc, gdzie), gdzie);
            } else {
                raport.pisz(QStringLiteral("Błąd miesiąca ksiegowania dla KOSZTÓW. Numer wpisu :") + lp.asString());
            }
        }
    }
}

// Writes the twelve summary rows in one transaction; the first row that cannot be written ends
// the run with nothing of it on disk. Returns the month marked posted, 0 for none.
int zapiszZestawienie(TDANE& dane, std::array<Sumy, 13>& r, Rodzaj rodzaj)
{
    AppContext& ctx = dane.context();
    const SessionState& s = ctx.state;
    Table& suma = dane.TSUMA;
    const int wybrany = miesiace::wybrany(s);
    int zamkniety = 0;
    ctx.progress.Start(QStringLiteral("Zapis danych do bazy"), 12);
    Transaction tx(suma);
    auto pole = [&](const char* name) { return suma.field(QString::fromLatin1(name)); };
    for (int i = 1; i <= 12; ++i) {
        ctx.progress.Postep();
        const QString mc = dwieCyfry(i);
        if (suma.locate(QStringLiteral("MC"), Value(mc), false)) {
            WymusEdycje(suma);
        } else {
            suma.append();
            pole("MC").setAsString(mc);
            pole("MCTEXT").setAsString(QString::fromUtf16(nazwaMiesiaca(i)));
        }
        Sumy& b = r[size_t(i)];
        const Sumy& p = r[size_t(i - 1)];
        if (i > s.OstatniZaksiegowany) {
            pole("PKM").setDouble(b.PKM);
            b.PKMN = p.PKMN;
            dodajKm(b.PKMN, b.PKM, {QStringLiteral("Narastająca suma kilometrów"), i});
            pole("PKMN").setDouble(b.PKMN);
            pole("PW").setDouble(naZlote(b.PW));
            b.PWN = p.PWN;
            dodaj(b.PWN, b.PW, {QStringLiteral("Narastająca suma wartości tras"), i});
            pole("PWN").setDouble(naZlote(b.PWN));
            pole("KE").setDouble(naZlote(b.KE));
            b.KEN = p.KEN;
            dodaj(b.KEN, b.KE, {QStringLiteral("Narastająca suma kosztów"), i});
            pole("KEN").setDouble(naZlote(b.KEN));
            b.UPN = b.PWN < b.KEN ? b.PWN : b.KEN;
            b.UP = roznica(b.UPN, p.UPN, {QStringLiteral("Koszty uzyskania przychodu"), i});
            pole("UP").setDouble(naZlote(b.UP));
            pole("UPN").setDouble(naZlote(b.UPN));
        } else {
            // A posted month keeps its row; the later months continue from what it holds.
            const Przepelnienie gdzie{QStringLiteral("Kwota zapisana w zestawieniu"), i};
            b.PKM = pole("PKM").asDouble();
            b.PKMN = pole("PKMN").asDouble();
            b.PW = kwota(pole("PW"), gdzie);
            b.PWN = kwota(pole("PWN"), gdzie);
            b.KE = kwota(pole("KE"), gdzie);
            b.KEN = kwota(pole("KEN"), gdzie);
            b.UP = kwota(pole("UP"), gdzie);
            b.UPN = kwota(pole("UPN"), gdzie);
        }
        if (i == wybrany && rodzaj == Rodzaj::Miesieczne) {
            zamkniety = i;
            pole("OZN").setAsString(QStringLiteral("*"));
        }
        suma.post();
    }
    tx.commit();
    return zamkniety;
}

} // namespace

const char16_t* nazwaMiesiaca(int month)
{
    static constexpr std::array<const char16_t*, 12> nazwy = {
        u"Styczeń", u"Luty", u"Marzec", u"Kwiecień", u"Maj", u"Czerwiec",
        u"Lipiec", u"Sierpień", u"Wrzesień", u"Październik", u"Listopad", u"Grudzień"};
    return month >= 1 && month <= 12 ? nazwy[size_t(month - 1)] : u"";
}

bool KBClick(TDANE& dane, Rodzaj rodzaj)
{
    AppContext& ctx = dane.context();
    SessionState& s = ctx.state;
    if (rejestr::numerPojazdu(dane) == 0) return false;
    if (rodzaj == Rodzaj::Miesieczne && !miesiace::ksiegowanieMiesieczne(s)) return false;

    // A year table that did not open at start-up was reported then; posting without it would
    // compute nothing true.
    for (const auto& [t, nazwa] : {std::pair<Table*, const char*>{&dane.NTRASA, "TRASA"},
                                   {&dane.NKOSZTY, "KOSZTY"},
                                   {&dane.TSUMA, "SUMA"}}) {
        if (t->isOpen()) continue;
        ctx.messages.show(MessageKind::Error,
                          QStringLiteral("Księgowanie niemożliwe: tabela %1 roku nie jest otwarta.").arg(QString::fromLatin1(nazwa)));
        return false;
    }

    std::array<Sumy, 13> r{};
    RaportBledow raport(ctx.DRUK());
    int zamkniety = 0;  // the month marked posted, once the rows are on disk
    QString blad;
    bool zapis = false;
    try {
        zsumujRejestry(dane, r, raport);
        zapis = true;
        zamkniety = zapiszZestawienie(dane, r, rodzaj);
    } catch (const Przepelnienie& p) {
        blad = QStringLiteral("%1 pojazdu %2 w miesiącu %3 przekracza zakres kwot programu.\n"
                              "Popraw błędne kwoty we wpisach pojazdu.")
                   .arg(p.co, numerRejestracyjny(dane), dwieCyfry(p.miesiac));
    } catch (const StoreError& e) {
        // Reading: a file that fails under the run (a damaged table). Writing: the first row
        // that cannot be saved; the transaction took every row of the run back with it.
        blad = zapis ? QStringLiteral("Błąd zapisu") + u'\n' + e.message() : e.message();
    }
    if (!blad.isEmpty()) {
        if (dane.TSUMA.editing()) dane.TSUMA.cancel();
        ctx.messages.show(MessageKind::Error,
                          blad + u'\n' +
                              QStringLiteral("Zestawienie pojazdu %1 nie zostało zapisane.").arg(numerRejestracyjny(dane)));
        if (raport.otwarty())
            ctx.DRUK().STOP(false);
        else
            ctx.progress.Stop();
        return false;
    }
    if (zamkniety > 0) {
        s.KolorMiesiaca[size_t(zamkniety)] = MonthColour::MoneyGreen;
        s.OstatniZaksiegowany = zamkniety;
    }

    if (!raport.otwarty())
        ctx.progress.Stop();
    else
        ctx.DRUK().STOP(false);
    return true;
}

bool OMClick(TDANE& dane)
{
    SessionState& s = dane.context().state;
    if (!miesiace::odksiegowanie(s)) return false;
    Table& suma = dane.TSUMA;
    if (!suma.isOpen()) return false;
    const int m = miesiace::wybrany(s);
    try {
        if (!suma.locate(QStringLiteral("MC"), Value(dwieCyfry(m)), false)) return false;
        WymusEdycje(suma);
        suma.field(QStringLiteral("OZN")).setAsString(QString());
        ZapiszRekord(suma, dane.context().messages);
        if (!suma.field(QStringLiteral("OZN")).asString().isEmpty()) return false;  // not saved
    } catch (const StoreError& e) {
        dane.context().messages.show(MessageKind::Error, e.message());
        return false;
    }
    s.KolorMiesiaca[size_t(m)] = MonthColour::BtnShadow;
    s.OstatniZaksiegowany = m - 1;
    return true;
}

} // namespace dromak::ksiegowanie
