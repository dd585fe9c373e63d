/*
 * Title prompt for a printout. The caller stores the starting title with ustawTytul, runs the
 * dialog and then reads tytul. Each program-driven show copies the stored title into the edit and
 * selects all of it, so typing replaces it. OK is the default button and accepts.
 */
#include "ui/print/text_print_title_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace dromak::ui {

TDRUKTYT::TDRUKTYT(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DRUKTYT"));
    setWindowTitle(QStringLiteral("Nazwa wydruku"));
    setModal(true);
    auto* label = new QLabel(QStringLiteral("Podaj nazwę wydruku :"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_etytul = new QLineEdit(this);
    m_etytul->setObjectName(QStringLiteral("Etytul"));
    m_etytul->setFixedWidth(350);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 4, 9, 4);
    layout->setSpacing(2);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addWidget(m_etytul);
    row->addWidget(ok);
    layout->addLayout(row);
    // At least 368 by 70 pixels, larger if the layout asks for more.
    setFixedSize(qMax(368, sizeHint().width()), qMax(70, sizeHint().height()));
}

QString TDRUKTYT::tytul() const
{
    return m_etytul->text();
}

void TDRUKTYT::FormShow()
{
    m_etytul->setText(m_biezacy);
    m_etytul->selectAll();
}

void TDRUKTYT::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as the window system restoring the window, keep what was typed
    // instead of resetting it.
    if (!event->spontaneous()) FormShow();
}

} // namespace dromak::ui
