/*
 * Tests mail settings persistence and MailDispatch::wyslij against local servers. Settings are
 * read from and written to an INI QSettings store. With no host configured, wyslij writes a draft
 * email.eml and hands it to context->shellOpen; otherwise it speaks SMTP to a test server on
 * 127.0.0.1. The MailSending fixture records every shell open, builds server settings and a fixed
 * form, and writes attachments into the data directory. Tests check the MailReport outcome and
 * status, the boxes logged by d.port, the progress runs and what the server received. Several also
 * search files, statuses and boxes to confirm the password appears in none of them.
 */
#include "core/company/mail_dispatch.h"
#include "core/company/mail_settings.h"
#include "support/data_dir.h"
#include "support/silent_smtp_server.h"
#include "support/smtp_test_server.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace dromak;
using dromak::testing::closedPort;
using dromak::testing::DataDir;
using dromak::testing::parseMessageFile;
using dromak::testing::SilentSmtpServer;
using dromak::testing::SmtpTestServer;

namespace {

// The password contains a non-ASCII letter, so the checks below search for both its UTF-8 and its
// Latin-1 bytes.
const QString kPassword = QStringLiteral("Tajne-Hasło-8152");

// Returns an empty array when the file cannot be opened, which the isEmpty assertions then report
// as a failure.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Flattens a JSON array of strings into a list; anything that is not an array yields an empty
// list.
QStringList strings(const QJsonValue& v)
{
    QStringList result;
    for (const QJsonValue& e : v.toArray()) result << e.toString();
    return result;
}

class MailSending : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = &d.context();
        // Replacing shellOpen keeps a real viewer from starting. openResult lets a test make the
        // open fail.
        context->shellOpen = [this](const QString& file) {
            opened << file;
            return openResult;
        };
    }

    // With no user set, the dispatch attempts no login; TLS is off unless a test asks for it.
    MailSettings server(int port, MailTls tls = MailTls::None) const
    {
        MailSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.tls = tls;
        s.senderAddress = QStringLiteral("biuro@firma.pl");
        s.senderName = QStringLiteral("Biuro Łódź");
        return s;
    }

    MailForm form(const QString& attachment = {}) const
    {
        // The recipient field ends with a semicolon and the copy field has surrounding spaces.
        // Tests expect exactly three clean recipients, so the trailing empty entry is dropped and
        // the spaces trimmed.
        return MailForm{QStringLiteral("jan@example.pl; ewa@example.pl;"), QStringLiteral(" kopia@firma.pl "),
                        QStringLiteral("Rozliczenie za marzec – ewidencja przebiegu"),
                        QStringLiteral("Dzień dobry,\nprzesyłam ewidencję.\nZażółć gęślą jaźń.\n"), attachment};
    }

    QString attachment(const QByteArray& data, const QString& name = QStringLiteral("ewidencja_marzec.pdf"))
    {
        const QString path = d.file(name);
        QFile f(path);
        // EXPECT rather than ASSERT, since this helper returns a value. A failed open is reported
        // and the missing file then shows up in the test that uses it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    DataDir d;
    // Points into d, so it is valid only while the fixture, and with it d, is alive.
    AppContext* context = nullptr;
    QStringList opened;
    bool openResult = true;
};

QByteArray sampleBytes(int size)
{
    QByteArray data(size, '\0');
    // The i / 256 term shifts the pattern in each block of 256 bytes, so a chunk copied to the
    // wrong place would not match by chance.
    for (int i = 0; i < size; ++i) data[i] = char((i * 7 + i / 256) & 0xff);
    return data;
}

} // namespace

