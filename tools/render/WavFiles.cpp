/*
 * Reads the input audio and writes the output WAV for the render tool. readAudioFile refuses a
 * missing file, an unreadable format, more than two channels, zero or too many frames and a
 * non-positive rate before allocating anything; writeWavFile writes into a temporary file beside
 * the target and replaces the target only after the writer has finished.
 */
#include "WavFiles.h"

namespace brint::quorin47::render
{
std::optional<LoadedAudio> readAudioFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return std::nullopt;
    }

    juce::AudioFormatManager formats;
    // Without registered formats createReaderFor would recognise nothing.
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
    // 2^28 = 268,435,456 frames, about 93 minutes at 48 kHz; it also keeps the cast to int in
    // setSize below in range.
    constexpr juce::int64 maximumLength = 1 << 28;
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > maximumLength || reader->sampleRate <= 0.0)
    {
        error = "input " + file.getFullPathName() + " is empty or too long";
        return std::nullopt;
    }

    LoadedAudio audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    // The two trailing true arguments fill the left and right destination channels; for a mono
    // file the buffer has just one channel to fill.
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
    // The temporary file sits next to the target; if any return below is taken first, its
    // destructor removes it and the target is untouched.
    juce::TemporaryFile temporary (file);
    {
        // This inner scope closes before the overwrite, so the writer and the stream it owns are
        // destroyed and the data is complete on disk first.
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
        // The writer takes ownership of the stream only when it is created; releasing here avoids
        // a double delete, while on failure the unique_ptr still deletes the stream.
        if (writer != nullptr)
            juce::ignoreUnused (stream.release()); // the writer owns it now
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }
    // Only reached after every sample was written, so the target is either replaced whole or left
    // as it was.
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace brint::quorin47::render
