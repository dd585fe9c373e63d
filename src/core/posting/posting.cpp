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

Kwota kwota(const Field& f)
{
    return f.isNull() ? 0 : Kwota(std::llround(f.asDouble() * 10000.0));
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
    try {
        // Trips, then costs, over every month of the vehicle.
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
                    r[size_t(m)].PKM += lkm.asDouble();
                    r[size_t(m)].PW += kwota(wartosc);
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
                if (m >= 1 && m <= 12)
                    r[size_t(m)].KE += kwota(wartosc);
                else
                    raport.pisz(QStringLiteral("Błąd miesiąca ksiegowania dla KOSZTÓW. Numer wpisu :") + lp.asString());
            }
        }

        // Twelve rows, in one transaction.
        ctx.progress.Start(QStringLiteral("Zapis danych do bazy"), 12);
        Table& suma = dane.TSUMA;
        const int wybrany = miesiace::wybrany(s);
        {
            Transaction tx(suma);
            auto pole = [&](const char* name) { return suma.field(QString::fromLatin1(name)); };
            for (int i = 1; i <= 12; ++i) {
                ctx.progress.Postep();
                const QString mc = dwieCyfry(i);
                try {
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
                        b.PKMN = p.PKMN + b.PKM;
                        pole("PKMN").setDouble(b.PKMN);
                        pole("PW").setDouble(naZlote(b.PW));
                        b.PWN = p.PWN + b.PW;
                        pole("PWN").setDouble(naZlote(b.PWN));
                        pole("KE").setDouble(naZlote(b.KE));
                        b.KEN = p.KEN + b.KE;
                        pole("KEN").setDouble(naZlote(b.KEN));
                        b.UPN = b.PWN < b.KEN ? b.PWN : b.KEN;
                        b.UP = b.UPN - p.UPN;
                        pole("UP").setDouble(naZlote(b.UP));
                        pole("UPN").setDouble(naZlote(b.UPN));
                    } else {
                        b.PKM = pole("PKM").asDouble();
                        b.PKMN = pole("PKMN").asDouble();
                        b.PW = kwota(pole("PW"));
                        b.PWN = kwota(pole("PWN"));
                        b.KE = kwota(pole("KE"));
                        b.KEN = kwota(pole("KEN"));
                        b.UP = kwota(pole("UP"));
                        b.UPN = kwota(pole("UPN"));
                    }
                    if (i == wybrany && rodzaj == Rodzaj::Miesieczne) {
                        zamkniety = i;
                        pole("OZN").setAsString(QStringLiteral("*"));
                    }
                } catch (const StoreError& e) {
                    ctx.messages.show(MessageKind::Error, e.message());
                    if (suma.editing()) suma.cancel();
                    if (zamkniety == i) zamkniety = 0;
                    continue;
                }
                ZapiszRekord(suma, ctx.messages);
                // A row that could not be saved leaves its month as it was.
                if (i == zamkniety && suma.field(QStringLiteral("OZN")).asString() != u"*") zamkniety = 0;
            }
            tx.commit();
        }
    } catch (const StoreError& e) {
        // A file that fails under the run (a full disk, a damaged table): nothing was committed.
        ctx.messages.show(MessageKind::Error, e.message());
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