TEST(MailSettingsStore, ReadsTheServerAndNeverAPassword)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("POCZTA.conf"));
    {
        QSettings store(path, QSettings::IniFormat);
        store.setValue(QStringLiteral("messageDir"), QStringLiteral("/tmp/poczta"));
    }
    {
        QSettings store(path, QSettings::IniFormat);
        // A store with only messageDir yields no valid server but still carries the draft
        // directory.
        const MailSettings none = MailSettings::load(store);
        EXPECT_FALSE(none.valid());
        EXPECT_TRUE(none.user.isEmpty() && none.senderAddress.isEmpty() && none.copyAddress.isEmpty());
        EXPECT_EQ(none.messageDir, QStringLiteral("/tmp/poczta")); // used exactly when there is no server
    }

    struct Case {
        QString port, tls;
        int expectedPort;
        MailTls expectedTls;
    };
    // From these rows: an empty or unparsable port falls back to 25, or to 465 for "smtps". "none"
    // turns TLS off, "smtps" and "SSL" select implicit TLS, and any other text, the empty one
    // included, selects STARTTLS.
    const Case cases[] = {
        {QString(), QString(), 25, MailTls::StartTls}, {QStringLiteral("587"), QStringLiteral("starttls"), 587, MailTls::StartTls},
        {QStringLiteral("abc"), QStringLiteral("none"), 25, MailTls::None}, {QString(), QStringLiteral("smtps"), 465, MailTls::Implicit},
        {QStringLiteral("2525"), QStringLiteral("SSL"), 2525, MailTls::Implicit}, {QStringLiteral("25"), QStringLiteral("cokolwiek"), 25, MailTls::StartTls},
    };
    for (const Case& c : cases) {
        QSettings store(path, QSettings::IniFormat);
        store.setValue(QStringLiteral("host"), QStringLiteral(" smtp.firma.pl "));
        store.setValue(QStringLiteral("port"), c.port);
        store.setValue(QStringLiteral("tls"), c.tls);
        const MailSettings s = MailSettings::load(store);
        EXPECT_TRUE(s.valid());
        EXPECT_EQ(s.host, QStringLiteral("smtp.firma.pl"));
        EXPECT_EQ(s.port, c.expectedPort) << c.port.toStdString();
        EXPECT_EQ(s.tls, c.expectedTls) << c.tls.toStdString();
    }

    MailSettings s;
    s.host = QStringLiteral("smtp.firma.pl");
    s.user = QStringLiteral("biuro");
    s.copyAddress = QStringLiteral("kopia@firma.pl");
    s.tls = MailTls::Implicit;
    s.port = 465;
    {
        QSettings store(dir.filePath(QStringLiteral("zapis.conf")), QSettings::IniFormat);
        s.save(store);
        const MailSettings back = MailSettings::load(store);
        EXPECT_EQ(back.user, s.user);
        EXPECT_EQ(back.copyAddress, s.copyAddress);
        EXPECT_EQ(back.tls, MailTls::Implicit);
        EXPECT_EQ(back.port, 465);
        // Joining all key names and searching case-insensitively catches any key that would hold a
        // password, whatever its spelling.
        EXPECT_FALSE(store.allKeys().join(u' ').contains(QStringLiteral("pass"), Qt::CaseInsensitive));
    }
}

