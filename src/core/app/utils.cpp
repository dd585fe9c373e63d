#include "core/app/utils.h"

#include "core/app/clock.h"
#include "core/app/ports.h"
#include "core/app/session.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace dromak {

namespace {

// Polish letters in the four single-byte encodings: none, Mazovia, code page 852, Windows-1250.
// The row order matters: lookups run from the last row up, so with column 0 a plain "z" or "Z"
// finds the row of "ż" / "Ż" before that of "ź" / "Ź".
constexpr unsigned char kPolishLetters[18][4] = {
    {0x61, 0x86, 0xA5, 0xB9}, // ą
    {0x41, 0x8F, 0xA4, 0xA5}, // Ą
    {0x63, 0x8D, 0x86, 0xE6}, // ć
    {0x43, 0x95, 0x8F, 0xC6}, // Ć
    {0x65, 0x91, 0xA9, 0xEA}, // ę
    {0x45, 0x90, 0xA8, 0xCA}, // Ę
    {0x6C, 0x92, 0x88, 0xB3}, // ł
    {0x4C, 0x9C, 0x9D, 0xA3}, // Ł
    {0x6F, 0xA2, 0xA2, 0xF3}, // ó
    {0x4F, 0xA3, 0xE0, 0xD3}, // Ó
    {0x7A, 0xA6, 0xAB, 0x9F}, // ź
    {0x5A, 0xA0, 0x8D, 0x8F}, // Ź
    {0x7A, 0xA7, 0xBE, 0xBF}, // ż
    {0x5A, 0xA1, 0xBD, 0xAF}, // Ż
    {0x6E, 0xA4, 0xE4, 0xF1}, // ń
    {0x4E, 0xA5, 0xE3, 0xD1}, // Ń
    {0x73, 0x9E, 0x98, 0x9C}, // ś
    {0x53, 0x98, 0x97, 0x8C}, // Ś
};

// Windows-1250, bytes 0x80..0xFF. The undefined bytes hold the C1 control of the same number,
// which keeps byte strings intact through a round trip.
constexpr char16_t kCp1250High[128] = {
    // 0x80
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    // 0x90
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    // 0xA0
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    // 0xB0
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    // 0xC0
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    // 0xD0
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    // 0xE0
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    // 0xF0
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Reverse of kCp1250High: the byte of every code point up to the highest in the table, 0 where
// the code page has none.
constexpr char16_t kCp1250Highest = 0x2122;

constexpr auto kCp1250Reverse = [] {
    std::array<unsigned char, kCp1250Highest + 1> reverse{};
    for (int i = 0; i < 128; ++i)
        reverse[kCp1250High[i]] = static_cast<unsigned char>(0x80 + i);
    return reverse;
}();

bool isMaskDigit(QChar c)
{
    return c == u'9' || c == u'#';
}

bool isMaskPoint(QChar c)
{
    return c == u',' || c == u'.';
}

} // namespace

QString UsunSpacje(const QString& text)
{
    QString result = text;
    result.remove(u' ');
    return result;
}

QString Powiel(QChar c, int count)
{
    return count > 0 ? QString(count, c) : QString();
}

QString DopelnijSpacjami(const QString& text, int n)
{
    if (n <= 0)
        return {};
    if (text.size() >= n)
        return text.left(n);
    return text + QString(n - text.size(), u' ');
}

QString GrupujTysiace(const QString& text)
{
    // A space goes in front of the last 6, 9, 12, ... characters of the given text.
    const qsizetype length = text.size();
    QString result;
    result.reserve(length + length / 3);
    for (qsizetype i = 0; i < length; ++i) {
        const qsizetype fromEnd = length - i;
        if (fromEnd >= 6 && fromEnd % 3 == 0)
            result += u' ';
        result += text[i];
    }
    return result;
}

QString fixedPointText(double number, int decimals)
{
    if (std::isnan(number))
        return QStringLiteral("nan");
    if (std::isinf(number))
        return number < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // The lowest bit of a double is 2^-1074, so no more decimals than that are ever needed.
    constexpr int kMostDecimals = 1074;
    decimals = std::clamp(decimals, 0, kMostDecimals);

    // Print the magnitude exactly, then round by hand: printf-style conversion breaks exact
    // ties to even, and we want them away from zero.
    const double magnitude = std::fabs(number);
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    // Every bit of the magnitude lies at or above 2^(exponent - 53); a binary fraction with k
    // places has exactly k decimal places.
    const int exactDecimals = magnitude == 0 ? 0 : std::clamp(53 - exponent, 0, kMostDecimals);
    const int printed = std::max(decimals, exactDecimals);

    std::string text(320 + static_cast<size_t>(printed), '\0');
    const auto converted = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                         std::chars_format::fixed, printed);
    text.resize(static_cast<size_t>(converted.ptr - text.data()));

    if (printed > decimals) {
        const size_t point = text.find('.');
        const size_t firstDropped = point + 1 + static_cast<size_t>(decimals);
        const bool up = text[firstDropped] >= '5';
        text.resize(decimals > 0 ? firstDropped : point);
        if (up) {
            size_t i = text.size();
            bool carry = true;
            while (carry && i > 0) {
                --i;
                if (text[i] == '.')
                    continue;
                if (text[i] == '9') {
                    text[i] = '0';
                } else {
                    ++text[i];
                    carry = false;
                }
            }
            if (carry)
                text.insert(text.begin(), '1');
        }
    }

