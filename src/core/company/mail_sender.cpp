#include "core/company/mail_sender.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QUrl>

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace dromak {

namespace {

constexpr qsizetype kProgressStep = 64 * 1024;

struct Transfer {
    const QByteArray* data = nullptr;
    qsizetype position = 0;
    const std::function<void()>* step = nullptr;
    qsizetype stepsDone = 0;
    // The envelope has begun: what fails from here on is the message's failure, not the
    // connection's.
    bool envelopeStarted = false;
    const std::function<void(const QString&)>* status = nullptr;
    const std::atomic<bool>* abort = nullptr;  // the user's
    const std::atomic<bool>* ending = nullptr; // the caller's event loop ended under the send
    curl_socket_t socket = CURL_SOCKET_BAD;

    [[nodiscard]] bool stopAsked() const { return (abort && abort->load()) || (ending && ending->load()); }
    // For libcurl's callbacks: once a stop is asked for, the connection is cut as well; libcurl
    // would otherwise say QUIT to a silent server and wait for its answer as long as for any other.
    [[nodiscard]] bool stopNow()
    {
        if (!stopAsked()) return false;
        if (socket != CURL_SOCKET_BAD) ::shutdown(socket, SHUT_RDWR);
        return true;
    }
};

int noteSocket(void* user, curl_socket_t socket, curlsocktype)
{
    static_cast<Transfer*>(user)->socket = socket;
    return CURL_SOCKOPT_OK;
}

int closeSocket(void* user, curl_socket_t socket)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->socket == socket) t->socket = CURL_SOCKET_BAD;
    return ::close(socket);
}

size_t readMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->stopNow()) return CURL_READFUNC_ABORT;
    const qsizetype left = t->data->size() - t->position;
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    if (n > 0) std::memcpy(buffer, t->data->constData() + t->position, size_t(n));
    t->position += n;
    // A step per block sent; the last, shorter block counts once it is all out.
    const qsizetype total = t->data->size();
    const qsizetype reached = t->position == total ? MailSender::progressSteps(total) : t->position / kProgressStep;
    for (; t->stepsDone < reached; ++t->stepsDone) (*t->step)();
    return size_t(n);
}

// libcurl calls this at least once a second, also while it waits for a silent server.
int checkStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->stopNow() ? 1 : 0;
}

// Only the command names are looked at; nothing the client says is kept (its AUTH line holds
// the password).
int watchCommands(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    static constexpr char kMailFrom[] = "MAIL FROM:";
    if (type == CURLINFO_HEADER_OUT && !t->envelopeStarted && size >= sizeof kMailFrom - 1 &&
        std::memcmp(data, kMailFrom, sizeof kMailFrom - 1) == 0) {
        t->envelopeStarted = true;
        (*t->status)(QStringLiteral("Wysyłanie..."));
    }
    return 0;
}

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QByteArray angled(const QString& address)
{
    return '<' + address.trimmed().toUtf8() + '>';
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Overwrites a secret before its memory goes back.
void wipe(QByteArray& secret)
{
    if (!secret.isEmpty()) {
        volatile char* p = secret.data();
        for (qsizetype i = 0; i < secret.size(); ++i) p[i] = 0;
    }
    secret.clear();
}

// What the sending thread tells the calling thread, kept in order until the calling thread runs
// it. The calling thread is woken through its event loop when it has one, else it blocks.
class Handover {
public:
    // Sending thread.
    void post(std::function<void()> item)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_items.push_back(std::move(item));
        }
        wake();
    }
    void finish(MailResult result)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_result = std::move(result);
            m_finished = true;
        }
        wake();
    }

    // Calling thread: runs what has come; true once the transaction is over and all it told has run.
    [[nodiscard]] bool runArrived()
    {
        for (;;) {
            std::function<void()> item;
            {
                const std::lock_guard lock(m_mutex);
                if (m_items.empty()) return m_finished;
                item = std::move(m_items.front());
                m_items.pop_front();
            }
            item();
        }
    }
    // Calling thread without an event loop: blocks until something has come.
    void waitForMore()
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [this] { return !m_items.empty() || m_finished; });
    }
    // Calling thread with an event loop: onArrived runs there whenever something has come.
    void wakeThrough(QObject* receiver, std::function<void()> onArrived)
    {
        m_receiver = receiver;
        m_onArrived = std::move(onArrived);
    }
    [[nodiscard]] MailResult result() const { return m_result; }

