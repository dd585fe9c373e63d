#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace dromak {

class MessagePort;
class StoreSession;
class Table;
struct SessionState;

// The two monthly registers printed as documents: the trip register (TWexd3) and the cost
// statement (TWexd4). This file holds their data rules; the layouts are in the report layer.
enum class RodzajRejestru { Ewidencja = 1, Koszty = 2 };

// Top and left margins of the printouts in millimetres (P2 and P3 of the parameter table).
struct MarginesyWydruku {
    int gorny = 10;
    int lewy = 10;
};

// The margins from the parameter table's record; 10 mm both when it cannot be read, and also
// for values no page can take (below 0 or above 100 mm).
[[nodiscard]] MarginesyWydruku CzytajMarginesy(Table& para);

// One entry as the printout shows it: texts as the fields give them, numbers for the sums.
struct PozycjaRejestru {
    QString lp, data, numer, opis1, opis2, cel1, cel2, uwagi1, uwagi2;
    QString lkm, stawka, wartosc;
    double lkmLiczba = 0;
    double wartoscLiczba = 0;
};

// The entries of the cursor's set in its order (filter and master link as they are); the
// cursor stays on its record.
[[nodiscard]] QList<PozycjaRejestru> CzytajPozycje(Table& rejestr);

// Everything a printout shows besides its fixed texts.
struct DaneRejestru {
    RodzajRejestru rodzaj = RodzajRejestru::Ewidencja;
    QString miesiac;     // "01".."12"
    QString rok;         // BiezacyRok
    QString zaklad;      // SkrotFirmy
    QString program;     // the application title
    QString dataWydruku; // "yyyy-MM-dd"
    QString pnr, naz1;   // the vehicle
    MarginesyWydruku marginesy;
    QList<PozycjaRejestru> pozycje;

    [[nodiscard]] QString RMC1() const;   // "Miesiąc 05 2019"
    [[nodiscard]] QString RPR() const;    // "Program:  " + title
    [[nodiscard]] QString WYDRUK() const; // the document's title
    // A file name for the PDF copy: "Ewidencja_2019_05_WX1234.pdf".
    [[nodiscard]] QString nazwaPliku() const;
};

// The vehicle the cursor stands on and the entries of the register cursor: nullopt when there
// is no vehicle.
[[nodiscard]] std::optional<DaneRejestru> ZbierzDaneRejestru(RodzajRejestru rodzaj, const SessionState& s,
                                                             Table& pojazdy, Table& rejestr, Table& para,
                                                             const QString& program, QDate dzis);

// The numbering and the carried year totals of one printout.
class RegisterListing {
public:
    explicit RegisterListing(RodzajRejestru rodzaj)
        : m_rodzaj(rodzaj)
    {
    }

    [[nodiscard]] RodzajRejestru rodzaj() const { return m_rodzaj; }

    // Carried values and page offset from the vehicle's summary row of the month before; none
    // for January or when that row is missing.
    void Przygotuj(Table& suma, qint64 gauto, const QString& miesiac);

    // The page-number hook: the report's own page number becomes the year's, and the highest
    // printed so far is remembered.
    void NumerStrony(QString& text);

    // The year-total hook: the printed running total ("1 234,50") plus the carried value,
    // written with a decimal point and thousands grouped ("1 334.50").
    [[nodiscard]] static QString SumaOdPoczatkuRoku(const QString& wydrukowana, double przeniesiona);

    // Stores the highest page number into ILSTR (trip register) or ILSTR2 (cost statement) of
    // the vehicle's summary row of the month; nothing when that row is missing. The highest
    // number starts again from 0 either way. True when the number was stored.
    bool Zapisz(Table& suma, qint64 gauto, const QString& miesiac, MessagePort& port);

    double przeniesioneKm = 0;
    double przeniesionaWartosc = 0;
    double przeniesioneKoszty = 0;
    int przesuniecie = 0;    // pages before this printout in the year's numbering
    int najwyzszaStrona = 0; // highest page number printed, 0 until a page is numbered

private:
    RodzajRejestru m_rodzaj;
};

// Cursors of their own over the current year's tables and the parameter table, for printing a
// vehicle's month without the windows (the command line). Trips and costs are read in entry
// order.
class TabeleRejestru {
public:
    TabeleRejestru(const SessionState& s, RodzajRejestru rodzaj, qint64 gauto, const QString& miesiac);
    ~TabeleRejestru();
    TabeleRejestru(const TabeleRejestru&) = delete;
    TabeleRejestru& operator=(const TabeleRejestru&) = delete;

    // Empty when every table opened and the vehicle exists; else the Polish reason.
    [[nodiscard]] const QString& blad() const { return m_blad; }
    Table& pojazdy() { return *m_pojazdy; }
    Table& rejestr() { return *m_rejestr; }
    Table& suma() { return *m_suma; }
    Table& para() { return *m_para; }

private:
    std::unique_ptr<StoreSession> m_session;
    std::unique_ptr<Table> m_pojazdy, m_rejestr, m_suma, m_para;
    QString m_blad;
};

} // namespace dromak
