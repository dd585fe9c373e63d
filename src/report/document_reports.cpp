/*
 * Defines the three fixed documents as reports built from absolute positions in millimetres: the
 * landscape title page of the register, the employee's declaration and the employer's contract. A
 * private Page helper adds fixed texts and named empty fields to one band, giving each label a
 * width that runs up to the item that follows it. The title page is filled from
 * DaneStronyTytulowej while it is built; the two fill-in documents are built empty, and their
 * fields e1, e2 and so on are filled later by name through WpiszTeksty. Text width is measured at
 * PDF resolution so callers can check, through miesciSie, whether a typed text fits its field's
 * box.
 */
#include "report/document_reports.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

namespace dromak::report {

namespace {

// In millimetres, like every coordinate in this file; field() subtracts it only when it is given
// an explicit right edge.
constexpr double kGap = 1.0;  // between a typed field and the fixed text after it
// The raised "3" of "cm3": it stands in the gap its line leaves for it.
const QString kPotega = QStringLiteral("potega");

// The page's fixed texts and typed fields, each kept in the room up to what follows it.
class Page {
public:
    // right is the fallback right edge, measured from the band's left: 277 on the title page and
    // 190 on both portrait forms. The band is held by reference, so the Page must not outlive it.
    Page(Band& band, double right) : m_band(band), m_right(right) {}

    // A fixed text reaching at most to `right` (0: to the band's right edge).
    Item& text(double left, double top, const QString& t, FontSpec font, double right = 0)
    {
        // The label's width is the room from left to the right edge; for example, text(16.9, 65.6,
        // ..., 69.8) gets 52.9 mm, so a longer caption is cut where the field that follows it
        // starts. A right of zero or less falls back to the page edge.
        return m_band.add(label(left, top, t, std::move(font), (right > 0 ? right : m_right) - left));
    }

    // A text the user types or the program reads, ending a gap before `right`.
    Item& field(const QString& name, double left, double top, FontSpec font, double right = 0)
    {
        // With an explicit right edge the field stops kGap short of it, so right 91.0 makes the
        // field end at 90.0. Without one, the field runs to the page edge with no gap.
        const double end = right > 0 ? right - kGap : m_right;
        // The label starts empty; the caller assigns .text on the returned item, or the text is
        // set later through the name.
        return m_band.add(label(left, top, QString(), std::move(font), end - left)).named(name);
    }

    // The paragraph mark, centred over the text.
    void paragraph(int n, double top)
    {
        // The box always starts at 86.8 mm and is 16.4 mm wide, so the mark is centred at 95.0 mm
        // whatever n is.
        m_band.add(label(86.8, top, QStringLiteral("§ %1").arg(n), times(8, true), 16.4)).aligned(Align::Center);
    }

    // Lines of a paragraph at 4.2 mm apart from `top`: the first at `first`, the others at `next`.
    double lines(double top, double first, double next, std::initializer_list<const char*> texts,
                 double step = 4.2)
    {
        // Returns the top below the last line, which callers use to place the next block. For
        // example, three lines from 120.6 at step 4.2 return 133.2, where the contract's next item
        // starts. An empty list returns top unchanged.
        double y = top;
        bool isFirst = true;
        for (const char* t : texts) {
            // Each line is drawn in times(8) whatever font the caller uses elsewhere; texts are
            // converted from UTF-8 literals.
            text(isFirst ? first : next, y, QString::fromUtf8(t), times(8));
            isFirst = false;
            y += step;
        }
        return y;
    }

    Band& band() { return m_band; }

private:
    Band& m_band;
    double m_right;
};

// The title page's font: "MS Sans Serif" in the design, which has no outline form to print
// with; Arial's twin stands in for it.
FontSpec sans(double pt, bool bold = false)
{
    return arial(pt, bold);
}

} // namespace

// The first two margins come from the data's marginesy; the other two are fixed at 10 mm. The
// whole page is one Summary band 188.4 mm high.
std::unique_ptr<Report> TWexd5(const DaneStronyTytulowej& d)
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Strona tytułowa");
    r->orientation = Orientation::Landscape;
    r->margins = MarginsMm{double(d.marginesy.gorny), double(d.marginesy.lewy), 10, 10};
    Band& b = r->band(BandKind::Summary);
    b.height = 188.4;
    Page p(b, 277.0);

