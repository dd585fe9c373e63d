#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

namespace dromak {

// Error codes of the table engine. Callers look for KeyViolation in particular.
namespace engine_code {
constexpr int General = 0x2000;
constexpr int OpenFailed = 0x2101;     // file missing, unreadable or not a table of ours
constexpr int Locked = 0x2103;         // held by someone else (exclusive open refused)
constexpr int ReadOnly = 0x2104;       // the file cannot be written
constexpr int InvalidValue = 0x2201;   // a text a field cannot take
constexpr int NotEditing = 0x2202;     // a field written outside edit or insert
constexpr int NoRecord = 0x2203;       // no current record
constexpr int NotOpen = 0x2204;        // table closed
constexpr int UnknownField = 0x2205;
constexpr int UnknownIndex = 0x2206;
constexpr int WriteFailed = 0x2301;
constexpr int Corrupt = 0x2302;
constexpr int KeyViolation = 0x2601;
} // namespace engine_code

struct ErrorEntry {
    int code = engine_code::General;
    QString message;
};

// Raised by every failing table operation. Like the engine it stands for, it carries a list of
// entries, the most specific one last.
class StoreError : public std::runtime_error {
public:
    StoreError(int code, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_entries{ErrorEntry{code, message}}
    {
    }
    explicit StoreError(QList<ErrorEntry> entries)
        : std::runtime_error(entries.isEmpty() ? std::string() : entries.last().message.toStdString())
        , m_entries(std::move(entries))
    {
    }

    [[nodiscard]] const QList<ErrorEntry>& entries() const { return m_entries; }
    [[nodiscard]] int code() const { return m_entries.isEmpty() ? engine_code::General : m_entries.last().code; }
    [[nodiscard]] QString message() const
    {
        QStringList lines;
        for (const auto& e : m_entries) lines << e.message;
        return lines.join(u'\n');
    }
    [[nodiscard]] bool hasCode(int code) const
    {
        for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it)
            if (it->code == code) return true;
        return false;
    }

private:
    QList<ErrorEntry> m_entries;
};

// A post abandoned by the table's post-error handler: the record stays in editing and nobody
// needs to be told again.
class PostAbandoned : public StoreError {
public:
    explicit PostAbandoned(const StoreError& cause) : StoreError(cause.entries()) {}
};

} // namespace dromak
