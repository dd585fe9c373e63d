/*
 * Exercises the app-level helpers with table-driven GoogleTest cases that compare each result with
 * an exact string, byte array or double. The areas are text padding and grouping, digit masks and
 * fixed-point text, rounding, Polish-letter recoding between single-byte encodings, Windows-1250
 * conversion, the open-error message and today's date. Anonymous helpers turn literals into
 * QByteArray and QString so the tables stay readable. RecordingPort stands in for the message port
 * and keeps every message it is asked to show. FixedClock hands a chosen date to UstawDzisiaj.
 */
#include "core/app/clock.h"
#include "core/app/ports.h"
#include "core/app/session.h"
#include "core/app/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>
#include <vector>

using namespace dromak;

namespace {

// Builds the array from unsigned literals, so bytes at or above 0x80 can be listed without a
// narrowing cast at every table entry.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray result;
    for (unsigned char v : values)
        result += static_cast<char>(v);
    return result;
}

// Decodes the literal as UTF-8, so Polish letters in the tables become the intended QChars rather
// than their separate UTF-8 bytes.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// These feed the mask formatter, which must render NaN and both infinities as a full overflow of
// '#' characters.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

// ---------------------------------------------------------------------------------------------
// Text helpers

TEST(UsunSpacje, RemovesOnlyPlainSpaces)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {" a b ", "ab"},
        {"   ", ""},
        {"", ""},
        {"1 234 567,89", "1234567,89"},
        {"a\tb\u00a0c", "a\tb\u00a0c"}, // tabs and no-break spaces are not spaces here
    };
    // The streamed text names the failing case in GoogleTest's output, since the loop alone does
    // not show which table row failed.
    for (const auto& c : cases)
        EXPECT_EQ(UsunSpacje(u(c.text)), u(c.expected)) << c.text;
}

TEST(Powiel, RepeatsTheCharacter)
{
    const struct {
        QChar c;
        int count;
        const char* expected;
    } cases[] = {
        {u'-', 0, ""}, {u'=', 1, "="}, {u'-', 5, "-----"}, {u'x', -3, ""},
    };
    // A negative count gives an empty string, the same as zero.
    for (const auto& c : cases)
        EXPECT_EQ(Powiel(c.c, c.count), u(c.expected)) << c.count;
    // 'ł' lies outside Latin-1, so this checks that the count is in QChars, not in encoded bytes.
    EXPECT_EQ(Powiel(u'ł', 3), u("łłł"));
}

TEST(DopelnijSpacjami, CutsOrPadsToExactWidth)
{
    const struct {
        const char* text;
        int n;
        const char* expected;
    } cases[] = {
        {"ABC", 5, "ABC  "}, {"ABC", 2, "AB"}, {"ABC", 0, ""}, {"ABC", 3, "ABC"},
        {"", 4, "    "},      {"ABC", -1, ""},  {"Łódź", 3, "Łód"},
    };
    for (const auto& c : cases) {
        const QString result = DopelnijSpacjami(u(c.text), c.n);
        EXPECT_EQ(result, u(c.expected)) << c.text << " / " << c.n;
        // This checks the width rule on every row: the result has exactly n characters for n ≥ 0
        // and none for a negative n. The "Łódź" row, cut to 3, keeps three QChars.
        EXPECT_EQ(result.size(), std::max(c.n, 0));
    }
}

// The expectations show a space going in front of the characters at indices size-6, size-9,
// size-12 and so on, while those indices stay ≥ 0, whatever character stands there. For "123,45"
// (size 6) a space lands at index 0 and gives " 123,45". For "   1234.50" (size 10) spaces land at
// index 4 and then index 1, which gives "    1 234.50".
TEST(GrupujTysiace, CountsPositionsOnTheGivenText)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"1234567,89", "1 234 567,89"},
        {"12345,67", "12 345,67"},
        {"1234,56", "1 234,56"},
        {"123,45", " 123,45"},
        {"-123,45", "- 123,45"},
        {"   1234.50", "    1 234.50"},
        {"1234567890,12", "1 234 567 890,12"},
        {"12,34", "12,34"}, // shorter than six characters: unchanged
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrupujTysiace(u(c.text)), u(c.expected)) << c.text;
}

// ---------------------------------------------------------------------------------------------
// Digit masks

