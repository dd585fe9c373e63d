/*
 * Carries a printout of fixed-pitch lines from START through PISZ to STOP, either into the preview
 * string or, with Bufor, straight to the destination that StartWydruku opens. DRUKUJ later replays
 * preview text through the same piszDoCelu dispatch, which picks the printer canvas, a port device
 * or a file by TypWydruku. Density markers set m_gestosc, which carries over from line to line.
 * Strona, Linia and m_pion track the page position that decides page breaks and repeated headers.
 * Bytes for devices and files gather in m_bufor until it fills or zamknijPlik runs. StartWydruku
 * must succeed before any line reaches a destination.
 */
#include "core/print/text_print.h"

#include "core/app/app_context.h"
#include "core/app/ports.h"
#include "core/app/utils.h"

#include <QSettings>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dromak {

namespace {

// The footer line that STOP appends, with the printout's title after the colon; its leading "&G"
// prints it condensed.
const QString kStopka = QStringLiteral("&GTervalo - Koniec wydruku: ");
// Example: with 100-byte lines, 655 lines leave 65,500 bytes in the buffer, and the 656th reaches
// 65,600, so all of it goes to the file at once.
constexpr int kWiersz = 64 * 1024;  // bytes kept before they go to the file

// The marker a line begins with, or an empty text.
QString marker(const QString& x)
{
    // Only these four letters count, so "&X..." and a lone "&" give an empty text, while "&Wabc"
    // gives "&W".
    if (x.size() >= 2 && x[0] == u'&' &&
        (x[1] == u'G' || x[1] == u'N' || x[1] == u'R' || x[1] == u'W'))
        return x.left(2);
    return {};
}

// One complete line: its text without the line end, plus how many source characters it took with
// the line end, which DRUKUJ turns into progress steps.
struct LiniaTekstu {
    QString tekst;
    qsizetype znakow = 0;  // with its line end
};

// The complete lines of a preview text: each ends at CR, LF, CR LF or a paragraph separator;
// what follows the last line end is no line.
QList<LiniaTekstu> linieTekstu(const QString& text)
{
    QList<LiniaTekstu> linie;
    qsizetype poczatek = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n' && c != QChar::ParagraphSeparator) continue;
        LiniaTekstu l{text.mid(poczatek, i - poczatek), 0};
        // A CR followed by LF is one line end: i skips the LF, so the LF counts in znakow and
        // starts no empty line. Example: "a\r\nb\nc" gives "a" with 3 characters and "b" with 2,
        // and "c" has no line end and is dropped.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        l.znakow = i + 1 - poczatek;
        linie.append(std::move(l));
        poczatek = i + 1;
    }
    return linie;
}

int intValue(QSettings& s, const QString& key, int lo, int hi, int fallback)
{
    bool ok = false;
    const int v = s.value(key).toInt(&ok);
    // Falls back when the key is absent, not an integer, or outside lo..hi; for example DRLEWY
    // stored as 150, with bounds 0..99, gives 0.
    if (!s.contains(key) || !ok || v < lo || v > hi) return fallback;
    return v;
}

} // namespace

TDRUK::TDRUK(AppContext& context)
    : m_context(context)
{
    // Default device files, one per port: /dev/lp0 for LPT1 up to /dev/lp2 for LPT3.
    // WczytajUstawienia replaces any that the settings name.
    for (int i = 0; i < 3; ++i) Urzadzenia[size_t(i)] = QStringLiteral("/dev/lp%1").arg(i);
}

TDRUK::~TDRUK()
{
    zamknijPlik();
}

