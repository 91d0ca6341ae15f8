#include "WavFiles.h"

#include <cstring>

namespace brint::quorin47::hosting
{
namespace
{
std::uint32_t littleEndian32 (const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t> (bytes[0]) | static_cast<std::uint32_t> (bytes[1]) << 8 |
           static_cast<std::uint32_t> (bytes[2]) << 16 | static_cast<std::uint32_t> (bytes[3]) << 24;
}
} // namespace

std::optional<WavFrameCounts> wavFrameCounts (const juce::File& file)
{
    juce::FileInputStream in (file);
    std::uint8_t header[12];
    if (! in.openedOk() || in.read (header, 12) != 12 || std::memcmp (header, "RIFF", 4) != 0 ||
        std::memcmp (header + 8, "WAVE", 4) != 0)
        return std::nullopt;

    // Walk the chunks up to "data", remembering the frame size from "fmt ".
    std::uint32_t frameBytes = 0;
    while (! in.isExhausted())
    {
        std::uint8_t chunk[8];
        if (in.read (chunk, 8) != 8)
            return std::nullopt;
        const auto size = littleEndian32 (chunk + 4);
        const auto start = in.getPosition();
        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            std::uint8_t format[16];
            if (size < 16 || in.read (format, 16) != 16)
                return std::nullopt;
            frameBytes = static_cast<std::uint32_t> (format[12]) | static_cast<std::uint32_t> (format[13]) << 8;
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            // 0xFFFFFFFF is the RF64 placeholder; its real size lives elsewhere.
            if (frameBytes == 0 || size == 0xFFFFFFFFu)
                return std::nullopt;
            const auto available = std::max<juce::int64> (0, in.getTotalLength() - start);
            return WavFrameCounts{ static_cast<juce::int64> (size / frameBytes), available / frameBytes, {} };
        }
        const auto end = start + size + (size & 1u);
        if (end > in.getTotalLength())
        {
            juce::String name;
            for (int i = 0; i < 4; ++i)
                name << (chunk[i] >= 0x20 && chunk[i] < 0x7F ? static_cast<char> (chunk[i]) : '?');
            return WavFrameCounts{ 0, 0, name };
        }
        if (! in.setPosition (end))
            return std::nullopt;
    }
    return std::nullopt;
}

bool checkOutputLocation (const juce::File& file, juce::String& error)
{
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
    {
        error = "output folder does not exist: " + folder.getFullPathName();
        return false;
    }
    if (file.isDirectory())
    {
        error = "output " + file.getFullPathName() + " is a folder";
        return false;
    }
    if (file.exists() && (! file.hasWriteAccess() || ! juce::FileOutputStream (file).openedOk()))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    // The render is written next to its target first, so the folder must take a new file.
    const auto probe = folder.getNonexistentChildFile (".quorin47-render-check", ".tmp", false);
    const bool writable = probe.create().wasOk();
    probe.deleteFile();
    if (! writable)
    {
        error = "cannot write into the folder " + folder.getFullPathName();
        return false;
    }
    return true;
}

std::optional<LoadedAudio> readAudioFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return std::nullopt;
    }

    // A chunk that claims more than the file holds is refused before the framework's reader, which
    // would read or allocate for what it claims.
    const auto counts = wavFrameCounts (file);
    if (counts && counts->oversizedChunk.isNotEmpty())
    {
        error = "input " + file.getFullPathName() + " is damaged: its '" + counts->oversizedChunk +
                "' chunk claims more bytes than the file holds";
        return std::nullopt;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read audio from " + file.getFullPathName();
        return std::nullopt;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "input has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported";
        return std::nullopt;
    }
    constexpr juce::int64 maximumLength = 1 << 28;
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > maximumLength || reader->sampleRate <= 0.0)
    {
        error = "input " + file.getFullPathName() + " is empty or too long";
        return std::nullopt;
    }

    if (counts && counts->present < counts->promised)
    {
        error = "input " + file.getFullPathName() + " is truncated: its header promises " +
                juce::String (counts->promised) + " frames but the file holds " + juce::String (counts->present);
        return std::nullopt;
    }

    // Whatever the chunks say, uncompressed audio (all the formats read here) cannot hold more
    // frames than the file has bytes for: a damaged header must not make us allocate for them.
    const auto frameBytes =
        static_cast<juce::int64> (reader->numChannels) * std::max (1, static_cast<int> (reader->bitsPerSample) / 8);
    if (reader->lengthInSamples > file.getSize() / frameBytes)
    {
        error = "input " + file.getFullPathName() + " is truncated: its header promises " +
                juce::String (reader->lengthInSamples) + " frames but the file cannot hold that many";
        return std::nullopt;
    }

    LoadedAudio audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    if (! reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true))
    {
        error = "cannot read audio from " + file.getFullPathName();
        return std::nullopt;
    }
    return audio;
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                   juce::String& error)
{
    juce::TemporaryFile temporary (file);
    {
        std::unique_ptr<juce::OutputStream> stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
        juce::WavAudioFormat wav;
        // 32 bits per sample: WAV's floating-point format, so nothing is clipped or dithered.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), 32, {}, 0));
        if (writer != nullptr)
            juce::ignoreUnused (stream.release()); // the writer owns it now
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace brint::quorin47::hosting
