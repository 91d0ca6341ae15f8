#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brint::quorin47::plugin::palette
{
// The console look's three named colours, shared by the look-and-feel and the editor.
inline const juce::Colour textColour{ 0xffe9e6d6 };   // cream text
inline const juce::Colour shadowColour{ 0xff000000 }; // base of the knob's drop shadow
inline const juce::Colour accentColour{ 0xffd5a648 }; // amber: titles, focus, pointer
} // namespace brint::quorin47::plugin::palette
