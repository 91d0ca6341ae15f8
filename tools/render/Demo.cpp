/*
 * Runs the demo: it loads and prepares two instances of the plug-in, then renders the built-in
 * material through each at every drive setting. Before each render the "drive" parameter is set
 * and the plug-in is reset. The output is then written as WAV, measured for peak, RMS and 1 kHz
 * harmonics, and printed as one table row. Channel A's harmonics and a transfer curve are kept for
 * each drive and drawn into one PNG at the end.
 */
#include "Demo.h"

#include "BuiltInMaterial.h"
#include "DemoPlot.h"
#include "HostedChannel.h"
#include "ProgressLine.h"
#include "SignalLevels.h"
#include "WavFiles.h"

#include <cstdio>

namespace brint::quorin47::render
{
using namespace hosting;

namespace
{
constexpr double drives[] = { -6.0, 0.0, 6.0, 12.0 };

// The dB text goes through HostedChannel's conversion for the parameter, and the resulting
// normalised value is set. A conversion failure has already written the error.
bool setDrive (HostedChannel& channel, double driveDb, juce::String& error)
{
    auto* parameter = channel.findParameter ("drive");
    if (parameter == nullptr)
    {
        error = "the plug-in has no parameter 'drive'";
        return false;
    }
    const auto normalised = HostedChannel::normalisedValueFor (*parameter, juce::String (driveDb), error);
    if (! normalised)
        return false;
    parameter->setValueNotifyingHost (*normalised);
    return true;
}

// Renders in the chosen precision; returns the seconds it took.
double render (HostedChannel& channel, juce::AudioBuffer<float>& audio, bool doublePrecision,
               const HostedChannel::Progress& progress)
{
    // The millisecond counter's difference is turned into seconds for the speed column.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    channel.renderIn (doublePrecision, audio, progress);
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

// One period of a full-scale 100 Hz sine against what comes out, aligned by the latency.
std::vector<juce::Point<float>> transferCurve (HostedChannel& channel, double rate, bool doublePrecision)
{
    // At 48 kHz a period is 480 samples, so the buffer holds 20 periods (9600 samples) plus the
    // latency.
    const int period = juce::roundToInt (rate / 100.0);
    const int latency = channel.plugin().getLatencySamples();
    const int length = period * 20 + latency;
    juce::AudioBuffer<float> input (2, length);
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * i / period)));
    // The output starts as a copy of the input and is rendered in place.
    auto output = input;
    render (channel, output, doublePrecision, {});

    std::vector<juce::Point<float>> points;
    // This takes the last whole period before the latency tail. Input sample i is paired with
    // output sample i + latency, so the last index read is length - 1.
    for (int i = length - latency - period; i < length - latency; ++i)
        points.push_back ({ input.getSample (0, i), output.getSample (0, i + latency) });
    return points;
}
} // namespace

