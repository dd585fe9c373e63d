/*
 * Runs a one-connection TCP server on a loopback port chosen by the kernel, on a thread of its
 * own, that stalls its client at a chosen point. The constructor binds the listener and starts
 * serve. serve accepts a single client and either goes quiet at once or answers SMTP through
 * converse up to the end of the message data. In both cases it then drains input until the client
 * hangs up. The silent and hung-up flags are set under the mutex and announced on the condition
 * variable that the wait methods block on. The destructor shuts the sockets down to wake the
 * thread before joining it.
 */
#include "support/silent_smtp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

namespace dromak::testing {

namespace {

bool say(int client, const char* text)
{
    const std::string s(text);
    // MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE. A send that writes fewer bytes
    // than the text also counts as failure.
    return ::send(client, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size());
}

} // namespace

SilentSmtpServer::SilentSmtpServer(Until until)
    : m_until(until)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The zeroed address leaves the port 0, so bind takes any free port; getsockname then reads
    // the chosen one back into a.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { serve(); });
}

SilentSmtpServer::~SilentSmtpServer()
{
    // Wakes the thread wherever it waits: in accept or in a read.
    if (m_listener >= 0) ::shutdown(m_listener, SHUT_RDWR);
    {
        const std::lock_guard lock(m_mutex);
        if (m_client >= 0) ::shutdown(m_client, SHUT_RDWR);
    }
    // The thread is joined before the listener is closed, so serve never works on a closed
    // descriptor.
    if (m_thread.joinable()) m_thread.join();
    if (m_listener >= 0) ::close(m_listener);
}

void SilentSmtpServer::serve()
{
    const int client = ::accept(m_listener, nullptr, nullptr);
    if (client < 0) return;
    {
        const std::lock_guard lock(m_mutex);
        // m_client is published under the mutex so that the destructor, on another thread, can
        // shut it down.
        m_client = client;
    }
    // converse returns true only after the lone "." line that ends the data. QUIT, a failed send
    // or a hang-up skip the silent phase and go straight to closing.
    if (m_until == Until::Connected || converse(client)) {
        reached(m_silent);
        // Says nothing more; reads what comes until the client hangs up.
        char scratch[4096];
        while (::recv(client, scratch, sizeof scratch, 0) > 0) {
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        m_client = -1;
        ::close(client);
    }
    reached(m_hungUp);
}

bool SilentSmtpServer::converse(int client)
{
    if (!say(client, "220 127.0.0.1 ESMTP\r\n")) return false;
    std::string line;
    while (readLine(client, line)) {
        // Only the first four characters are compared, upper-cased: "ehlo localhost" gives "EHLO".
        // Any verb other than EHLO, HELO, QUIT or DATA gets "250 OK".
        std::string verb = line.substr(0, 4);
        for (char& c : verb) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (verb == "QUIT") return false;
        if (verb != "DATA") {
            if (!say(client, verb == "EHLO" || verb == "HELO" ? "250 127.0.0.1\r\n" : "250 OK\r\n")) return false;
            continue;
        }
        if (!say(client, "354 End data with <CR><LF>.<CR><LF>\r\n")) return false;
        for (;;) {
            if (!readLine(client, line)) return false;
            if (line == ".") return true;
        }
    }
    return false;
}

bool SilentSmtpServer::readLine(int client, std::string& line)
{
    for (;;) {
        // Bytes after the first CRLF stay in m_buffer for the next call, so lines a client sends
        // together are all read.
        if (const auto end = m_buffer.find("\r\n"); end != std::string::npos) {
            line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 2);
            return true;
        }
        char chunk[4096];
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        m_buffer.append(chunk, size_t(n));
    }
}

void SilentSmtpServer::reached(std::atomic<bool>& state)
{
    {
        const std::lock_guard lock(m_mutex);
        // The flag is set under the mutex, so a waiter that has just tested the predicate cannot
        // miss the notify that follows.
        state = true;
    }
    m_changed.notify_all();
}

bool SilentSmtpServer::waitUntilSilent(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_silent.load(); });
}

bool SilentSmtpServer::waitUntilHungUp(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_hungUp.load(); });
}

} // namespace dromak::testing
