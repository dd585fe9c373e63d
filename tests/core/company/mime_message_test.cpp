/*
 * Tests how a mail message is rendered to MIME: splitting recipients, encoding headers,
 * quoted-printable and base64 bodies, a round trip through an external mail reader, and refusing
 * to render when the attachment is missing. Most tests use one shared sample message. It has a
 * long non-ASCII subject, a quoted display name, blank and padded recipients, and a body full of
 * quoted-printable traps. Helpers cut out the header block, decode encoded words, write temporary
 * files and build byte patterns covering every byte value. The round-trip test treats an empty
 * result from parseMessageFile as the reader not having run.
 */
#include "core/company/mime_message.h"
#include "support/smtp_test_server.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::parseMessageFile;

namespace {

// The subject is long and non-ASCII, so the Subject header must be split into several encoded
// words that still decode to exactly this text.
const QString kSubject = QStringLiteral("Faktura za marzec – zażółć gęślą jaźń, ŻÓŁĆ i € (bardzo długi temat wiadomości)");
// Each piece targets a quoted-printable rule: an "=", a line starting "From ", a line ending in a
// space, and a line starting with a dot. The 120 copies of 'ą' are 240 UTF-8 bytes, each written
// as "=XX", so 720 characters that force soft line breaks.
const QString kBody = QStringLiteral("Dzień dobry,\nw załączniku przesyłam fakturę.\n"
                                     "From now on = równa się; linia kończy się spacją \n"
                                     ".kropka na początku\n") +
                      QString(120, u'ą') + QStringLiteral("\nPozdrawiam\n");

QDateTime fixedDate()
{
    // An offset of 3600 seconds is what the Date header test expects to see rendered as "+0100".
    return QDateTime(QDate(2019, 3, 5), QTime(14, 7, 9), QTimeZone(3600));
}

// The recipient list holds an empty entry and one padded with spaces. The header test expects only
// the two trimmed addresses in "To:". The quotes in fromName exercise mailbox quoting.
MailMessage sample(const QString& attachment = {})
{
    MailMessage m;
    m.fromAddress = QStringLiteral("biuro@firma.pl");
    m.fromName = QStringLiteral("Przedsiębiorstwo \"Łoś\"");
    m.recipients = {QStringLiteral("jan@example.pl"), QString(), QStringLiteral(" ewa@example.pl ")};
    m.subject = kSubject;
    m.body = kBody;
    m.attachmentPath = attachment;
    m.date = fixedDate();
    m.messageId = QStringLiteral("1234@firma.pl");
    return m;
}

QByteArray headerBlock(const QByteArray& message)
{
    // The +2 keeps the CRLF that ends the last header and drops the blank separator line. With no
    // blank line, indexOf gives -1 and only the first byte is returned.
    return message.left(message.indexOf("\r\n\r\n") + 2);
}

// Decodes a run of "=?UTF-8?B?...?=" words as a mail reader would.
QString decodeWords(const QByteArray& value)
{
    // Only base64 UTF-8 words match. Everything between matches, including plain text and the
    // whitespace between words, is dropped. A value therefore decodes back in full only when every
    // part of it was encoded.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray bytes;
    auto it = word.globalMatch(QString::fromLatin1(value));
    while (it.hasNext()) bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    // Bytes from all words are joined before the UTF-8 decode.
    return QString::fromUtf8(bytes);
}

// Returns the path whether or not the open and write succeeded, so a failure shows up later in the
// caller's checks.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
    return path;
}

// Gives copies × 256 bytes, each cycling 0..255. For example, 3 copies give 768 bytes and 20 give
// 5120.
QByteArray everyByte(int copies)
{
    QByteArray data;
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < 256; ++i) data += char(i);
    return data;
}

} // namespace

// The table shows odbiorcy's rule. It splits the first field on ';' and drops a trailing empty
// piece. An empty piece between two semicolons is kept. Spaces are removed from the first field's
// addresses. The second field is appended unchanged. When both fields are empty the result is an
// empty list.
TEST(MailRecipients, FollowTheSemicolonRule)
{
    struct Case {
        QString to, copy;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("jan@a.pl; ewa@b.pl;"), {}, {QStringLiteral("jan@a.pl"), QStringLiteral("ewa@b.pl")}},
        {QStringLiteral("jan@a.pl;;ewa@b.pl"), {}, {QStringLiteral("jan@a.pl"), QString(), QStringLiteral("ewa@b.pl")}},
        {QStringLiteral(" j a n@a.pl "), QStringLiteral(" kopia@c.pl "), {QStringLiteral("jan@a.pl"), QStringLiteral(" kopia@c.pl ")}},
        {QStringLiteral(" ; "), {}, {QString()}},
        {{}, QStringLiteral("kopia@c.pl"), {QStringLiteral("kopia@c.pl")}},
        {{}, {}, {}},
    };
    // The input is streamed so a failing row can be identified.
    for (const Case& c : cases) EXPECT_EQ(odbiorcy(c.to, c.copy), c.expected) << c.to.toStdString();
}

