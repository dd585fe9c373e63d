#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace dromak {

// One e-mail as the mail window composes it.
struct MailMessage {
    QString fromAddress;
    QString fromName;
    QStringList recipients; // every address gets the message; empty ones are left out of "To"
    QString subject;
    QString body;           // plain text, lines ended by "\n", "\r\n" or "\r"
    QString attachmentPath; // empty: no attachment
    QDateTime date;         // invalid: now
    QString messageId;      // without the angle brackets; empty: a fresh one
};

// What the message is rendered for: a message file that mail programs open as a draft (it
// carries "X-Unsent: 1"), or the copy handed to the server.
enum class MimePurpose { Draft, Send };

struct MimeRendering {
    QByteArray bytes; // the whole message, every line ended by CR LF
    QString error;    // why it could not be rendered (a Polish sentence); empty on success
    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// The message in Internet message format: UTF-8 text with the subject and names as encoded
// words, the body quoted-printable, the attachment in base64 with its name in RFC 2231 form.
// Fails only when the attachment cannot be read.
[[nodiscard]] MimeRendering renderMime(const MailMessage& message, MimePurpose purpose);

// The recipients of a send: the "Do :" text without blanks, split at every ";" (two in a row
// give an empty address, a final one adds nothing), then the copy address as typed when there is
// one.
[[nodiscard]] QStringList odbiorcy(const QString& doText, const QString& dw);

namespace mime {

// Building blocks, visible for their tests.

// A header value as it follows "Name: ": plain ASCII stays as it is (folded at blanks), anything
// else becomes UTF-8 encoded words on folded lines. Line breaks in the text become blanks.
[[nodiscard]] QByteArray headerText(const QString& text, int nameLength);
// "Name" <address>, the name quoted or encoded as needed; only <address> without a name.
[[nodiscard]] QByteArray mailbox(const QString& name, const QString& address);
// Quoted-printable text with CR LF line ends and lines of at most 76 characters.
[[nodiscard]] QByteArray quotedPrintable(const QString& text);
// Base64 in lines of 76 characters, each ended by CR LF.
[[nodiscard]] QByteArray base64Lines(const QByteArray& data);
// The date as "Tue, 5 Mar 2019 14:07:00 +0100", in English whatever the machine's language.
[[nodiscard]] QByteArray dateHeader(const QDateTime& date);

} // namespace mime

} // namespace dromak
