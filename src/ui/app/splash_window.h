#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace dromak::ui {

// "Dzień dobry": shown while the program starts, with a bar that advances as it goes.
class Tzero : public QDialog {
    Q_OBJECT

public:
    explicit Tzero(QWidget* parent = nullptr);
    // Advances the bar and paints at once: the event loop does not run during start-up.
    void advance(int by);
    [[nodiscard]] int value() const;

private:
    QProgressBar* m_budowa;
};

} // namespace dromak::ui