TEST(MimeMessage, HeadersAreCrLfAsciiAndShort)
{
    const QByteArray draft = renderMime(sample(), MimePurpose::Draft).bytes;
    const QByteArray head = headerBlock(draft);
    // Date must be the very first header, with the fixed offset rendered as +0100.
    EXPECT_TRUE(head.startsWith("Date: Tue, 5 Mar 2019 14:07:09 +0100\r\n")) << head.left(40).constData();
    for (const char* line : {"To: jan@example.pl, ewa@example.pl\r\n", "Message-ID: <1234@firma.pl>\r\n",
                             "MIME-Version: 1.0\r\n", "X-Priority: 3\r\n", "X-MSMail-Priority: Normal\r\n",
                             "Importance: Normal\r\n", "X-Unsent: 1\r\n",
                             "Content-Type: text/plain; charset=UTF-8\r\n",
                             "Content-Transfer-Encoding: quoted-printable\r\n"})
        EXPECT_TRUE(head.contains(line)) << line;
    // The copy for the server does not pretend to be unsent.
    EXPECT_FALSE(renderMime(sample(), MimePurpose::Send).bytes.contains("X-Unsent"));

    // Checks every byte of the draft: each LF must follow a CR, and each byte must lie from 9 to
    // 127. This rules out control bytes below tab and any 8-bit byte.
    for (qsizetype i = 0; i < draft.size(); ++i) {
        if (draft[i] == '\n') {
            ASSERT_TRUE(i > 0 && draft[i - 1] == '\r') << "bare LF at " << i;
        }
        ASSERT_GE(static_cast<unsigned char>(draft[i]), 9) << i;
        ASSERT_LT(static_cast<unsigned char>(draft[i]), 128) << i;
    }
    // 77 is 76 characters plus the CR left after splitting on LF.
    for (const QByteArray& line : draft.split('\n')) EXPECT_LE(line.size(), 77) << line.constData();

    const qsizetype s = head.indexOf("Subject: ");
    // The slice runs from "Subject: " to the CRLF before Message-ID, so folded continuation lines
    // are included. This relies on Message-ID coming right after Subject.
    const QByteArray subject = head.mid(s, head.indexOf("\r\nMessage-ID") - s);
    EXPECT_EQ(decodeWords(subject), kSubject);
    // The display name is non-ASCII, so From must start with an encoded word.
    EXPECT_TRUE(head.contains("From: =?UTF-8?B?"));
}

TEST(MimeMessage, HeaderTextKeepsAsciiAndNeverLetsALineBreakThrough)
{
    EXPECT_EQ(mime::headerText(QStringLiteral("Faktura 3/2019"), 7), QByteArray("Faktura 3/2019"));
    // CR and LF each become a space, so text cannot start a new header line.
    EXPECT_EQ(mime::headerText(QStringLiteral("Temat\r\nBcc: ktos@zly.pl"), 7), QByteArray("Temat  Bcc: ktos@zly.pl"));
    // "=?" in plain text would be read as an encoded word.
    EXPECT_EQ(decodeWords(mime::headerText(QStringLiteral("a =?x?= b"), 7)), QStringLiteral("a =?x?= b"));
    // A character outside the basic plane is never cut between two words.
    const QString emoji = QString(30, u'ż') + QString::fromUtf8("\xF0\x9F\x9A\x97") + QStringLiteral("auto");
    // Thirty two-byte characters come before a four-byte character (a surrogate pair in QString).
    // The round trip checks that the pair survives the split into words.
    EXPECT_EQ(decodeWords(mime::headerText(emoji, 7)), emoji);

    // A display name with quotes becomes a quoted-string with backslash-escaped quotes. An empty
    // name gives only the angle address.
    EXPECT_EQ(mime::mailbox(QStringLiteral("Jan \"Kowal\" Nowak"), QStringLiteral("jan@a.pl")),
              QByteArray("\"Jan \\\"Kowal\\\" Nowak\" <jan@a.pl>"));
    EXPECT_EQ(mime::mailbox({}, QStringLiteral("jan@a.pl")), QByteArray("<jan@a.pl>"));
    EXPECT_EQ(decodeWords(mime::mailbox(QStringLiteral("Paweł Łoś"), QStringLiteral("p@a.pl"))), QStringLiteral("Paweł Łoś"));
}

