#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brint::quorin47::plugin
{
// A rotary knob with an editable value box below it, the value followed by the suffix.
void styleKnob (juce::Slider& slider, const juce::String& suffix);

// A small bold centred caption.
void styleCaption (juce::Label& label, const juce::String& text);

// The console window's background, outer panel, title, tag line, subtitle and divider.
void drawConsoleHeader (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& subtitle);
} // namespace brint::quorin47::plugin