void TDRUK::WczytajUstawienia(QSettings& s)
{
    TypWydruku = TTypWydruku(intValue(s, QStringLiteral("DRTYP"), 0, 3, drWINDOWS));
    Port = TPort(intValue(s, QStringLiteral("DRPORT"), 0, 2, drLPT1));
    // Eksport is not read from the settings: it is always drTXT, and ZapiszUstawienia stores 0 for
    // it.
    Eksport = drTXT;
    Rodzaj = TRODZAJ(intValue(s, QStringLiteral("DRRODZAJ"), 0, 3, drAUTO));
    Pl = TPL(intValue(s, QStringLiteral("DRPL"), 0, 3, drBRAK));
    Podzial = intValue(s, QStringLiteral("DRPODZIAL"), 0, 1, 0) == 1;
    Bufor = intValue(s, QStringLiteral("DRBUFOR"), 0, 1, 0) == 1;
    MarL = intValue(s, QStringLiteral("DRLEWY"), 0, 99, 0);
    MarG = intValue(s, QStringLiteral("DRGORA"), 0, 99, 0);
    MaxLiniaDOS = intValue(s, QStringLiteral("DRLINIDOS"), 0, 99, 70);
    // A stored value from 0 to 9 counts as no setting and gives 70 lines per page.
    if (MaxLiniaDOS < 10) MaxLiniaDOS = 70;
    for (int i = 0; i < 3; ++i) {
        const QString key = nazwaPortu(TPort(i));
        const QString path = s.value(key).toString();
        // The keys are the port names LPT1..LPT3; a blank or missing value keeps the /dev/lp
        // default.
        if (!path.trimmed().isEmpty()) Urzadzenia[size_t(i)] = path;
    }
}

void TDRUK::ZapiszUstawienia(QSettings& s) const
{
    s.setValue(QStringLiteral("DRTYP"), int(TypWydruku));
    s.setValue(QStringLiteral("DRPORT"), int(Port));
    s.setValue(QStringLiteral("DREKSPORT"), 0);
    s.setValue(QStringLiteral("DRRODZAJ"), int(Rodzaj));
    s.setValue(QStringLiteral("DRPL"), int(Pl));
    s.setValue(QStringLiteral("DRPODZIAL"), Podzial ? 1 : 0);
    s.setValue(QStringLiteral("DRBUFOR"), Bufor ? 1 : 0);
    s.setValue(QStringLiteral("DRLEWY"), MarL);
    s.setValue(QStringLiteral("DRGORA"), MarG);
    s.setValue(QStringLiteral("DRLINIDOS"), MaxLiniaDOS);
    for (int i = 0; i < 3; ++i) s.setValue(nazwaPortu(TPort(i)), Urzadzenia[size_t(i)]);
    s.sync();
}

QString TDRUK::nazwaPortu(TPort port)
{
    return QStringLiteral("LPT%1").arg(int(port) + 1);
}

QString TDRUK::bezZnacznika(const QString& line)
{
    return marker(line).isEmpty() ? line : line.mid(2);
}

QString TDRUK::urzadzenie(TPort port) const
{
    // The clamp keeps the index within the three entries, even for a port value outside the enum.
    return Urzadzenia[size_t(std::clamp(int(port), 0, 2))];
}

// --- a printout ---------------------------------------------------------------------------

void TDRUK::START(const QString& TYT, bool ZlTyt, int MaxLicz, quint8 LinNag, bool ZlNaGSyS)
{
    m_podglad.clear();
    Tytul = TYT;
    if (ZlTyt && m_host) Tytul = m_host->askTitle(Tytul);
    // At most as many header lines as TextNag holds (11), whatever the caller asks for.
    IlLinNag = std::min<quint16>(LinNag, quint16(TextNag.size()));
    NagSys = ZlNaGSyS;
    Strona = 0;
    Linia = 0;
    // Each printout starts condensed; a line without a marker keeps the density of the line before
    // it.
    m_gestosc = Gestosc::G;
    // With Bufor the destination opens now, before the header, so the header lines go to it;
    // otherwise everything collects in m_podglad.
    if (Bufor) StartWydruku();
    if (NagSys) {
        Naglowek();
        // Pages split from here on, so the header repeats on each page; Podzial is a member and
        // keeps this value after the printout.
        Podzial = true;
    }
    m_context.progress.Start(Tytul, MaxLicz);
}

void TDRUK::PISZ(const QString& x)
{
    if (Bufor) {
        piszDoCelu(x);
        // PiszDOS and PiszEksport count Linia themselves, so only the canvas and the full text
        // file are counted here.
        if (TypWydruku == drWINDOWS || TypWydruku == drBW) ++Linia;
    } else {
        // In the preview each line ends with LF, which linieTekstu splits on when DRUKUJ later
        // prints it.
        m_podglad += x;
        m_podglad += u'\n';
        ++Linia;
    }
}

void TDRUK::Postep()
{
    m_context.progress.Postep();
}

