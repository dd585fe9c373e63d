#pragma once

#include "core/app/ports.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace dromak::ui {

// Shown by the mail window while it talks to the server: what the send is doing, how much of
// the message has gone, and "Przerwij". The program keeps running behind it; being modal, it
// keeps the user from starting anything else until the send is over.
class MailSendDialog : public QDialog, public ProgressPort {
    Q_OBJECT

public:
    explicit MailSendDialog(QWidget* parent = nullptr);

    void Start(const QString& tytul, int maximum) override;
    void Postep() override;
    void Stop() override;

    void setStatus(const QString& text);
    // "Przerwij": asks once; the window goes when the send has ended.
    void PrzerwijClick();

Q_SIGNALS:
    void przerwij();

protected:
    // Escape and the close box ask to stop as "Przerwij" does.
    void reject() override;

private:
    QLabel* m_tytul;
    QLabel* m_status;
    QProgressBar* m_pasek;
    QPushButton* m_przerwij;
};

} // namespace dromak::ui
