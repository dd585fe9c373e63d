/*
 * Builds the start-up dialog and lets start-up code move its bar forward. The constructor stacks,
 * with no margins or spacing, a picture painted once by picture(), a bold italic blue title and a
 * 0 to 100 progress bar without text. advance() adds to the bar, paints at once and runs queued
 * events other than user input. value() reads the bar back for the caller's record.
 */
#include "ui/app/splash_window.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace dromak::ui {

namespace {

// A road running into the distance under the program's name.
QPixmap picture()
{
    // Plain fills: the splash must cost next to nothing, it is there while the tables open.
    QPixmap pm(382, 300);
    // The two fills together cover the whole pixmap (165 + 135 = 300 rows), so no pixel is left
    // uninitialised.
    QPainter p(&pm);
    p.fillRect(QRect(0, 0, 382, 165), QColor(150, 190, 235));
    p.fillRect(QRect(0, 165, 382, 135), QColor(90, 140, 75));
    QPolygon road;
    // A trapezoid 40 pixels wide at the horizon (y 165) and 278 wide at the bottom, both centred
    // on x 191, where the dashed centre line is drawn.
    road << QPoint(171, 165) << QPoint(211, 165) << QPoint(330, 300) << QPoint(52, 300);
    p.setBrush(QColor(70, 70, 75));
    p.setPen(Qt::NoPen);
    p.drawPolygon(road);
    p.setPen(QPen(QColor(245, 245, 245), 3, Qt::DashLine));
    p.drawLine(191, 168, 191, 300);
    p.setPen(QColor(20, 40, 90));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(18);
    p.setFont(f);
    p.drawText(QRect(0, 20, 382, 80), Qt::AlignCenter,
               QStringLiteral("Ewidencja przebiegu pojazdu\ni kosztów eksploatacji"));
    return pm;
}

} // namespace

Tzero::Tzero(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_budowa(new QProgressBar(this))
{
    setObjectName(QStringLiteral("zero"));
    setWindowTitle(QStringLiteral("Dzień dobry"));
    // 382 x 341 is the 300-pixel picture plus the 25-pixel label plus the 16-pixel bar, with no
    // margins or spacing between them.
    setFixedSize(382, 341);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(picture());
    image->setFixedSize(382, 300);

    auto* label = new QLabel(QStringLiteral("Program DROMAK"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(25);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(21);
    f.setBold(true);
    f.setItalic(true);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(pal);

    m_budowa->setObjectName(QStringLiteral("budowa"));
    m_budowa->setRange(0, 100);
    m_budowa->setValue(0);
    m_budowa->setTextVisible(false);
    m_budowa->setFixedHeight(16);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(image, 1);
    layout->addWidget(label);
    layout->addWidget(m_budowa);
}

void Tzero::advance(int by)
{
    // Clamped at the maximum: the start-up's steps of 33 give 33, 66, 99, and then 100 rather than
    // 132.
    m_budowa->setValue(std::min(m_budowa->maximum(), m_budowa->value() + by));
    repaint();
    // Clicks and keys stay queued, so the user cannot act on a program that is only half built.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int Tzero::value() const
{
    return m_budowa->value();
}

} // namespace dromak::ui
