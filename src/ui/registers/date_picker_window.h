#pragma once

#include "ui/app/form.h"

#include <QDate>

class QCalendarWidget;
class QLineEdit;

namespace dromak {
class MessagePort;
}

namespace dromak::ui {

// "Kalendarz": picks a date in a month calendar, optionally a number of days later or earlier.
// The caller sets WybranaData, shows the window modally and reads WybranaData back.
class TDATAF : public Form {
    Q_OBJECT

public:
    explicit TDATAF(MessagePort& port, QWidget* parent = nullptr);

    QDate WybranaData;

    void KalClick();
    // False when the picked text was no date (WybranaData kept).
    [[nodiscard]] bool lastPickValid() const { return m_valid; }

protected:
    void showEvent(QShowEvent* event) override;
    void FormHide() override;

private:
    MessagePort& m_port;
    QCalendarWidget* m_kal;
    QLineEdit* m_days;
    QLineEdit* m_result;
    bool m_valid = true;
};

} // namespace dromak::ui
