#pragma once

#include "core/company/mail_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace dromak {

enum class MailOutcome {
    Sent,             // the server took the message
    Rejected,         // connected, but the server refused the message or the transfer broke off
    ConnectionFailed, // no usable connection: host, port, TLS, certificate or login
    NotSent,          // stopped before the server was asked (bad address, no password, ...)
    Interrupted,      // the user stopped the send before the server said it took the message
};

struct MailResult {
    MailOutcome outcome = MailOutcome::NotSent;
    QString detail; // the client's own error text, or our reason for not sending
    // Interrupted after the whole message had gone out: the server may have taken it all the same.
    bool wholeMessageOut = false;
};

// One SMTP transaction over libcurl: connects as the settings say (STARTTLS required unless the
// settings choose plain text or smtps; certificates always checked against the system's store),
// logs in when a user is set, hands over the rendered message and disconnects. The password is
// used for this call only and never leaves it.
//
// The transaction runs on a thread of its own, so a server that keeps silent never freezes the
// caller: while it waits, the caller's event loop runs (when it has one) and the abort flag can
// end the send within about a second.
class MailSender {
public:
    explicit MailSender(MailSettings settings);

    // Told "Łączenie z serwerem …" and "Wysyłanie..." as the transaction goes on.
    void setStatus(std::function<void(const QString&)> status) { m_status = std::move(status); }
    // Told once for every block of the message handed over: progressSteps() times in all.
    void setStep(std::function<void()> step) { m_step = std::move(step); }
    // Once the flag is set (from any thread) the transaction is abandoned and reported Interrupted.
    void setAbort(const std::atomic<bool>* abort) { m_abort = abort; }

    [[nodiscard]] static int progressSteps(qsizetype messageSize);

    // Returns when the transaction is over. The status and step callbacks run on the calling
    // thread, in the order the transaction reached them.
    [[nodiscard]] MailResult send(const QString& from, const QStringList& recipients, const QByteArray& message,
                                  const QString& password) const;

private:
    // The transaction itself, on the sending thread; tells through the given callbacks.
    [[nodiscard]] MailResult transact(const QString& from, const QStringList& recipients, const QByteArray& message,
                                      const QString& password, const std::function<void(const QString&)>& status,
                                      const std::function<void()>& step, const std::atomic<bool>& ending) const;

    MailSettings m_settings;
    std::function<void(const QString&)> m_status;
    std::function<void()> m_step;
    const std::atomic<bool>* m_abort = nullptr;
};

} // namespace dromak