    p.text(76.2, 21.2, QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU "), sans(24));
    p.text(57.1, 33.9, QStringLiteral("I KOSZTÓW EKSPLOATACJI SAMOCHODU"), sans(24));

    // The user of the vehicle.
    b.add(box(14.8, 61.4, 142.1, 54.5));
    // The box's right edge is 14.8 + 142.1 = 156.9, so every field in it ends at 155.9, a gap
    // inside the frame.
    const double userRight = 14.8 + 142.1;
    p.text(16.9, 65.6, QStringLiteral("Używający pojazd:"), sans(14, true), 69.8);
    p.field(QStringLiteral("OZN"), 69.8, 65.6, sans(12), userRight).text = d.ozn;
    p.text(16.9, 74.1, QStringLiteral("Nazwisko i imię:"), sans(12, true), 69.8);
    p.field(QStringLiteral("NAZ1"), 69.8, 74.1, sans(12), userRight).text = d.naz1;
    p.field(QStringLiteral("NAZ2"), 69.8, 82.5, sans(12), userRight).text = d.naz2;
    p.text(16.9, 91.0, QStringLiteral("Adres zamieszkania:"), sans(12, true), 69.8);
    p.field(QStringLiteral("UL"), 69.8, 91.0, sans(12), userRight).text = d.ul;
    // KOD ends a gap before 86.8, where MIEJSC starts, so the postcode and the town share the row
    // at 99.5.
    p.field(QStringLiteral("KOD"), 69.8, 99.5, sans(12), 86.8).text = d.kod;
    p.field(QStringLiteral("MIEJSC"), 86.8, 99.5, sans(12), userRight).text = d.miejsc;

    // The vehicle.
    b.add(box(14.6, 117.7, 142.3, 33.1));
    const double vehicleRight = 14.6 + 142.3;
    // This caption has no field after it, so its room runs to the box's edge.
    p.text(16.9, 122.8, QStringLiteral("Dane pojazdu:"), sans(14, true), vehicleRight);
    p.text(16.9, 131.2, QStringLiteral("Nr rejestracyjny:"), sans(12, true), 61.4);
    p.field(QStringLiteral("PNR"), 61.4, 131.2, sans(12), vehicleRight).text = d.pnr;
    p.text(16.9, 139.7, QStringLiteral("Pojemność silnika:"), sans(12, true), 61.4);
    p.field(QStringLiteral("POJ"), 61.4, 139.7, sans(12), 78.3).text = d.poj;
    // The trailing space after "cm" leaves room for the raised 3, which sits at 86.8 mm, 2.1 mm
    // above the line, in 8 pt instead of 12.
    p.text(78.3, 139.7, QStringLiteral("cm "), sans(12), 86.8);
    p.text(86.8, 137.6, QStringLiteral("3"), sans(8), vehicleRight).named(kPotega);

    // The company: room for its stamp or name and its address.
    b.add(box(158.0, 61.4, 121.7, 89.4));
    p.text(160.9, 67.7, QStringLiteral("Firma:"), sans(14, true), 158.0 + 121.7);
    // The captions below label these rules: the first caption sits 1.6 mm under the rule at 85.2,
    // and "Adres:" sits 1.6 mm under the rule at 125.4.
    for (double top : {85.2, 100.0, 125.4, 140.2}) b.add(hline(160.1, top, 116.7));
    p.text(169.3, 86.8, QStringLiteral("Oznaczenie przedsiębiorcy (pieczęć firmowa lub nazwisko i imię albo nazwa)"),
           sans(7), 158.0 + 121.7);
    p.text(163.0, 127.0, QStringLiteral("Adres:"), sans(7), 158.0 + 121.7);
    return r;
}

// Every field here uses the bold 10 pt typed font, against the regular body text; the lambda
// builds the names e1 to e9, which WpiszTeksty addresses by number.
std::unique_ptr<Report> TWexd1()
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Oświadczenie");
    r->orientation = Orientation::Portrait;
    r->margins = MarginsMm{10, 10, 10, 10};
    Band& b = r->band(BandKind::Summary);
    b.height = 277.5;
    Page p(b, 190.0);
    const FontSpec body = arial(10);
    const FontSpec typed = arial(10, true);
    auto e = [](int n) { return QStringLiteral("e%1").arg(n); };

