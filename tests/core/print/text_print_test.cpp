#include "core/app/app_context.h"
#include "core/app/utils.h"
#include "core/print/text_print.h"
#include "support/data_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace dromak;
using dromak::testing::DataDir;

namespace {

// Records what the engine draws on a printer of 600 dpi with a page of 1200 dots (600 units)
// high and 2400 dots wide, in a fixed-pitch face whose glyphs are 0.6 of the size wide: 60
// characters of 8 points fill a line.
class FakeCanvas : public PrintCanvas {
public:
    struct Draw {
        int page, x, y;
        double size;
        QString text;
    };
    static constexpr int kWidth = 2400;
    static double width(const QString& text, double points) { return double(text.size()) * points * 0.6 / 72 * 600; }

    explicit FakeCanvas(QList<Draw>& draws, int* ends) : m_draws(draws), m_ends(ends) {}
    int verticalDpi() const override { return 600; }
    int pageHeightDots() const override { return 1200; }
    int pageWidthDots() const override { return kWidth; }
    double textWidthDots(const QString& text, double points) const override { return width(text, points); }
    void setFontSize(double points) override { m_size = points; }
    void drawText(int x, int y, const QString& text) override { m_draws.append({m_page, x, y, m_size, text}); }
    void newPage() override { ++m_page; }
    void end() override { ++*m_ends; }

private:
    QList<Draw>& m_draws;
    int* m_ends;
    int m_page = 1;
    double m_size = 0;
};

class Host : public TextPrintHost {
public:
    QString askTitle(const QString& current) override { return current + QStringLiteral(" (nowy)"); }
    QString chooseFile(const QString& defaultName, const QString&) override
    {
        asked = defaultName;
        return file;
    }
    std::unique_ptr<PrintCanvas> beginPrinterJob(const QString& title) override
    {
        jobTitle = title;
        return std::make_unique<FakeCanvas>(draws, &ends);
    }
    void showPreview() override { ++previews; }

    QString file, asked, jobTitle;
    QList<FakeCanvas::Draw> draws;
    int ends = 0;
    int previews = 0;
};

// A pseudo-terminal stands in for the printer port: a character device the engine opens by its
// name, whose bytes the test reads back on the other side.
class PseudoPort {
public:
    PseudoPort()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
        const char* name = ::ptsname(m_master);
        if (!name) return;
        m_path = QString::fromLocal8Bit(name);
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (m_slave < 0 || ::tcgetattr(m_slave, &t) != 0) return;
        ::cfmakeraw(&t);  // the bytes pass as they are: no CR added, no control character acted on
        m_ready = ::tcsetattr(m_slave, TCSANOW, &t) == 0;
    }
    ~PseudoPort()
    {
        if (m_slave >= 0) ::close(m_slave);
        if (m_master >= 0) ::close(m_master);
    }
    PseudoPort(const PseudoPort&) = delete;
    PseudoPort& operator=(const PseudoPort&) = delete;

    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] const QString& path() const { return m_path; }

    // What the device got since the last call: a mark of our own written after it tells where
    // it ends.
    QByteArray take()
    {
        static const QByteArray mark("\x01koniec\x01");
        if (!m_ready || ::write(m_slave, mark.constData(), size_t(mark.size())) != mark.size()) return "<no port>";
        QByteArray got;
        while (!got.endsWith(mark)) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) return got + "<timeout>";
            char buf[4096];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0) return got + "<read failed>";
            got.append(buf, qsizetype(n));
        }
        got.chop(mark.size());
        return got;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    bool m_ready = false;
    QString m_path;
};

class TextPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lpt.ready());
        AppContext& ctx = d.context();
        ctx.state.SkrotFirmy = QStringLiteral("KOWALSKI");
        ctx.state.Dzisiaj = QStringLiteral("2019.03.05");
        druk = &ctx.DRUK();
        druk->setHost(&host);
        out = d.file(QStringLiteral("wydruk.txt"));
        host.file = out;
        druk->Urzadzenia[0] = lpt.path();
    }
    // One printout of the lines straight to the destination.
    QByteArray direct(TTypWydruku typ, const QStringList& lines, bool system = false)
    {
        druk->TypWydruku = typ;
        druk->Bufor = true;
        druk->START(QStringLiteral("Test"), false, 0, 0, system);
        for (const QString& l : lines) druk->PISZ(l);
        druk->STOP(false);
        return written();
    }
    // What the last printout wrote to the port or the file.
    QByteArray written()
    {
        if (druk->TypWydruku == drDOS) return lpt.take();
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    PseudoPort lpt;
    DataDir d;
    Host host;
    TDRUK* druk = nullptr;
    QString out;
};