TEST_F(MailSending, WithoutServerWritesTheDraftOverTheOldOneAndOpensIt)
{
    const QString eml = d.file(QStringLiteral("email.eml"));
    {
        QFile old(eml);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // A stale draft is written first, so the test can show that the new draft replaces it.
        old.write("stara wiadomość, dłuższa niż nowa? nie, ale inna");
    }
    const QByteArray data = sampleBytes(5000);
    MailDispatch dispatch(*context, MailSettings{});
    QStringList statuses;
    dispatch.setStatus([&](const QString& s) { statuses << s; });
    const MailReport report = dispatch.wyslij(form(attachment(data)), {}, false);

    EXPECT_FALSE(report.viaServer);
    // For the draft path this call returns 7. The server tests below give 1 after a successful
    // send and 7 after every failure, whatever the argument.
    EXPECT_EQ(report.rezultat(7), 7);
    EXPECT_EQ(report.file, eml);
    EXPECT_EQ(opened, QStringList{eml});
    EXPECT_TRUE(d.port.log().isEmpty());
    EXPECT_EQ(statuses.last(), QStringLiteral("Wiadomość zapisana w pliku ") + eml);
    // Only the message itself is left: the temporary file went into its place.
    EXPECT_EQ(QDir(d.path()).entryList({QStringLiteral("email*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("email.eml")});

    const QByteArray bytes = readAll(eml);
    // The X-Unsent header marks the file as a draft; the server test checks that a sent message
    // does not carry it.
    EXPECT_TRUE(bytes.contains("\r\nX-Unsent: 1\r\n"));
    const QJsonObject read = parseMessageFile(eml);
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(strings(read[QStringLiteral("to")]),
              (QStringList{QStringLiteral("jan@example.pl"), QStringLiteral("ewa@example.pl"), QStringLiteral("kopia@firma.pl")}));
    EXPECT_EQ(read[QStringLiteral("subject")].toString(), form().temat);
    EXPECT_EQ(read[QStringLiteral("body")].toString(), form().tresc);
    const QJsonArray att = read[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(att.size(), 1);
    EXPECT_EQ(QByteArray::fromBase64(att[0].toObject()[QStringLiteral("data")].toString().toLatin1()), data);
}

TEST_F(MailSending, DraftGoesToTheConfiguredDirectoryAndAFailureIsTold)
{
    QTemporaryDir target;
    MailSettings s;
    s.messageDir = target.path(); // without the final "/"
    MailDispatch dispatch(*context, s);
    // A messageDir without a trailing slash still gets the separator before the file name.
    EXPECT_EQ(dispatch.messageFile(), target.path() + QStringLiteral("/email.eml"));

    // Making the open fail must produce a warning box, while the draft stays on disk.
    openResult = false;
    const MailReport opened1 = dispatch.wyslij(form(), {}, true);
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("email.eml"))));
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Warning);
    EXPECT_TRUE(d.port.log()[0].message.text.contains(QStringLiteral("Nie można otworzyć pliku wiadomości")));

    // A directory that does not exist: nothing opened, the user told why.
    d.port.clear();
    opened.clear();
    s.messageDir = target.filePath(QStringLiteral("nie/ma"));
    MailDispatch broken(*context, s);
    const MailReport r = broken.wyslij(form(), {}, true);
    EXPECT_TRUE(r.file.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_TRUE(d.port.log()[0].message.text.startsWith(QStringLiteral("Nie można zapisać pliku wiadomości")));
}

TEST_F(MailSending, MissingAttachmentStopsBothWaysBeforeAnything)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.error().isEmpty()) << smtp.error().toStdString();
    const QString missing = d.file(QStringLiteral("nie_ma.pdf"));
    const QString text = QStringLiteral("Nie ma pliku załącznika: ") + missing;

    MailDispatch toFile(*context, MailSettings{});
    // With no host, a missing attachment only sets the status. Neither a file nor a box appears,
    // and nothing is opened.
    const MailReport draft = toFile.wyslij(form(missing), {}, false);
    EXPECT_EQ(draft.status, text);
    EXPECT_FALSE(QFile::exists(d.file(QStringLiteral("email.eml"))));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(d.port.log().isEmpty()); // no sender object, no box

    MailDispatch toServer(*context, server(smtp.port()));
    // With a server, the same check stops the send before connecting and shows the status text as
    // the only box.
    const MailReport sent = toServer.wyslij(form(missing), {}, true);
    EXPECT_EQ(sent.outcome, MailOutcome::NotSent);
    EXPECT_EQ(sent.rezultat(1), 7);
    EXPECT_EQ(d.port.texts(), QStringList{text});
    EXPECT_TRUE(smtp.messages().isEmpty());
}