    p.text(74.1, 8.5, QStringLiteral("OŚWIADCZENIE"), arial(14, true));
    p.text(23.3, 14.8, QStringLiteral("o używaniu prywatnego samochodu do celów służbowych"), arial(14, true));

    p.text(19.1, 60.3, QStringLiteral("Ja,"), body, 29.6);
    // e1 ends at 90.0, a gap before "zamieszkały w " starts at 91.0; e2 has no right edge and runs
    // to 190.
    p.field(e(1), 29.6, 60.3, typed, 91.0);
    p.text(91.0, 60.3, QStringLiteral("zamieszkały w "), body, 118.5);
    p.field(e(2), 118.5, 60.3, typed);

    p.text(19.1, 68.3, QStringLiteral("przy ulicy"), body, 38.1);
    p.field(e(3), 38.1, 68.3, typed, 99.5);
    p.text(99.5, 68.3, QStringLiteral(",oświadczam,że wykorzystywałem"), body);

    p.text(19.1, 76.2, QStringLiteral("do celów służbowych mój prywatny samochód marki"), body, 105.8);
    p.field(e(4), 105.8, 76.2, typed);

    p.text(19.1, 84.1, QStringLiteral("o numerze rejestracyjnym"), body, 61.4);
    p.field(e(5), 61.4, 84.1, typed);

    p.text(19.1, 92.1, QStringLiteral("o pojemności skokowej silnika "), body, 69.8);
    p.field(e(6), 69.8, 92.1, typed, 91.0);
    // The two spaces after "cm" leave the room that the raised 3 fills at 96.3, 0.6 mm above the
    // line.
    p.text(91.0, 92.1, QStringLiteral("cm  , w miesiącu "), body, 120.7);
    p.text(96.3, 91.5, QStringLiteral("3"), arial(8), 99.0).named(kPotega);
    p.field(e(7), 120.7, 92.1, typed, 156.6);
    p.text(156.6, 92.1, QStringLiteral("r."), body);

    p.text(19.1, 100.0,
           QStringLiteral("Proszę o zwrot kosztów jazd służbowych w formie ryczałtu w wysokości wynikajacej "), body);
    p.text(19.1, 108.0, QStringLiteral("z pomnożenia limitu wynoszącego"), body, 74.1);
    p.field(e(8), 74.1, 108.0, typed, 84.7);
    p.text(84.7, 108.0, QStringLiteral("km oraz odpowiedniej stawki za 1 km przebiegu."), body);

    // Place and date above the left dotted line; the right one is for the signature.
    p.field(e(9), 8.5, 141.8, typed, 124.9);
    p.text(6.3, 146.1, QStringLiteral("........................................"), body, 124.9);
    p.text(124.9, 146.1, QStringLiteral(".............................................."), body);
    p.text(12.7, 150.3, QStringLiteral("miejscowość i data"), body, 124.9);
    p.text(146.1, 152.4, QStringLiteral("podpis"), body);
    return r;
}

