#pragma once

#include "core/print/register_listing.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace dromak {

class StoreSession;
class Table;
struct SessionState;

// The three fixed documents printed beside the registers: the title page (TWexd5), the
// employee's declaration (TWexd1) and the contract (TWexD2). This file holds what they read
// and what the user types into them; the layouts are in the report layer.
enum class Dokument { StronaTytulowa, Oswiadczenie, Umowa };

// The vehicle as the title page shows it, and the margins it is printed with.
struct DaneStronyTytulowej {
    QString ozn;     // who uses the vehicle: "Pracownik" or "Właściciel"
    QString naz1;    // owner's surname
    QString naz2;    // and first name
    QString ul;
    QString kod;
    QString miejsc;
    QString pnr;
    QString poj;     // engine capacity in cm3, empty when not given
    MarginesyWydruku marginesy;

    // A file name for the PDF copy: "Strona_tytulowa_WX12345.pdf".
    [[nodiscard]] QString nazwaPliku() const;
};

// The record the vehicle cursor stands on; every field empty when there is no vehicle or the
// table cannot be read (the page then prints its fixed texts alone). Margins as the registers
// read them: 10 mm when the parameter table fails.
[[nodiscard]] DaneStronyTytulowej CzytajStroneTytulowa(Table& pojazdy, Table& para);

// A fill-in document's typed texts: field e1 of the page takes text 1 and so on.
[[nodiscard]] int LiczbaPol(Dokument d);
// The texts the fields start with in a run of the program.
[[nodiscard]] QStringList PoczatkoweTeksty(Dokument d);
// What the field asks for (the form's label), n from 1.
[[nodiscard]] QString OpisPola(Dokument d, int n);
// The file name proposed for the document's PDF copy.
[[nodiscard]] QString NazwaPlikuDokumentu(Dokument d);

// Cursors of their own over the vehicles of the session's year and the parameter table, with
// the vehicle of a registration number found: the title page without windows.
class TabelePojazdu {
public:
    // The registration number is matched ignoring case and spaces ("wx12345" finds "WX 12345").
    TabelePojazdu(const SessionState& s, const QString& pnr);
    ~TabelePojazdu();
    TabelePojazdu(const TabelePojazdu&) = delete;
    TabelePojazdu& operator=(const TabelePojazdu&) = delete;

    // Empty when the vehicle table opened and the vehicle was found; else the Polish reason.
    [[nodiscard]] const QString& blad() const { return m_blad; }
    Table& pojazdy() { return *m_pojazdy; }
    Table& para() { return *m_para; }

private:
    std::unique_ptr<StoreSession> m_session;
    std::unique_ptr<Table> m_pojazdy, m_para;
    QString m_blad;
};

} // namespace dromak
