#pragma once

#include <QString>

class QSettings;

namespace dromak {

// How the connection to the mail server is protected.
enum class MailTls {
    None,     // plain text, only when the user chose it
    StartTls, // plain connection upgraded by STARTTLS; refused when the server cannot
    Implicit, // TLS from the first byte ("smtps")
};

// Where the mail window takes its server from. The password is deliberately not part of it:
// it is asked for (or handed over) at sending and lives only in memory.
struct MailSettings {
    QString host;
    int port = 25;
    QString user;
    QString senderAddress;
    QString senderName;
    QString copyAddress;
    MailTls tls = MailTls::StartTls;
    // Certificates of a server with its own authority are checked against this file instead of
    // the system's store; empty: the system's store.
    QString caFile;
    // Directory for the message file written when no server is set; empty: the working directory.
    QString messageDir;

    // A server is configured: without a host every message goes to the message file.
    [[nodiscard]] bool valid() const { return !host.isEmpty(); }

    // Reads the values; a store without a host gives the server texts empty (not valid).
    [[nodiscard]] static MailSettings load(QSettings& store);
    // The user's own settings: organisation "KV", application "POCZTA" (on Linux the file
    // KV/POCZTA.conf in the user's config directory).
    [[nodiscard]] static MailSettings loadUser();
    void save(QSettings& store) const;
};

// The port text as a decimal number; anything else gives the protocol's default port.
[[nodiscard]] int portNumber(const QString& text, MailTls tls);

[[nodiscard]] QString tlsName(MailTls tls);
// "none", "starttls" or "smtps" (also "ssl", "tls"); anything else is STARTTLS, never plain text.
[[nodiscard]] MailTls tlsFromName(const QString& name);

} // namespace dromak
