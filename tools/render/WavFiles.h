#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace brint::quorin47::render
{
struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// Reads a mono or stereo audio file; on failure returns nothing and says why.
std::optional<LoadedAudio> readAudioFile (const juce::File& file, juce::String& error);

// Writes 32-bit float WAV through a temporary file, so a failed write leaves no half file.
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                   juce::String& error);
} // namespace brint::quorin47::render
