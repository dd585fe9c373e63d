/*
 * Reads what the fixed documents show and what the user types into them. It covers the title
 * page's vehicle record and margins, the count, starting texts, labels and file names of the
 * fill-in fields, and a set of cursors of its own that finds a vehicle by registration number.
 * CzytajStroneTytulowa reads from whatever cursors it is given. Without windows, build a
 * TabelePojazdu with the session and plate, check blad(), then pass its pojazdy() and para().
 * LiczbaPol bounds both PoczatkoweTeksty and OpisPola, so the field count, the starting texts and
 * the label arrays must change together.
 */
#include "core/print/documents.h"

#include "core/app/session.h"
#include "core/app/utils.h"
#include "core/store/catalog.h"
#include "core/store/store_error.h"
#include "core/store/store_routines.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

namespace dromak {

namespace {

// An absent field gives an empty string, so a vehicle table without one of the columns still fills
// the others.
QString fieldText(Table& t, const char* name)
{
    const QString n = QString::fromLatin1(name);
    return t.hasField(n) ? t.field(n).asString() : QString();
}

// Letters and digits of any script are kept and everything else is dropped, so "WX 123-45" becomes
// "WX12345".
QString onlyLettersAndDigits(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.isLetterOrNumber()) out += c;
    return out;
}

// Both the wanted plate and each stored plate go through this key, which is what makes the match
// ignore case and spaces.
QString plateKey(const QString& pnr)
{
    return UsunSpacje(pnr).toUpper();
}

} // namespace

QString DaneStronyTytulowej::nazwaPliku() const
{
    const QString vehicle = onlyLettersAndDigits(pnr);
    // When the plate has no letters or digits, the name falls back to "Strona_tytulowa.pdf", the
    // same name NazwaPlikuDokumentu gives the title page.
    return QStringLiteral("Strona_tytulowa") + (vehicle.isEmpty() ? QString() : u'_' + vehicle) +
           QStringLiteral(".pdf");
}

DaneStronyTytulowej CzytajStroneTytulowa(Table& pojazdy, Table& para)
{
    DaneStronyTytulowej d;
    d.marginesy = CzytajMarginesy(para);
    try {
        // A closed or empty table returns every text field empty, with the margins already read.
        if (!pojazdy.isOpen() || pojazdy.isEmpty()) return d;
        d.ozn = fieldText(pojazdy, "OZN");
        d.naz1 = fieldText(pojazdy, "NAZ1");
        d.naz2 = fieldText(pojazdy, "NAZ2");
        d.ul = fieldText(pojazdy, "UL");
        d.kod = fieldText(pojazdy, "KOD");
        d.miejsc = fieldText(pojazdy, "MIEJSC");
        d.pnr = fieldText(pojazdy, "PNR");
        d.poj = fieldText(pojazdy, "POJ");
    } catch (const StoreError&) {
        // A vehicle that cannot be read prints as no vehicle; the margins stay.
        const MarginesyWydruku m = d.marginesy;
        // Resetting the whole struct drops any fields read before the failure, so the page never
        // shows part of a record.
        d = DaneStronyTytulowej{};
        d.marginesy = m;
    }
    return d;
}

int LiczbaPol(Dokument d)
{
    // The title page has no typed fields and falls through to 0. That 0 makes PoczatkoweTeksty
    // return an empty list and OpisPola reject every n.
    switch (d) {
    case Dokument::StronaTytulowa:
        break;
    case Dokument::Oswiadczenie:
        return 9;
    case Dokument::Umowa:
        return 13;
    }
    return 0;
}

QStringList PoczatkoweTeksty(Dokument d)
{
    QStringList out;
    const int n = LiczbaPol(d);
    for (int i = 1; i <= n; ++i) {
        // The declaration starts with field 1 empty and fields 2 to 9 as a single space. The
        // contract gives fields 2 to 6 a space, fields 11 to 13 preset texts, and the rest
        // nothing.
        if (d == Dokument::Oswiadczenie)
            out << (i == 1 ? QString() : QStringLiteral(" "));
        else if (i >= 2 && i <= 6)
            out << QStringLiteral(" ");
        else if (i == 11)
            out << QStringLiteral("0,4352 zł*,");
        else if (i == 12)
            out << QStringLiteral("0,6977 zł*,");
        else if (i == 13)
            out << QStringLiteral("01.02.2001 r.");
        else
            out << QString();
    }
    return out;
}

