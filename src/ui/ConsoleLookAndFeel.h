#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brint::quorin47::plugin
{
// The console look: dark warm greys, cream text, one amber accent; a flat rounded button and a
// dark knob with an amber pointer. Everything else is the framework's dark V4 look.
class ConsoleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ConsoleLookAndFeel();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};
} // namespace brint::quorin47::plugin