TEST_F(MailSending, ServerGetsRecipientsSubjectBodyAndAttachment)
{
    SmtpTestServer smtp(SmtpTestServer::Options().login(QStringLiteral("biuro"), kPassword));
    ASSERT_TRUE(smtp.error().isEmpty()) << smtp.error().toStdString();
    MailSettings s = server(smtp.port());
    s.user = QStringLiteral("biuro");
    // 700 KiB, big enough that the send is split into several progress steps.
    const QByteArray data = sampleBytes(700 * 1024); // large enough to show progress
    const QString name = QStringLiteral("Ewidencja przebiegu – marzec.pdf");

    MailDispatch dispatch(*context, s);
    QStringList statuses;
    dispatch.setStatus([&](const QString& text) { statuses << text; });
    const MailReport report = dispatch.wyslij(form(attachment(data, name)), kPassword, true);

    EXPECT_EQ(report.outcome, MailOutcome::Sent) << report.status.toStdString();
    EXPECT_EQ(report.rezultat(7), 1);
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Information);
    EXPECT_EQ(d.port.log()[0].message.text, QStringLiteral("Wysłano poprawnie."));
    // The status sequence starts with an empty string, then reports connecting, sending and
    // success; the password never appears in any of them.
    EXPECT_EQ(statuses, (QStringList{QString(), QStringLiteral("Łączenie z serwerem 127.0.0.1"),
                                     QStringLiteral("Wysyłanie..."), QStringLiteral("Wysłano poprawnie.")}));
    ASSERT_EQ(d.progress.runs().size(), 1);
    // The single progress run must reach its maximum and be stopped once the send ends.
    EXPECT_EQ(d.progress.runs()[0].steps, d.progress.runs()[0].maximum);
    EXPECT_TRUE(d.progress.runs()[0].stopped);

    const QList<QJsonObject> got = smtp.messages();
    ASSERT_EQ(got.size(), 1);
    const QJsonObject& m = got[0];
    EXPECT_EQ(m[QStringLiteral("mail_from")].toString(), QStringLiteral("biuro@firma.pl"));
    EXPECT_EQ(m[QStringLiteral("login")].toString(), QStringLiteral("biuro"));
    EXPECT_EQ(strings(m[QStringLiteral("rcpt_tos")]),
              (QStringList{QStringLiteral("jan@example.pl"), QStringLiteral("ewa@example.pl"), QStringLiteral("kopia@firma.pl")}));
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), form().temat);
    EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("Biuro Łódź <biuro@firma.pl>"));
    EXPECT_EQ(m[QStringLiteral("body")].toString(), form().tresc);
    EXPECT_EQ(m[QStringLiteral("defects")].toArray().size(), 0);
    const QJsonArray att = m[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(att.size(), 1);
    EXPECT_EQ(att[0].toObject()[QStringLiteral("filename")].toString(), name);
    EXPECT_EQ(QByteArray::fromBase64(att[0].toObject()[QStringLiteral("data")].toString().toLatin1()), data);
    const QByteArray raw = smtp.raw(1);
    EXPECT_TRUE(raw.contains("\r\nX-Priority: 3\r\n"));
    EXPECT_FALSE(raw.contains("X-Unsent"));
    EXPECT_FALSE(raw.contains(kPassword.toUtf8()));
    for (const QString& t : statuses) EXPECT_FALSE(t.contains(kPassword));
}

TEST_F(MailSending, PasswordIsNeverWritten)
{
    // A login refused, a draft written and the settings saved: the password is in none of them.
    SmtpTestServer smtp(SmtpTestServer::Options().login(QStringLiteral("biuro"), QStringLiteral("inne")));
    ASSERT_TRUE(smtp.error().isEmpty()) << smtp.error().toStdString();
    MailSettings s = server(smtp.port());
    s.user = QStringLiteral("biuro");
    // The server expects a different password, so the login is refused. The box and the status
    // name the host but not the password.
    const MailReport refused = MailDispatch(*context, s).wyslij(form(), kPassword, true);
    EXPECT_EQ(refused.outcome, MailOutcome::ConnectionFailed);
    EXPECT_EQ(refused.rezultat(1), 7);
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_TRUE(d.port.log()[0].message.text.startsWith(QStringLiteral("Błąd połączenia z serwerem poczty 127.0.0.1:\n")));
    EXPECT_FALSE(d.port.log()[0].message.text.contains(kPassword));
    EXPECT_FALSE(refused.status.contains(kPassword));
    EXPECT_TRUE(smtp.messages().isEmpty());

    // Without a password a named user cannot log in: nothing is tried.
    const MailReport noPassword = MailDispatch(*context, s).wyslij(form(), {}, false);
    EXPECT_EQ(noPassword.outcome, MailOutcome::NotSent);
    EXPECT_EQ(noPassword.status, QStringLiteral("Nie podano hasła do serwera poczty."));

    const QString conf = d.file(QStringLiteral("POCZTA.conf"));
    {
        QSettings store(conf, QSettings::IniFormat);
        s.save(store);
    }
    // Clearing the host forces the draft path, so the check can confirm the password never reaches
    // the draft file either.
    MailSettings draftSettings = s;
    draftSettings.host.clear();
    const MailReport draft = MailDispatch(*context, draftSettings).wyslij(form(), kPassword, false);
    ASSERT_FALSE(draft.file.isEmpty());
    for (const QString& file : {conf, draft.file}) {
        const QByteArray bytes = readAll(file);
        ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
        EXPECT_FALSE(bytes.contains(kPassword.toUtf8())) << file.toStdString();
        EXPECT_FALSE(bytes.contains(kPassword.toLatin1())) << file.toStdString();
    }
}

