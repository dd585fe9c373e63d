/*
 * Shows progress for a mail send in an application-modal dialog. Start() sets the title and range
 * and shows the dialog over the parent's window; Postep() steps the bar and Stop() hides it. A
 * stop request, from the button, Escape or the close button, disables the button, shows a stopping
 * text and emits przerwij once.
 */
#include "ui/company/mail_send_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace dromak::ui {

MailSendDialog::MailSendDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_tytul(new QLabel(this))
    , m_status(new QLabel(this))
    , m_pasek(new QProgressBar(this))
    , m_przerwij(new QPushButton(QStringLiteral("Przerwij"), this))
{
    setObjectName(QStringLiteral("WYSYLANIE"));
    setWindowTitle(QStringLiteral("POCZTA"));
    setWindowModality(Qt::ApplicationModal);
    m_tytul->setObjectName(QStringLiteral("Etytul"));
    m_status->setObjectName(QStringLiteral("Estatus"));
    m_status->setWordWrap(true);
    m_pasek->setObjectName(QStringLiteral("pasek"));
    m_przerwij->setObjectName(QStringLiteral("BPRZERWIJ"));
    m_przerwij->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tytul);
    layout->addWidget(m_status);
    layout->addWidget(m_pasek);
    layout->addWidget(m_przerwij, 0, Qt::AlignRight);
    setMinimumWidth(360);

    connect(m_przerwij, &QPushButton::clicked, this, &MailSendDialog::PrzerwijClick);
}

void MailSendDialog::Start(const QString& tytul, int maximum)
{
    m_tytul->setText(tytul);
    m_status->clear();
    // A maximum of 0 or less becomes the range 0 to 1, because a 0 to 0 range would turn the bar
    // into a busy indicator.
    m_pasek->setRange(0, std::max(1, maximum));
    m_pasek->setValue(0);
    m_przerwij->setEnabled(true);
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    show();
}

void MailSendDialog::Postep()
{
    // Calls past the end leave the bar full.
    if (m_pasek->value() < m_pasek->maximum()) m_pasek->setValue(m_pasek->value() + 1);
}

void MailSendDialog::Stop()
{
    hide();
}

void MailSendDialog::setStatus(const QString& text)
{
    // Once stopping, what the send was still doing no longer matters.
    if (m_przerwij->isEnabled()) m_status->setText(text);
}

void MailSendDialog::PrzerwijClick()
{
    // Repeated clicks, or a close while hidden, emit nothing; only Start() enables the button
    // again.
    if (!isVisible() || !m_przerwij->isEnabled()) return;
    m_przerwij->setEnabled(false);
    m_status->setText(QStringLiteral("Przerywanie wysyłania..."));
    Q_EMIT przerwij();
}

void MailSendDialog::reject()
{
    // Escape and the close button ask for a stop instead of hiding the dialog; only Stop() hides
    // it.
    PrzerwijClick();
}

} // namespace dromak::ui