const QByteArray kNormal("\x14\x12");

} // namespace

TEST_F(TextPrint, MarkersOnEachDestination)
{
    struct Case {
        TTypWydruku typ;
        QByteArray bytes;
    } cases[] = {
        {drDOS, QByteArray("\x0C\r\n") + kNormal + "\x0F" "a\r\n" + kNormal + "\x14\x12" "b\r\n" + kNormal + "\x14\x12" "c\r\n"},
        {drBW, QByteArray("\x0C" "Abc\r\n" "a\r\n" "b\r\n" "c\r\n")},
        {drEKSPORT, QByteArray("Abc\r\n")},  // one-letter lines are cut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.typ));
        druk->Podzial = false;
        EXPECT_EQ(direct(c.typ, {QStringLiteral("&WAbc"), QStringLiteral("&Ga"), QStringLiteral("&Nb"), QStringLiteral("c")}),
                  c.bytes);
    }
    EXPECT_EQ(direct(drEKSPORT, {QStringLiteral("&WAbc"), QStringLiteral("&Rxy")}), QByteArray("Abc\r\nxy\r\n"));
}

TEST_F(TextPrint, DensityOverrideAndMarginOnThePort)
{
    druk->Rodzaj = drROZSZCZELONY;
    druk->MarL = 3;
    druk->Podzial = false;
    EXPECT_EQ(direct(drDOS, {QStringLiteral("&Gxyz")}), kNormal + "   \x12\x0E" "xyz\r\n");
    druk->Rodzaj = drGESTY;
    EXPECT_EQ(direct(drDOS, {QStringLiteral("&Rxyz")}), kNormal + "   \x0F" "xyz\r\n");
}

TEST_F(TextPrint, PortSplitsPagesAfterMaxLinesPlusOne)
{
    druk->MaxLiniaDOS = 70;
    druk->Podzial = true;
    QStringList lines;
    for (int i = 1; i <= 75; ++i) lines << QStringLiteral("L%1").arg(i);
    const QList<QByteArray> rows = direct(drDOS, lines).split('\n');
    // 75 lines, the form feed before the 72nd and the closing one, and the empty rest.
    ASSERT_EQ(rows.size(), 78);
    EXPECT_EQ(rows[70], kNormal + "\x0F" "L71\r");
    EXPECT_EQ(rows[71], QByteArray("\x0C\r"));
    EXPECT_EQ(rows[72], kNormal + "\x0F" "L72\r");
    EXPECT_EQ(rows[76], QByteArray("\x0C\r"));
}

TEST_F(TextPrint, PagesTooSmallForTheirHeaderStillCarryText)
{
    druk->Podzial = true;
    druk->TypWydruku = drDOS;
    druk->Bufor = true;
    auto run = [&](int lines) {
        druk->START(QStringLiteral("T"), false, 0, 3, true);
        for (int i = 0; i < lines; ++i) druk->PISZ(QStringLiteral("x%1").arg(i));
        druk->STOP(false);
        return written();
    };
    druk->TextNag[0] = QStringLiteral("H1");
    druk->TextNag[1] = QStringLiteral("H2");
    druk->TextNag[2] = QStringLiteral("H3");
    // A typed value under 10 counts as 70, as a stored one does: 40 lines on one page.
    druk->MaxLiniaDOS = 3;
    EXPECT_EQ(run(40).count('\x0C'), 1);  // the closing form feed only
    // A header taller than the page: every page gets its header and one line, and no page is
    // made of header lines alone.
    druk->MaxLiniaDOS = 10;
    druk->MarG = 12;
    // The first page: 12 margin lines, the system header and four lines up to 17 + 1; then a
    // header of 17 lines and one line a page.
    const QByteArray b = run(8);
    EXPECT_EQ(b.count("x"), 8);
    EXPECT_EQ(b.count("H1"), 4);
    EXPECT_EQ(b.count('\x0C'), 5);
}

