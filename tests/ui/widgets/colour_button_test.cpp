/*
 * Checks that ColourButton fills its background with the colour it is given and looks like a plain
 * button when given an invalid colour, and that its bold flag is passed on to its font.
 */
#include "ui/widgets/colour_button.h"

#include <gtest/gtest.h>

#include <QImage>

namespace dromak::ui_test {
namespace {

using ui::ColourButton;

QColor backgroundOf(ColourButton& button)
{
    // Renders the shown button to an image and samples one pixel at x = 4, half-way down.
    const QImage image = button.grab().toImage();
    // Left of the centred caption, inside the border.
    return image.pixelColor(4, image.height() / 2);
}

TEST(ColourButtonTest, PaintsItsColour)
{
    ColourButton button(QStringLiteral("Styczeń"));
    button.resize(80, 24);
    button.show();
    // The pixel of a button without a colour, compared with later after the colour is cleared.
    const QColor plain = backgroundOf(button);
    for (const QColor colour : {QColor(192, 220, 192), QColor(Qt::red), QColor(255, 0, 255)}) {
        button.setColour(colour);
        EXPECT_EQ(button.colour(), colour);
        EXPECT_EQ(backgroundOf(button), colour);
    }
    // Without a colour it looks like any other button.
    button.setColour(QColor());
    EXPECT_EQ(backgroundOf(button), plain);
}

TEST(ColourButtonTest, CaptionCanBeBold)
{
    ColourButton button(QStringLiteral("Luty"));
    EXPECT_FALSE(button.bold());
    button.setBold(true);
    EXPECT_TRUE(button.bold());
    // The flag changes the button's own font, not only the value bold() returns.
    EXPECT_TRUE(button.font().bold());
    button.setBold(false);
    EXPECT_FALSE(button.bold());
}

} // namespace
} // namespace dromak::ui_test
