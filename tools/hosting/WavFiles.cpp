#include "WavFiles.h"
#include "WavChunks.h"

namespace brint::quorin47::hosting
{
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

    // Only the format and the audio reach the framework's reader: the walk steps over every other
    // chunk, and refuses a file whose chunks claim more than it holds before anything is allocated.
    juce::String problem;
    auto in = std::make_unique<juce::FileInputStream> (file);
    const auto chunks = in->openedOk() ? findWavChunks (*in, problem) : std::nullopt;
    if (! chunks)
    {
        error =
            "input " + file.getFullPathName() + " " + (problem.isEmpty() ? juce::String ("cannot be read") : problem);
        return std::nullopt;
    }
    if (chunks->presentBytes < chunks->promisedBytes)
    {
        error = "input " + file.getFullPathName() + " is truncated: its header promises " +
                juce::String (chunks->promisedFrames()) + " frames but the file holds " +
                juce::String (chunks->presentFrames());
        return std::nullopt;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (essentialWavStream (std::move (in), *chunks).release(), true));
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
