#include "ui/widgets/colour_button.h"

namespace dromak::ui {

ColourButton::ColourButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void ColourButton::setColour(const QColor& colour)
{
    if (colour == m_colour) return;
    m_colour = colour;
    applyStyle();
}

void ColourButton::setBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

bool ColourButton::bold() const
{
    return font().bold();
}

void ColourButton::applyStyle()
{
    if (!m_colour.isValid()) {
        setStyleSheet({});
        return;
    }
    // A border of our own makes every style paint the colour flat instead of its own bevel,
    // which would tint or hide it.
    const QColor border = m_colour.darker(160);
    const QColor pressed = m_colour.darker(120);
    setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; border-radius: 2px;"
                       " padding: 1px 4px; }"
                       "QPushButton:pressed { background-color: %3; }"
                       "QPushButton:focus { border: 1px dotted %2; }")
            .arg(m_colour.name(), border.name(), pressed.name()));
}

} // namespace dromak::ui