TEST_F(TextPrint, ExportCutsFrameLines)
{
    const QStringList lines = {QStringLiteral("======"), QStringLiteral("|----|"), QStringLiteral("="), QString(),
                               QStringLiteral(">KV<abc"), QStringLiteral("|abc|"), QStringLiteral("to"),
                               QStringLiteral("&G")};
    EXPECT_EQ(direct(drEKSPORT, lines), QByteArray("|abc|\r\nto\r\n"));
}

TEST_F(TextPrint, SystemHeaderIsDroppedFromFiles)
{
    const QByteArray bw = direct(drBW, {QStringLiteral("abc")}, true);
    EXPECT_EQ(bw, QByteArray("\r\n\r\nabc\r\n"));
    EXPECT_EQ(direct(drEKSPORT, {QStringLiteral("abc")}, true), QByteArray("abc\r\n"));
    // With a top margin the margin lines go instead and the header stays.
    druk->MarG = 2;
    const QList<QByteArray> rows = direct(drBW, {QStringLiteral("abc")}, true).split('\n');
    EXPECT_EQ(rows[0], QByteArray("\r"));
    EXPECT_EQ(rows[1], QByteArray("\r"));
    EXPECT_EQ(rows[2], QByteArray("KOWALSKI                       Program : Dromak 2019          Data : 2019.03.05 Strona : 1\r"));
    EXPECT_EQ(rows[3], QByteArray("Wydruk : Test\r"));
}

TEST_F(TextPrint, PolishLettersFollowTheChosenEncoding)
{
    const QString text = QStringLiteral("Zażółć gęślą jaźń");
    druk->Pl = drLATIN852;
    EXPECT_EQ(direct(drBW, {text}), doCp1250(text) + "\r\n");
    druk->Pl = drBRAK;
    EXPECT_EQ(direct(drBW, {text}), QByteArray("Zazolc gesla jazn\r\n"));
    druk->Pl = drLATIN;
    EXPECT_EQ(direct(drBW, {text}), KodujPolskie(doCp1250(text), 32) + "\r\n");
}