QString OpisPola(Dokument d, int n)
{
    static const char* const oswiadczenie[] = {
        "Imię i nazwisko",     "Miejscowość zamieszkania", "Ulica",         "Marka samochodu",   "Numer rejestracyjny",
        "Pojemność silnika (cm³)", "Miesiąc i rok",        "Limit kilometrów", "Miejscowość i data"};
    static const char* const umowa[] = {"Miejscowość zawarcia umowy",
                                        "Data zawarcia umowy",
                                        "Pracodawca",
                                        "Siedziba pracodawcy",
                                        "Pracownik",
                                        "Adres pracownika",
                                        "Marka samochodu",
                                        "Numer rejestracyjny",
                                        "Pojemność silnika (cm³)",
                                        "Limit kilometrów",
                                        "Stawka do 900 cm³",
                                        "Stawka powyżej 900 cm³",
                                        "Stawki obowiązują od"};
    // The range check keeps the index inside the matching array. For example, n = 10 is rejected
    // for the declaration's 9 labels but accepted for the contract's 13.
    if (n < 1 || n > LiczbaPol(d)) return {};
    return QString::fromUtf8(d == Dokument::Oswiadczenie ? oswiadczenie[n - 1] : umowa[n - 1]);
}

QString NazwaPlikuDokumentu(Dokument d)
{
    switch (d) {
    case Dokument::StronaTytulowa:
        break;
    case Dokument::Oswiadczenie:
        return QStringLiteral("Oswiadczenie.pdf");
    case Dokument::Umowa:
        return QStringLiteral("Umowa.pdf");
    }
    // The title page leaves the switch to reach this default; its vehicle-specific name comes from
    // DaneStronyTytulowej::nazwaPliku.
    return QStringLiteral("Strona_tytulowa.pdf");
}

// Both tables share one StoreSession owned here. The class declares m_session first, so the
// session exists before the Table constructors receive it.
TabelePojazdu::TabelePojazdu(const SessionState& s, const QString& pnr)
    : m_session(std::make_unique<StoreSession>())
    , m_pojazdy(std::make_unique<Table>(*m_session, QStringLiteral("AUTO")))
    , m_para(std::make_unique<Table>(*m_session, QStringLiteral("PARA")))
{
    // Without the parameter table the margins are 10 mm; that is no reason to stop.
    try {
        m_para->setFileName(resolvePath(s, QStringLiteral("WEX")) + QStringLiteral(".DB"));
        m_para->open();
    } catch (const StoreError&) {
    }
    // An empty key, from an empty or all-space number, returns before the vehicle table is opened,
    // so pojazdy() stays unopened.
    const QString wanted = plateKey(pnr);
    if (wanted.isEmpty()) {
        m_blad = QStringLiteral("Nie podano numeru rejestracyjnego pojazdu.");
        return;
    }
    try {
        m_pojazdy->setFileName(katalog::yearTablePath(s.KatalogDanych, s.BiezacyRok, QStringLiteral("AUTO")));
        m_pojazdy->open();
        // The scan returns on the first match, leaving the cursor on that vehicle with blad()
        // empty; any later record with the same plate is never reached.
        for (m_pojazdy->first(); !m_pojazdy->eof(); m_pojazdy->next())
            if (plateKey(m_pojazdy->field(QStringLiteral("PNR")).asString()) == wanted) return;
    } catch (const StoreError& e) {
        m_blad = QStringLiteral("Błąd otwarcia bazy : AUTO\n") + e.message();
        return;
    }
    // This is reached only after the scan ran to the end without a match.
    m_blad = QStringLiteral("Brak pojazdu o numerze rejestracyjnym %1.").arg(pnr.trimmed());
}

TabelePojazdu::~TabelePojazdu()
{
    // The Table members are destroyed after this body in reverse declaration order, and the
    // session is destroyed last.
    m_session->close();
}

} // namespace dromak
