#pragma once

#include "Harmonics.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace brint::quorin47::render
{
// One drive setting's results, as the demo plots them.
struct DriveCurve
{
    double driveDb = 0.0;
    std::vector<juce::Point<float>> transfer; // input, output of one period of a full-scale sine
    Harmonics harmonics;                      // of the 1 kHz tone at the operating level
};

// Transfer curves on the left, harmonic spectra on the right, drawn with JUCE's software renderer.
juce::Image drawDemoPlot (const std::vector<DriveCurve>& curves, const juce::String& title);

bool writePng (const juce::Image& image, const juce::File& file, juce::String& error);
} // namespace brint::quorin47::render
