#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace brint::quorin47::hosting
{
// The two chunks of a RIFF (or RF64) WAV file that hold its audio: the format, as stored, and
// where the samples lie. Every other chunk (cues, lists, markers, vendors' own) is stepped over
// unread, so a damaged one cannot reach the framework's reader.
struct WavChunks
{
    juce::MemoryBlock format;      // the "fmt " chunk's body
    juce::int64 dataStart = 0;     // file offset of the first sample byte
    juce::int64 promisedBytes = 0; // what the "data" chunk (or RF64's "ds64") says it holds
    juce::int64 presentBytes = 0;  // what the file really holds from dataStart, at most promisedBytes
    int frameBytes = 0;            // the format's block alignment

    juce::int64 promisedFrames() const { return promisedBytes / frameBytes; }
    juce::int64 presentFrames() const { return presentBytes / frameBytes; }
};

// Walks a WAV file's chunks up to its audio; on failure returns nothing and says why (the reason
// completes "input <path> ...").
std::optional<WavChunks> findWavChunks (juce::InputStream& in, juce::String& problem);

// A stream that reads as a WAV file holding only the format and the audio of the one walked,
// the audio read straight from the file's own stream, which it takes over.
std::unique_ptr<juce::InputStream> essentialWavStream (std::unique_ptr<juce::InputStream> file,
                                                       const WavChunks& chunks);
} // namespace brint::quorin47::hosting
