#pragma once

#include "support/ChildRun.h"

#include <juce_graphics/juce_graphics.h>

namespace brint::quorin47::testing
{
// The 24-bit bottom-up BMP our VST3 host writes of its window; an invalid image when it is not one.
juce::Image readBitmap (const juce::File& file);

juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> area);

// Our VST3 host's editor run ended with the view and its window at width x height (within a
// pixel), and the picture it saved (bitmap) is the editor drawn over the whole window, not a
// smaller picture in a corner of it.
void expectEditorDrawnAt (const Run& run, const juce::File& bitmap, int width, int height);
} // namespace brint::quorin47::testing