bool runDemo (const DemoOptions& options, juce::String& error)
{
    if (! options.folder.createDirectory())
    {
        error = "cannot create " + options.folder.getFullPathName();
        return false;
    }
    const auto material = BuiltInMaterial::make (options.sampleRate, 2);
    const double seconds = material.getNumSamples() / options.sampleRate;

    // Two channels alive at once: each instance of a module draws its own DNA seed.
    std::unique_ptr<HostedChannel> channels[2];
    // A failure to load or prepare either channel returns at once with the error already filled
    // in.
    for (auto& channel : channels)
    {
        channel = HostedChannel::load (options.plugin, options.sampleRate, options.blockSize, error);
        if (channel == nullptr || ! channel->prepare (2, options.doublePrecision, error))
            return false;
    }

    const auto& description = channels[0]->description();
    std::printf ("%s by %s, version %s: latency %d samples at %.0f Hz, block %d, %s precision\n",
                 description.name.toRawUTF8(), description.manufacturerName.toRawUTF8(),
                 description.version.toRawUTF8(), channels[0]->plugin().getLatencySamples(), options.sampleRate,
                 options.blockSize, options.doublePrecision ? "double" : "single");
    const auto inputLevels = SignalLevels::of (material);
    std::printf ("built-in material: %.1f s, peak %.2f dBFS, rms %.2f dBFS\n\n", seconds,
                 SignalLevels::toDecibels (inputLevels.peak), SignalLevels::toDecibels (inputLevels.rms));
    std::printf ("%-8s %-11s %6s %9s %9s %8s %8s %8s %8s %8s %8s\n", "channel", "seed", "drive", "peak", "rms", "THD",
                 "H2", "H3", "H4", "H5", "speed");
    std::printf ("%-8s %-11s %6s %9s %9s %8s %8s %8s %8s %8s %8s\n", "", "", "dB", "dBFS", "dBFS", "%", "dBc", "dBc",
                 "dBc", "dBc", "x real");

    const ProgressLine progress;
    // The tone runs from 3.0 s to 5.0 s. Starting half a second in skips its onset.
    const int toneStart = juce::roundToInt ((BuiltInMaterial::toneStartSeconds + 0.5) * options.sampleRate);
    // One second of 1 kHz holds exactly 1000 periods, since 1000 divides the rate when it is a
    // whole number of hertz.
    const int toneLength = juce::roundToInt (options.sampleRate); // one second: whole periods of 1 kHz
    std::vector<DriveCurve> curves;
    for (const double drive : drives)
    {
        DriveCurve curve;
        curve.driveDb = drive;
        for (int c = 0; c < 2; ++c)
        {
            auto& channel = *channels[c];
            const char name = static_cast<char> ('A' + c);
            if (! setDrive (channel, drive, error))
                return false;
            // Resetting clears state left over from the previous drive's render, so each file
            // starts from rest.
            channel.plugin().reset();

            auto audio = material;
            const auto label = juce::String ("channel ") + name + ", drive " + juce::String (drive, 0) + " dB";
            // The lambda captures label by reference, so each progress update shows the current
            // channel and drive.
            const double took =
                render (channel, audio, options.doublePrecision, [&] (double share) { progress.show (label, share); });
            progress.done();

            // Negative drives keep their own minus sign, so only non-negative ones get "+", as in
            // "channel-B_drive+12dB.wav".
            const auto file =
                options.folder.getChildFile (juce::String ("channel-") + name + "_drive" + (drive >= 0 ? "+" : "") +
                                             juce::String (drive, 0) + "dB.wav");
            if (! writeWavFile (file, audio, options.sampleRate, error))
                return false;

            const auto levels = SignalLevels::of (audio);
            // Harmonics are measured on the first channel only.
            const auto harmonics = Harmonics::measure (audio.getReadPointer (0, toneStart), toneLength,
                                                       BuiltInMaterial::toneFrequency, options.sampleRate);
            const auto seed = channel.dnaSeed();
            std::printf (
                "%-8c %-11s %6.1f %9.2f %9.2f %8.4f %8.1f %8.1f %8.1f %8.1f %8.0f\n", name,
                seed ? juce::String::toHexString (static_cast<juce::int64> (*seed)).paddedLeft ('0', 8).toRawUTF8()
                     : "?",
                drive, SignalLevels::toDecibels (levels.peak), SignalLevels::toDecibels (levels.rms),
                harmonics.thdPercent(), harmonics.relativeDb (2), harmonics.relativeDb (3), harmonics.relativeDb (4),
                harmonics.relativeDb (5), seconds / std::max (took, 1.0e-9));
            // Only channel A's results go into the plot, one curve per drive.
            if (c == 0)
            {
                curve.harmonics = harmonics;
                curve.transfer = transferCurve (channel, options.sampleRate, options.doublePrecision);
            }
        }
        curves.push_back (std::move (curve));
    }

    const auto plot = options.folder.getChildFile ("quorin47-demo.png");
    if (! writePng (drawDemoPlot (curves, "Quorin47 Channel, Amplifier B: channel A at four drive settings"), plot,
                    error))
        return false;
    std::printf ("\nWAV files and the plot are in %s\n", options.folder.getFullPathName().toRawUTF8());
    return true;
}
} // namespace brint::quorin47::render
