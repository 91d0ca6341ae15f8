#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace brint::quorin47::render
{
// Test material made in code, so the demo needs no audio files: a sine sweep, a 1 kHz tone at
// the nominal operating level, a decaying low tone and a drum-like burst, one after the other.
struct BuiltInMaterial
{
    static constexpr double operatingLevelDbfs = -18.0;
    static constexpr double sweepSeconds = 3.0;
    static constexpr double toneStartSeconds = 3.0; // the 1 kHz tone
    static constexpr double toneSeconds = 2.0;
    static constexpr double toneFrequency = 1000.0;

    static juce::AudioBuffer<float> make (double sampleRate, int channels);
};
} // namespace brint::quorin47::render
