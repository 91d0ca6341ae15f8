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

// Reads a mono or stereo audio file; on failure returns nothing and says why. A WAV file whose
// header promises more frames than the file holds is refused, not padded with silence.
std::optional<LoadedAudio> readAudioFile (const juce::File& file, juce::String& error);

// Checks, before any work is done, that a file can be written there: the folder exists, a file
// can be made in it, and an existing file at that path can be opened for writing.
bool checkOutputLocation (const juce::File& file, juce::String& error);

// For a RIFF WAV file, the number of frames its data chunk promises and the number the file
// really holds, or the name of a chunk before it that claims more bytes than the file has left;
// nothing for other files or when the chunks cannot be read.
struct WavFrameCounts
{
    juce::int64 promised = 0;
    juce::int64 present = 0;
    juce::String oversizedChunk;
};
std::optional<WavFrameCounts> wavFrameCounts (const juce::File& file);

// Writes 32-bit float WAV through a temporary file, so a failed write leaves no half file.
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                   juce::String& error);
} // namespace brint::quorin47::hosting
