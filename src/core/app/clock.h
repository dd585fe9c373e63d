#pragma once

#include <QDate>

namespace dromak {

// Where "today" comes from. The program reads the system clock; tests set the date they need.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual QDate today() const = 0;
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] QDate today() const override { return QDate::currentDate(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDate date) : m_date(date) {}
    void set(QDate date) { m_date = date; }
    [[nodiscard]] QDate today() const override { return m_date; }

private:
    QDate m_date;
};

} // namespace dromak
