#include "core/company/mail_sender.h"

#include "core/app/ports.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace dromak {

namespace {

constexpr qsizetype kProgressStep = 64 * 1024;
// Below this the upload is over before a progress window could be read.
constexpr qsizetype kProgressFrom = 256 * 1024;

struct Transfer {
    const QByteArray* data = nullptr;
    qsizetype position = 0;
    ProgressPort* progress = nullptr;
    qsizetype stepsDone = 0;
    // The envelope has begun: what fails from here on is the message's failure, not the
    // connection's.
    bool envelopeStarted = false;
    const std::function<void(const QString&)>* status = nullptr;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const qsizetype left = t->data->size() - t->position;
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    if (n > 0) std::memcpy(buffer, t->data->constData() + t->position, size_t(n));
    t->position += n;
    if (t->progress) {
        // A step per block sent; the last, shorter block counts once it is all out.
        const qsizetype total = t->data->size();
        const qsizetype reached = t->position == total ? (total + kProgressStep - 1) / kProgressStep
                                                      : t->position / kProgressStep;
        for (; t->stepsDone < reached; ++t->stepsDone) t->progress->Postep();
    }
    return size_t(n);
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
        if (t->status && *t->status) (*t->status)(QStringLiteral("Wysyłanie..."));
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

} // namespace

MailSender::MailSender(MailSettings settings)
    : m_settings(std::move(settings))
{
}

MailResult MailSender::send(const QString& from, const QStringList& recipients, const QByteArray& message,
                            const QString& password) const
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
    transfer.status = &m_status;
    if (m_progress && message.size() >= kProgressFrom) transfer.progress = m_progress;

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

    if (m_status) m_status(QStringLiteral("Łączenie z serwerem %1").arg(m_settings.host));
    if (transfer.progress) transfer.progress->Start(QStringLiteral("Wysyłanie poczty"), int((message.size() + kProgressStep - 1) / kProgressStep));
    const CURLcode code = curl_easy_perform(c);
    if (transfer.progress) transfer.progress->Stop();
    // The handle keeps its own copy of the password; it goes with the handle.
    curl.reset();
    wipe(secret);

    if (code == CURLE_OK) return {MailOutcome::Sent, {}};
    const QString detail = error[0] ? QString::fromUtf8(error).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
    return {transfer.envelopeStarted ? MailOutcome::Rejected : MailOutcome::ConnectionFailed, detail};
}

} // namespace dromak