TEST(FormatujMaske, Examples)
{
    const struct {
        const char* mask;
        double number;
        const char* expected;
    } cases[] = {
        {"99", 3, "03"},
        {"9999", 2019, "2019"},
        {"9999", 7, "0007"},
        {"####", 7, "   7"},
        {"######9.99", 1234.5, "   1234.50"},
        {"######9.99", 0.5, "      0.50"},
        {"######9.99", 0, "      0.00"},
        {"######9.99", -12.5, "    -12.50"},
        {"######9.99", 12345678, "#######.##"},
        {"##########9.99", 1234567.891, "    1234567.89"},
        {"99,99", 1.5, "01,50"},
        {"99-99", 123, "01-23"},
        {"999", -5, "0-5"},
        {"###", -5, " -5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatujMaske(u(c.mask), c.number), u(c.expected)) << c.mask << " / " << c.number;
}

// Rounding is decided on the stored double. 9.996 rounds to 10.00, which needs two integer
// positions where "9.99" has one. A result shown as zero drops the minus, and an all-'#' mask with
// 0 becomes all blanks. In "Nr 9999/99", '/' is not a decimal point, so 12 fills the last two
// positions.
TEST(FormatujMaske, RoundingAndEdges)
{
    const struct {
        const char* mask;
        double number;
        const char* expected;
    } cases[] = {
        // Exact halves go away from zero.
        {"9.99", 0.125, "0.13"},
        {"99.99", -0.125, "-0.13"},
        {"9", 2.5, "3"},
        {"99", -2.5, "-3"},
        // 1.005 and 2.675 are stored slightly below the half, so they round down.
        {"9.99", 1.005, "1.00"},
        {"9.99", 2.675, "2.67"},
        {"9.99", 9.996, "#.##"}, // rounding itself can overflow
        // A value that shows as zero carries no minus.
        {"#9.99", -0.001, " 0.00"},
        {"#9.99", -0.0, " 0.00"},
        {"####", 0, "    "},
        {"##,##", 0.05, "  , 5"}, // "#" blanks zeros after the point too, until a digit shows
        {"99", 100, "##"},
        {"Nr 9999/99", 12, "Nr 0000/12"},
        {"######9.99", 1e300, "#######.##"},
        {"######9.99", kNaN, "#######.##"},
        {"######9.99", -kInf, "#######.##"},
        {"", 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatujMaske(u(c.mask), c.number), u(c.expected)) << c.mask << " / " << c.number;
}

// Runs every mask against every number, including NaN and both infinities, and checks two things:
// the result is as long as the mask, and each character other than '9' and '#' is copied in place.
TEST(FormatujMaske, KeepsTheMaskShape)
{
    const char* masks[] = {"9",          "#",          "99",         "9999",       "####",
                           "######9.99", "##########9.99", "99,99", "99-99",  "999",
                           "###",        "#9.99",      "Nr 9999/99", "9.9",        ",99",
                           "99.",        "(###)",      "",           "#,#"};
    const double numbers[] = {0,      -0.0,  0.5,   -0.5,  1,    -1,    7,     0.125, -0.125,
                              12.345, -12.345, 99.995, 1234.5, -1234.5, 1e6, 1e15, -1e15, 1e300,
                              1e-300, 0.005, kNaN,   kInf,  -kInf};
    for (const char* maskText : masks) {
        const QString mask = u(maskText);
        for (double number : numbers) {
            const QString result = FormatujMaske(mask, number);
            // ASSERT ends the test here on a length mismatch, before the loop below indexes result
            // past its end.
            ASSERT_EQ(result.size(), mask.size()) << maskText << " / " << number;
            for (qsizetype i = 0; i < mask.size(); ++i) {
                if (mask[i] != u'9' && mask[i] != u'#') {
                    EXPECT_EQ(result[i], mask[i]) << maskText << " / " << number << " at " << i;
                }
            }
        }
    }
}

// Rounding goes half away from zero on the exact stored value. 999.995 is stored just above the
// half and gives "1000.00"; 0.285 is stored below it and gives "0.28". Large values are written
// out in full without an exponent. A tiny negative that rounds to zero prints without a minus.
// Asking 0.1 for 20 decimals exposes the digits of the stored binary value.
TEST(FixedPointText, ExactValueDecidesTheRounding)
{
    const struct {
        double number;
        int decimals;
        const char* expected;
    } cases[] = {
        {-12.5, 2, "-12.50"},     {3, 0, "3"},         {0.5, 0, "1"},         {-0.5, 0, "-1"},
        {0.49999999999999994, 0, "0"}, {999.995, 2, "1000.00"}, // stored just above the half
        {0.285, 2, "0.28"},       {1e20, 1, "100000000000000000000.0"},
        {5e-324, 3, "0.000"},     {-5e-324, 0, "0"},   {0.1, 20, "0.10000000000000000555"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixedPointText(c.number, c.decimals), u(c.expected)) << c.number;
}

// ---------------------------------------------------------------------------------------------
// Rounding

TEST(Zaokraglij, HalvesAwayFromZero)
{
    const struct {
        double number;
        double expected;
    } cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.49, 2},
        {-2.49, -2},
        {0.5, 1},
        {-0.5, -1},
        {0, 0},
        {7, 7},
        {0.49999999999999994, 0},             // adding 0.5 first would give 1
        {4503599627370497.0, 4503599627370497.0}, // 2^52 + 1: adding 0.5 first would round to even
        {1e300, 1e300},
    };
    // Exact double equality is intended here: each expected value is a whole number that can be
    // represented exactly.
    for (const auto& c : cases)
        EXPECT_EQ(Zaokraglij(c.number), c.expected) << c.number;
}

// The two-decimal decision is made on the product number × 100 as computed in double, not on the
// exact decimal value. 123.4 × 0.8358 is about 103.13772, so it gives 103.14.
TEST(Zaokraglij2, HalvesAwayFromZeroOnTheComputedProduct)
{
    const struct {
        double number;
        double expected;
    } cases[] = {
        {0.125, 0.13},
        {-0.125, -0.13},
        {1.005, 1.00},   // 1.005 * 100 is just below 100.5
        {0.285, 0.28},   // 28.499999999999996
        {2.675, 2.68},   // the product is exactly 267.5, though 2.675 itself lies below the half
        {123.4 * 0.8358, 103.14},
        {0, 0},
        {-1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Zaokraglij2(c.number), c.expected) << c.number;
}

TEST(Zaokraglij2, LeavesTwoDecimalValuesAsTheyAre)
{
    // Every amount already held with two decimals must come back as the very same double.
    for (int hundredths = -200000; hundredths <= 200000; ++hundredths) {
        // 400001 values from -2000.00 to 2000.00, each built the same way an amount with two
        // decimals would be held.
        const double value = hundredths / 100.0;
        // ASSERT stops at the first value that does not come back unchanged, so one fault does not
        // flood the output.
        ASSERT_EQ(Zaokraglij2(value), value) << hundredths;
    }
}

// ---------------------------------------------------------------------------------------------
// Polish letters in single-byte encodings

namespace {

// "ąĄćĆęĘłŁóÓźŹżŻńŃśŚ" in each encoding
const QByteArray kLettersWindows = bytes({0xB9, 0xA5, 0xE6, 0xC6, 0xEA, 0xCA, 0xB3, 0xA3, 0xF3,
                                          0xD3, 0x9F, 0x8F, 0xBF, 0xAF, 0xF1, 0xD1, 0x9C, 0x8C});
const QByteArray kLettersMazovia = bytes({0x86, 0x8F, 0x8D, 0x95, 0x91, 0x90, 0x92, 0x9C, 0xA2,
                                          0xA3, 0xA6, 0xA0, 0xA7, 0xA1, 0xA4, 0xA5, 0x9E, 0x98});
const QByteArray kLettersLatin2 = bytes({0xA5, 0xA4, 0x86, 0x8F, 0xA9, 0xA8, 0x88, 0x9D, 0xA2,
                                         0xE0, 0xAB, 0x8D, 0xBE, 0xBD, 0xE4, 0xE3, 0x98, 0x97});
// The plain column holds the ASCII base letters in the same order, so both Polish z-letters, with
// their capitals, reduce to z and Z.
const QByteArray kLettersPlain = "aAcCeElLoOzZzZnNsS";

} // namespace

// In every shown case, the tens digit of the code picks the source column and the units digit
// picks the target column. Here 3 is the Windows column, 0 plain, 1 the Mazovia column and 2 the
// Latin-2 column. 31 converts Windows to Mazovia, 13 converts back, and 3 alone reads as 03, plain
// to Windows.
TEST(KodujPolskie, WindowsToEachPrinterEncoding)
{
    const QByteArray lodz = bytes({0xA3, 0xF3, 0x64, 0x9F}); // Łódź
    EXPECT_EQ(KodujPolskie(lodz, 31), bytes({0x9C, 0xA2, 0x64, 0xA6}));
    EXPECT_EQ(KodujPolskie(lodz, 32), bytes({0x9D, 0xA2, 0x64, 0xAB}));
    // The plain target drops diacritics, and the ASCII 'd' passes through untouched.
    EXPECT_EQ(KodujPolskie(lodz, 30), QByteArray("Lodz"));

    EXPECT_EQ(KodujPolskie(kLettersWindows, 30), kLettersPlain);
    EXPECT_EQ(KodujPolskie(kLettersWindows, 31), kLettersMazovia);
    EXPECT_EQ(KodujPolskie(kLettersWindows, 32), kLettersLatin2);
    EXPECT_EQ(KodujPolskie(kLettersWindows, 33), kLettersWindows);
}

TEST(KodujPolskie, BytesOutsideTheSourceColumnPassUnchanged)
{
    const std::set<char> windowsLetters(kLettersWindows.begin(), kLettersWindows.end());
    QByteArray others;
    for (int b = 0; b < 256; ++b) {
        if (!windowsLetters.count(static_cast<char>(b)))
            others += static_cast<char>(b);
    }
    // Confirms the Windows column holds 18 distinct bytes, so exactly 238 others remain, among
    // them NUL and all of ASCII.
    ASSERT_EQ(others.size(), 256 - 18);
    for (int code : {30, 31, 32})
        EXPECT_EQ(KodujPolskie(others, code), others) << code;
}

TEST(KodujPolskie, PlainSourceMapsZToTheDottedLetters)
{
    // Rows are searched from the last one, so "z" and "Z" meet "ż" and "Ż" before "ź" and "Ź".
    EXPECT_EQ(KodujPolskie("zZ", 3), bytes({0xBF, 0xAF}));
    EXPECT_EQ(KodujPolskie("zZ", 1), bytes({0xA7, 0xA1}));
    EXPECT_EQ(KodujPolskie("zZ", 2), bytes({0xBE, 0xBD}));
    EXPECT_EQ(KodujPolskie("Zazolc", 3), bytes({0xAF, 0xB9, 0xBF, 0xF3, 0xB3, 0xE6}));
    // Code 0 names the plain column as both source and target, so the text stays as it was.
    EXPECT_EQ(KodujPolskie("xyz 123", 0), QByteArray("xyz 123"));
}

TEST(KodujPolskie, CodesOutsideTheTableLeaveTheTextAlone)
{
    const QByteArray text = kLettersWindows + "zZ abc";
    // Each code here is negative or has a digit above 3, so it names no column pair, and the text
    // must come back as given.
    for (int code : {4, 9, 34, 39, 40, 43, 99, 100, -1, -31})
        EXPECT_EQ(KodujPolskie(text, code), text) << code;
}

TEST(KodujPolskie, PrinterEncodingsConvertBackToWindows)
{
    const QByteArray text = doCp1250(u("Zażółć gęślą jaźń, ZAŻÓŁĆ GĘŚLĄ JAŹŃ 123"));
    EXPECT_EQ(KodujPolskie(KodujPolskie(text, 31), 13), text);
    EXPECT_EQ(KodujPolskie(KodujPolskie(text, 32), 23), text);
    // Converting Mazovia to Latin-2 with 12 must equal converting Windows to Latin-2 directly.
    // This shows the printer columns line up letter for letter.
    EXPECT_EQ(KodujPolskie(KodujPolskie(text, 31), 12), KodujPolskie(text, 32));
}

// ---------------------------------------------------------------------------------------------
// Windows-1250

TEST(Cp1250, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // All 256 bytes decode to 256 characters with none merged or dropped, which the round trip on
    // the next lines then relies on.
    const QString text = zCp1250(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(doCp1250(text), all);
    // The ASCII half maps to the same code points.
    for (int b = 0; b < 0x80; ++b)
        EXPECT_EQ(text[b].unicode(), b);
}

TEST(Cp1250, PolishLetters)
{
    const QString letters = u("ąĄćĆęĘłŁóÓźŹżŻńŃśŚ");
    EXPECT_EQ(doCp1250(letters), kLettersWindows);
    EXPECT_EQ(zCp1250(kLettersWindows), letters);
}

TEST(Cp1250, KnownCharacters)
{
    const struct {
        const char* character;
        unsigned char byte;
    } cases[] = {
        {"€", 0x80},      {"‚", 0x82}, {"„", 0x84}, {"…", 0x85}, {"‰", 0x89}, {"Š", 0x8A},
        {"Ť", 0x8D},      {"Ž", 0x8E}, {"‘", 0x91}, {"”", 0x94}, {"–", 0x96}, {"—", 0x97},
        {"™", 0x99},      {"š", 0x9A}, {"ž", 0x9E}, {"\u00a0", 0xA0}, {"ˇ", 0xA1},
        {"§", 0xA7},      {"«", 0xAB}, {"°", 0xB0}, {"µ", 0xB5}, {"»", 0xBB}, {"Ľ", 0xBC},
        {"Ŕ", 0xC0},      {"Č", 0xC8}, {"Ő", 0xD5}, {"×", 0xD7}, {"ß", 0xDF}, {"ä", 0xE4},
        {"ű", 0xFB},      {"ţ", 0xFE}, {"˙", 0xFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doCp1250(u(c.character)), bytes({c.byte})) << c.character;
        EXPECT_EQ(zCp1250(bytes({c.byte})), u(c.character)) << int(c.byte);
    }
}

TEST(Cp1250, UndefinedBytesBecomeTheirControlCharacters)
{
    // These positions have no character in the code page. Mapping each one to the C1 control with
    // the same number is what lets every byte survive the round trip.
    for (unsigned char b : {0x81, 0x83, 0x88, 0x90, 0x98}) {
        EXPECT_EQ(zCp1250(bytes({b})), QString(QChar(b))) << int(b);
        EXPECT_EQ(doCp1250(QString(QChar(b))), bytes({b})) << int(b);
    }
}

TEST(Cp1250, CharactersWithoutAByteBecomeQuestionMarks)
{
    // Any code point without a byte becomes one '?'. A character beyond 16 bits is two QChars yet
    // yields one '?'. U+0080 gets no byte because position 0x80 holds the euro sign, not the
    // control character.
    const struct {
        QString text;
        QByteArray expected;
    } cases[] = {
        {u("ø"), "?"},                          // Latin-1 but not in the code page
        {u("a中b"), "a?b"},
        {u("x😀y"), "x?y"},                       // one character beyond 16 bits, one '?'
        {QString(QChar(0x0080)), "?"},          // a C1 control that is not an undefined byte
        {QString(QChar(0xD800)) + u'a', "?a"},  // lone surrogate
        {QString(QChar(0xDC00)), "?"},
        {QString(QChar(0xFFFD)), "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doCp1250(c.text), c.expected) << c.text.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Messages and today's date

namespace {

class RecordingPort final : public MessagePort {
public:
    Answer ask(const Message& message) override
    {
        messages.push_back(message);
        return Answer::Ok;
    }
    std::vector<Message> messages;
};

} // namespace

TEST(BladOtwarcia, ShowsPlainBoxWithOk)
{
    RecordingPort port;
    BladOtwarcia(port, u("Trasy /dane/2019/AUTO/TRASA.DB"));
    ASSERT_EQ(port.messages.size(), 1u);
    const Message& m = port.messages.front();
    EXPECT_EQ(m.kind, MessageKind::Plain);
    EXPECT_EQ(m.text, u("Błąd otwarcia bazy : Trasy /dane/2019/AUTO/TRASA.DB"));
    // buttons is a bit set of answers, so a single Ok button equals the Ok value.
    EXPECT_EQ(m.buttons, unsigned(Answer::Ok));
}

TEST(UstawDzisiaj, TakesTheDateFromTheClock)
{
    // Each row pairs a clock date with the three session strings it should produce. A year below
    // 1000 is zero-padded to four digits: 987 gives "0987".
    const struct {
        QDate today;
        const char* dzisiaj;
        const char* rok;
        const char* miesiac;
    } cases[] = {
        {QDate(2019, 3, 5), "2019.03.05", "2019", "03"},
        {QDate(2024, 12, 31), "2024.12.31", "2024", "12"},
        {QDate(2000, 1, 1), "2000.01.01", "2000", "01"},
        {QDate(987, 10, 9), "0987.10.09", "0987", "10"},
    };
    for (const auto& c : cases) {
        SessionState session;
        // These stale values differ from every expected result, so each check proves the field was
        // overwritten, not left as it was.
        session.BiezacyRok = "1999";
        session.WybranyMiesiac = "13";
        FixedClock clock(c.today);
        UstawDzisiaj(session, clock);
        EXPECT_EQ(session.Dzisiaj, u(c.dzisiaj));
        EXPECT_EQ(session.BiezacyRok, u(c.rok));
        EXPECT_EQ(session.WybranyMiesiac, u(c.miesiac));
    }
}
