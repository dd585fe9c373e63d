#pragma once

#include <QColor>
#include <QPushButton>

namespace dromak::ui {

// A push button with a background colour and an optionally bold caption, standing in for the
// gradient buttons of the month panel.
class ColourButton : public QPushButton {
    Q_OBJECT

public:
    explicit ColourButton(const QString& text = {}, QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    [[nodiscard]] QColor colour() const { return m_colour; }
    void setBold(bool bold);
    [[nodiscard]] bool bold() const;

private:
    void applyStyle();
    QColor m_colour;
};

} // namespace dromak::ui