private:
    void wake()
    {
        m_arrived.notify_one();
        if (m_receiver) QMetaObject::invokeMethod(m_receiver, m_onArrived, Qt::QueuedConnection);
    }

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::function<void()>> m_items;
    bool m_finished = false;
    MailResult m_result;
    QObject* m_receiver = nullptr;
    std::function<void()> m_onArrived;
};

} // namespace

MailSender::MailSender(MailSettings settings)
    : m_settings(std::move(settings))
{
}

int MailSender::progressSteps(qsizetype messageSize)
{
    return int(std::max<qsizetype>(1, (messageSize + kProgressStep - 1) / kProgressStep));
}

MailResult MailSender::send(const QString& from, const QStringList& recipients, const QByteArray& message,
                            const QString& password) const
{
    Handover handover;
    std::atomic<bool> ending = false;
    // Declared after the handover, so it goes first and takes any wake-up still queued with it.
    QObject receiver;
    std::optional<QEventLoop> loop;
    bool over = false;
    if (QCoreApplication::instance()) {
        loop.emplace();
        handover.wakeThrough(&receiver, [&] {
            if (!over && handover.runArrived()) {
                over = true;
                loop->quit();
            }
        });
    }

    const std::function<void(const QString&)> status = [&](const QString& text) {
        if (m_status) handover.post([this, text] { m_status(text); });
    };
    const std::function<void()> step = [&] {
        if (m_step) handover.post([this] { m_step(); });
    };
    std::jthread sending([&] { handover.finish(transact(from, recipients, message, password, status, step, ending)); });

    if (loop && !over) {
        loop->exec();
        // The program is ending under the send: stop it and wait here for what is left.
        if (!over) ending = true;
    }
    while (!over) {
        handover.waitForMore();
        over = handover.runArrived();
    }
    sending.join();
    return handover.result();
}

MailResult MailSender::transact(const QString& from, const QStringList& recipients, const QByteArray& message,
                                const QString& password, const std::function<void(const QString&)>& status,
                                const std::function<void()>& step, const std::atomic<bool>& ending) const
{
    QUrl url;
    url.setScheme(m_settings.tls == MailTls::Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(m_settings.host);
    url.setPort(m_settings.port);
    if (!url.isValid() || url.host().isEmpty())
        return {MailOutcome::NotSent, QStringLiteral("Niepoprawna nazwa serwera poczty: %1").arg(m_settings.host)};

    initialiseCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return {MailOutcome::NotSent, QStringLiteral("Nie można uruchomić klienta poczty.")};
    CURL* c = curl.get();

    // Appending keeps the head of the list; on failure the list is left as it was.
    std::unique_ptr<curl_slist, ListDeleter> rcpt;
    for (const QString& r : recipients) {
        curl_slist* head = curl_slist_append(rcpt.get(), angled(r).constData());
        if (!head) return {MailOutcome::NotSent, QStringLiteral("Brak pamięci.")};
        if (!rcpt) rcpt.reset(head);
    }

    Transfer transfer;
    transfer.data = &message;
    transfer.status = &status;
    transfer.step = &step;
    transfer.abort = m_abort;
    transfer.ending = &ending;

    char error[CURL_ERROR_SIZE] = {};
    const QByteArray urlText = url.toEncoded();
    const QByteArray mailFrom = angled(from);
    QByteArray user = m_settings.user.toUtf8();
    QByteArray secret = password.toUtf8();

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // Certificates are always checked; a server that cannot do STARTTLS is refused, never used
    // in plain text, unless the user chose plain text.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = QFile::encodeName(m_settings.caFile);
    if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(m_settings.tls == MailTls::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, secret.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &watchCommands);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &checkStop);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, &noteSocket);
    curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &closeSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &transfer);
    // The connection ends with this handle, where the stop is still heard.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

    status(QStringLiteral("Łączenie z serwerem %1").arg(m_settings.host));
    const CURLcode code = curl_easy_perform(c);
    // The handle keeps its own copy of the password; it goes with the handle.
    curl.reset();
    wipe(secret);

    if (code == CURLE_OK) return {MailOutcome::Sent, {}};
    if (transfer.stopAsked())
        return {MailOutcome::Interrupted, {}, transfer.envelopeStarted && transfer.position == message.size()};
    const QString detail = error[0] ? QString::fromUtf8(error).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
    return {transfer.envelopeStarted ? MailOutcome::Rejected : MailOutcome::ConnectionFailed, detail};
}

} // namespace dromak
