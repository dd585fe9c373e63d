/*
 * Checks the three printed documents: the landscape title page built from a vehicle record, and
 * the portrait declaration and contract filled in from a list of texts. Each report is laid out
 * with layOut or UlozStroneTytulowa, written to a PDF, and read back through pdfText and pdfWords,
 * whose word boxes are compared in millimetres with the design. expectTidy checks a layout on its
 * own, expectFixedTextsPrinted checks the PDF against it, and expectAt places single words.
 * writeVehicle and setMargins fill the vehicle and parameter tables that the title page reads from
 * the data directory.
 */
#include "core/app/data_module.h"
#include "core/print/documents.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "report/document_printout.h"
#include "report/document_reports.h"
#include "report/pdf_tools.h"
#include "report/report_painter.h"
#include "support/data_dir.h"
#include "support/qt_printers.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::report;
using dromak::testing::DataDir;
using dromak::testing::pdfInfo;
using dromak::testing::pdfText;
using dromak::testing::pdfWords;
using dromak::testing::PdfWord;
using dromak::testing::YearWriter;

namespace {

// Keeps a copy of the file where DROMAK_REPORT_OUT points, to look at it by hand.
void keep(const QString& pdf, const QString& name)
{
    // Without the variable nothing is kept, so normal runs leave no files outside the temporary
    // directories.
    const QString out = qEnvironmentVariable("DROMAK_REPORT_OUT");
    if (out.isEmpty()) return;
    QDir().mkpath(out);
    // QFile::copy will not overwrite an existing file, so the old copy is removed first.
    QFile::remove(out + u'/' + name);
    QFile::copy(pdf, out + u'/' + name);
}

QString squeezed(QString text)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Each run of whitespace, line breaks included, becomes one space and the ends are trimmed: "
    // a\n  b " gives "a b".
    return text.replace(spaces, QStringLiteral(" ")).trimmed();
}

bool isText(const PlacedItem& i)
{
    // Boxes and lines are the only items without text.
    return i.kind != ItemKind::Box && i.kind != ItemKind::Line;
}

bool isTyped(const PlacedItem& i)
{
    // Anchored: "e12" and "POJ" count as typed, "e" or "OZN2" do not. These items hold what is
    // filled in, which may be cut at the box, so the width and print checks leave their length
    // alone.
    static const QRegularExpression typed(QStringLiteral("^(e\\d+|OZN|NAZ1|NAZ2|UL|KOD|MIEJSC|PNR|POJ)$"));
    return typed.match(i.name).hasMatch();
}

// Where the ink of a text lies: from its start as far as it reaches in its box.
QRectF ink(const PlacedItem& i)
{
    // A text wider than its box is counted only as far as the box reaches.
    const double w = std::min(szerokoscTekstu(i.text, i.font), i.rect.width());
    // The box's height is not used: the ink's height comes from the point size, 0.3528 mm to a
    // point times 1.15, so 10 pt gives about 4.06 mm.
    double left = i.rect.left();
    // Centred text starts half the free width in; right-aligned text ends at the box's right edge.
    if (i.align == Align::Center) left += (i.rect.width() - w) / 2;
    if (i.align == Align::Right) left = i.rect.right() - w;
    // The line's height without the leading the label's box keeps below it.
    return QRectF(left, i.rect.top(), w, i.font.pointSize * 0.3528 * 1.15);
}

