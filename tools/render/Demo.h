#pragma once

#include <juce_core/juce_core.h>

namespace brint::quorin47::render
{
struct DemoOptions
{
    juce::File plugin;
    juce::File folder;
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool doublePrecision = false;
};

// The main job on built-in material: two channels (so two DNA seeds) at several drive settings,
// each render written as WAV, a table of levels, distortion and speed on standard output, and a
// PNG plot of the transfer curves and harmonic spectra. Returns false and says why on failure.
bool runDemo (const DemoOptions& options, juce::String& error);
} // namespace brint::quorin47::render
