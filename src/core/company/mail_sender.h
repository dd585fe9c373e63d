#pragma once

#include "core/company/mail_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace dromak {

class ProgressPort;

enum class MailOutcome {
    Sent,             // the server took the message
    Rejected,         // connected, but the server refused the message or the transfer broke off
    ConnectionFailed, // no usable connection: host, port, TLS, certificate or login
    NotSent,          // stopped before the server was asked (bad address, no password, ...)
};

struct MailResult {
    MailOutcome outcome = MailOutcome::NotSent;
    QString detail; // the client's own error text, or our reason for not sending
};

// One SMTP transaction over libcurl: connects as the settings say (STARTTLS required unless the
// settings choose plain text or smtps; certificates always checked against the system's store),
// logs in when a user is set, hands over the rendered message and disconnects. The password is
// used for this call only and never leaves it.
class MailSender {
public:
    explicit MailSender(MailSettings settings);

    // Told "Łączenie z serwerem …" and "Wysyłanie..." as the transaction goes on.
    void setStatus(std::function<void(const QString&)> status) { m_status = std::move(status); }
    // Shows the upload of a large message.
    void setProgress(ProgressPort* progress) { m_progress = progress; }

    [[nodiscard]] MailResult send(const QString& from, const QStringList& recipients, const QByteArray& message,
                                  const QString& password) const;

private:
    MailSettings m_settings;
    std::function<void(const QString&)> m_status;
    ProgressPort* m_progress = nullptr;
};

} // namespace dromak