TEST_F(TextPrint, PreviewPrintsCompleteLinesOnly)
{
    druk->TypWydruku = drBW;
    druk->Bufor = false;
    druk->START(QStringLiteral("Podgląd"), false, 2, 0, false);
    druk->PISZ(QStringLiteral("jeden"));
    druk->PISZ(QStringLiteral("&Gdwa"));
    druk->STOP(true);
    EXPECT_EQ(host.previews, 1);
    EXPECT_EQ(druk->podglad(), QStringLiteral("jeden\n&Gdwa\n&GTervalo - Koniec wydruku: Podgląd\n"));

    druk->DRUKUJ(QStringLiteral("a\r\nb\u2029c\nbez końca"));
    EXPECT_EQ(written(), QByteArray("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(host.asked, QStringLiteral("eksport.txt"));
    EXPECT_TRUE(d.progress.runs().last().stopped);

    // Auto prints the collected text at once instead of showing it.
    druk->START(QStringLiteral("A"), false, 0, 0, false);
    druk->PISZ(QStringLiteral("xy"));
    druk->Auto = true;
    druk->STOP(false);
    EXPECT_EQ(written(), QByteArray("xy\r\n"));
    EXPECT_EQ(host.previews, 1);
    EXPECT_FALSE(druk->Auto);
}

TEST_F(TextPrint, UnopenedDestinationWritesNothing)
{
    host.file.clear();  // the save dialog cancelled: silently nothing
    d.port.clear();
    QFile::remove(out);
    EXPECT_EQ(direct(drBW, {QStringLiteral("abc")}), QByteArray("<none>"));
    EXPECT_TRUE(d.port.texts().isEmpty());
}

// A port is only ever a character device that is there: a missing one is not created as a plain
// file (which would swallow the printout), and a plain file in its place is left alone.
TEST_F(TextPrint, PortOpensOnlyAnExistingCharacterDevice)
{
    const QString missing = d.file(QStringLiteral("lp0"));
    const QString inMissingDir = d.file(QStringLiteral("brak/katalogu/lp0"));
    const QString plain = d.file(QStringLiteral("zwykly"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dane");
    }
    const QString fifo = d.file(QStringLiteral("kolejka"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {missing, inMissingDir, plain, fifo, d.path()}) {
        SCOPED_TRACE(path.toStdString());
        druk->Urzadzenia[0] = path;
        d.port.clear();
        d.progress.clear();
        druk->TypWydruku = drDOS;
        druk->Bufor = true;
        druk->START(QStringLiteral("Test"), false, 0, 0, false);
        druk->PISZ(QStringLiteral("abc"));
        druk->STOP(false);
        EXPECT_EQ(d.port.texts(), QStringList{QStringLiteral("Błąd otwarcia portu : ") + path});
        ASSERT_FALSE(d.progress.runs().isEmpty());
        EXPECT_TRUE(d.progress.runs().last().stopped);
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(d.file(QStringLiteral("brak"))));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("dane"));

    // A device that is there takes the printout without a word.
    for (const QString& path : {QStringLiteral("/dev/null"), lpt.path()}) {
        druk->Urzadzenia[0] = path;
        d.port.clear();
        EXPECT_EQ(direct(drDOS, {QStringLiteral("abc")}), path == lpt.path() ? kNormal + "\x0F" "abc\r\n" : QByteArray(""))
            << path.toStdString();
        EXPECT_TRUE(d.port.texts().isEmpty()) << d.port.texts().join(u'\n').toStdString();
    }
}

TEST_F(TextPrint, SystemHeaderSwitchesPageSplittingOnAndAsksForTheTitle)
{
    druk->Podzial = false;
    druk->START(QStringLiteral("Raport"), true, 0, 0, true);
    druk->STOP(false);
    EXPECT_TRUE(druk->Podzial);
    EXPECT_EQ(druk->Tytul, QStringLiteral("Raport (nowy)"));
    EXPECT_TRUE(druk->podglad().contains(QStringLiteral("&GWydruk : Raport (nowy)\n")));
}

TEST_F(TextPrint, PrinterPagesRepeatTheHeaders)
{
    druk->Podzial = true;
    druk->MarL = 2;
    druk->TextNag[0] = QStringLiteral("NAGŁÓWEK");
    druk->TypWydruku = drWINDOWS;
    druk->Bufor = true;
    druk->START(QStringLiteral("Druk"), false, 0, 1, false);
    // A page of 600 units takes condensed lines (40 units) while 50 more still fit: 14 of them.
    for (int i = 0; i < 16; ++i) druk->PISZ(QStringLiteral("w%1").arg(i));
    druk->PISZ(QStringLiteral("&Rduży"));
    druk->PISZ(QStringLiteral("&Wx"));
    druk->PISZ(QStringLiteral("po"));
    druk->STOP(false);
    EXPECT_EQ(host.jobTitle, QStringLiteral("Druk"));
    EXPECT_EQ(host.ends, 1);
    ASSERT_EQ(host.draws.size(), 19);
    EXPECT_EQ(host.draws[0].x, 80);  // 2 × 20 units at 2 dots a unit
    EXPECT_EQ(host.draws[13].y, 13 * 80);
    EXPECT_EQ(host.draws[14].page, 2);
    EXPECT_EQ(host.draws[14].text, QStringLiteral("NAGŁÓWEK"));
    EXPECT_EQ(host.draws[14].y, 0);
    EXPECT_EQ(host.draws[15].text, QStringLiteral("w14"));
    EXPECT_EQ(host.draws[15].y, 80);
    EXPECT_EQ(host.draws[17].size, 16);
    EXPECT_EQ(host.draws[17].text, QStringLiteral("duży"));
    EXPECT_EQ(host.draws[18].page, 3);  // "&W" starts a page without printing
    EXPECT_EQ(host.draws[18].size, 16);  // the density carries on
}

TEST_F(TextPrint, PrinterLinesAreNeverCutAtThePageEdge)
{
    druk->TypWydruku = drWINDOWS;
    druk->MarL = 5;  // 100 units: 200 dots of the 2400
    const QString wide = u'|' + QString(118, u'x') + u'|';  // 120 characters: twice what 8 points take
    const QString medium = QString(50, u'm');
    const auto fits = [&] {
        for (const auto& dr : host.draws) {
            EXPECT_EQ(dr.x, 200);
            EXPECT_LE(dr.x + FakeCanvas::width(dr.text, dr.size), FakeCanvas::kWidth) << dr.text.toStdString();
        }
    };

    // Printed from the preview, the text is known: one size for the whole printout, the
    // densities keeping their proportions.
    druk->Bufor = false;
    druk->START(QStringLiteral("Zestawienie"), false, 0, 0, true);
    for (const QString& l : {QStringLiteral("&Gkrótki"), wide, QStringLiteral("&N") + medium, QStringLiteral("&Gkoniec")})
        druk->PISZ(l);
    druk->STOP(false);
    druk->DRUKUJ(druk->podglad());
    ASSERT_EQ(host.draws.size(), 6);
    fits();
    const double g = host.draws[0].size;
    EXPECT_LT(g, 4.5);
    EXPECT_GT(g, 3.5);  // as large as lets 120 characters into 2200 dots
    for (int i : {1, 2, 3, 5}) EXPECT_EQ(host.draws[i].size, g) << i;
    EXPECT_DOUBLE_EQ(host.draws[4].size, g * 12 / 8);

    // Straight to the printer the lines come one by one: the first that does not fit makes it
    // and every later one smaller; what came before stays as it was.
    host.draws.clear();
    druk->Bufor = true;
    druk->START(QStringLiteral("Zestawienie"), false, 0, 0, false);
    for (const QString& l : {QStringLiteral("krótki"), wide, QStringLiteral("po nim")}) druk->PISZ(l);
    druk->STOP(false);
    ASSERT_EQ(host.draws.size(), 3);
    fits();
    EXPECT_EQ(host.draws[0].size, 8);
    EXPECT_LT(host.draws[1].size, 4.5);
    EXPECT_EQ(host.draws[2].size, host.draws[1].size);

    // The next printout starts at full size again.
    host.draws.clear();
    direct(drWINDOWS, {QStringLiteral("krótki")});
    ASSERT_EQ(host.draws.size(), 1);
    EXPECT_EQ(host.draws[0].size, 8);
}

TEST_F(TextPrint, StoredSettingsLoadWithTheirRules)
{
    QTemporaryDir dir;
    QSettings s(dir.filePath(QStringLiteral("DRUK.ini")), QSettings::IniFormat);
    druk->TypWydruku = drBW;
    druk->Port = drLPT3;
    druk->Rodzaj = drNORMALNY;
    druk->Pl = drMAZOWIA;
    druk->Podzial = true;
    druk->Bufor = true;
    druk->MarL = 4;
    druk->MarG = 2;
    druk->MaxLiniaDOS = 60;
    druk->ZapiszUstawienia(s);

    TDRUK loaded(d.context());
    loaded.WczytajUstawienia(s);
    EXPECT_EQ(loaded.TypWydruku, drBW);
    EXPECT_EQ(loaded.Port, drLPT3);
    EXPECT_EQ(loaded.Rodzaj, drNORMALNY);
    EXPECT_EQ(loaded.Pl, drMAZOWIA);
    EXPECT_TRUE(loaded.Podzial);
    EXPECT_TRUE(loaded.Bufor);
    EXPECT_EQ(loaded.MarL, 4);
    EXPECT_EQ(loaded.MarG, 2);
    EXPECT_EQ(loaded.MaxLiniaDOS, 60);
    EXPECT_EQ(s.value(QStringLiteral("DREKSPORT")).toInt(), 0);

    // Out of range or too small: the defaults.
    s.setValue(QStringLiteral("DRTYP"), 7);
    s.setValue(QStringLiteral("DRLEWY"), -3);
    s.setValue(QStringLiteral("DRLINIDOS"), 5);
    s.setValue(QStringLiteral("DRPODZIAL"), 2);
    loaded.WczytajUstawienia(s);
    EXPECT_EQ(loaded.TypWydruku, drWINDOWS);
    EXPECT_EQ(loaded.MarL, 0);
    EXPECT_EQ(loaded.MaxLiniaDOS, 70);
    EXPECT_FALSE(loaded.Podzial);
}
