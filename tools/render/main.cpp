// quorin47-render: the offline host. Loads the built VST3 module through JUCE's hosting code,
// renders a WAV file or built-in material through it and prints what a host sees.
#include "BuiltInMaterial.h"
#include "Demo.h"
#include "HostedChannel.h"
#include "ProgressLine.h"
#include "RenderOptions.h"
#include "SignalLevels.h"
#include "WavFiles.h"

#include <cstdio>
#include <filesystem>

using namespace brint::quorin47::hosting;
using namespace brint::quorin47::render;

namespace
{
// Exit code 2 marks a bad command line (unknown flag, conflicting options, unknown parameter);
// code 1 marks a failure while loading, reading, rendering or writing.
constexpr int usageFailure = 2;
constexpr int runFailure = 1;

// Returns the code so callers can write return fail (...) in one line.
int fail (const juce::String& message, int code)
{
    std::fprintf (stderr, "quorin47-render: %s\n", message.toRawUTF8());
    return code;
}

// When both paths exist they are compared by filesystem identity, so a link or another spelling of
// the same file counts as the same; if either is missing, or equivalent reports an error, the
// answer comes from the path comparison or is false.
bool sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code ignored;
    if (a.exists() && b.exists())
        return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(),
                                            ignored);
    return a == b;
}

void printLevels (const char* what, const juce::String& source, const SignalLevels& levels)
{
    std::printf ("%-10s %s  peak %7.2f dBFS  rms %7.2f dBFS\n", what, source.toRawUTF8(),
                 SignalLevels::toDecibels (levels.peak), SignalLevels::toDecibels (levels.rms));
}

// Called after the --set values are applied, so the listed values are the ones the render uses.
void printHostView (HostedChannel& channel)
{
    const auto& d = channel.description();
    auto& plugin = channel.plugin();
    std::printf ("plug-in    %s by %s, version %s, %s (%s)\n", d.name.toRawUTF8(), d.manufacturerName.toRawUTF8(),
                 d.version.toRawUTF8(), d.category.toRawUTF8(), d.pluginFormatName.toRawUTF8());
    std::printf ("parameters\n");
    for (auto* parameter : plugin.getParameters())
        std::printf ("  %-18s %-10s %s\n", parameter->getName (64).toRawUTF8(),
                     parameter->getCurrentValueAsText().toRawUTF8(), parameter->getLabel().toRawUTF8());
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // One error string is shared by every step; each failing call fills it just before fail prints
    // it.
    juce::String error;
    const auto options = RenderOptions::parse (arguments, error);
    if (! options)
        return fail (error, usageFailure);
    if (options->showHelp)
    {
        std::printf ("%s", RenderOptions::usage().toRawUTF8());
        return 0;
    }

    // Set up only once the command line is known good; it lives until main returns, after the
    // plug-in is gone.
    juce::ScopedJuceInitialiser_GUI juce;

    // Neither --input nor --output means the demo, which chooses its own parameter values, so any
    // --set is refused here.
    if (options->input == juce::File() && options->output == juce::File())
    {
        if (! options->parameterValues.empty())
            return fail ("--set needs --input or --output; the demo sets its own values", usageFailure);
        const DemoOptions demo{ options->plugin, options->demoFolder, options->sampleRate.value_or (48000.0),
                                options->blockSize, options->doublePrecision };
        return runDemo (demo, error) ? 0 : fail (error, runFailure);
    }

    // The input is read and the output checked before the plug-in loads, so a bad path fails fast.
    if (options->output != juce::File() && ! checkOutputLocation (options->output, error))
        return fail (error, runFailure);
    LoadedAudio audio;
    juce::String source = "built-in material";
    if (options->input != juce::File())
    {
        // Checked before reading so the input is never opened for a run that would overwrite it.
        if (options->output != juce::File() && sameFile (options->input, options->output))
            return fail ("the output would overwrite the input " + options->input.getFullPathName(), usageFailure);
        auto loaded = readAudioFile (options->input, error);
        if (! loaded)
            return fail (error, runFailure);
        // --rate may accompany a file only when it matches the file's rate, e.g. --rate 48000 with
        // a 44100 Hz file fails.
        if (options->sampleRate && ! juce::approximatelyEqual (*options->sampleRate, loaded->sampleRate))
            return fail ("--rate " + juce::String (*options->sampleRate) + " differs from the input's rate " +
                             juce::String (loaded->sampleRate) + "; resampling is not supported",
                         usageFailure);
        audio = std::move (*loaded);
        source = options->input.getFileName();
    }
    else
    {
        // Built-in material is made at --rate, or 48000 Hz, in two channels.
        audio.sampleRate = options->sampleRate.value_or (48000.0);
        audio.samples = BuiltInMaterial::make (audio.sampleRate, 2);
    }

    // The plug-in is loaded at the material's rate, so a file's rate reaches the plug-in
    // unchanged.
    auto channel = HostedChannel::load (options->plugin, audio.sampleRate, options->blockSize, error);
    if (channel == nullptr)
        return fail (error, runFailure);

    // Parameters are set in command-line order before prepare, so a repeated identifier ends at
    // its last value.
    for (const auto& [identifier, value] : options->parameterValues)
    {
        auto* parameter = channel->findParameter (identifier);
        if (parameter == nullptr)
            return fail ("unknown parameter '" + identifier + "'", usageFailure);
        // Converts the value text to the parameter's normalised value, or fills error and returns
        // nothing.
        const auto normalised = HostedChannel::normalisedValueFor (*parameter, value, error);
        if (! normalised)
            return fail (error, usageFailure);
        parameter->setValueNotifyingHost (*normalised);
    }

    // The channel count comes from the material: one for a mono file, otherwise two.
    if (! channel->prepare (audio.samples.getNumChannels(), options->doublePrecision, error))
        return fail (error, runFailure);

    printHostView (*channel);
    std::printf ("material   %s, %d ch, %.0f Hz, %.2f s, block %d, %s precision\n", source.toRawUTF8(),
                 audio.samples.getNumChannels(), audio.sampleRate, audio.samples.getNumSamples() / audio.sampleRate,
                 options->blockSize, options->doublePrecision ? "double" : "single");
    // Measured before rendering, because renderIn overwrites audio.samples with the processed
    // signal.
    printLevels ("input", source, SignalLevels::of (audio.samples));

    const ProgressLine progressLine;
    // The lambda holds progressLine by reference; both live until the end of main.
    const auto progress = [&] (double share) { progressLine.show ("rendering " + source, share); };
    channel->renderIn (options->doublePrecision, audio.samples, progress);
    progressLine.done();
    printLevels ("output", "processed", SignalLevels::of (audio.samples));
    // An LV2 reports its latency through a port, known once it has run.
    std::printf ("latency    %d samples\n", channel->plugin().getLatencySamples());

    // Without --output the render still runs and prints its levels, but nothing is written.
    if (options->output != juce::File())
    {
        if (! writeWavFile (options->output, audio.samples, audio.sampleRate, error))
            return fail (error, runFailure);
        std::printf ("written    %s\n", options->output.getFullPathName().toRawUTF8());
    }
    return 0;
}
