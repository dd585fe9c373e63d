/*
 * Two small settings windows for report printing. TWexF10 binds two DbEdits to the P2 and P3
 * fields of the TPARA table, so typing changes the record directly, and FormClose writes that
 * record back through ZapiszRekord. TWexF9 shows the selected month read-only and the first page
 * number, which each program-driven show derives from przesuniecie. FormCloseQuery turns the typed
 * number back into przesuniecie, and a refused number keeps the window open. The caller sets
 * przesuniecie before showing TWexF9 and reads it afterwards.
 */
#include "ui/print/print_parameters_window.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/locale.h"
#include "core/app/ports.h"
#include "core/store/store_routines.h"
#include "ui/widgets/db_edits.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace dromak::ui {

TWexF10::TWexF10(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("WexF10"));
    setWindowTitle(QStringLiteral("Parametry wydruku."));
    Table& para = context.DANE().TPARA;
    auto* box = new QGroupBox(QStringLiteral("Ustawienie marginesów"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(box);
    // Adds one row of caption and edit; the edit is bound to the named TPARA field and reports
    // through the program's messages.
    auto add = [&](int row, const QString& caption, const char* name, const QString& field) {
        auto* e = new DbEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        e->bind(&para, field, &context.messages);
        e->setMaximumWidth(60);
        grid->addWidget(new QLabel(caption, box), row, 0);
        grid->addWidget(e, row, 1);
    };
    add(0, QStringLiteral("Margines górny w [mm]"), "DBEdit1", QStringLiteral("P2"));
    add(1, QStringLiteral("Margines lewy w [mm]"), "DBEdit2", QStringLiteral("P3"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    setFixedSize(268, 146);
}

void TWexF10::FormClose()
{
    // Only the TPARA record is written; what the bound edits already put into it is what gets
    // saved.
    ZapiszRekord(m_context.DANE().TPARA, m_context.messages);
}

TWexF9::TWexF9(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("WexF9"));
    setWindowTitle(QStringLiteral("Ustawienie numeratora stron"));
    auto* month = new QLabel(QStringLiteral("Wydruk za mc "), this);
    QFont bold = month->font();
    bold.setBold(true);
    month->setFont(bold);
    auto* emc = new QLineEdit(this);
    emc->setObjectName(QStringLiteral("Emc"));
    emc->setReadOnly(true);
    emc->setFont(bold);
    emc->setMaximumWidth(40);
    QPalette grey = emc->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    emc->setPalette(grey);
    auto* number = new QLineEdit(this);
    number->setObjectName(QStringLiteral("ENr"));
    number->setMaximumWidth(60);
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(month, 0, 0);
    grid->addWidget(emc, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Numeracja stron rozpocznie się od numeru"), this), 1, 0);
    grid->addWidget(number, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Jeśli numer jest nieprawidłowy podaj nowy numer"), this), 2, 0, 1, 2);
    grid->addWidget(close, 3, 1, Qt::AlignRight);
    setFixedSize(339, 144);
}

void TWexF9::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Only shows the program asks for refresh the edits; a spontaneous show, such as the window
    // system restoring the window, keeps what the user typed.
    if (event->spontaneous()) return;
    // The edit shows the first page, not the offset: przesuniecie 4 appears as 5.
    findChild<QLineEdit*>(QStringLiteral("ENr"))->setText(QString::number(przesuniecie + 1));
    findChild<QLineEdit*>(QStringLiteral("Emc"))->setText(m_context.state.WybranyMiesiac);
}

bool TWexF9::FormCloseQuery()
{
    const QString text = findChild<QLineEdit*>(QStringLiteral("ENr"))->text();
    const auto n = AppLocale::instance().parseInt(text);
    // Text that does not parse, or falls outside the accepted span, is refused as not an integer,
    // and returning false keeps the window open.
    if (!n || *n < -2147483647 || *n > 2147483647) {
        m_context.messages.show(MessageKind::Error, QStringLiteral("„%1” nie jest poprawną liczbą całkowitą.").arg(text));
        return false;
    }
    // A register's pages are counted from 1; a number past a million would overflow the count.
    if (*n < 1 || *n > 999999) {
        m_context.messages.show(MessageKind::Error, QStringLiteral("Numer strony musi być liczbą od 1 do 999999."));
        return false;
    }
    // Stored back as the offset: typing 5 gives przesuniecie 4, which the next show turns back
    // into 5.
    przesuniecie = int(*n - 1);
    return true;
}

} // namespace dromak::ui
