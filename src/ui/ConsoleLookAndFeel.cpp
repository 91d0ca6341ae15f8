/*
 * Gives the console look its colours and its own drawing of buttons and rotary knobs. The
 * constructor fills the colour table that the framework's labels, text fields, combo boxes and
 * text buttons read. The two draw methods read local greys and the shared palette rather than that
 * table. A button gets a rounded fill shaded by its state and an outline. A knob is drawn in
 * layers: a shadow, a gradient disc, an outline and then a rotated pointer.
 */
#include "ui/ConsoleLookAndFeel.h"

#include "ui/Palette.h"

namespace brint::quorin47::plugin
{
namespace
{
const juce::Colour outlineColour{ 0xff56594c };
const juce::Colour fieldColour{ 0xff181917 }; // also the dark end of the knob gradient
const juce::Colour buttonColour{ 0xff414339 };
const juce::Colour knobLightColour{ 0xff4e5046 };
} // namespace

// A component drawn with this look, and with no colour of its own for one of these IDs, uses the
// colour set here.
ConsoleLookAndFeel::ConsoleLookAndFeel()
{
    setColour (juce::Label::textColourId, palette::textColour);
    setColour (juce::TextEditor::backgroundColourId, fieldColour);
    setColour (juce::TextEditor::textColourId, palette::textColour);
    setColour (juce::TextEditor::outlineColourId, outlineColour);
    setColour (juce::TextEditor::focusedOutlineColourId, palette::accentColour);
    setColour (juce::ComboBox::backgroundColourId, fieldColour);
    setColour (juce::ComboBox::textColourId, palette::textColour);
    setColour (juce::ComboBox::outlineColourId, outlineColour);
    setColour (juce::ComboBox::arrowColourId, palette::accentColour);
    setColour (juce::TextButton::buttonColourId, buttonColour);
    setColour (juce::TextButton::textColourOffId, palette::textColour);
}

void ConsoleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                                               bool shouldDrawButtonAsDown)
{
    // When a button is both highlighted and down, the fill is first brightened by 0.08 and then
    // darkened by 0.12.
    auto fill = backgroundColour;
    if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.08f);
    if (shouldDrawButtonAsDown)
        fill = fill.darker (0.12f);

    // The shape is inset by half a pixel and is one pixel smaller, so the 1-pixel outline stays
    // inside the bounds. A 100x30 button gives (0.5, 0.5, 99, 29). A zero-size button gives an
    // empty shape, because of the clamp at 0.
    const juce::Rectangle<float> shape (0.5f, 0.5f, static_cast<float> (std::max (0, button.getWidth() - 1)),
                                        static_cast<float> (std::max (0, button.getHeight() - 1)));
    g.setColour (fill);
    g.fillRoundedRectangle (shape, 4.0f);
    g.setColour (shouldDrawButtonAsDown ? palette::accentColour : outlineColour);
    g.drawRoundedRectangle (shape, 4.0f, 1.0f);
}

void ConsoleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                           juce::Slider&)
{
    // Leaves 5 pixels each side on the shorter axis, and centres the disc on the other. For an
    // 80x60 area at (x, y): diameter 50, left x+15, top y+5, radius 25.
    const float diameter = static_cast<float> (std::min (width, height) - 10);
    const float left = static_cast<float> (x) + (static_cast<float> (width) - diameter) / 2.0f;
    const float top = static_cast<float> (y) + (static_cast<float> (height) - diameter) / 2.0f;
    const float radius = diameter / 2.0f;
    const juce::Point<float> centre (left + radius, top + radius);
    // A linear blend between the two angles: position 0.5 lands halfway between start and end.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (palette::shadowColour.withAlpha (static_cast<juce::uint8> (0x73)));
    // The same disc 3 pixels lower, drawn first, so the knob hides all of it but the lower rim.
    g.fillEllipse (left, top + 3.0f, diameter, diameter);

    // A linear gradient, not a radial one, running from the lighter grey at the top-left to the
    // field colour at the bottom-right.
    g.setGradientFill (
        juce::ColourGradient (knobLightColour, left, top, fieldColour, left + diameter, top + diameter, false));
    g.fillEllipse (left, top, diameter, diameter);

    g.setColour (outlineColour);
    g.drawEllipse (left, top, diameter, diameter, 1.2f);

    // Upright above the centre in the knob's own frame, from 0.72 R to 0.24 R out.
    juce::Path pointer;
    pointer.addRoundedRectangle (-1.6f, -0.72f * radius, 3.2f, 0.48f * radius, 1.4f, 1.4f, true, true, true, true);
    g.setColour (palette::accentColour);
    // The pointer is built around the origin, so it is rotated there first and then moved to the
    // centre. At angle 0 it points straight up.
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre.x, centre.y));
}
} // namespace brint::quorin47::plugin
