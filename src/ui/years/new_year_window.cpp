/*
 * A dialog that opens the data for a new year from an existing year. Each show caused by the
 * program proposes the current year plus one as the target, the current year as the source and the
 * data directory. START takes the working directory exclusively and runs OtwarcieRoku.
 * OtwarcieRoku reports line by line through a lambda into the read-only memo, which log() returns.
 */
#include "ui/years/new_year_window.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/store/workdir_lock.h"
#include "core/years/new_year.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace dromak::ui {

TROKF::TROKF(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
    , m_erok(new QLineEdit(this))
    , m_srok(new QLineEdit(this))
    , m_edr(new QLineEdit(this))
    , m_ememo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("ROKF"));
    setWindowTitle(QStringLiteral("Otwarcie baz na nowy rok"));
    m_erok->setObjectName(QStringLiteral("EROK"));
    m_srok->setObjectName(QStringLiteral("SROK"));
    m_edr->setObjectName(QStringLiteral("EDR"));
    // ClickFocus keeps the source year and the directory out of the Tab order; they take focus
    // only from a mouse click.
    m_srok->setFocusPolicy(Qt::ClickFocus);
    m_edr->setFocusPolicy(Qt::ClickFocus);
    m_ememo->setObjectName(QStringLiteral("EMEMO"));
    m_ememo->setReadOnly(true);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("DANE"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Otwarcie baz na rok :"), m_erok);
    form->addRow(QStringLiteral("na podstawie roku :"), m_srok);
    form->addRow(QStringLiteral("Katalog :"), m_edr);
    auto* start = new QPushButton(QStringLiteral("START"), panel);
    start->setObjectName(QStringLiteral("BitBtn1"));
    start->setDefault(true);
    connect(start, &QPushButton::clicked, this, &TROKF::BitBtn1Click);
    auto* stop = new QPushButton(QStringLiteral("PRZERWIJ"), panel);
    stop->setObjectName(QStringLiteral("BitBtn2"));
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(start);
    buttons->addWidget(stop);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout(panel);
    top->addLayout(form, 1);
    top->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_ememo, 1);
    resize(560, 420);
}

void TROKF::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Shows sent by the window system, such as a restore, keep what was typed; only a show from
    // the program refills the fields. If BiezacyRok is "2019", EROK gets "2020". A non-numeric
    // year converts to 0 and gives "1".
    if (event->spontaneous()) return;
    const SessionState& s = m_context.state;
    m_erok->setText(QString::number(s.BiezacyRok.toInt() + 1));
    m_srok->setText(s.BiezacyRok);
    m_edr->setText(s.KatalogDanych);
}

void TROKF::BitBtn1Click()
{
    const WylacznyKatalog wylacznie(m_context.workdirLock, m_context.messages);
    // Without exclusive use of the working directory, nothing is done. The lock object lives to
    // the end of the method, so the whole opening runs under it.
    if (!wylacznie.ok()) return;
    // Each line is painted at once, and events are processed without user input, so the memo shows
    // progress during a long run while clicks are kept out.
    auto log = [this](const QString& line) {
        m_ememo->appendPlainText(line);
        m_ememo->repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    OtwarcieRoku opening(m_context.DANE().SESJA, m_context.messages, log);
    QString dir = m_edr->text();
    // A slash is appended where missing: "/dane" becomes "/dane/", and an empty text stays empty.
    // The result is written back to the field.
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    m_edr->setText(dir);
    (void)opening.otworz(dir, m_erok->text(), m_srok->text(), m_context.state.ListaLat);
}

QString TROKF::log() const
{
    return m_ememo->toPlainText();
}

} // namespace dromak::ui
