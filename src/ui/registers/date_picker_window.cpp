/*
 * A tool window with a month calendar, a days field and a result field. Every change of the
 * selected day or of the days text recomputes the result text through kalendarz::wynik. A show
 * made by the program starts from WybranaData, or from today, with the days field empty. On
 * hiding, kalendarz::odczytaj parses the result text. Only a valid date replaces WybranaData;
 * otherwise an error message is shown and lastPickValid turns false.
 */
#include "ui/registers/date_picker_window.h"

#include "core/app/ports.h"
#include "core/registers/date_picker.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace dromak::ui {

TDATAF::TDATAF(MessagePort& port, QWidget* parent)
    : Form(parent)
    , m_port(port)
    , m_kal(new QCalendarWidget(this))
    , m_days(new QLineEdit(this))
    , m_result(new QLineEdit(this))
{
    setObjectName(QStringLiteral("DATAF"));
    setWindowTitle(QStringLiteral("Kalendarz"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    m_kal->setObjectName(QStringLiteral("Kal"));
    m_kal->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_kal->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    m_kal->setFirstDayOfWeek(Qt::Monday);
    m_kal->setGridVisible(false);
    m_days->setObjectName(QStringLiteral("Edit1"));
    m_days->setFixedWidth(33);
    m_result->setObjectName(QStringLiteral("EDATA"));
    // The mask admits only digits in the form 9999-99-99, with underscores in unfilled places. The
    // text can still be no real date, and FormHide then refuses it.
    m_result->setInputMask(QStringLiteral("9999-99-99;_"));
    m_result->setMaxLength(10);

    auto bold = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bold(QStringLiteral("+"), "Label1"));
    bottom->addWidget(m_days);
    bottom->addWidget(bold(QStringLiteral("="), "Label2"));
    bottom->addWidget(m_result, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_kal, 1);
    layout->addLayout(bottom);

    // Both signals are connected because the selection can change without a click, for instance by
    // keyboard.
    connect(m_kal, &QCalendarWidget::clicked, this, &TDATAF::KalClick);
    connect(m_kal, &QCalendarWidget::selectionChanged, this, &TDATAF::KalClick);
    connect(m_days, &QLineEdit::textChanged, this, &TDATAF::KalClick);
}

void TDATAF::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored. It keeps what the user picked instead of resetting it.
    if (event->spontaneous()) return;
    // A null or invalid WybranaData falls back to today.
    m_kal->setSelectedDate(WybranaData.isValid() ? WybranaData : QDate::currentDate());
    m_days->clear();
    // Called explicitly because clearing an already empty field emits no textChanged, and
    // selecting the same date again emits no selectionChanged.
    KalClick();
}

void TDATAF::KalClick()
{
    m_result->setText(kalendarz::wynik(m_kal->selectedDate(), m_days->text()));
}

void TDATAF::FormHide()
{
    const auto picked = kalendarz::odczytaj(m_result->text());
    // Set in both branches, so a refused text shows through lastPickValid while WybranaData keeps
    // its earlier value.
    m_valid = picked.has_value();
    if (picked)
        WybranaData = *picked;
    else
        m_port.show(MessageKind::Error, QStringLiteral("„%1” nie jest poprawną datą.").arg(m_result->text()));
}

} // namespace dromak::ui