TEST_F(MailSending, RefusedRecipientIsASendFailure)
{
    SmtpTestServer smtp(SmtpTestServer::Options().rejecting(QStringLiteral("ewa@example.pl")));
    ASSERT_TRUE(smtp.error().isEmpty()) << smtp.error().toStdString();
    // The server refuses one recipient, so nothing is delivered and the outcome is Rejected, not
    // partly sent.
    const MailReport r = MailDispatch(*context, server(smtp.port())).wyslij(form(), {}, true);
    EXPECT_EQ(r.outcome, MailOutcome::Rejected);
    EXPECT_EQ(r.rezultat(1), 7);
    EXPECT_EQ(d.port.texts(), QStringList{QStringLiteral("Błąd wysyłania.")});
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
    EXPECT_TRUE(r.status.startsWith(QStringLiteral("Błąd wysyłania: "))) << r.status.toStdString();
    EXPECT_TRUE(smtp.messages().isEmpty());
}

TEST_F(MailSending, BadRecipientsAreRefusedBeforeConnecting)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.error().isEmpty()) << smtp.error().toStdString();
    struct Case {
        QString to, copy, status;
    };
    // Each form is refused before any connection is made. An empty entry between two semicolons,
    // no recipient at all, and an address holding a line break each get their own status.
    const Case cases[] = {
        {QStringLiteral("jan@example.pl;;ewa@example.pl"), {}, QStringLiteral("Pusty adres odbiorcy (dwa średniki obok siebie).")},
        {{}, {}, QStringLiteral("Nie podano adresu odbiorcy.")},
        {QStringLiteral("jan@example.pl"), QStringLiteral("kopia@firma.pl>\r\nRCPT TO:<obcy@zly.pl"),
         QStringLiteral("Niepoprawny adres odbiorcy: kopia@firma.pl>\r\nRCPT TO:<obcy@zly.pl")},
    };
    for (const Case& c : cases) {
        MailForm f = form();
        f.odbiorca = c.to;
        f.dw = c.copy;
        const MailReport r = MailDispatch(*context, server(smtp.port())).wyslij(f, {}, false);
        EXPECT_EQ(r.outcome, MailOutcome::NotSent);
        EXPECT_EQ(r.status, c.status);
    }
    // The last argument is false in this loop, so no box is expected, and the server receives
    // nothing.
    EXPECT_TRUE(d.port.log().isEmpty());
    EXPECT_TRUE(smtp.messages().isEmpty());
}

TEST_F(MailSending, NoConnectionGivesTheClientsErrorAndNoPlainTextFallBack)
{
    const int port = closedPort();
    ASSERT_GT(port, 0);
    // closedPort gives a port with no listener. The status carries the client's connect error and
    // the port number.
    const MailReport refused = MailDispatch(*context, server(port)).wyslij(form(), {}, false);
    EXPECT_EQ(refused.outcome, MailOutcome::ConnectionFailed);
    EXPECT_EQ(refused.rezultat(1), 7);
    EXPECT_TRUE(refused.status.contains(QString::number(port))) << refused.status.toStdString();
    EXPECT_TRUE(refused.status.contains(QStringLiteral("connect"), Qt::CaseInsensitive)) << refused.status.toStdString();
    EXPECT_TRUE(d.port.log().isEmpty());

    // A server without STARTTLS, or without TLS at all, never gets the message in plain text.
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.error().isEmpty()) << smtp.error().toStdString();
    // The plain test server offers no TLS. Both TLS modes must fail to connect rather than fall
    // back to sending in clear text.
    for (const MailTls tls : {MailTls::StartTls, MailTls::Implicit}) {
        const MailReport r = MailDispatch(*context, server(smtp.port(), tls)).wyslij(form(), {}, true);
        EXPECT_EQ(r.outcome, MailOutcome::ConnectionFailed) << r.status.toStdString();
        EXPECT_FALSE(r.status.isEmpty());
    }
    EXPECT_TRUE(smtp.messages().isEmpty());
    // In the shown cases a box appears only when the last argument of wyslij is true; here that
    // gives one error box per TLS mode.
    ASSERT_EQ(d.port.log().size(), 2);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
}

