/*
 * Runs a Python SMTP server script as a child process and reads back what it stored. The
 * constructor builds the command line from Options, starts the interpreter and waits for a "PORT
 * n" line on its standard output. When that line does not come, m_error says why. The script
 * writes each message as numbered .json and .eml files in the object's temporary directory, which
 * messages and raw read back. The destructor kills the process. The free functions locate the
 * support files, run the script's parse mode, and find a loopback port with nothing listening.
 */
#include "support/smtp_test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dromak::testing {

namespace {

// Debian's interpreter: the first python3 on PATH may be another one without aiosmtpd.
const QString kPython = QStringLiteral("/usr/bin/python3");

QString supportFile(const char* name)
{
    // Support files sit next to the test data directory, under DROMAK_TEST_DATA_DIR/../support;
    // cleanPath folds the "..".
    return QDir::cleanPath(QStringLiteral(DROMAK_TEST_DATA_DIR "/../support/") + QString::fromLatin1(name));
}

QString script()
{
    return supportFile("smtp_server.py");
}

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty object. So does text that is not a JSON object,
    // since object() of such a document is empty.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

SmtpTestServer::SmtpTestServer(const Options& options)
{
    QStringList args{script(), QStringLiteral("serve"), m_dir.path()};
    // Once a user is set, the password goes on the command line with it, even when it is empty.
    if (!options.user.isEmpty()) args << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
    if (!options.reject.isEmpty()) args << QStringLiteral("--reject") << options.reject;
    if (!options.tls.isEmpty())
        args << QStringLiteral("--tls") << options.tls << QStringLiteral("--cert") << testCertificate()
             << QStringLiteral("--key") << supportFile("smtp_test_key.pem");
    // What the server says on its error channel goes straight to the test's output; kept in a
    // pipe nobody reads it could fill and stop the server.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(kPython, args);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(kPython, m_process.errorString());
        return;
    }
    QByteArray out;
    const QDeadlineTimer deadline(15000);
    // Reads until a newline arrives, the deadline passes or the process stops. Each wait gets at
    // least 1 ms, because the remaining time can reach 0.
    while (!out.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        out += m_process.readAllStandardOutput();
    }
    const QList<QByteArray> words = out.trimmed().split(' ');
    // The output must be exactly two words. For example, "PORT 41017\n" trims and splits into
    // "PORT" and "41017"; anything else leaves m_port at 0 and sets the error.
    if (words.size() == 2 && words[0] == "PORT") m_port = words[1].toInt();
    if (m_port <= 0)
        m_error = QStringLiteral("the SMTP server did not start (python3-aiosmtpd missing?): %1").arg(QString::fromUtf8(out));
}

SmtpTestServer::~SmtpTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QList<QJsonObject> SmtpTestServer::messages() const
{
    QList<QJsonObject> result;
    // Files are numbered from 1 without gaps, and the first missing number ends the list. With no
    // messages the list is empty.
    for (int n = 1;; ++n) {
        const QString path = m_dir.filePath(QStringLiteral("%1.json").arg(n));
        if (!QFile::exists(path)) break;
        result << readJson(path);
    }
    return result;
}

QByteArray SmtpTestServer::raw(int n) const
{
    QFile f(m_dir.filePath(QStringLiteral("%1.eml").arg(n)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject parseMessageFile(const QString& path)
{
    QProcess p;
    p.start(kPython, {script(), QStringLiteral("parse"), path});
    // A timeout, a failed start or a non-zero exit gives an empty object, as does output that is
    // not a JSON object.
    if (!p.waitForFinished(15000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QString testCertificate()
{
    return supportFile("smtp_test_cert.pem");
}

int closedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    // Bound but never listening: a connection is refused at once.
    ::close(s);
    // 0 when the socket cannot be made or bound; otherwise a port that was free a moment ago and
    // now has no listener.
    return port;
}

} // namespace dromak::testing