// Times 8 is used for the body and bold Times 8 for the fields e1 to e13. Each paragraph's lines
// are placed at explicit tops; lines() only spaces the rows within one call.
std::unique_ptr<Report> TWexD2()
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Umowa");
    r->orientation = Orientation::Portrait;
    r->margins = MarginsMm{10, 10, 10, 10};
    Band& b = r->band(BandKind::Summary);
    b.height = 277.5;
    Page p(b, 190.0);
    const FontSpec body = times(8);
    const FontSpec typed = times(8, true);
    auto e = [](int n) { return QStringLiteral("e%1").arg(n); };

    p.text(84.7, 2.1, QStringLiteral("Umowa"), arial(14, true));
    p.text(19.1, 8.5, QStringLiteral("o używaniu prywatnego samochodu do celów służbowych"), arial(14, true));

    // The parties.
    p.text(4.2, 21.2, QStringLiteral("zawarta"), body, 19.1);
    p.field(e(1), 19.1, 21.2, typed, 72.0);
    p.text(72.0, 21.2, QStringLiteral("w dniu"), body, 84.7);
    p.field(e(2), 84.7, 21.2, typed, 124.9);
    p.text(124.9, 21.2, QStringLiteral("pomiedzy:"), body);
    // The four captions share one column, each ending at 27.5, where its field begins and runs to
    // the page edge; the loop index maps them to e3, e4, e5 and e6 in order.
    const struct {
        const char* caption;
        double top;
    } parties[] = {{"Pracodawcą:", 25.4}, {"z siedzibą w", 29.6}, {"a Pracownikiem", 33.9}, {"zamieszkałym", 38.1}};
    for (int i = 0; i < 4; ++i) {
        p.text(4.2, parties[i].top, QString::fromUtf8(parties[i].caption), body, 27.5);
        p.field(e(3 + i), 27.5, parties[i].top, typed);
    }

    // Every paragraph mark sits 4.2 mm above its first line; here § 1 is at 48.7 and its text at
    // 52.9.
    p.paragraph(1, 48.7);
    // A single line from 52.9 ends at 57.1, the top of the field row that continues this item.
    p.lines(52.9, 4.2, 6.3,
            {"1. Pracownik będzie używał do jazd służbowych, na potrzeby pracodawcy, własnego samochodu osobowego marki"});
    p.field(e(7), 8.5, 57.1, typed, 40.2);
    p.text(40.2, 57.1, QStringLiteral("nr rejestracyjny"), body, 61.4);
    p.field(e(8), 61.4, 57.1, typed, 82.5);
    p.text(82.5, 57.1, QStringLiteral("o pojemności skokowej silinika"), body, 122.0);
    p.field(e(9), 122.0, 57.1, typed, 131.2);
    p.text(131.2, 57.1, QStringLiteral("cm  ."), body);
    p.text(134.9, 56.4, QStringLiteral("3"), times(7), 137.5).named(kPotega);
    p.lines(61.4, 4.2, 6.3,
            {"2. Pracodawca zobowiązuje się do pokrycia kosztów używania samochodu, o którym mowa w ust. 1, do celów "
             "służbowych na",
             "zasadach uregulowanych w niniejszej umowie."});

    p.paragraph(2, 72.0);
    p.lines(76.2, 4.2, 4.2,
            {"Za używanie samochodu do celów służbowych uważa się jazdy zamiejscowe w podróżach służbowych oraz jazdy lokalne "
             "w granicach",
             "miejscowości lub gminy, w której znajduje się siedziba pracodawcy lub stałe miejsce pracy pracownika, "
             "odbywane w związku",
             "z wykonywaniem obowiązków służbowych na polecenie pracodawcy."});

    p.paragraph(3, 88.9);
    p.lines(93.1, 4.2, 4.2,
            {"Zwrot kosztów jazd zamiejscowych następuje na podstawie rozliczenia polecenia wyjazdu służbowego, w "
             "wysokości iloczynu liczby",
             "kilometrów przebiegu wykazanych w ewidencji przebiegu pojazdu i stawki za 1 km przebiegu określonej w "
             "§ 5."});

    p.paragraph(4, 103.7);
    // Only this first line goes through lines(); its continuation carries field e10, so that row
    // is placed by hand at 112.2.
    p.lines(107.9, 4.2, 6.3,
            {"1. Z tytułu używania samochodu do jazd lokalnych pracownikowi przysługuje miesięczny ryczałt w "
             "wysokości stanowiącej iloczyn"});
    p.text(6.3, 112.2, QStringLiteral("limitu wynoszącego"), body, 29.6);
    p.field(e(10), 29.6, 112.2, typed, 40.2);
    p.text(40.2, 112.2,
           QStringLiteral("km, nie przekraczającego odpowiedniego limitu z ust. 2 oraz odpowiedniej stawki zgodnie z § 5."),
           body);
    p.lines(116.4, 4.2, 6.3,
            {"2. Limit zależy od liczby mieszkańców miejscowości, w której pracownik ma stałe miejsce pracy, i wynosi:"});
    // The sub-items hang at 6.3 for both first and next, because each text in the list is its own
    // entry rather than a continuation.
    p.lines(120.6, 6.3, 6.3,
            {"a) 300 km do 100 tys. mieszkańców,", "b) 500 km - ponad 100 tys. do 500 tys mieszkańców,",
             "c) 700 km - ponad 500 tys. mieszkańców."});
    p.lines(133.2, 4.2, 6.3,
            {"3. Ryczałt nie przysługuje za okres nieobecności pracownika w pracy z powodu urlopu, choroby lub z innej "
             "przyczyny oraz za każdy",
             "dzień podróży służbowej trwającej ponad 8 godzin. Za każdy taki dzień kwotę ryczałtu zmniejsza się "
             "o 1/22.",
             "Nieobecność i podróże pracownik wykazuje w oświadczeniu, o którym mowa w ust. 4."});
    p.lines(145.8, 4.2, 6.3,
            {"4. Pracownik składa pracodawcy co miesiąc pisemne oświadczenie o używaniu samochodu do jazd lokalnych, "
             "w terminie do dnia",
             "wypłaty wynagrodzenia, o którym mowa w § 6."});

    p.paragraph(5, 154.5);
    p.lines(158.7, 4.2, 6.3,
            {"1. Stawka za 1 km przebiegu odpowiada stawce określonej w rozporządzeniu Ministra Transportu i "
             "Gospodarki Morskiej z dnia",
             "26 marca 1998 r. w sprawie warunków ustalania oraz sposobu dokonywania zwrotu kosztów używania do "
             "celów służbowych samochodów",
             "niebędących własnością pracodawcy (Dz.U. Nr 41 poz. 239) i dla samochodu osobowego wynosi:"});
    // e11 and e12 both start at 72.0, after their captions, and end at 119.0, a gap before 120.0.
    p.text(6.3, 171.4, QStringLiteral("a) o pojemności skokowej silnika do 900 cm3  - "), body, 72.0);
    p.field(e(11), 72.0, 171.4, typed, 120.0);
    p.text(6.3, 175.7, QStringLiteral("b) o pojemności skokowej silnika powyżej 900 cm3  -"), body, 72.0);
    p.field(e(12), 72.0, 175.7, typed, 120.0);
    p.text(6.3, 179.9, QStringLiteral("z zastrzeżeniem ust. 2."), body);
    p.lines(184.1, 4.2, 6.3,
            {"2. Stawki, o których mowa w ust. 1, zmieniają się wraz ze zmianą wskaźnika cen towarów i usług "
             "konsumpcyjnych, ogłaszanego",
             "kwartalnie w komunikacie Prezesa Głównego Urzędu Statystycznego w Dzienniku Urzędowym Rzeczypospolitej "
             "Polskiej „Monitor",
             "Polski”, a także ze zmianą rozporządzenia, o którym mowa w ust. 1. Nowe stawki stosuje się od dnia ich "
             "obowiązywania, bez",
             "potrzeby zmiany niniejszej umowy."});

    p.paragraph(6, 203.2);
    p.lines(207.4, 4.2, 4.2,
            {"Pracodawca wypłaca pracownikowi zwrot kosztów, o którym mowa w § 3 i § 4, za miesiąc kalendarzowy w "
             "terminie wypłaty",
             "wynagrodzenia za pracę."});

    p.paragraph(7, 215.9);
    p.lines(220.1, 4.2, 6.3, {"1. Umowa zostaje zawarta na czas nieokreślony."});
    p.lines(224.3, 4.2, 6.3,
            {"2. Umowa wygasa z dniem ustania stosunku pracy albo z końcem miesiąca, w którym pracownik trwale "
             "zaprzestał używania",
             "samochodu do celów służbowych. O zaprzestaniu używania samochodu do celów służbowych pracownik "
             "niezwłocznie zawiadamia",
             "pracodawcę."});
    p.lines(236.9, 4.2, 6.3,
            {"3. Każda ze stron może rozwiązać umowę z zachowaniem jednomiesięcznego okresu wypowiedzenia, ze "
             "skutkiem na koniec miesiąca",
             "kalendarzowego."});

    p.paragraph(8, 245.5);
    p.text(4.2, 249.7, QStringLiteral("Umowę sporządzono w dwóch egzemplarzach , po jednym dla każdej strony."), body);

    // Signatures.
    p.text(6.3, 261.1, QStringLiteral("................................."), body, 129.1);
    p.text(12.7, 264.6, QStringLiteral("Pracodawca"), body, 129.1);
    p.text(129.1, 261.1, QStringLiteral("................................."), body);
    p.text(135.5, 264.6, QStringLiteral("Pracownik"), body);

    // The footnote to the rates.
    b.add(hline(2.1, 268.8, 137.8));
    // The footnote rule and text start at 2.1, left of the body's 4.2 column; e13 runs from the
    // end of the text to the page edge.
    p.text(2.1, 270.9,
           QStringLiteral("* stawki za 1 km przebiegu prywatnego pojazdu używanego do celów służbowych obowiązujące od "),
           body, 122.8);
    p.field(e(13), 122.8, 270.9, typed);
    return r;
}