void TDRUK::STOP(bool ZlStopka)
{
    // The footer goes through PISZ, so it lands in the preview or in the open destination like any
    // other line.
    if (ZlStopka) PISZ(kStopka + Tytul);
    m_context.progress.Stop();
    if (Bufor) {
        KoniecWydruku();
    } else if (Auto) {
        DRUKUJ(m_podglad);
    } else if (m_host) {
        m_host->showPreview();
    }
    Auto = false;
}

void TDRUK::DRUKUJ(const QString& text)
{
    // Progress counts characters, capped at INT_MAX so that the int maximum cannot wrap for a huge
    // text.
    m_context.progress.Start(Tytul, int(std::min<qsizetype>(text.size(), INT_MAX)));
    // Strona starts at 1 because DRUKUJ writes no header through Naglowek, which is where START's
    // count of 0 gets raised.
    Strona = 1;
    Linia = 0;
    m_pion = 0;
    if (StartWydruku()) {
        const QList<LiniaTekstu> linie = linieTekstu(text);
        if (TypWydruku == drWINDOWS) {
            QStringList teksty;
            for (const LiniaTekstu& l : linie) teksty << l.tekst;
            // The canvas font scale is settled over all lines and header lines before the first
            // line is drawn, so every page keeps one pitch.
            dopasujSkale(teksty);
        }
        qsizetype krokow = 0;
        for (const LiniaTekstu& l : linie) {
            // One progress step per character, line end included, so the steps add up to the
            // maximum set above.
            for (qsizetype i = 0; i < l.znakow; ++i) m_context.progress.Postep();
            krokow += l.znakow;
            piszDoCelu(l.tekst);
            // PiszBW does not count lines, so it is done here for that destination.
            if (TypWydruku == drBW) ++Linia;
        }
        // Characters after the last line end are not printed, but they still step the progress, so
        // it reaches its maximum.
        for (; krokow < text.size(); ++krokow) m_context.progress.Postep();
        KoniecWydruku();
    }
    m_context.progress.Stop();
}

// --- header -------------------------------------------------------------------------------

QString TDRUK::liniaNaglowka1() const
{
    // The first header line, condensed by its "&G": the company abbreviation padded to 30 and the
    // application title padded to 20 by DopelnijSpacjami, then today's date and the current page
    // number.
    return QStringLiteral("&G") + DopelnijSpacjami(m_context.state.SkrotFirmy, 30) + QStringLiteral(" Program : ") +
           DopelnijSpacjami(m_context.state.TytulAplikacji, 20) + QStringLiteral(" Data : ") +
           m_context.state.Dzisiaj + QStringLiteral(" Strona : ") + QString::number(Strona);
}

QString TDRUK::liniaNaglowka2() const
{
    return QStringLiteral("&GWydruk : ") + Tytul;
}

void TDRUK::Naglowek()
{
    // START leaves Strona at 0, so the first header shows page 1.
    ++Strona;
    for (int i = 0; i < MarG; ++i) PISZ(QStringLiteral("&G"));
    PISZ(liniaNaglowka1());
    PISZ(liniaNaglowka2());
    // Linia is set outright because PISZ counts header lines only for some destinations;
    // afterwards the top margin and both header lines are counted for each destination.
    Linia = MarG + 2;
}

// --- destinations -------------------------------------------------------------------------

bool TDRUK::StartWydruku()
{
    // Cleared first, so any early return leaves piszDoCelu and KoniecWydruku doing nothing.
    m_otwarte = false;
    m_canvas.reset();
    switch (TypWydruku) {
    case drWINDOWS: {
        if (m_host) m_canvas = m_host->beginPrinterJob(Tytul);
        if (!m_canvas) return false;
        // Positions are kept in 1/300 inch and scaled to dots: at 600 dpi m_skala is 2.0, and a
        // 6,600-dot page is 3,300 units high. The max with 1 keeps m_skala above zero for the
        // division below.
        m_skala = std::max(1, m_canvas->verticalDpi()) / 300.0;
        m_wysokosc = int(m_canvas->pageHeightDots() / m_skala);
        m_pion = 0;
        // Each printout starts at full size; dopasujDoSzerokosci only ever makes the scale
        // smaller.
        m_skalaCzcionki = 1;
        m_canvas->setFontSize(8);
        m_otwarte = true;
        break;
    }
    case drDOS: {
        const QString device = urzadzenie(Port);
        if (!otworzPlik(device, true, QStringLiteral("Błąd otwarcia portu : ") + device)) return false;
        break;
    }
    case drEKSPORT:
    case drBW: {
        QString path = PlikWyjsciowy;
        // Without PlikWyjsciowy the user picks the file. Cancelling gives an empty path, and the
        // printout does not start and shows no message.
        if (path.isEmpty() && m_host) path = m_host->chooseFile(QStringLiteral("eksport.txt"), QStringLiteral("txt"));
        if (path.isEmpty()) return false;
        if (!otworzPlik(path, false, QStringLiteral("Błąd otwarcia pliku : ") + path)) return false;
        break;
    }
    }
    // m_kod is the code handed to KodujPolskie, and 0 sends the CP1250 bytes unchanged. The canvas
    // draws QString text and needs no code.
    if (TypWydruku != drWINDOWS) {
        switch (Pl) {
        case drBRAK: m_kod = 30; break;
        case drMAZOWIA: m_kod = 31; break;
        case drLATIN: m_kod = 32; break;
        case drLATIN852: m_kod = 0; break;
        }
    }
    return true;
}

