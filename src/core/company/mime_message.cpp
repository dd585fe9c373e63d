/*
 * Renders a MailMessage into the bytes of an Internet message. The headers come first, then either
 * one quoted-printable text body or a multipart/mixed body holding the text and a base64
 * attachment. The anonymous helpers keep header values on one line, fold them as ASCII or turn
 * them into UTF-8 encoded words, and build the To list, the attachment file name parameter, the
 * Message-ID and the boundary. The mime namespace exposes the pieces the tests check. odbiorcy
 * splits the typed recipient text into the list a send uses.
 */
#include "core/company/mime_message.h"

#include "core/app/utils.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUuid>

namespace dromak {

namespace {

// The longest line written when folding quoted-printable, base64 and the To header.
constexpr int kLineLimit = 76;
// Raw bytes in one encoded word: base64 of 39 bytes is 52 characters, the word 64, which keeps
// even the first line of a header below 78.
constexpr int kWordBytes = 39;
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// Header values never carry line breaks or other control characters of their own: a stray one
// would start a header nobody wrote.
QString oneLine(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // Each control character becomes one blank, so the length is kept. For example "a\r\nb"
    // becomes "a  b".
    for (const QChar c : text) result += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(u' ') : c;
    return result;
}

bool plainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    // Text containing "=?" is not treated as plain, because a reader could decode it as an encoded
    // word.
    return !text.contains(QStringLiteral("=?"));
}

// UTF-8 encoded words, split between characters, folded one word per line.
QByteArray encodedWords(const QString& text)
{
    QByteArray result;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        // Each further word goes on a continuation line that starts with a blank.
        if (!result.isEmpty()) result += "\r\n ";
        result += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < text.size();) {
        // A surrogate pair is taken whole, so no word splits a character. A lone high surrogate at
        // the end is taken alone.
        const int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray bytes = text.mid(i, len).toUtf8();
        // Two-byte letters such as "ą": 19 of them make 38 bytes, and the 20th would make 40,
        // above 39, so it starts a new word.
        if (chunk.size() + bytes.size() > kWordBytes) flush();
        chunk += bytes;
        i += len;
    }
    flush();
    return result;
}

// Plain ASCII folded at blanks so that no line grows past the limit where it can be helped.
QByteArray foldedAscii(const QString& text, int used)
{
    QByteArray result;
    // Called only from headerText after plainAscii has accepted the text, so Latin-1 loses
    // nothing.
    const QList<QByteArray> words = text.toLatin1().split(' ');
    int lineLength = used;
    for (int i = 0; i < words.size(); ++i) {
        const QByteArray& w = words[i];
        if (i == 0) {
            result += w;
            lineLength += int(w.size());
        } else if (!w.isEmpty() && lineLength + 1 + w.size() > kLineLimit && lineLength > 1) {
            result += "\r\n " + w;
            lineLength = 1 + int(w.size());
        } else {
            result += ' ' + w;
            lineLength += 1 + int(w.size());
        }
    }
    return result;
}

QByteArray quotedString(const QString& text)
{
    QByteArray result = "\"";
    // Quotes and backslashes are escaped: a"b becomes "a\"b".
    for (const char c : text.toLatin1()) {
        if (c == '"' || c == '\\') result += '\\';
        result += c;
    }
    return result + '"';
}

QString address(const QString& a)
{
    return oneLine(a).trimmed();
}

QByteArray recipientsHeader(const QStringList& recipients)
{
    QByteArray result;
    // Counts the "To: " before the value.
    int lineLength = 4; // "To: "
    for (const QString& r : recipients) {
        const QByteArray a = address(r).toUtf8();
        // Empty addresses are skipped, so no ", ," appears in the header.
        if (a.isEmpty()) continue;
        if (result.isEmpty()) {
            result = a;
            lineLength += int(a.size());
        } else if (lineLength + 2 + a.size() > kLineLimit) {
            result += ",\r\n " + a;
            lineLength = 1 + int(a.size());
        } else {
            result += ", " + a;
            lineLength += 2 + int(a.size());
        }
    }
    return result;
}

// RFC 2231 file name: ASCII names stay quoted; others go percent-encoded in UTF-8, cut into
// numbered pieces that keep every line short.
QByteArray fileNameParameter(const QString& name)
{
    if (plainAscii(name)) return "filename=" + quotedString(name);
    static const QByteArray keep = "!#$&+-.^_`|~";
    const QByteArray encoded = name.toUtf8().toPercentEncoding(keep);
    constexpr int kPiece = 60;
    QList<QByteArray> pieces;
    QByteArray piece = "UTF-8''";
    for (int i = 0; i < encoded.size();) {
        // A percent escape is three characters and is never split between pieces.
        const int len = encoded.at(i) == '%' ? 3 : 1;
        // A piece holds at most 60 characters, including the "UTF-8''" prefix of the first one.
        if (piece.size() + len > kPiece) {
            pieces << piece;
            piece.clear();
        }
        piece += encoded.mid(i, len);
        i += len;
    }
    pieces << piece;
    // One piece gives filename*=UTF-8''…. More pieces give filename*0*=, filename*1*= and so on,
    // each on its own folded line.
    if (pieces.size() == 1) return "filename*=" + pieces.first();
    QByteArray result;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) result += ";\r\n ";
        result += "filename*" + QByteArray::number(i) + "*=" + pieces[i];
    }
    return result;
}

