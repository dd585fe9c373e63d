#pragma once

#include "core/print/print_canvas.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <memory>

class QSettings;

namespace dromak {

class AppContext;
struct PrintedGrid;

// Ordinals are what the settings store; they must not change.
enum TTypWydruku : int { drWINDOWS = 0, drDOS = 1, drEKSPORT = 2, drBW = 3 };
enum TPort : int { drLPT1 = 0, drLPT2 = 1, drLPT3 = 2 };
enum TEKSPORT : int { drTXT = 0, drTXTb = 1 };
enum TRODZAJ : int { drAUTO = 0, drGESTY = 1, drNORMALNY = 2, drROZSZCZELONY = 3 };
enum TPL : int { drBRAK = 0, drMAZOWIA = 1, drLATIN = 2, drLATIN852 = 3 };

// The text print engine: any module prints fixed-pitch lines through START, PISZ, Postep and
// STOP without knowing where they go. Lines are collected in the preview, or with "bez bufora"
// sent straight to the destination: a printer, a port device, or a text file that either cuts
// frame lines ("EXPORT") or keeps everything ("Bez wycinania").
//
// Lines may begin with a marker: "&G" condensed, "&N" normal, "&R" expanded, "&W" page break.
class TDRUK {
public:
    explicit TDRUK(AppContext& context);
    ~TDRUK();
    TDRUK(const TDRUK&) = delete;
    TDRUK& operator=(const TDRUK&) = delete;

    void setHost(TextPrintHost* host) { m_host = host; }
    [[nodiscard]] TextPrintHost* host() const { return m_host; }

    // Settings: the ten stored values; out-of-range values fall back to their defaults.
    void WczytajUstawienia(QSettings& settings);
    void ZapiszUstawienia(QSettings& settings) const;
    // The device file of a port ("LPT1" → /dev/lp0 unless the settings name another).
    [[nodiscard]] QString urzadzenie(TPort port) const;
    [[nodiscard]] static QString nazwaPortu(TPort port);
    // A line as it reads without its leading marker ("&G", "&N", "&R", "&W").
    [[nodiscard]] static QString bezZnacznika(const QString& line);

    void START(const QString& TYT, bool ZlTyt, int MaxLicz, quint8 LinNag, bool ZlNaGSyS);
    void PISZ(const QString& x);
    void Postep();
    void STOP(bool ZlStopka);
    // "DRUKUJ": prints the given preview text (the whole preview or the user's selection) to the
    // current destination. Lines end at CR, LF or a paragraph separator; what follows the last
    // line end is not printed.
    void DRUKUJ(const QString& text);
    // A data grid as a framed text table (see table_printout.h).
    void DrukujTabeleX(PrintedGrid& grid, const QString& TYT, QString POLE, quint8 IlTexNag);

    // The preview: every line written since START, each followed by "\n".
    [[nodiscard]] const QString& podglad() const { return m_podglad; }

    TTypWydruku TypWydruku = drWINDOWS;
    TPort Port = drLPT1;
    TEKSPORT Eksport = drTXT;
    TRODZAJ Rodzaj = drAUTO;
    TPL Pl = drBRAK;
    bool Podzial = false;
    bool Bufor = false;
    quint16 IlLinNag = 0;
    std::array<QString, 11> TextNag;
    bool NagSys = false;
    QString Tytul;
    bool Auto = false;
    qint32 Strona = 0;
    qint32 Linia = 0;
    qint32 MarG = 0;
    qint32 MarL = 0;
    qint32 MaxLiniaDOS = 70;
    // Port device files, from the settings ("LPT1".."LPT3"); only a character device that exists
    // is opened.
    std::array<QString, 3> Urzadzenia;
    // Where the file destinations write without asking (command line); empty: the save dialog.
    QString PlikWyjsciowy;

private:
    enum class Gestosc { G, N, R };

    void Naglowek();
    [[nodiscard]] QString liniaNaglowka1() const;
    [[nodiscard]] QString liniaNaglowka2() const;
    bool StartWydruku();
    void KoniecWydruku();
    void piszDoCelu(const QString& x);
    void PiszWindows(const QString& x);
    [[nodiscard]] int rozmiarCzcionki() const;
    [[nodiscard]] int lewyMarginesWindows() const;
    // Makes the font smaller for the rest of the printout when the line would not fit the page.
    void dopasujDoSzerokosci(const QString& tekst);
    // The same for every line of a printout known in advance, header lines included.
    void dopasujSkale(const QStringList& linie);
    void NowaStronaWindows();
    void PiszDOS(const QString& x);
    void NowaStronaDOS();
    [[nodiscard]] int liniiNaStronieDOS() const;
    void PiszEksport(QString x);
    void PiszBW(QString x);
    // Strips a density marker, sets the density it names and applies the override.
    QString ustawGestosc(const QString& x);
    [[nodiscard]] QByteArray bajty(const QString& x) const;
    void wyslij(const QByteArray& bytes);
    bool otworzPlik(const QString& path, bool urzadzenie, const QString& bladTekst);
    [[nodiscard]] bool otworzZwyklyPlik(const QString& path);
    [[nodiscard]] bool otworzUrzadzenie(const QString& path);
    void zamknijPlik();

    AppContext& m_context;
    TextPrintHost* m_host = nullptr;
    QString m_podglad;

    // Destination while a printout is being written.
    bool m_otwarte = false;
    QFile m_plik;
    QString m_nazwaCelu;  // the file or device being written, for messages
    QByteArray m_bufor;
    int m_kod = 0;  // transcoding of the Polish letters, 0 = none
    Gestosc m_gestosc = Gestosc::G;
    std::unique_ptr<PrintCanvas> m_canvas;
    int m_pion = 0;       // vertical position, 1/300 inch
    int m_wysokosc = 0;   // page height, 1/300 inch
    double m_skala = 1;   // printer dots per 1/300 inch
    double m_skalaCzcionki = 1;  // font sizes shrunk so the widest line fits the page
    // A new page's own header lines never split the page again, however few lines it holds.
    bool m_wNaglowku = false;
};

} // namespace dromak