bool TDRUK::otworzPlik(const QString& path, bool urzadzenie, const QString& bladTekst)
{
    // Any file still open is flushed and closed first, so a new destination never writes into the
    // old one.
    zamknijPlik();
    const bool ok = urzadzenie ? otworzUrzadzenie(path) : otworzZwyklyPlik(path);
    if (!ok) {
        m_context.messages.show(MessageKind::Error, bladTekst);
        return false;
    }
    m_nazwaCelu = path;
    m_bufor.clear();
    m_otwarte = true;
    return true;
}

bool TDRUK::otworzZwyklyPlik(const QString& path)
{
    m_plik.setFileName(path);
    // Truncate: an existing file is overwritten from its start.
    return m_plik.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool TDRUK::otworzUrzadzenie(const QString& path)
{
    // A port is a character device that is there. Nothing is created in its place (a missing
    // /dev/lp0 would otherwise become a plain file that swallows the printout); a pipe nobody
    // reads fails at once instead of hanging the program.
    const QByteArray name = QFile::encodeName(path);
    // O_NOCTTY stops a terminal device from becoming the controlling terminal of the process.
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode served only the open. It is cleared so that each write waits for the
    // device instead of failing while the device is busy.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    // With AutoCloseHandle, closing m_plik closes fd too; if QFile refuses the descriptor, fd is
    // closed here instead.
    if (!m_plik.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

void TDRUK::wyslij(const QByteArray& bytes)
{
    m_bufor += bytes;
    if (m_bufor.size() >= kWiersz) {
        m_plik.write(m_bufor);
        m_bufor.clear();
    }
}

void TDRUK::zamknijPlik()
{
    if (!m_plik.isOpen()) return;
    if (!m_bufor.isEmpty()) m_plik.write(m_bufor);
    m_bufor.clear();
    // A failed flush, or any error the file reports, becomes one message naming the target, shown
    // after the file is closed.
    const bool ok = m_plik.flush() && m_plik.error() == QFileDevice::NoError;
    const QString name = m_nazwaCelu;
    m_plik.close();
    if (!ok) m_context.messages.show(MessageKind::Error, QStringLiteral("Błąd zapisu pliku : ") + name);
}

void TDRUK::KoniecWydruku()
{
    // There is nothing to finish when StartWydruku failed or the destination is already closed.
    if (!m_otwarte) return;
    switch (TypWydruku) {
    case drWINDOWS:
        if (m_canvas) m_canvas->end();
        m_canvas.reset();
        break;
    case drDOS:
        // With page splitting on, the port output ends with the same bytes that every page break
        // sends.
        if (Podzial) wyslij(QByteArray("\x0C\r\n"));
        zamknijPlik();
        break;
    case drEKSPORT:
    case drBW:
        zamknijPlik();
        break;
    }
    m_otwarte = false;
}

void TDRUK::piszDoCelu(const QString& x)
{
    // Lines written while no destination is open are dropped.
    if (!m_otwarte) return;
    switch (TypWydruku) {
    case drWINDOWS: PiszWindows(x); break;
    case drDOS: PiszDOS(x); break;
    case drEKSPORT: PiszEksport(x); break;
    case drBW: PiszBW(x); break;
    }
}

QString TDRUK::ustawGestosc(const QString& x)
{
    const QString m = marker(x);
    QString tekst = x;
    // "&W" is left in the text, because the writers handle it before they call here.
    if (m == u"&G" || m == u"&N" || m == u"&R") {
        m_gestosc = m == u"&G" ? Gestosc::G : m == u"&N" ? Gestosc::N : Gestosc::R;
        tekst = x.mid(2);
    }
    // A fixed Rodzaj overrides the marker after the marker is stripped: with drGESTY, "&Rabc"
    // prints "abc" condensed. With drAUTO the density set by an earlier line stays for lines
    // without a marker.
    switch (Rodzaj) {
    case drAUTO: break;
    case drGESTY: m_gestosc = Gestosc::G; break;
    case drNORMALNY: m_gestosc = Gestosc::N; break;
    case drROZSZCZELONY: m_gestosc = Gestosc::R; break;
    }
    return tekst;
}

QByteArray TDRUK::bajty(const QString& x) const
{
    const QByteArray b = doCp1250(x);
    return m_kod == 0 ? b : KodujPolskie(b, m_kod);
}

void TDRUK::PiszWindows(const QString& x)
{
    // A "&W" line starts a new page without repeating the header lines, even with Podzial, and
    // draws nothing itself.
    if (marker(x) == u"&W") {
        m_canvas->newPage();
        ++Strona;
        m_pion = 0;
        return;
    }
    // 50 units is the step of a normal line, so a line that starts past the page height minus 50
    // goes to a new page. No break happens during header lines, so NowaStronaWindows cannot
    // recurse.
    if (!m_wNaglowku && m_pion + 50 > m_wysokosc) {
        if (Podzial) {
            NowaStronaWindows();
        } else {
            m_canvas->newPage();
            ++Strona;
            m_pion = 0;
        }
    }
    const QString tekst = ustawGestosc(x);
    const int rozmiar = rozmiarCzcionki();
    // The shrinking happens before the size is set, so this line already uses the reduced scale.
    dopasujDoSzerokosci(tekst);
    m_canvas->setFontSize(rozmiar * m_skalaCzcionki);
    // Example: at 600 dpi with MarL 5, x is 5 × 20 × 2.0 = 200 dots, and m_pion 1,000 gives y
    // 2,000 dots.
    m_canvas->drawText(lewyMarginesWindows(), int(m_pion * m_skala), tekst);
    // The advance follows the unscaled size: 40, 50 or 65 units of 1/300 inch for 8, 12 or 16
    // points, even when the font has been shrunk.
    m_pion += rozmiar == 8 ? 40 : rozmiar == 12 ? 50 : 65;
}

int TDRUK::rozmiarCzcionki() const
{
    return m_gestosc == Gestosc::G ? 8 : m_gestosc == Gestosc::N ? 12 : 16;
}

int TDRUK::lewyMarginesWindows() const
{
    return int(MarL * 20 * m_skala);
}

void TDRUK::dopasujDoSzerokosci(const QString& tekst)
{
    // The page is as wide as it is: a line that would run off its right edge makes this and
    // every later line of the printout smaller, so nothing is ever cut.
    const double miejsce = m_canvas->pageWidthDots() - lewyMarginesWindows();
    // With no room or nothing to measure, the scale stays as it is.
    if (miejsce <= 0 || tekst.isEmpty()) return;
    // At most eight tries, and each cuts the scale by at least 1%. Example: 2,200 dots against
    // 2,000 of room gives a factor of min(0.99, 0.9045) = 0.9045.
    for (int proba = 0; proba < 8; ++proba) {
        const double szerokosc = m_canvas->textWidthDots(tekst, rozmiarCzcionki() * m_skalaCzcionki);
        if (szerokosc <= miejsce) return;
        // Glyph widths do not scale exactly with the size: aim a little below the edge.
        m_skalaCzcionki *= std::min(0.99, miejsce / szerokosc * 0.995);
    }
}

void TDRUK::dopasujSkale(const QStringList& linie)
{
    // One size for the whole printout, chosen before its first line: the widest line fits, and
    // the columns of every page keep one pitch.
    const Gestosc przed = m_gestosc;
    QStringList wszystkie;
    // The header lines are measured too, because NowaStronaWindows draws them on each page.
    if (NagSys) wszystkie << liniaNaglowka1() << liniaNaglowka2();
    for (int i = 0; i < IlLinNag; ++i) wszystkie << TextNag[size_t(i)];
    wszystkie += linie;
    for (const QString& x : std::as_const(wszystkie)) {
        // A "&W" line draws nothing, so its width does not count.
        if (marker(x) == u"&W") continue;
        dopasujDoSzerokosci(ustawGestosc(x));
    }
    m_gestosc = przed;
}

void TDRUK::NowaStronaWindows()
{
    m_canvas->newPage();
    m_pion = 0;
    ++Strona;
    Linia = 0;
    // Blocks nested page breaks while the header lines below are drawn.
    m_wNaglowku = true;
    if (NagSys) {
        // Margin lines are empty text, which draws nothing but still advances by the step of the
        // current density.
        for (int i = 0; i < MarG; ++i) PiszWindows(QString());
        PiszWindows(liniaNaglowka1());
        PiszWindows(liniaNaglowka2());
    }
    for (int i = 0; i < IlLinNag; ++i) PiszWindows(TextNag[size_t(i)]);
    m_wNaglowku = false;
}

void TDRUK::PiszDOS(const QString& x)
{
    // "&W" sends the page-break bytes and restarts the line count without header lines.
    if (marker(x) == u"&W") {
        wyslij(QByteArray("\x0C\r\n"));
        ++Strona;
        Linia = 0;
        return;
    }
    // Linia counts the lines already on the page and is raised after this check: with the limit 70
    // and Linia starting from 0, 71 lines fit before the break.
    if (Podzial && !m_wNaglowku && Linia > liniiNaStronieDOS()) NowaStronaDOS();
    const QString tekst = ustawGestosc(x);
    ++Linia;
    // Each line first sends the same bytes used for normal density, then the left margin as
    // spaces, then the bytes for its own density.
    QByteArray linia("\x14\x12");
    // The max stops a negative margin from giving a negative size.
    linia += QByteArray(std::max(0, MarL), ' ');
    linia += m_gestosc == Gestosc::G ? QByteArray("\x0F") : m_gestosc == Gestosc::N ? QByteArray("\x14\x12") : QByteArray("\x12\x0E");
    linia += bajty(tekst);
    linia += "\r\n";
    wyslij(linia);
}

int TDRUK::liniiNaStronieDOS() const
{
    // A typed value is read as a stored one is (below 10: 70), and a page always holds more
    // than its own header lines, so every page carries text.
    const int wpisane = MaxLiniaDOS < 10 ? 70 : MaxLiniaDOS;
    // Example: NagSys with MarG 3 and 11 header lines gives 16, so a stored 12 becomes 16.
    const int naglowek = (NagSys ? MarG + 2 : 0) + IlLinNag;
    return std::max(wpisane, naglowek);
}

void TDRUK::NowaStronaDOS()
{
    wyslij(QByteArray("\x0C\r\n"));
    ++Strona;
    Linia = 0;
    m_wNaglowku = true;
    if (NagSys) {
        // Margin lines go as empty text, so they keep the current density.
        for (int i = 0; i < MarG; ++i) PiszDOS(QString());
        PiszDOS(liniaNaglowka1());
        PiszDOS(liniaNaglowka2());
    }
    for (int i = 0; i < IlLinNag; ++i) PiszDOS(TextNag[size_t(i)]);
    m_wNaglowku = false;
}

void TDRUK::PiszEksport(QString x)
{
    // With the system header on, lines written while Linia is still below 2 are emptied, and the
    // filter below then drops them.
    if (NagSys && Linia < 2) x.clear();
    x = bezZnacznika(x);
    const QByteArray b = bajty(x);
    // Only lines of at least two bytes are kept, and only when the second byte is neither '-' nor
    // '=' and the line does not start with ">KV<": "+--+" and "" are dropped, "ab" stays. Linia
    // counts dropped lines as well.
    if (b.size() >= 2 && b[1] != '-' && b[1] != '=' && !b.startsWith(">KV<")) wyslij(b + "\r\n");
    ++Linia;
}

void TDRUK::PiszBW(QString x)
{
    // Emptied lines are still written here, as empty lines; this writer drops nothing.
    if (NagSys && Linia < 2) x.clear();
    // "&W" becomes the character 0x0C in front of the rest of the line instead of being stripped.
    if (marker(x) == u"&W") x = QChar(0x0C) + x.mid(2);
    else x = bezZnacznika(x);
    // Linia is not counted here; PISZ and DRUKUJ count it for this destination.
    wyslij(bajty(x) + "\r\n");
}

} // namespace dromak
