#pragma once

#include <QByteArray>
#include <QString>

namespace dromak {

class Clock;
class MessagePort;
struct SessionState;

// Small text and number helpers shared by the whole program. All of them are pure functions,
// except UstawDzisiaj and BladOtwarcia, which write to the session and the message port given.

// The text without any U+0020 character.
[[nodiscard]] QString UsunSpacje(const QString& text);

// count copies of c; a count of 0 or less gives the empty text.
[[nodiscard]] QString Powiel(QChar c, int count);

// Exactly n characters: the first n of the text, or the text padded with spaces on the right.
[[nodiscard]] QString DopelnijSpacjami(const QString& text, int n);

// Inserts group spaces into an amount already written with two decimals ("1234,56" ->
// "1 234,56"). The positions are counted on the given text only, so a leading sign or leading
// spaces count as digits would: "123,45" -> " 123,45", "-123,45" -> "- 123,45".
[[nodiscard]] QString GrupujTysiace(const QString& text);

// Writes the number into a digit mask: "9" is a digit, "#" a digit shown as a space while only
// zeros have been written, "," or "." the decimal point, anything else is copied. The result
// always has the mask's length; a number that does not fit comes out as "#" in every digit
// position. Exact halves are rounded away from zero.
[[nodiscard]] QString FormatujMaske(const QString& mask, double number);

// Rounds to a whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).
[[nodiscard]] double Zaokraglij(double number);

// Rounds to two decimals, halves away from zero, judged on number * 100 as the machine computes
// it (0.125 -> 0.13, but 1.005 -> 1.00 because 1.005 * 100 falls just below 100.5).
[[nodiscard]] double Zaokraglij2(double number);

// Transcodes the Polish letters of a single-byte text. code / 10 is the source encoding and
// code % 10 the target: 0 letters without diacritics, 1 Mazovia, 2 code page 852, 3 Windows-1250.
// Other bytes pass unchanged; a code naming an encoding outside 0..3 leaves the text unchanged.
[[nodiscard]] QByteArray KodujPolskie(const QByteArray& text, int code);

// Windows-1250, the encoding of every 8-bit file and printout of the program. Characters that
// the code page lacks become '?'.
[[nodiscard]] QByteArray doCp1250(const QString& text);
// Reads Windows-1250 bytes. The five bytes the code page leaves undefined (0x81, 0x83, 0x88,
// 0x90, 0x98) become the control characters of the same number, so any byte string survives
// zCp1250 followed by doCp1250 unchanged.
[[nodiscard]] QString zCp1250(const QByteArray& bytes);

// The text of a file that a person or another program may have written: UTF-16 or UTF-32 when
// it starts with their byte-order mark; UTF-8 when it starts with its mark, or when it decodes as
// UTF-8 and every character beyond ASCII is one a Polish text plausibly holds (Latin letters with
// diacritics, typographic quotes, dashes, the euro sign and the like); Windows-1250 otherwise.
// Windows-1250 bytes of Polish letters can form valid UTF-8 of another script ("ÓŻ" is D3 AF,
// Cyrillic "ӯ" in UTF-8), so validity alone says nothing.
[[nodiscard]] QString zTekstuPliku(const QByteArray& bytes);

// The number written with exactly `decimals` decimals and a decimal point, rounded to the
// nearest with exact halves away from zero, a leading minus only when the written value is not
// zero, nothing added in front ("-12.50", "3", "0.13" for 0.125). Non-finite numbers give
// "nan", "inf" or "-inf".
[[nodiscard]] QString fixedPointText(double number, int decimals);

// Shows the table-open error: "Błąd otwarcia bazy : " followed by the text, with an OK button.
void BladOtwarcia(MessagePort& port, const QString& text);

// Takes today's date from the clock into Dzisiaj (yyyy.mm.dd) and derives BiezacyRok and
// WybranyMiesiac from it.
void UstawDzisiaj(SessionState& session, const Clock& clock);

} // namespace dromak
