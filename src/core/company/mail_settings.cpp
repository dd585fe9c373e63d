/*
 * Maps MailSettings to and from a QSettings store under fixed keys. load reads the strings and
 * turns the TLS name and the port text into typed values, and save writes every field back, the
 * TLS mode by its name, then syncs. portNumber and tlsFromName fall back to defaults, so a store
 * that is empty or edited by hand still yields a connection mode and a port.
 */
#include "core/company/mail_settings.h"

#include <QSettings>

namespace dromak {

namespace {

const QString kHost = QStringLiteral("host");
const QString kPort = QStringLiteral("port");
const QString kUser = QStringLiteral("user");
const QString kSender = QStringLiteral("senderAddress");
const QString kSenderName = QStringLiteral("senderName");
const QString kCopy = QStringLiteral("copyAddress");
const QString kTls = QStringLiteral("tls");
const QString kCaFile = QStringLiteral("caFile");
const QString kMessageDir = QStringLiteral("messageDir");

} // namespace

int portNumber(const QString& text, MailTls tls)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    // Only 1 to 65535 is taken. For example " 587 " gives 587, while "0", "70000" or "abc" give
    // 465 for Implicit and 25 otherwise.
    if (ok && port > 0 && port < 65536) return port;
    return tls == MailTls::Implicit ? 465 : 25;
}

QString tlsName(MailTls tls)
{
    switch (tls) {
    case MailTls::None: return QStringLiteral("none");
    case MailTls::StartTls: return QStringLiteral("starttls");
    case MailTls::Implicit: return QStringLiteral("smtps");
    }
    // Reached only for a value outside the three enumerators; it is written as STARTTLS.
    return QStringLiteral("starttls");
}

MailTls tlsFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == u"none") return MailTls::None;
    // "ssl" and "tls" both mean TLS from the first byte, not STARTTLS.
    if (n == u"smtps" || n == u"ssl" || n == u"tls") return MailTls::Implicit;
    return MailTls::StartTls;
}

MailSettings MailSettings::load(QSettings& store)
{
    MailSettings s;
    // The directory serves exactly when there is no server, so it is read either way.
    s.messageDir = store.value(kMessageDir).toString();
    s.host = store.value(kHost).toString().trimmed();
    // Without a host the remaining fields keep their defaults: StartTls, port 25 and empty texts.
    if (s.host.isEmpty()) return s;
    s.tls = tlsFromName(store.value(kTls).toString());
    // The port is read after the TLS mode because its fallback depends on it.
    s.port = portNumber(store.value(kPort).toString(), s.tls);
    s.user = store.value(kUser).toString();
    s.senderAddress = store.value(kSender).toString().trimmed();
    s.senderName = store.value(kSenderName).toString();
    s.copyAddress = store.value(kCopy).toString();
    s.caFile = store.value(kCaFile).toString();
    return s;
}

MailSettings MailSettings::loadUser()
{
    QSettings store(QStringLiteral("KV"), QStringLiteral("POCZTA"));
    return load(store);
}

void MailSettings::save(QSettings& store) const
{
    store.setValue(kHost, host);
    store.setValue(kPort, port);
    store.setValue(kUser, user);
    store.setValue(kSender, senderAddress);
    store.setValue(kSenderName, senderName);
    store.setValue(kCopy, copyAddress);
    store.setValue(kTls, tlsName(tls));
    store.setValue(kCaFile, caFile);
    store.setValue(kMessageDir, messageDir);
    // Flushes to the backing store at once rather than when the store is destroyed.
    store.sync();
}

} // namespace dromak
