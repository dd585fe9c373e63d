#pragma once

#include "core/app/ports.h"

#include <QDialog>

class QLabel;

namespace dromak::ui {

// "Postęp ...": the one progress window of the program. Long operations report through it; it
// only shows, it has no way to cancel.
class TPRACA : public QDialog, public ProgressPort {
    Q_OBJECT

public:
    explicit TPRACA(QWidget* parent = nullptr);

    void Start(const QString& tytul, int maximum) override;
    void Postep() override;
    void Stop() override;

    [[nodiscard]] int value() const { return m_value; }
    [[nodiscard]] int maximum() const { return m_maximum; }
    // The whole percentage the bar shows.
    [[nodiscard]] int percent() const;
    [[nodiscard]] QString title() const;

private:
    class Gauge;
    QLabel* m_etytul;
    Gauge* m_pasek;
    int m_value = 0;
    int m_maximum = 0;
};

} // namespace dromak::ui