// What every document must be: one page; every text inside the paper and its right margin;
// no fixed text cut; no two texts over each other (the raised "3" stands in its line's gap).
void expectTidy(const Layout& l, const char* what, double rightMargin = 10)
{
    SCOPED_TRACE(what);
    // ASSERT: a layout of more pages fails at once and the remaining checks are skipped.
    ASSERT_EQ(l.pages.size(), 1u);
    const PageLayout& p = l.pages.front();
    std::vector<const PlacedItem*> texts;
    for (const PlacedItem& i : p.items) {
        // The 1e-9 allows for floating-point rounding of edges that sit exactly on the limit.
        EXPECT_LE(i.rect.right(), l.pageWidth - rightMargin + 1e-9) << i.name.toStdString() << " " << i.text.toStdString();
        // The bottom limit is always 10 mm, whatever rightMargin is passed.
        EXPECT_LE(i.rect.bottom(), l.pageHeight - 10 + 1e-9) << i.text.toStdString();
        if (!isText(i) || i.text.isEmpty()) continue;
        if (!isTyped(i)) {
            // Only fixed texts must fit their box; typed ones may be cut.
            EXPECT_LE(szerokoscTekstu(i.text, i.font), i.rect.width()) << "cut: " << i.text.toStdString();
        }
        // The raised "3" (item potega) is left out of the overlap check but was still checked
        // against the paper above.
        if (i.name != u"potega") texts.push_back(&i);
    }
    // Every pair of texts is compared once, by their ink rather than their boxes.
    for (size_t a = 0; a < texts.size(); ++a)
        for (size_t b = a + 1; b < texts.size(); ++b)
            EXPECT_FALSE(ink(*texts[a]).intersects(ink(*texts[b])))
                << texts[a]->text.toStdString() << " / " << texts[b]->text.toStdString();
}

// Every fixed text of the layout is printed whole in the PDF.
void expectFixedTextsPrinted(const Layout& l, const QString& pdf)
{
    // Spaces aside: the text tool drops the narrow one of "§ 1".
    const QString printed = squeezed(pdfText(pdf)).remove(u' ');
    // Counts the texts compared, so a layout whose fixed texts were all skipped cannot pass.
    int checked = 0;
    for (const PlacedItem& i : l.pages.front().items) {
        // Skips typed texts, the raised "3" and any text beginning with "cm ".
        if (!isText(i) || isTyped(i) || i.name == u"potega" || i.text.startsWith(QStringLiteral("cm "))) continue;
        // Both sides lose all spaces, so a line broken differently in the PDF still matches.
        EXPECT_TRUE(printed.contains(squeezed(i.text).remove(u' '))) << i.text.toStdString();
        ++checked;
    }
    // More than ten fixed texts must have been found, so a nearly empty layout does not pass by
    // checking nothing.
    EXPECT_GT(checked, 10);
}

// The word of the page with that text nearest to the place (first one without a place).
const PdfWord* word(const std::vector<PdfWord>& words, const QString& text, QPointF near = {})
{
    const PdfWord* best = nullptr;
    double distance = 0;
    for (const PdfWord& w : words) {
        // Only words equal to the whole text are candidates.
        if (w.text != text) continue;
        // Manhattan length from the word's top-left corner to the place; with the default place
        // that is the distance from the page's top-left corner.
        const double d = (w.rect.topLeft() - near).manhattanLength();
        // The strict comparison keeps the earlier of two equally near words.
        if (!best || d < distance) {
            best = &w;
            distance = d;
        }
    }
    // nullptr when no word has that text.
    return best;
}

// The word starts where the design puts it, in millimetres from the paper's edge.
void expectAt(const std::vector<PdfWord>& words, const QString& text, double left, double top)
{
    const PdfWord* w = word(words, text, QPointF(left, top));
    ASSERT_NE(w, nullptr) << text.toStdString();
    // The left edge may differ from the design by up to 0.8 mm.
    EXPECT_NEAR(w->rect.left(), left, 0.8) << text.toStdString();
    // The glyphs' box starts a little below the text line's top.
    EXPECT_GE(w->rect.top(), top - 0.3) << text.toStdString();
    // So the top may lie from 0.3 mm above to 2.5 mm below the design's line top.
    EXPECT_LE(w->rect.top(), top + 2.5) << text.toStdString();
}

QString writeLayout(const Layout& l, const QTemporaryDir& dir, const QString& name)
{
    const QString pdf = dir.filePath(name);
    // EXPECT, not ASSERT: a failed write is reported and the path is still returned.
    EXPECT_TRUE(writePdf(l, pdf));
    keep(pdf, name);
    return pdf;
}

struct Vehicle {
    QString ozn, naz1, naz2, ul, kod, miejsc, pnr;
    // Capacity; 0 unless set.
    int poj = 0;
};

