/*
 * Gathers and numbers the monthly trip register and cost statement. TabeleRejestru opens its own
 * session over the year's AUTO, register, SUMA and parameter tables, then narrows the register to
 * one vehicle and month. ZbierzDaneRejestru copies the vehicle, session values, margins and
 * entries into a DaneRejestru. RegisterListing carries the year's totals and page numbers across
 * printouts. Przygotuj reads the previous month's SUMA row before printing, and NumerStrony and
 * SumaOdPoczatkuRoku run while pages are laid out. Afterwards Zapisz writes the highest page
 * number into this month's row, so the next month's Przygotuj can continue the numbering.
 */
#include "core/print/register_listing.h"

#include "core/app/locale.h"
#include "core/app/ports.h"
#include "core/app/session.h"
#include "core/app/utils.h"
#include "core/store/catalog.h"
#include "core/store/store_error.h"
#include "core/store/store_routines.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

namespace dromak {

namespace {

// This is the vehicle table's key field; a null value means the cursor stands on no vehicle.
const QString kGAUTO = QStringLiteral("GAUTO");

QString fieldText(Table& t, const QString& name)
{
    return t.hasField(name) ? t.field(name).asString() : QString();
}

double fieldNumber(Table& t, const QString& name)
{
    return t.hasField(name) ? t.field(name).asDouble() : 0.0;
}

QString twoDigits(int month)
{
    // Builds the month part of the SUMA key from a number; Przygotuj uses it for the month before
    // the printed one.
    return FormatujMaske(QStringLiteral("99"), month);
}

} // namespace

MarginesyWydruku CzytajMarginesy(Table& para)
{
    MarginesyWydruku m;
    try {
        // A closed or empty parameter table keeps the 10 mm defaults of MarginesyWydruku.
        if (!para.isOpen() || para.isEmpty()) return m;
        const qint64 gorny = para.field(QStringLiteral("P2")).asInt();
        const qint64 lewy = para.field(QStringLiteral("P3")).asInt();
        // A margin no sheet of A4 can take is as good as unreadable.
        if (gorny < 0 || gorny > 100 || lewy < 0 || lewy > 100) return m;
        // Both values are checked before either is stored, so one bad margin keeps both at 10. For
        // example, P2 = 15 with P3 = 120 gives 10 and 10.
        m.gorny = int(gorny);
        m.lewy = int(lewy);
    } catch (const StoreError&) {
        // A read error also gives the defaults, so the parameter table never stops a printout.
        return MarginesyWydruku{};
    }
    return m;
}

QList<PozycjaRejestru> CzytajPozycje(Table& rejestr)
{
    QList<PozycjaRejestru> out;
    if (!rejestr.isOpen()) return out;
    // The scan returns the cursor to this bookmark afterwards; a bookmark of 0 is not restored.
    const Bookmark keep = rejestr.bookmark();
    // This is paired with the enableControls call in the guard's destructor, which runs even when
    // a read raises.
    rejestr.disableControls();
    // However the reading ends (a damaged file raises), the grid gets its cursor back.
    struct Przywroc {
        Table& t;
        Bookmark keep;
        ~Przywroc()
        {
            if (keep != 0) t.gotoBookmark(keep);
            t.enableControls();
        }
    } przywroc{rejestr, keep};
    // recordCount only sizes the reservation; the loop reads whatever the cursor's range and
    // filter let through.
    out.reserve(rejestr.recordCount());
    for (rejestr.first(); !rejestr.eof(); rejestr.next()) {
        PozycjaRejestru p;
        p.lp = fieldText(rejestr, QStringLiteral("LP"));
        p.data = fieldText(rejestr, QStringLiteral("DATA"));
        p.numer = fieldText(rejestr, QStringLiteral("NUMER"));
        p.opis1 = fieldText(rejestr, QStringLiteral("OPIS1"));
        p.opis2 = fieldText(rejestr, QStringLiteral("OPIS2"));
        p.cel1 = fieldText(rejestr, QStringLiteral("CEL1"));
        p.cel2 = fieldText(rejestr, QStringLiteral("CEL2"));
        p.uwagi1 = fieldText(rejestr, QStringLiteral("UWAGI1"));
        p.uwagi2 = fieldText(rejestr, QStringLiteral("UWAGI2"));
        p.lkm = fieldText(rejestr, QStringLiteral("LKM"));
        p.stawka = fieldText(rejestr, QStringLiteral("STAWKA"));
        p.wartosc = fieldText(rejestr, QStringLiteral("WARTOSC"));
        // LKM and WARTOSC are read twice: as text for the printed columns and as numbers for the
        // totals. The numbers are 0 when the field is absent.
        p.lkmLiczba = fieldNumber(rejestr, QStringLiteral("LKM"));
        p.wartoscLiczba = fieldNumber(rejestr, QStringLiteral("WARTOSC"));
        out << p;
    }
    return out;
}

QString DaneRejestru::RMC1() const
{
    return QStringLiteral("Miesiąc ") + miesiac + u' ' + rok;
}

QString DaneRejestru::RPR() const
{
    return QStringLiteral("Program:  ") + program;
}

QString DaneRejestru::WYDRUK() const
{
    // Any kind other than Ewidencja gets the cost statement's title.
    return rodzaj == RodzajRejestru::Ewidencja
               ? QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU")
               : QStringLiteral("ZESTAWIENIE KOSZTÓW EKSPLOATACJI POJAZDU SAMOCHODOWEGO");
}

QString DaneRejestru::nazwaPliku() const
{
    // The plate keeps only letters and digits. With none left, the name has no vehicle part, e.g.
    // "Koszty_2019_05.pdf".
    QString vehicle;
    for (QChar c : pnr)
        if (c.isLetterOrNumber()) vehicle += c;
    QString name =
        (rodzaj == RodzajRejestru::Ewidencja ? QStringLiteral("Ewidencja_") : QStringLiteral("Koszty_")) +
        rok + u'_' + miesiac;
    if (!vehicle.isEmpty()) name += u'_' + vehicle;
    return name + QStringLiteral(".pdf");
}

std::optional<DaneRejestru> ZbierzDaneRejestru(RodzajRejestru rodzaj, const SessionState& s, Table& pojazdy,
                                               Table& rejestr, Table& para, const QString& program,
                                               QDate dzis)
{
    // A closed or empty vehicle table, or a record whose GAUTO is null, yields no data at all.
    if (!pojazdy.isOpen() || pojazdy.isEmpty() || pojazdy.field(kGAUTO).isNull()) return std::nullopt;
    DaneRejestru d;
    d.rodzaj = rodzaj;
    d.miesiac = s.WybranyMiesiac;
    d.rok = s.BiezacyRok;
    d.zaklad = s.SkrotFirmy;
    d.program = program;
    // The print date comes from the dzis argument, not the clock, and is formatted by the
    // application locale.
    d.dataWydruku = AppLocale::instance().formatDate(dzis);
    d.pnr = pojazdy.field(QStringLiteral("PNR")).asString();
    d.naz1 = pojazdy.field(QStringLiteral("NAZ1")).asString();
    d.marginesy = CzytajMarginesy(para);
    // Entries come from the register cursor as the caller set it, so its range and month filter
    // decide which rows print.
    d.pozycje = CzytajPozycje(rejestr);
    return d;
}

void RegisterListing::Przygotuj(Table& suma, qint64 gauto, const QString& miesiac)
{
    // Everything is reset first, so a January printout or a missing row never keeps values from an
    // earlier call.
    przeniesioneKm = przeniesionaWartosc = przeniesioneKoszty = 0;
    przesuniecie = 0;
    const int month = miesiac.toInt();
    // Month 1, a non-numeric month (toInt gives 0) or a closed table leaves no carried values and
    // no offset.
    if (month <= 1 || !suma.isOpen()) return;
    // Looks up the vehicle's row of the month before; for miesiac "05" the key's month is built
    // from 4. The reads below take their values from the row found.
    if (!suma.findKey({Value(gauto), Value(twoDigits(month - 1))})) return;
    przeniesioneKm = suma.field(QStringLiteral("PKMN")).asDouble();
    przeniesionaWartosc = suma.field(QStringLiteral("PWN")).asDouble();
    przeniesioneKoszty = suma.field(QStringLiteral("KEN")).asDouble();
    // The offset is read from the field of this listing's kind, the one Zapisz filled last month,
    // so trip and cost pages are numbered separately.
    przesuniecie = int(
        suma.field(m_rodzaj == RodzajRejestru::Ewidencja ? QStringLiteral("ILSTR") : QStringLiteral("ILSTR2"))
            .asInt());
}

void RegisterListing::NumerStrony(QString& text)
{
    // For example, with przesuniecie 12 the report's page "3" prints as "15" and najwyzszaStrona
    // becomes at least 15. A non-numeric text counts as 0 plus the offset.
    const int n = text.toInt() + przesuniecie;
    if (n > najwyzszaStrona) najwyzszaStrona = n;
    text = QString::number(n);
}

QString RegisterListing::SumaOdPoczatkuRoku(const QString& wydrukowana, double przeniesiona)
{
    // Spaces are removed before parsing, so a grouped total like "1 234,50" parses. An unparseable
    // text counts as 0, and the result is then the carried value alone.
    const double printed = AppLocale::instance().parseFloat(UsunSpacje(wydrukowana)).value_or(0.0);
    return GrupujTysiace(FormatujMaske(QStringLiteral("######9.99"), printed + przeniesiona));
}

bool RegisterListing::Zapisz(Table& suma, qint64 gauto, const QString& miesiac, MessagePort& port)
{
    // The highest number is taken and reset before any check, so even a failed save starts the
    // next printout from 0.
    const int highest = najwyzszaStrona;
    najwyzszaStrona = 0;
    // The key uses this month's text as given, whereas Przygotuj builds the month before from a
    // number.
    if (!suma.isOpen() || !suma.findKey({Value(gauto), Value(miesiac)})) return false;
    const QString name =
        m_rodzaj == RodzajRejestru::Ewidencja ? QStringLiteral("ILSTR") : QStringLiteral("ILSTR2");
    try {
        WymusEdycje(suma);
        suma.field(name).setInt(highest);
        ZapiszRekord(suma, port);
    } catch (const StoreError& e) {
        // The record is cancelled if it is still in edit, so no half-made change is left behind,
        // and the user sees the store's message.
        if (suma.editing()) suma.cancel();
        port.show(MessageKind::Error, QStringLiteral("Błąd zapisu\n") + e.message());
        return false;
    }
    // Success is checked on the row itself: a row still in edit, or a field value differing from
    // the number, counts as not stored even without an exception.
    return !suma.editing() && suma.field(name).asInt() == highest;
}

// All four tables share one session owned here. The parameter table is opened separately, so its
// failure only leaves the default margins.
TabeleRejestru::TabeleRejestru(const SessionState& s, RodzajRejestru rodzaj, qint64 gauto,
                               const QString& miesiac)
    : m_session(std::make_unique<StoreSession>())
{
    const bool trips = rodzaj == RodzajRejestru::Ewidencja;
    m_pojazdy = std::make_unique<Table>(*m_session, QStringLiteral("AUTO"));
    m_rejestr =
        std::make_unique<Table>(*m_session, trips ? QStringLiteral("TRASA") : QStringLiteral("KOSZTY"));
    m_suma = std::make_unique<Table>(*m_session, QStringLiteral("SUMA"));
    m_para = std::make_unique<Table>(*m_session, QStringLiteral("PARA"));
    // Without the parameter table the margins are 10 mm; that is no reason to stop.
    try {
        m_para->setFileName(resolvePath(s, QStringLiteral("WEX")) + QStringLiteral(".DB"));
        m_para->open();
    } catch (const StoreError&) {
    }
    // current names the table being opened, so the error message says which of AUTO, the register
    // or SUMA failed.
    QString current;
    try {
        current = QStringLiteral("AUTO");
        m_pojazdy->setFileName(katalog::yearTablePath(s.KatalogDanych, s.BiezacyRok, current));
        m_pojazdy->open();
        // The register's file name is built from the name the Table was created with, TRASA or
        // KOSZTY by kind.
        current = m_rejestr->name();
        m_rejestr->setFileName(katalog::yearTablePath(s.KatalogDanych, s.BiezacyRok, current));
        m_rejestr->open();
        katalog::applyDisplay(*m_rejestr, trips ? katalog::TRASA() : katalog::KOSZTY());
        current = QStringLiteral("SUMA");
        m_suma->setFileName(katalog::yearTablePath(s.KatalogDanych, s.BiezacyRok, current));
        m_suma->open();
    } catch (const StoreError& e) {
        m_blad = QStringLiteral("Błąd otwarcia bazy : ") + current + u'\n' + e.message();
        return;
    }
    // The lookup runs only when all three tables opened. An unknown vehicle returns before the
    // range and filter are set, so the register stays unnarrowed.
    if (!m_pojazdy->findKey({Value(gauto)})) {
        m_blad = QStringLiteral("Brak pojazdu o numerze %1.").arg(gauto);
        return;
    }
    // The range keeps one vehicle's rows and the filter keeps the month's. The filter compares MC
    // as text, so miesiac must match the stored form exactly, e.g. "05".
    m_rejestr->setRange({Value(gauto)}, {Value(gauto)});
    m_rejestr->setFilter([miesiac](Table& t) { return t.field(QStringLiteral("MC")).asString() == miesiac; });
    m_rejestr->setFiltered(true);
}

TabeleRejestru::~TabeleRejestru()
{
    // Closing the session ends all four cursors before the Table objects are destroyed.
    m_session->close();
}

} // namespace dromak