QByteArray messageIdFor(const MailMessage& m)
{
    if (!m.messageId.isEmpty()) return '<' + address(m.messageId).toUtf8() + '>';
    // section(-1) takes the text after the last "@". Without an "@" that is the whole string,
    // which the check below discards.
    QString domain = m.fromAddress.section(u'@', -1);
    if (!m.fromAddress.contains(u'@') || domain.isEmpty()) domain = QStringLiteral("dromak.localhost");
    QByteArray clean;
    // Only letters, digits, dots and hyphens are kept: "x@exa mple.pl" gives "example.pl".
    for (const char c : domain.toLatin1())
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-')
            clean += c;
    if (clean.isEmpty()) clean = "dromak.localhost";
    return '<' + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + clean + '>';
}

// Neither base64 nor quoted-printable can produce "=_", so no part can contain the boundary.
QByteArray newBoundary()
{
    // The random 64-bit number is written in hex after the fixed prefix.
    return "=_dromak_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

} // namespace

namespace mime {

QByteArray headerText(const QString& text, int nameLength)
{
    const QString line = oneLine(text);
    // The + 2 counts the ": " after the header name. Subject passes 7, so folding starts at column
    // 9.
    if (plainAscii(line)) return foldedAscii(line, nameLength + 2);
    return encodedWords(line);
}

QByteArray mailbox(const QString& name, const QString& addr)
{
    const QByteArray a = '<' + address(addr).toUtf8() + '>';
    const QString n = oneLine(name).trimmed();
    if (n.isEmpty()) return a;
    // Plain ASCII names are quoted, and any other name becomes encoded words.
    if (plainAscii(n)) return quotedString(n) + ' ' + a;
    return encodedWords(n) + ' ' + a;
}

QByteArray quotedPrintable(const QString& text)
{
    QString normal = text;
    // "\r\n" is replaced before lone "\r", so a CR LF pair gives a single "\n" rather than two.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    static const char hex[] = "0123456789ABCDEF";
    QByteArray result;
    const QStringList lines = normal.split(u'\n');
    for (int l = 0; l < lines.size(); ++l) {
        const QByteArray bytes = lines[l].toUtf8();
        int lineLength = 0;
        for (int i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            // A blank or tab ending a line is encoded as =20 or =09, because trailing whitespace
            // can be stripped in transit.
            const bool last = i + 1 == bytes.size();
            // "From " at a line's start gets mangled by some mailboxes; a dot alone by some servers.
            const bool guarded = i == 0 && (c == 'F' || c == '.');
            // Printable ASCII other than "=" stays literal. A guarded first byte is always
            // encoded.
            const bool literal = !guarded && ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last));
            QByteArray token;
            if (literal) {
                token = QByteArray(1, char(c));
            } else {
                token = "=";
                token += hex[c >> 4];
                token += hex[c & 15];
            }
            // Room is kept for the "=" of a soft break, unless this is the line's last token.
            const int room = last ? kLineLimit : kLineLimit - 1;
            // For example, with 74 characters on the line, the three-character "=C5" does not fit
            // in 75, so a soft break comes first.
            if (lineLength + token.size() > room) {
                result += "=\r\n";
                lineLength = 0;
            }
            result += token;
            lineLength += int(token.size());
        }
        // Every line but the last ends with CR LF, and the last only when it is not empty. So
        // "a\n" gives "a\r\n", not two line ends.
        if (l + 1 < lines.size() || !bytes.isEmpty()) result += kCrLf;
    }
    return result;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray result;
    result.reserve(b64.size() + b64.size() / kLineLimit * 2 + 2);
    // Each 76-character slice is followed by CR LF. Empty data gives an empty result.
    for (qsizetype i = 0; i < b64.size(); i += kLineLimit) result += b64.mid(i, kLineLimit) + kCrLf;
    return result;
}

QByteArray dateHeader(const QDateTime& date)
{
    // QDate numbers the days from Monday as 1, hence the - 1.
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = date.date();
    const QTime t = date.time();
    // The offset is in minutes. 3600 seconds gives "+0100", and -5400 gives "-0130".
    const int offset = date.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    // The day is not zero-padded, but the time fields are.
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QChar(u'0'))
        .arg(t.minute(), 2, 10, QChar(u'0'))
        .arg(t.second(), 2, 10, QChar(u'0'))
        .arg(QChar(offset < 0 ? u'-' : u'+'))
        .arg(absOffset / 60, 2, 10, QChar(u'0'))
        .arg(absOffset % 60, 2, 10, QChar(u'0'))
        .toLatin1();
}

} // namespace mime

