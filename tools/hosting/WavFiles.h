#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace brint::quorin47::hosting
{
struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// Reads a mono or stereo WAV file; on failure returns nothing and says why. A file whose header
// promises more frames than it holds is refused, not padded with silence.
std::optional<LoadedAudio> readAudioFile (const juce::File& file, juce::String& error);

// Checks, before any work is done, that a file can be written there: the folder exists, a file
// can be made in it, and an existing file at that path can be opened for writing.
bool checkOutputLocation (const juce::File& file, juce::String& error);

// Writes 32-bit float WAV through a temporary file, so a failed write leaves no half file.
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                   juce::String& error);
} // namespace brint::quorin47::hosting