TEST(MimeMessage, QuotedPrintableBody)
{
    struct Case {
        QString text;
        QByteArray expected;
    };
    const Case cases[] = {
        {QStringLiteral("a=b"), "a=3Db\r\n"},
        {QStringLiteral("koniec \nnastępna"), "koniec=20\r\nnast=C4=99pna\r\n"},
        {QStringLiteral("From Jana\r\n.\r"), "=46rom Jana\r\n=2E\r\n"},
        {QStringLiteral("tab\tw środku"), "tab\tw =C5=9Brodku\r\n"},
        {{}, ""},
    };
    // The rows show these rules: "=" becomes =3D and a space before a line end becomes =20. LF,
    // CRLF or a lone CR each end a line, written as CRLF. "From " at a line start becomes =46, and
    // a lone dot becomes =2E. Tabs inside a line stay. Empty text gives empty output with no CRLF.
    for (const Case& c : cases) EXPECT_EQ(mime::quotedPrintable(c.text), c.expected) << c.text.toStdString();

    // Long lines get soft breaks, never inside an "=XX".
    const QByteArray qp = mime::quotedPrintable(QString(100, u'ż') + QString(100, u'x'));
    for (const QByteArray& line : qp.split('\n')) {
        EXPECT_LE(line.size(), 77);
        // The CR is stripped so only the encoded text is measured.
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.endsWith('=')) {
            // A soft break must not come right after a bare "=", which would leave an escape cut
            // in two.
            EXPECT_FALSE(text.chopped(1).endsWith('=')) << text.constData();
        }
        const qsizetype lastEq = text.lastIndexOf('=');
        // Any "=" that is not the final soft break must have its two hex digits on the same line.
        if (lastEq >= 0 && lastEq + 1 < text.size()) {
            EXPECT_LE(lastEq + 3, text.size()) << text.constData();
        }
    }
}

TEST(MimeMessage, Base64LinesOfSeventySix)
{
    const QByteArray data = everyByte(3);
    // 768 input bytes give 1024 base64 characters: 13 full lines of 76 plus one of 36.
    const QByteArray b64 = mime::base64Lines(data);
    const QList<QByteArray> lines = b64.split('\n');
    // Every line, including the last, ends in CRLF, so splitting leaves an empty last element.
    ASSERT_EQ(lines.last(), QByteArray());
    for (int i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].endsWith('\r'));
        // Only lines before the last real one must be full: 76 characters plus the CR.
        if (i + 2 < lines.size()) {
            EXPECT_EQ(lines[i].size(), 77);
        }
    }
    // With the CRLFs removed, the text must decode back to all 768 bytes.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(b64).replace("\r\n", "")), data);
}

TEST(MimeMessage, MailReaderReadsBackSubjectBodyAndAttachment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray data = everyByte(20);
    const QString name = QStringLiteral("Zestawienie kosztów – źródła, bardzo długa nazwa pliku załącznika 2019.bin");
    const MimeRendering r = renderMime(sample(writeFile(dir, name, data)), MimePurpose::Draft);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString eml = writeFile(dir, QStringLiteral("email.eml"), r.bytes);

    const QJsonObject read = parseMessageFile(eml);
    // An empty object means the external reader produced nothing.
    ASSERT_FALSE(read.isEmpty()) << "the mail reader (/usr/bin/python3) did not run";
    EXPECT_EQ(read[QStringLiteral("defects")].toArray().size(), 0) << r.bytes.constData();
    EXPECT_EQ(read[QStringLiteral("subject")].toString(), kSubject);
    // The reader reports From with the display name quoted and its inner quotes escaped.
    EXPECT_EQ(read[QStringLiteral("from")].toString(), QStringLiteral("\"Przedsiębiorstwo \\\"Łoś\\\"\" <biuro@firma.pl>"));
    EXPECT_EQ(read[QStringLiteral("to")].toArray().toVariantList(),
              (QVariantList{QStringLiteral("jan@example.pl"), QStringLiteral("ewa@example.pl")}));
    // The body must come back exactly, including the trailing space, the dot line and the "From "
    // line.
    EXPECT_EQ(read[QStringLiteral("body")].toString(), kBody);
    const QJsonArray attachments = read[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QJsonObject a = attachments[0].toObject();
    EXPECT_EQ(a[QStringLiteral("filename")].toString(), name);
    // The reader returns attachment bytes as base64 text in the JSON.
    EXPECT_EQ(QByteArray::fromBase64(a[QStringLiteral("data")].toString().toLatin1()), data);
}

TEST(MimeMessage, MissingAttachmentIsNamedAndNothingIsRendered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brak.pdf"));
    // The attachment path does not exist. Rendering must give no bytes and an error naming the
    // path.
    const MimeRendering r = renderMime(sample(path), MimePurpose::Send);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.bytes.isEmpty());
    EXPECT_EQ(r.error, QStringLiteral("Nie ma pliku załącznika: ") + path);
    // A directory is not a file to attach either.
    EXPECT_FALSE(renderMime(sample(dir.path()), MimePurpose::Send).ok());
}