qint64 writeVehicle(DataDir& d, const Vehicle& v)
{
    // YearWriter creates the vehicle with the registration number and capacity and returns its
    // key, by which the record is found again to fill the remaining fields.
    const qint64 gauto = YearWriter(d.path()).vehicle(v.pnr, v.poj);
    StoreSession s;
    Table t(s, QStringLiteral("AUTO"));
    t.setFileName(d.yearTable(QStringLiteral("AUTO")));
    t.open();
    // The new record is looked up by the key returned above before it is edited.
    EXPECT_TRUE(t.findKey({Value(gauto)}));
    t.edit();
    t.field(QStringLiteral("OZN")).setAsString(v.ozn);
    t.field(QStringLiteral("NAZ1")).setAsString(v.naz1);
    t.field(QStringLiteral("NAZ2")).setAsString(v.naz2);
    t.field(QStringLiteral("UL")).setAsString(v.ul);
    t.field(QStringLiteral("KOD")).setAsString(v.kod);
    t.field(QStringLiteral("MIEJSC")).setAsString(v.miejsc);
    // Posting stores the owner's fields; pnr and poj were already set by YearWriter.
    t.post();
    return gauto;
}

void setMargins(DataDir& d, int top, int left)
{
    StoreSession s;
    Table t(s, QStringLiteral("WEX"));
    t.setFileName(d.file(QStringLiteral("WEX.DB")));
    t.open();
    // The margins live in the first record of WEX.DB.
    t.first();
    t.edit();
    // P2 is the top margin and P3 the left one, in millimetres, as the title-page positions show
    // with 25 and 30.
    t.field(QStringLiteral("P2")).setInt(top);
    t.field(QStringLiteral("P3")).setInt(left);
    t.post();
}

// Polish letters in the fields, so the PDF must carry them through; registration "WX 12345" and
// capacity 1598.
const Vehicle kOwner{QStringLiteral("Właściciel"), QStringLiteral("Żółkiewska"),  QStringLiteral("Małgorzata"),
                     QStringLiteral("ul. Świętokrzyska 12 m. 4"), QStringLiteral("00-950"), QStringLiteral("Łódź"),
                     QStringLiteral("WX 12345"), 1598};

} // namespace

