/*
 * Progress window for long operations. Start sets the title and the number of steps and shows the
 * window. Each Postep advances one step, and Stop resets the count and closes the window. The
 * Gauge child reads its owner's percent at every paint, so the count lives only in TPRACA.
 * Repaints are forced and pending events processed without user input, so the bar moves even while
 * work keeps the event loop from running.
 */
#include "ui/print/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace dromak::ui {

// A horizontal bar with the percentage written over it.
class TPRACA::Gauge : public QWidget {
public:
    explicit Gauge(TPRACA* owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("pasek"));
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSize(12);
        f.setBold(true);
        setFont(f);
        setFixedHeight(38);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.fillRect(r, palette().color(QPalette::Base));
        const int pct = m_owner->percent();
        // The fill is proportional: a bar 200 pixels wide at 42% fills 84 pixels.
        p.fillRect(QRect(r.left(), r.top(), r.width() * pct / 100, r.height()), QColor(0, 0, 128));
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(r);
        // From half onward the dark fill reaches the centred text, so the text turns white.
        p.setPen(pct >= 50 ? Qt::white : Qt::black);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("%1%").arg(pct));
    }

private:
    TPRACA* m_owner;
};

TPRACA::TPRACA(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_etytul(new QLabel(this))
    , m_pasek(new Gauge(this))
{
    setObjectName(QStringLiteral("PRACA"));
    setWindowTitle(QStringLiteral("Postęp ..."));
    m_etytul->setObjectName(QStringLiteral("Etytul"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 0);
    layout->addWidget(m_etytul, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    layout->addWidget(m_pasek);
    setFixedSize(374, 67);
}

int TPRACA::percent() const
{
    // A zero maximum, which Start also makes of any negative one, gives 0 instead of a division by
    // zero.
    if (m_maximum <= 0) return 0;
    // Widened to 64 bits so value × 100 cannot overflow; value 3 of maximum 7 gives 300 / 7 = 42.
    return int(qint64(m_value) * 100 / m_maximum);
}

QString TPRACA::title() const
{
    return m_etytul->text();
}

void TPRACA::Start(const QString& tytul, int maximum)
{
    m_etytul->setText(tytul);
    m_value = 0;
    m_maximum = std::max(0, maximum);
    if (!isVisible()) {
        // Centred only when first shown; a Start while the window is visible leaves it where it
        // is.
        if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
        show();
    }
    repaint();
    // Lets the title and bar paint now while keys and clicks wait, since the caller goes on
    // working without returning to the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPRACA::Postep()
{
    // Steps past the maximum are ignored, so the bar never passes 100%.
    if (m_value >= m_maximum) return;
    const int before = percent();
    ++m_value;
    // Painting at every step would cost more than the work it reports.
    if (percent() != before && isVisible()) {
        m_pasek->repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TPRACA::Stop()
{
    // The maximum is left as it was; the next Start sets both.
    m_value = 0;
    close();
}

} // namespace dromak::ui
