#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace dromak::testing {

// A server on 127.0.0.1 for one client that falls silent: it takes the connection and never
// greets, or it speaks SMTP up to the end of the message's data and then never confirms it.
// Its thread ends with the object.
class SilentSmtpServer {
public:
    enum class Until { Connected, EndOfData };

    explicit SilentSmtpServer(Until until);
    ~SilentSmtpServer();
    SilentSmtpServer(const SilentSmtpServer&) = delete;
    SilentSmtpServer& operator=(const SilentSmtpServer&) = delete;

    // 0 when the listener could not be opened.
    [[nodiscard]] int port() const { return m_port; }
    // The client now waits for an answer that never comes.
    [[nodiscard]] bool silent() const { return m_silent; }
    [[nodiscard]] bool waitUntilSilent(int milliseconds);
    // The client has closed the connection.
    [[nodiscard]] bool waitUntilHungUp(int milliseconds);

private:
    void serve();
    [[nodiscard]] bool converse(int client);
    [[nodiscard]] bool readLine(int client, std::string& line);
    void reached(std::atomic<bool>& state);

    Until m_until;
    int m_listener = -1;
    int m_client = -1; // guarded by m_mutex
    int m_port = 0;
    std::string m_buffer;
    std::atomic<bool> m_silent = false;
    std::atomic<bool> m_hungUp = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
};

} // namespace dromak::testing