    // "-0.00" would only confuse: the sign goes with a value that shows as non-zero.
    const bool showsNonZero = text.find_first_not_of("0.") != std::string::npos;
    if (number < 0 && showsNonZero)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString FormatujMaske(const QString& mask, double number)
{
    QString filtered;
    for (QChar c : mask) {
        if (isMaskDigit(c) || isMaskPoint(c))
            filtered += c;
    }

    int decimals = 0;
    for (qsizetype i = filtered.size() - 1; i >= 0; --i) {
        if (isMaskPoint(filtered[i])) {
            decimals = static_cast<int>(filtered.size() - 1 - i);
            break;
        }
    }

    // A number that cannot be written at all is treated like one too long for the mask.
    QString digits = std::isfinite(number) ? fixedPointText(number, decimals) : QString();
    if (!std::isfinite(number) || digits.size() > filtered.size()) {
        digits = filtered;
        for (QChar& c : digits) {
            if (isMaskDigit(c))
                c = u'#';
        }
    }
    if (digits.size() < filtered.size())
        digits.prepend(QString(filtered.size() - digits.size(), u'0'));
    digits.remove(u',');
    digits.remove(u'.');

    QString result;
    result.reserve(mask.size());
    qsizetype next = 0;
    bool onlyZeros = true;
    for (QChar m : mask) {
        if (!isMaskDigit(m)) {
            result += m;
            continue;
        }
        // Cannot run out with a mask of at most one decimal point; a blank is the safe answer
        // for a malformed one.
        const QChar digit = next < digits.size() ? digits[next] : QChar(u' ');
        ++next;
        onlyZeros = onlyZeros && digit == u'0';
        result += onlyZeros && m == u'#' ? QChar(u' ') : digit;
    }
    return result;
}

double Zaokraglij(double number)
{
    double whole = std::trunc(number);
    // number - whole is exact for every double, so the comparison sees the true fraction.
    if (std::fabs(number - whole) >= 0.5)
        whole += number < 0 ? -1.0 : 1.0;
    return whole;
}

double Zaokraglij2(double number)
{
    // Dividing the whole number of hundredths by 100 gives the double nearest to the two-decimal
    // value; multiplying by 0.01 can land one step off it (57 * 0.01 is 0.5700000000000001).
    return Zaokraglij(number * 100.0) / 100.0;
}

QByteArray KodujPolskie(const QByteArray& text, int code)
{
    if (code < 0)
        return text;
    const int from = code / 10;
    const int to = code % 10;
    if (from > 3 || to > 3)
        return text;

    QByteArray result = text;
    for (char& byte : result) {
        const auto value = static_cast<unsigned char>(byte);
        for (int row = 17; row >= 0; --row) {
            if (kPolishLetters[row][from] == value) {
                byte = static_cast<char>(kPolishLetters[row][to]);
                break;
            }
        }
    }
    return result;
}

QByteArray doCp1250(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += static_cast<char>(unit);
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character beyond the BMP, one '?'
        const unsigned char byte = unit <= kCp1250Highest ? kCp1250Reverse[unit] : 0;
        bytes += byte != 0 ? static_cast<char>(byte) : '?';
    }
    return bytes;
}

QString zCp1250(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += value < 0x80 ? QChar(value) : QChar(kCp1250High[value - 0x80]);
    }
    return text;
}

namespace {

// A character a Polish text written in UTF-8 may hold beyond ASCII.
bool plausibleInPolishText(char32_t c)
{
    return (c >= 0xA0 && c <= 0x17F)         // Latin-1 letters and signs, Latin Extended-A
           || (c >= 0x2010 && c <= 0x2027)   // dashes, quotes, bullets, ellipsis
           || (c >= 0x2030 && c <= 0x203A)   // per mille, primes, angle quotes
           || c == 0x20AC || c == 0x2116 || c == 0x2122;  // €, №, ™
}

} // namespace

QString zTekstuPliku(const QByteArray& bytes)
{
    struct Mark {
        const char* bytes;
        qsizetype size;
        QStringConverter::Encoding encoding;
    };
    // UTF-32 first: its little-endian mark begins with the one of UTF-16.
    static const Mark marks[] = {
        {"\xFF\xFE\x00\x00", 4, QStringConverter::Utf32LE}, {"\x00\x00\xFE\xFF", 4, QStringConverter::Utf32BE},
        {"\xEF\xBB\xBF", 3, QStringConverter::Utf8},         {"\xFF\xFE", 2, QStringConverter::Utf16LE},
        {"\xFE\xFF", 2, QStringConverter::Utf16BE},
    };
    for (const Mark& m : marks)
        if (bytes.startsWith(QByteArrayView(m.bytes, m.size))) {
            QStringDecoder decoder(m.encoding, QStringDecoder::Flag::Stateless);
            return decoder.decode(QByteArrayView(bytes).sliced(m.size));
        }
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    if (ascii) return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        bool plausible = true;
        for (char32_t c : text.toUcs4())
            if (c >= 0x80 && !plausibleInPolishText(c)) {
                plausible = false;
                break;
            }
        if (plausible) return text;
    }
    return zCp1250(bytes);
}

void BladOtwarcia(MessagePort& port, const QString& text)
{
    port.show(MessageKind::Plain, QStringLiteral("Błąd otwarcia bazy : ") + text);
}

void UstawDzisiaj(SessionState& session, const Clock& clock)
{
    const QDate today = clock.today();
    session.Dzisiaj = FormatujMaske(QStringLiteral("9999"), today.year()) + u'.'
                      + FormatujMaske(QStringLiteral("99"), today.month()) + u'.'
                      + FormatujMaske(QStringLiteral("99"), today.day());
    session.BiezacyRok = session.Dzisiaj.mid(0, 4);
    session.WybranyMiesiac = session.Dzisiaj.mid(5, 2);
}

} // namespace dromak
