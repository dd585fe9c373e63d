#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace dromak::testing {

// A real SMTP server on 127.0.0.1 (tests/support/smtp_server.py under Debian's python3 with
// aiosmtpd) for the lifetime of the object. Every message it takes is kept with its envelope
// and with what Python's own mail parser reads from it.
class SmtpTestServer {
public:
    struct Options {
        QString user;     // non-empty: a login with this user and password is required
        QString password;
        QString reject;   // a recipient the server refuses
        QString tls;      // "starttls" or "smtps": TLS with the certificate of testCertificate()

        Options& login(const QString& name, const QString& secret)
        {
            user = name;
            password = secret;
            return *this;
        }
        Options& rejecting(const QString& address)
        {
            reject = address;
            return *this;
        }
        Options& withTls(const QString& mode)
        {
            tls = mode;
            return *this;
        }
    };

    explicit SmtpTestServer(const Options& options);
    SmtpTestServer() : SmtpTestServer(Options{}) {}
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    // Empty when the server is listening; otherwise why it is not.
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] int port() const { return m_port; }

    // Messages taken so far, oldest first: "mail_from", "rcpt_tos", "login", "subject",
    // "from", "to", "body", "attachments" [{filename, content_type, data (base64)}],
    // "headers" [[name, value]] and "defects" (what the parser found wrong).
    [[nodiscard]] QList<QJsonObject> messages() const;
    // The raw data of message n (from 1) as it came over the wire.
    [[nodiscard]] QByteArray raw(int n) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

// What Python's mail parser reads from a message file (same fields as above, without the
// envelope); an empty object when it could not be run.
[[nodiscard]] QJsonObject parseMessageFile(const QString& path);

// The self-signed certificate of the test server (for 127.0.0.1); no system trusts it.
[[nodiscard]] QString testCertificate();

// A port on 127.0.0.1 that nothing listens on.
[[nodiscard]] int closedPort();

} // namespace dromak::testing
