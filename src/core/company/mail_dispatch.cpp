/*
 * Carries out the mail window's send. wyslij picks the server path when the settings are valid and
 * the file path otherwise. Both paths build the message from the form through wiadomosc and render
 * it with renderMime. The server path checks recipients, sender and password, then runs MailSender
 * under the progress port and turns its outcome into a status text and a message box. The file
 * path saves the rendering as messageFile and asks the desktop to open it.
 */
#include "core/company/mail_dispatch.h"

#include "core/app/app_context.h"
#include "core/app/ports.h"
#include "core/company/mime_message.h"

#include <QDir>
#include <QSaveFile>

namespace dromak {

namespace {

// An address the envelope can carry: no blanks, no control characters, nothing that would end
// the command early.
bool envelopeAddress(const QString& address)
{
    // Any character up to and including the space (tab, CR and LF among them), DEL, or an angle
    // bracket rejects the address.
    for (const QChar c : address)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>') return false;
    return true;
}

// The first problem with the recipients, or nothing.
QString recipientsProblem(const QStringList& recipients)
{
    if (recipients.isEmpty()) return QStringLiteral("Nie podano adresu odbiorcy.");
    for (const QString& r : recipients) {
        // Blanks around an address are allowed. An entry holding nothing but blanks stops the
        // check at once with the empty-address text.
        const QString a = r.trimmed();
        if (a.isEmpty()) return QStringLiteral("Pusty adres odbiorcy (dwa średniki obok siebie).");
        if (!envelopeAddress(a)) return QStringLiteral("Niepoprawny adres odbiorcy: %1").arg(a);
    }
    return {};
}

} // namespace

MailDispatch::MailDispatch(AppContext& context, MailSettings settings)
    : m_context(context)
    , m_settings(std::move(settings))
{
}

QString MailDispatch::messageFile() const
{
    // An empty configured directory falls back to the working directory. A slash is added only
    // when missing, so "C:/poczta" and "C:/poczta/" both give "C:/poczta/email.eml".
    QString dir = m_settings.messageDir.isEmpty() ? m_context.state.workingDir : m_settings.messageDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    return dir + QStringLiteral("email.eml");
}

void MailDispatch::status(const QString& text) const
{
    // With no callback set, status texts are dropped.
    if (m_status) m_status(text);
}

MailReport MailDispatch::wyslij(const MailForm& form, const QString& password, bool showMessages)
{
    // Clears the status line first, so an earlier result does not stay shown during this send.
    status({});
    // Without valid settings, the recipients and sender are not checked; the message goes to the
    // file.
    return m_settings.valid() ? toServer(form, password, showMessages) : toFile(form, showMessages);
}

MailMessage MailDispatch::wiadomosc(const MailForm& form) const
{
    MailMessage m;
    m.fromAddress = m_settings.senderAddress;
    m.fromName = m_settings.senderName;
    m.recipients = odbiorcy(form.odbiorca, form.dw);
    m.subject = form.temat;
    m.body = form.tresc;
    m.attachmentPath = form.plik;
    return m;
}

MailReport MailDispatch::toServer(const MailForm& form, const QString& password, bool showMessages)
{
    MailReport report;
    report.viaServer = true;
    // Every exit of the server path goes through stop. It fills the report and sends text to the
    // status line. Only with showMessages and a non-empty box does it show box, which may differ
    // from the line: on Rejected the line holds the detail but the box only a short text.
    auto stop = [&](MailOutcome outcome, const QString& text, const QString& box, MessageKind kind) {
        report.outcome = outcome;
        report.status = text;
        status(text);
        if (showMessages && !box.isEmpty()) m_context.messages.show(kind, box);
        return report;
    };

    const MailMessage m = wiadomosc(form);

    if (const QString problem = recipientsProblem(m.recipients); !problem.isEmpty())
        return stop(MailOutcome::NotSent, problem, problem, MessageKind::Error);
    if (!envelopeAddress(m.fromAddress.trimmed())) {
        const QString text = QStringLiteral("Niepoprawny adres nadawcy w ustawieniach poczty: %1").arg(m.fromAddress);
        return stop(MailOutcome::NotSent, text, text, MessageKind::Error);
    }
    // A named user without a password stops before any connection. With no user, an empty password
    // is accepted.
    if (!m_settings.user.isEmpty() && password.isEmpty()) {
        const QString text = QStringLiteral("Nie podano hasła do serwera poczty.");
        return stop(MailOutcome::NotSent, text, text, MessageKind::Error);
    }
    const MimeRendering rendering = renderMime(m, MimePurpose::Send);
    if (!rendering.ok()) return stop(MailOutcome::NotSent, rendering.error, rendering.error, MessageKind::Error);

    // A port given through setProgress takes precedence over the context's.
    ProgressPort& progress = m_progress ? *m_progress : m_context.progress;
    MailSender sender(m_settings);
    sender.setStatus(m_status);
    sender.setStep([&progress] { progress.Postep(); });
    sender.setAbort(&m_przerwij);
    // The stop flag is cleared just before the send, so a przerwij left over from an earlier send
    // cannot stop this one.
    m_przerwij = false;
    m_sending = true;
    // One step for each started 64 KiB of the rendered message, at least one: 150000 bytes gives 3
    // steps.
    progress.Start(QStringLiteral("Wysyłanie poczty"), MailSender::progressSteps(rendering.bytes.size()));
    const MailResult result = sender.send(m.fromAddress, m.recipients, rendering.bytes, password);
    progress.Stop();
    m_sending = false;
    switch (result.outcome) {
    case MailOutcome::Sent:
        return stop(result.outcome, QStringLiteral("Wysłano poprawnie."), QStringLiteral("Wysłano poprawnie."),
                    MessageKind::Information);
    case MailOutcome::Rejected:
        return stop(result.outcome, QStringLiteral("Błąd wysyłania: %1").arg(result.detail),
                    QStringLiteral("Błąd wysyłania."), MessageKind::Error);
    case MailOutcome::ConnectionFailed:
        return stop(result.outcome, result.detail,
                    QStringLiteral("Błąd połączenia z serwerem poczty %1:\n%2").arg(m_settings.host, result.detail),
                    MessageKind::Error);
    // When the whole message had already gone out, the user is told the server may still have
    // accepted it.
    case MailOutcome::Interrupted: {
        const QString text = result.wholeMessageOut
                                 ? QStringLiteral("Wysyłanie przerwane. Serwer otrzymał już całą wiadomość i mógł ją przyjąć.")
                                 : QStringLiteral("Wysyłanie przerwane.");
        return stop(result.outcome, text, text, MessageKind::Warning);
    }
    // NotSent, like any outcome not listed, falls through to show the sender's own detail in both
    // the line and the box.
    case MailOutcome::NotSent:
        break;
    }
    return stop(result.outcome, result.detail, result.detail, MessageKind::Error);
}

MailReport MailDispatch::toFile(const MailForm& form, bool showMessages)
{
    MailReport report;
    auto tell = [&](const QString& text, MessageKind kind) {
        report.status = text;
        status(text);
        if (showMessages) m_context.messages.show(kind, text);
        return report;
    };

    const MailMessage m = wiadomosc(form);
    // Rendered as a draft rather than for sending. A failed rendering writes nothing and leaves
    // report.file empty.
    const MimeRendering rendering = renderMime(m, MimePurpose::Draft);
    if (!rendering.ok()) return tell(rendering.error, MessageKind::Error);

    // Written beside and renamed over the old file, so a failed write never leaves half a message.
    const QString path = messageFile();
    QSaveFile file(path);
    // Each step must succeed, and a short write counts as a failure. An uncommitted QSaveFile
    // drops its temporary file, so the old message stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(rendering.bytes) != rendering.bytes.size() || !file.commit())
        return tell(QStringLiteral("Nie można zapisać pliku wiadomości %1: %2").arg(QDir::toNativeSeparators(path),
                                                                                    file.errorString()),
                    MessageKind::Error);
    // The file exists from here, so report.file is set even if opening fails. viaServer stays
    // false, so rezultat keeps the window's earlier result.
    report.file = path;
    report.outcome = MailOutcome::NotSent;
    // A missing shellOpen hook counts as a failed open.
    if (!m_context.shellOpen || !m_context.shellOpen(path))
        return tell(QStringLiteral("Nie można otworzyć pliku wiadomości %1 programem pocztowym.")
                        .arg(QDir::toNativeSeparators(path)),
                    MessageKind::Warning);
    // Success goes to the status line only and is never shown in a box, even with showMessages.
    report.status = QStringLiteral("Wiadomość zapisana w pliku %1").arg(QDir::toNativeSeparators(path));
    status(report.status);
    return report;
}

} // namespace dromak