QStringList odbiorcy(const QString& doText, const QString& dw)
{
    QStringList result;
    QString rest = UsunSpacje(doText);
    // Splits at each ";". "a;;b;" gives "a", "", "b", because the final ";" leaves rest empty and
    // ends the loop.
    while (!rest.isEmpty()) {
        const qsizetype sep = rest.indexOf(u';');
        if (sep < 0) {
            result << rest;
            break;
        }
        result << rest.left(sep);
        rest = rest.mid(sep + 1);
    }
    // The copy address is appended as given, without trimming.
    if (!dw.isEmpty()) result << dw;
    return result;
}

MimeRendering renderMime(const MailMessage& m, MimePurpose purpose)
{
    QByteArray attachment;
    QString attachmentName;
    QString attachmentType;
    // The whole attachment is read before any header is built, so a failure returns only the error
    // and no bytes.
    if (!m.attachmentPath.isEmpty()) {
        const QFileInfo info(m.attachmentPath);
        if (!info.isFile()) return {{}, QStringLiteral("Nie ma pliku załącznika: %1").arg(m.attachmentPath)};
        QFile file(m.attachmentPath);
        if (!file.open(QIODevice::ReadOnly))
            return {{}, QStringLiteral("Nie można odczytać pliku załącznika: %1").arg(m.attachmentPath)};
        attachment = file.readAll();
        // readAll alone does not report a failed read, so the device error is checked.
        if (file.error() != QFileDevice::NoError)
            return {{}, QStringLiteral("Nie można odczytać pliku załącznika: %1").arg(m.attachmentPath)};
        attachmentName = info.fileName();
        attachmentType = QMimeDatabase().mimeTypeForFile(info).name();
        // A type containing a quote would break the Content-Type header, so such a type falls back
        // to the generic one.
        if (attachmentType.isEmpty() || attachmentType.contains(u'"')) attachmentType = QStringLiteral("application/octet-stream");
    }

    QByteArray out;
    auto header = [&out](const char* name, const QByteArray& value) {
        out += name;
        out += ": ";
        out += value;
        out += kCrLf;
    };
    header("Date", mime::dateHeader(m.date.isValid() ? m.date : QDateTime::currentDateTime()));
    // The From header is left out when the address is empty after cleaning.
    if (!address(m.fromAddress).isEmpty()) header("From", mime::mailbox(m.fromName, m.fromAddress));
    const QByteArray to = recipientsHeader(m.recipients);
    if (!to.isEmpty()) header("To", to);
    // 7 is the length of "Subject".
    header("Subject", mime::headerText(m.subject, 7));
    header("Message-ID", messageIdFor(m));
    header("MIME-Version", "1.0");
    header("X-Priority", "3");
    header("X-MSMail-Priority", "Normal");
    header("Importance", "Normal");
    // Mail programs open a saved message carrying this as a new one still to be sent; a message
    // that has been delivered must not claim it.
    if (purpose == MimePurpose::Draft) header("X-Unsent", "1");

    const QByteArray textHeaders =
        "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n";
    // Without an attachment the text headers sit directly in the message headers and the body
    // follows the blank line.
    if (m.attachmentPath.isEmpty()) {
        out += textHeaders + kCrLf + mime::quotedPrintable(m.body);
        return {out, {}};
    }

    const QByteArray boundary = newBoundary();
    header("Content-Type", "multipart/mixed;\r\n boundary=\"" + boundary + '"');
    out += kCrLf + "This is a multi-part message in MIME format." + kCrLf;
    out += kCrLf + "--" + boundary + kCrLf + textHeaders + kCrLf + mime::quotedPrintable(m.body);
    // A name that is not plain ASCII is written as encoded words inside quotes in the Content-Type
    // name parameter.
    const QByteArray typeName = plainAscii(attachmentName) ? quotedString(attachmentName)
                                                           : '"' + encodedWords(attachmentName) + '"';
    out += kCrLf + "--" + boundary + kCrLf;
    out += "Content-Type: " + attachmentType.toLatin1() + ";\r\n name=" + typeName + kCrLf;
    out += "Content-Transfer-Encoding: base64" + kCrLf;
    out += "Content-Disposition: attachment;\r\n " + fileNameParameter(attachmentName) + kCrLf;
    out += kCrLf + mime::base64Lines(attachment);
    // The closing delimiter ends with "--" after the boundary.
    out += kCrLf + "--" + boundary + "--" + kCrLf;
    return {out, {}};
}

} // namespace dromak
