// How the import reads a file's text: its encoding and its line ends.

#include "core/app/utils.h"
#include "core/maintenance/export_import.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace dromak;

namespace {

const QString kPolishLetters = QStringLiteral("ąĄćĆęĘłŁóÓźŹżŻńŃśŚ");

bool validUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(bytes);
    return !utf8.hasError();
}

QStringList texts(const QList<impexp::Linia>& lines)
{
    QStringList out;
    for (const impexp::Linia& l : lines) out << QString::number(l.numer) + u':' + l.tekst;
    return out;
}

} // namespace

// Windows-1250 bytes of Polish letters can happen to be valid UTF-8 ("Óż" is D3 AF, Cyrillic
// "ӯ"): such text is still Windows-1250, while the same letters written in UTF-8 are UTF-8.
TEST(ImportText, PolishLettersWhoseWindowsBytesAreValidUtf8)
{
    int windowsTextsThatLookLikeUtf8 = 0;
    for (QChar a : kPolishLetters) {
        for (QChar b : kPolishLetters) {
            const QString pair = QString(a) + b;
            for (const QString& text : {pair, QStringLiteral("R") + pair + QStringLiteral("AN")}) {
                const QByteArray windows = doCp1250(text);
                if (validUtf8(windows)) ++windowsTextsThatLookLikeUtf8;
                EXPECT_EQ(zTekstuPliku(windows), text) << text.toStdString();
                EXPECT_EQ(zTekstuPliku(text.toUtf8()), text) << text.toStdString();
            }
            // Three and four letters make the longer UTF-8 sequences ("ęśś" is EA 9C 9C).
            for (QChar c : kPolishLetters) {
                const QString three = pair + c;
                EXPECT_EQ(zTekstuPliku(doCp1250(three)), three) << three.toStdString();
                for (QChar e : kPolishLetters) {
                    const QString four = three + e;
                    const QByteArray windows = doCp1250(four);
                    if (!validUtf8(windows)) continue;
                    ++windowsTextsThatLookLikeUtf8;
                    EXPECT_EQ(zTekstuPliku(windows), four) << four.toStdString();
                }
            }
        }
    }
    EXPECT_GT(windowsTextsThatLookLikeUtf8, 40);  // the cases the guess has to get right
    EXPECT_EQ(zTekstuPliku(doCp1250(QStringLiteral("RÓŻAN NIĘŁADNIE ĆŚ"))), QStringLiteral("RÓŻAN NIĘŁADNIE ĆŚ"));
}

TEST(ImportText, EncodingsAFileMayComeIn)
{
    const QString text = QStringLiteral("Łódź „Płock” – 12,5 € … ӯ");
    struct Case {
        QByteArray bytes;
        QString expected;
    };
    QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE), le32(QStringEncoder::Utf32LE);
    const QList<Case> cases{
        // A mark says what follows, whatever the letters.
        {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), text},
        {QByteArray("\xFF\xFE") + QByteArray(le.encode(text)), text},
        {QByteArray("\xFE\xFF") + QByteArray(be.encode(text)), text},
        {QByteArray("\xFF\xFE\x00\x00", 4) + QByteArray(le32.encode(text)), text},
        // Without a mark, UTF-8 holding only what a Polish text holds.
        {QStringLiteral("Łódź „Płock” – 12,5 € …").toUtf8(), QStringLiteral("Łódź „Płock” – 12,5 € …")},
        // Text outside that (here Cyrillic) is no Polish UTF-8: Windows-1250 it is.
        {text.toUtf8(), zCp1250(text.toUtf8())},
        {QByteArray("plain\tASCII"), QStringLiteral("plain\tASCII")},
        {QByteArray("\xA3\xF3\x64\x9F"), QStringLiteral("Łódź")},
    };
    for (const Case& c : cases) EXPECT_EQ(zTekstuPliku(c.bytes), c.expected) << c.bytes.toHex().constData();
}

TEST(ImportText, LineEndsAndEmptyLines)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const QList<Case> cases{
        {"a\tb\t\r\nc\t\r\n", {"1:a\tb\t", "2:c\t"}},
        {"a\t\nc\t\n", {"1:a\t", "2:c\t"}},
        {"a\t\rc\t\r", {"1:a\t", "2:c\t"}},
        {"a\t\r\n\r\n\nc\t\r\n\r\n", {"1:a\t", "4:c\t"}},  // numbered as in the file
        {"a\t\r\n \t \r\nc\t", {"1:a\t", "3:c\t"}},      // blanks and TABs alone: no line
        {"a\t\n\rc\t", {"1:a\t", "3:c\t"}},              // LF CR is two line ends
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(impexp::linie(c.bytes)), c.lines) << c.bytes.toHex().constData();

    QStringEncoder le(QStringEncoder::Utf16LE);
    const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray(le.encode(QStringLiteral("GAUTO\tLP\t\r\n1\t2\t\r\n")));
    EXPECT_EQ(texts(impexp::linie(utf16)), (QStringList{"1:GAUTO\tLP\t", "2:1\t2\t"}));
}