TEST(TitlePage, VehicleToPdfWithItsMargins)
{
    DataDir d;
    (void)YearWriter(d.path()).vehicle(QStringLiteral("WA 1"));
    // Written after "WA 1", so the lookup by number has more than one vehicle to choose from.
    writeVehicle(d, kOwner);
    setMargins(d, 25, 30);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("strona.pdf"));
    // Found whatever the case and spacing of the number typed.
    const WynikWydruku w = DrukujStroneTytulowaDoPdf(d.dane().context().state, QStringLiteral("wx12345"), pdf);
    // On failure the reason in blad is printed.
    ASSERT_TRUE(w.ok) << w.blad.toStdString();
    EXPECT_EQ(w.strony, 1);
    keep(pdf, QStringLiteral("strona_tytulowa.pdf"));
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    // 842 by 595 points is A4 lying on its side.
    EXPECT_TRUE(pdfInfo(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("842 x 595 pts")));

    const QString text = squeezed(pdfText(pdf));
    for (const char* fixed :
         {"EWIDENCJA PRZEBIEGU POJAZDU", "I KOSZTÓW EKSPLOATACJI SAMOCHODU", "Używający pojazd: Właściciel",
          "Nazwisko i imię: Żółkiewska", "Adres zamieszkania: ul. Świętokrzyska 12 m. 4", "00-950 Łódź",
          "Dane pojazdu:", "Nr rejestracyjny: WX 12345", "Firma:",
          "Oznaczenie przedsiębiorcy (pieczęć firmowa lub nazwisko i imię albo nazwa)", "Adres:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(fixed))) << fixed;

    // Positions are the design's moved by the margins: 30 mm from the left, 25 from the top.
    const auto words = pdfWords(pdf);
    // Each expected position is the design's, in millimetres, plus the left margin for x and the
    // top margin for y.
    expectAt(words, QStringLiteral("Używający"), 30 + 16.9, 25 + 65.6);
    expectAt(words, QStringLiteral("Właściciel"), 30 + 69.8, 25 + 65.6);
    expectAt(words, QStringLiteral("Żółkiewska"), 30 + 69.8, 25 + 74.1);
    expectAt(words, QStringLiteral("Małgorzata"), 30 + 69.8, 25 + 82.5);
    expectAt(words, QStringLiteral("00-950"), 30 + 69.8, 25 + 99.5);
    expectAt(words, QStringLiteral("Łódź"), 30 + 86.8, 25 + 99.5);
    expectAt(words, QStringLiteral("Firma:"), 30 + 160.9, 25 + 67.7);
    // The capacity, "cm" and the raised "3" after it.
    expectAt(words, QStringLiteral("1598"), 30 + 61.4, 25 + 139.7);
    // Looked up without a place: the match nearest the page's top-left corner.
    const PdfWord* cm = word(words, QStringLiteral("cm"));
    const PdfWord* three = word(words, QStringLiteral("3"));
    ASSERT_TRUE(cm && three);
    EXPECT_NEAR(cm->rect.left(), 30 + 78.3, 0.8);
    EXPECT_NEAR(three->rect.left(), 30 + 86.8, 0.8);
    // Raised: the "3" starts higher than "cm" and is smaller.
    EXPECT_LT(three->rect.top(), cm->rect.top());
    EXPECT_LT(three->rect.height(), cm->rect.height());
    // Printing to a PDF posts nothing through the port.
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST(TitlePage, UnknownVehicleOrUnreadableParameters)
{
    DataDir d;
    writeVehicle(d, kOwner);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("strona.pdf"));
    // Only the owner's vehicle exists, so "WX 999" finds none; the reason comes back in blad and
    // no file is written.
    WynikWydruku w = DrukujStroneTytulowaDoPdf(d.dane().context().state, QStringLiteral("WX 999"), pdf);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.blad, QStringLiteral("Brak pojazdu o numerze rejestracyjnym WX 999."));
    EXPECT_FALSE(QFile::exists(pdf));
    // A number made of spaces alone is treated as no number at all.
    w = DrukujStroneTytulowaDoPdf(d.dane().context().state, QStringLiteral("  "), pdf);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.blad, QStringLiteral("Nie podano numeru rejestracyjnego pojazdu."));

    // A parameter table that is no table: 10 mm margins, and the page is printed all the same.
    {
        QFile para(d.file(QStringLiteral("WEX.DB")));
        ASSERT_TRUE(para.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Plain text in place of WEX.DB leaves no readable margins.
        para.write("not a database");
    }
    w = DrukujStroneTytulowaDoPdf(d.dane().context().state, QStringLiteral("WX 12345"), pdf);
    ASSERT_TRUE(w.ok) << w.blad.toStdString();
    const auto words = pdfWords(pdf);
    // Both margins fall back to 10 mm, so the positions are the design's plus 10.
    expectAt(words, QStringLiteral("Używający"), 10 + 16.9, 10 + 65.6);
    expectAt(words, QStringLiteral("WX"), 10 + 61.4, 10 + 131.2);

    // No file can be written there: the reason, not a success.
    w = DrukujStroneTytulowaDoPdf(d.dane().context().state, QStringLiteral("WX 12345"),
                                  tmp.filePath(QStringLiteral("brak/katalogu/strona.pdf")));
    EXPECT_FALSE(w.ok);
    // The path's directories do not exist, so the write fails and ok is false with the reason.
    EXPECT_TRUE(w.blad.startsWith(QStringLiteral("Nie można zapisać pliku"))) << w.blad.toStdString();
}