std::unique_ptr<Report> FormularzDokumentu(Dokument d)
{
    // Any value other than Umowa gives the declaration.
    return d == Dokument::Umowa ? TWexD2() : TWexd1();
}

void WpiszTeksty(Report& report, const QStringList& texts)
{
    // texts[0] goes to e1, texts[1] to e2 and so on; if there are more texts than fields, names
    // past the document's last field are still passed to setCaption.
    for (qsizetype i = 0; i < texts.size(); ++i) report.setCaption(QStringLiteral("e%1").arg(i + 1), texts[i]);
}

Layout UlozStroneTytulowa(const DaneStronyTytulowej& dane)
{
    // The report is a temporary that is destroyed at the end of this statement, after layOut has
    // produced its result.
    return layOut(*TWexd5(dane));
}

double szerokoscTekstu(const QString& text, const FontSpec& spec)
{
    // Measured at the resolution the PDF is written with, so hinting does not widen small text.
    constexpr int dpi = 600;
    // A 1x1 monochrome image serves only as a 600 dpi paint device for font metrics; being a
    // static, it is created once, on the first call.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_Mono);
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        return img;
    }();
    QFont f(installedFamily(spec.family));
    f.setPointSizeF(spec.pointSize);
    f.setBold(spec.bold);
    // PreferOutline asks for scalable glyphs, so the measured widths match the outline fonts used
    // for painting.
    f.setStyleStrategy(QFont::PreferOutline);
    // Converts the advance from device pixels to millimetres; at 600 dpi, a text 1200 pixels wide
    // measures 50.8 mm.
    return QFontMetricsF(f, &device).horizontalAdvance(text) * 25.4 / device.logicalDpiX();
}

bool miesciSie(const Item& item, const QString& text)
{
    // The width is compared in the same millimetres as the item's box, and a text exactly as wide
    // as the box counts as fitting.
    return szerokoscTekstu(text, item.font) <= item.rect.width();
}

} // namespace dromak::report