TEST_F(MailSending, TlsServerIsUsedOnlyWithATrustedCertificate)
{
    for (const MailTls tls : {MailTls::StartTls, MailTls::Implicit}) {
        SCOPED_TRACE(tlsName(tls).toStdString());
        SmtpTestServer smtp(SmtpTestServer::Options().login(QStringLiteral("biuro"), kPassword).withTls(tlsName(tls)));
        ASSERT_TRUE(smtp.error().isEmpty()) << smtp.error().toStdString();
        MailSettings s = server(smtp.port(), tls);
        s.user = QStringLiteral("biuro");

        // A certificate nobody vouches for ends the connection before the login.
        const MailReport untrusted = MailDispatch(*context, s).wyslij(form(), kPassword, false);
        EXPECT_EQ(untrusted.outcome, MailOutcome::ConnectionFailed);
        EXPECT_TRUE(untrusted.status.contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
            << untrusted.status.toStdString();
        EXPECT_TRUE(smtp.messages().isEmpty());

        // Trusting the test certificate through caFile is what lets the same server be used for a
        // successful send.
        s.caFile = dromak::testing::testCertificate();
        const MailReport trusted = MailDispatch(*context, s).wyslij(form(), kPassword, false);
        EXPECT_EQ(trusted.outcome, MailOutcome::Sent) << trusted.status.toStdString();
        ASSERT_EQ(smtp.messages().size(), 1);
        EXPECT_EQ(smtp.messages()[0][QStringLiteral("login")].toString(), QStringLiteral("biuro"));
        EXPECT_EQ(smtp.messages()[0][QStringLiteral("subject")].toString(), form().temat);
    }
}

TEST_F(MailSending, SilentServerIsInterruptedWithinASecondAndNothingCountsAsSent)
{
    using Clock = std::chrono::steady_clock;
    const QString connecting = QStringLiteral("Łączenie z serwerem 127.0.0.1");
    const QString interrupted = QStringLiteral("Wysyłanie przerwane.");
    const QString afterData = QStringLiteral("Wysyłanie przerwane. Serwer otrzymał już całą wiadomość i mógł ją przyjąć.");
    struct Case {
        SilentSmtpServer::Until until;
        QStringList statuses;
    };
    // The silent server stops answering either right after the connection or after the whole
    // message, and the two cases differ in their final status. After the data the status warns
    // that the server may already have accepted the message.
    const Case cases[] = {
        {SilentSmtpServer::Until::Connected, {QString(), connecting, interrupted}},
        {SilentSmtpServer::Until::EndOfData, {QString(), connecting, QStringLiteral("Wysyłanie..."), afterData}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.until));
        d.port.clear();
        d.progress.clear();
        SilentSmtpServer silent(c.until);
        ASSERT_GT(silent.port(), 0);
        MailDispatch dispatch(*context, server(silent.port()));
        QStringList statuses;
        dispatch.setStatus([&](const QString& text) { statuses << text; });

        // Stopped from another thread once the client waits for an answer that never comes.
        Clock::time_point askedAt{};
        // The stop comes from a second thread once the server has gone quiet, because wyslij
        // blocks the calling thread. The 20-second wait bounds a test whose server never reaches
        // silence.
        std::thread user([&] {
            if (!silent.waitUntilSilent(20000)) return;
            askedAt = Clock::now();
            dispatch.przerwij();
        });
        const MailReport r = dispatch.wyslij(form(), {}, true);
        const Clock::time_point endedAt = Clock::now();
        user.join();

        ASSERT_TRUE(silent.silent());
        // Measured from the stop request to the return of wyslij, this bounds how long an
        // interrupt takes to take effect.
        EXPECT_LT(endedAt - askedAt, std::chrono::milliseconds(2500));
        EXPECT_EQ(r.outcome, MailOutcome::Interrupted);
        EXPECT_EQ(r.rezultat(1), 7);
        EXPECT_EQ(statuses, c.statuses);
        ASSERT_EQ(d.port.log().size(), 1);
        EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Warning);
        EXPECT_EQ(d.port.log()[0].message.text, c.statuses.last());
        ASSERT_EQ(d.progress.runs().size(), 1);
        EXPECT_TRUE(d.progress.runs()[0].stopped);
        EXPECT_FALSE(dispatch.sending());
        // The server must see the connection close, so an interrupted send leaves no open socket
        // behind.
        EXPECT_TRUE(silent.waitUntilHungUp(5000)); // the connection does not outlive the send
    }

    // A stop asked for while nothing is being sent does not hold over to the next send.
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.error().isEmpty()) << smtp.error().toStdString();
    MailDispatch dispatch(*context, server(smtp.port()));
    // A stop requested while nothing is sending must be forgotten, so the next send still
    // completes and delivers one message.
    dispatch.przerwij();
    EXPECT_EQ(dispatch.wyslij(form(), {}, false).outcome, MailOutcome::Sent);
    EXPECT_EQ(smtp.messages().size(), 1);
}