TEST(TitlePage, WithoutAVehicleTheFixedTextsAlone)
{
    DataDir d;
    TDANE& dane = d.dane();
    // The data directory has no vehicle here.
    ASSERT_TRUE(dane.TAUTO.isEmpty());
    Layout shown;
    QString name;
    // With no vehicle, the callback gets the layout and the file name it offers.
    DrukujStroneTytulowa(dane.context(), nullptr, [&](const Layout& l, const QString& n) {
        shown = l;
        name = n;
    });
    ASSERT_EQ(shown.pages.size(), 1u);
    const PageLayout& p = shown.pages.front();
    // Every typed item is present in the layout and empty.
    for (const char* f : {"OZN", "NAZ1", "NAZ2", "UL", "KOD", "MIEJSC", "PNR", "POJ"}) {
        ASSERT_NE(p.find(QString::fromLatin1(f)), nullptr) << f;
        EXPECT_TRUE(p.find(QString::fromLatin1(f))->text.isEmpty()) << f;
    }
    EXPECT_EQ(name, QStringLiteral("Strona_tytulowa.pdf"));
    QTemporaryDir tmp;
    const QString pdf = writeLayout(shown, tmp, QStringLiteral("strona_pusta.pdf"));
    // A layout of fixed texts alone must still print each of them.
    expectFixedTextsPrinted(shown, pdf);
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST(Declaration, TypedTextsAtTheirPlaces)
{
    auto r = TWexd1();
    // WpiszTeksty fills the typed items in order, e1 from the first text onward.
    WpiszTeksty(*r, {QStringLiteral("Jan Kowalski"), QStringLiteral("Łódź"), QStringLiteral("Żeromskiego 5"),
                     QStringLiteral("Škoda Octavia"), QStringLiteral("EL 4321A"), QStringLiteral("1598"),
                     QStringLiteral("marzec 2019"), QStringLiteral("300"), QStringLiteral("Łódź, 2019-03-31")});
    const Layout l = layOut(*r);
    // The declaration is laid out upright, with the fill-in documents' 10 mm margins.
    EXPECT_EQ(l.orientation, Orientation::Portrait);
    expectTidy(l, "declaration");
    QTemporaryDir tmp;
    const QString pdf = writeLayout(l, tmp, QStringLiteral("oswiadczenie.pdf"));
    expectFixedTextsPrinted(l, pdf);
    const auto words = pdfWords(pdf);
    // Positions are the design's plus the 10 mm margins on both sides.
    expectAt(words, QStringLiteral("OŚWIADCZENIE"), 10 + 74.1, 10 + 8.5);
    expectAt(words, QStringLiteral("Ja,"), 10 + 19.1, 10 + 60.3);
    expectAt(words, QStringLiteral("Jan"), 10 + 29.6, 10 + 60.3);
    // Fixed text on the same line as the typed name, which must not move it.
    expectAt(words, QStringLiteral("zamieszkały"), 10 + 91.0, 10 + 60.3);
    expectAt(words, QStringLiteral("Łódź"), 10 + 118.5, 10 + 60.3);
    expectAt(words, QStringLiteral("Żeromskiego"), 10 + 38.1, 10 + 68.3);
    expectAt(words, QStringLiteral("Škoda"), 10 + 105.8, 10 + 76.2);
    expectAt(words, QStringLiteral("EL"), 10 + 61.4, 10 + 84.1);
    expectAt(words, QStringLiteral("1598"), 10 + 69.8, 10 + 92.1);
    expectAt(words, QStringLiteral("marzec"), 10 + 120.7, 10 + 92.1);
    expectAt(words, QStringLiteral("r."), 10 + 156.6, 10 + 92.1);
    expectAt(words, QStringLiteral("300"), 10 + 74.1, 10 + 108.0);
    expectAt(words, QStringLiteral("Łódź,"), 10 + 8.5, 10 + 141.8);
    expectAt(words, QStringLiteral("podpis"), 10 + 146.1, 10 + 152.4);
    const QString text = squeezed(pdfText(pdf));
    // The typed limit reads inside the fixed sentence around it.
    EXPECT_TRUE(text.contains(QStringLiteral("z pomnożenia limitu wynoszącego 300 km oraz odpowiedniej stawki")));
    EXPECT_TRUE(text.contains(QStringLiteral("o używaniu prywatnego samochodu do celów służbowych")));
}

TEST(Contract, StartingTextsAndTypedOnes)
{
    auto r = TWexD2();
    // Starting from PoczatkoweTeksty keeps the entries not set here, such as the rates and the
    // date at indices 10 to 12.
    QStringList texts = PoczatkoweTeksty(Dokument::Umowa);
    texts[0] = QStringLiteral("Poznań");
    texts[1] = QStringLiteral("2 stycznia 2019 r.");
    texts[2] = QStringLiteral("Przedsiębiorstwo Handlowe „Żuraw” Sp. z o.o.");
    texts[4] = QStringLiteral("Grzegorz Brzęczyszczykiewicz");
    texts[6] = QStringLiteral("Fiat");
    texts[7] = QStringLiteral("PO 55555");
    texts[8] = QStringLiteral("1242");
    texts[9] = QStringLiteral("500");
    WpiszTeksty(*r, texts);
    const Layout l = layOut(*r);
    expectTidy(l, "contract");
    QTemporaryDir tmp;
    const QString pdf = writeLayout(l, tmp, QStringLiteral("umowa.pdf"));
    expectFixedTextsPrinted(l, pdf);
    const QString text = squeezed(pdfText(pdf));
    for (const char* expected :
         {"zawarta Poznań w dniu 2 stycznia 2019 r. pomiedzy:", "Pracodawcą: Przedsiębiorstwo Handlowe „Żuraw” Sp. z o.o.",
          "a Pracownikiem Grzegorz Brzęczyszczykiewicz", "Fiat nr rejestracyjny PO 55555 o pojemności skokowej silinika 1242",
          "limitu wynoszącego 500 km, nie przekraczającego", "a) o pojemności skokowej silnika do 900 cm3 - 0,4352 zł*,",
          "b) o pojemności skokowej silnika powyżej 900 cm3 - 0,6977 zł*,",
          "obowiązujące od 01.02.2001 r."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    const auto words = pdfWords(pdf);
    expectAt(words, QStringLiteral("Umowa"), 10 + 84.7, 10 + 2.1);
    expectAt(words, QStringLiteral("Poznań"), 10 + 19.1, 10 + 21.2);
    expectAt(words, QStringLiteral("pomiedzy:"), 10 + 124.9, 10 + 21.2);
    expectAt(words, QStringLiteral("Grzegorz"), 10 + 27.5, 10 + 33.9);
    expectAt(words, QStringLiteral("Fiat"), 10 + 8.5, 10 + 57.1);
    expectAt(words, QStringLiteral("1242"), 10 + 122.0, 10 + 57.1);
    // The two rates stand one under the other at the same left edge.
    expectAt(words, QStringLiteral("0,4352"), 10 + 72.0, 10 + 171.4);
    expectAt(words, QStringLiteral("0,6977"), 10 + 72.0, 10 + 175.7);
    expectAt(words, QStringLiteral("01.02.2001"), 10 + 122.8, 10 + 270.9);
    expectAt(words, QStringLiteral("Pracownik"), 10 + 135.5, 10 + 264.6);
}

TEST(Documents, LongTextsStayInTheirBoxes)
{
    // Every field full of the widest letters: each is cut at its box, none reaches the next
    // text or leaves the page.
    const QString longText = QString(120, u'W');
    struct Case {
        const char* name;
        std::unique_ptr<Report> report;
    };
    DaneStronyTytulowej vehicle;
    vehicle.ozn = vehicle.naz1 = vehicle.naz2 = vehicle.ul = vehicle.miejsc = longText;
    vehicle.kod = vehicle.pnr = vehicle.poj = longText;
    Case cases[] = {{"strona", TWexd5(vehicle)}, {"oswiadczenie", TWexd1()}, {"umowa", TWexD2()}};
    QTemporaryDir tmp;
    for (Case& c : cases) {
        // Thirteen texts for every report; the typed counts below show how many items each one
        // fills.
        WpiszTeksty(*c.report, QStringList(13, longText));
        const Layout l = layOut(*c.report);
        // The company's box of the title page reaches 2.7 mm into the right margin, as designed.
        expectTidy(l, c.name, c.name == std::string("strona") ? 7 : 10);
        const QString pdf = writeLayout(l, tmp, QString::fromLatin1(c.name) + QStringLiteral("_dlugie.pdf"));
        // The boxes of all non-empty text items, typed or fixed, against which the PDF's words are
        // checked.
        std::vector<QRectF> boxes;
        int typed = 0;
        for (const PlacedItem& i : l.pages.front().items) {
            if (!isText(i) || i.text.isEmpty()) continue;
            boxes.push_back(i.rect);
            if (isTyped(i)) {
                ++typed;
                // miesciSie must report that the long text does not fit the typed item's box.
                EXPECT_FALSE(miesciSie(*c.report->item(i.name), i.text)) << i.name.toStdString();
            }
        }
        // 8 typed items on the title page, 13 in the contract, 9 in the declaration.
        EXPECT_EQ(typed, c.name == std::string("strona") ? 8 : c.name == std::string("umowa") ? 13 : 9);
        int cut = 0;
        for (const PdfWord& w : pdfWords(pdf)) {
            bool inside = false;
            for (const QRectF& r : boxes)
                if (r.adjusted(-0.6, -1.5, 0.6, 1.5).contains(w.rect)) inside = true;
            EXPECT_TRUE(inside) << c.name << " " << w.text.toStdString() << " at " << w.rect.left();
            // A word made only of W's is what is left of a long text; it must be shorter than the
            // 120 given, that is, cut.
            if (w.text.count(u'W') == w.text.size()) {
                ++cut;
                EXPECT_LT(w.text.size(), longText.size());
            }
        }
        // One cut word per typed item: each long text comes out as a single piece.
        EXPECT_EQ(cut, typed) << c.name;
    }
}

TEST(Documents, FillInTextsStartAsGiven)
{
    const QStringList decl = PoczatkoweTeksty(Dokument::Oswiadczenie);
    // Nine entries for the declaration: the first empty, each other a single space.
    ASSERT_EQ(decl.size(), 9);
    EXPECT_EQ(decl[0], QString());
    for (int i = 1; i < 9; ++i) EXPECT_EQ(decl[i], QStringLiteral(" ")) << i;
    const QStringList contract = PoczatkoweTeksty(Dokument::Umowa);
    // Thirteen for the contract; the last three are the two rates and the date, printed unless
    // changed.
    EXPECT_EQ(contract, (QStringList{{}, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                     QStringLiteral(" "), QStringLiteral(" "), {}, {}, {}, {},
                                     QStringLiteral("0,4352 zł*,"), QStringLiteral("0,6977 zł*,"),
                                     QStringLiteral("01.02.2001 r.")}));
    // Copied unchanged: the spaces stay, a shorter list leaves the rest.
    auto r = TWexd1();
    // A list of one text fills e1 alone.
    WpiszTeksty(*r, {QStringLiteral("  Jan  ")});
    EXPECT_EQ(r->item(QStringLiteral("e1"))->text, QStringLiteral("  Jan  "));
    EXPECT_EQ(r->item(QStringLiteral("e2"))->text, QString());
}

TEST(TitlePage, MarginsMoveTheWholePage)
{
    struct Case {
        MarginesyWydruku margins;
    } cases[] = {{{10, 10}}, {{25, 30}}, {{0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.margins.gorny << "/" << c.margins.lewy);
        DaneStronyTytulowej d;
        d.ozn = QStringLiteral("Pracownik");
        d.marginesy = c.margins;
        // UlozStroneTytulowa takes the margins from the data passed in, not from WEX.DB.
        const Layout l = UlozStroneTytulowa(d);
        EXPECT_EQ(l.orientation, Orientation::Landscape);
        EXPECT_DOUBLE_EQ(l.margins.top, c.margins.gorny);
        EXPECT_DOUBLE_EQ(l.margins.left, c.margins.lewy);
        const PageLayout& p = l.pages.front();
        ASSERT_NE(p.find(QStringLiteral("OZN")), nullptr);
        EXPECT_EQ(p.find(QStringLiteral("OZN"))->text, QStringLiteral("Pracownik"));
        // Every item moves by the same margins: OZN sits at left plus 69.8 and top plus 65.6, e.g.
        // 99.8 and 90.6 for 30 and 25.
        EXPECT_DOUBLE_EQ(p.find(QStringLiteral("OZN"))->rect.left(), c.margins.lewy + 69.8);
        EXPECT_DOUBLE_EQ(p.find(QStringLiteral("OZN"))->rect.top(), c.margins.gorny + 65.6);
        // The page's first item starts 76.2 mm right and 21.2 mm down from the margins.
        EXPECT_DOUBLE_EQ(p.items.front().rect.left(), c.margins.lewy + 76.2);
        EXPECT_DOUBLE_EQ(p.items.front().rect.top(), c.margins.gorny + 21.2);
    }
    // The fill-in documents keep their own 10 mm.
    for (const Layout& l : {layOut(*TWexd1()), layOut(*TWexD2())}) {
        EXPECT_EQ(l.orientation, Orientation::Portrait);
        // Their e1 tops sit at 10 mm plus the design's offset: 21.2 in Umowa, 60.3 in the
        // declaration.
        EXPECT_DOUBLE_EQ(l.pages.front().find(QStringLiteral("e1"))->rect.top(), 10 + (l.title == u"Umowa" ? 21.2 : 60.3));
    }
}
