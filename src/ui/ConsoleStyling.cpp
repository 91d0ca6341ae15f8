/*
 * Helpers that give sliders, labels and the window header the console's one style. styleKnob and
 * styleCaption only set properties on the component they are given. drawConsoleHeader paints in a
 * fixed order: the background, an inset panel, the title, the tag line, the subtitle and a
 * divider. Its text positions are fixed, and only the widths follow the bounds.
 */
#include "ui/ConsoleStyling.h"

#include "ui/Palette.h"

namespace brint::quorin47::plugin
{
void styleKnob (juce::Slider& slider, const juce::String& suffix)
{
    // The value changes on a drag in either direction.
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The box is editable (the false means it is not read-only) and is 78 by 22 pixels.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 78, 22);
    slider.setTextValueSuffix (suffix);
}

void styleCaption (juce::Label& label, const juce::String& text)
{
    // Without a notification, so captions set during setup fire no label listeners.
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::FontOptions{}.withHeight (12.0f).withStyle ("Bold"));
}

void drawConsoleHeader (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& subtitle)
{
    const float w = static_cast<float> (bounds.getWidth());
    const float h = static_cast<float> (bounds.getHeight());

    // This fills the whole clip region of g, not just the bounds.
    g.fillAll (juce::Colour (0xff111210));

    // The panel is inset 12 pixels on every side, with its size clamped at zero. Bounds of 400x300
    // at the origin give (12, 12, 376, 276).
    const juce::Rectangle<float> panel (static_cast<float> (bounds.getX() + 12),
                                        static_cast<float> (bounds.getY() + 12), std::max (0.0f, w - 24.0f),
                                        std::max (0.0f, h - 24.0f));
    g.setColour (juce::Colour (0xff282a25));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (0xff56594c));
    g.drawRoundedRectangle (panel, 10.0f, 1.0f);

    // The texts and the divider sit at fixed places from the graphics origin; only their
    // widths follow the bounds. Titles are cut, never shortened with an ellipsis.
    g.setColour (palette::accentColour);
    g.setFont (juce::FontOptions{}.withHeight (25.0f).withStyle ("Bold"));
    g.drawText ("QUORIN 47", juce::Rectangle<float> (30.0f, 23.0f, w - 60.0f, 32.0f), juce::Justification::centredLeft,
                false);

    g.setColour (palette::textColour.withAlpha (static_cast<juce::uint8> (199)));
    g.setFont (juce::FontOptions{}.withHeight (13.0f));
    g.drawText ("Federated Mixing Desk", juce::Rectangle<float> (31.0f, 54.0f, w - 62.0f, 21.0f),
                juce::Justification::centredLeft, false);

    const auto subtitleColour = palette::accentColour.withAlpha (static_cast<juce::uint8> (230));
    g.setColour (subtitleColour);
    g.setFont (juce::FontOptions{}.withHeight (13.0f).withStyle ("Bold"));
    // The subtitle shares the title's row and is right-justified.
    g.drawText (subtitle, juce::Rectangle<float> (30.0f, 24.0f, w - 60.0f, 30.0f), juce::Justification::centredRight,
                false);

    // The divider is drawn only when w is over 60, so that its end lies right of its start. It
    // keeps the subtitle's colour, which is still set.
    if (w - 30.0f > 30.0f)
        g.drawHorizontalLine (82, 30.0f, w - 30.0f);
}
} // namespace brint::quorin47::plugin
