// The audio path: oversampling around the amplifier model, latency, the output peak and the
// channel's registry slot.
#include "core/ChannelProcessor.h"
#include "core/DesignOversampler.h"
#include "core/ParameterTable.h"
#include "core/RealtimeScope.h"
#include "registry/ConsoleRegistry.h"

#include <cmath>

namespace brint::quorin47
{
namespace
{
template <typename Sample>
std::unique_ptr<PolyphaseOversampler<Sample>> makeOversampler (std::size_t channels, std::size_t exponent,
                                                               int maximumBlock)
{
    auto oversampler = std::make_unique<PolyphaseOversampler<Sample>>();
    const bool built =
        oversampler->prepare (designOversampler<Sample> (exponent), static_cast<int> (channels), maximumBlock);
    // JUCE's designs for these factors have at most seven sections; were one longer, the channel
    // would still run, at the host rate.
    jassert (built);
    juce::ignoreUnused (built);
    return oversampler;
}

// The larger of peak and the samples' absolute values as floats; a NaN never counts. Four
// running maxima instead of one let the loop run in vector lanes; the maximum is exact, so the
// result is the same.
template <typename Sample>
float largerPeak (float peak, const Sample* samples, int numSamples)
{
    float lanes[4] = { peak, peak, peak, peak };
    int i = 0;
    for (; i + 3 < numSamples; i += 4)
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = std::max (lanes[lane], static_cast<float> (std::abs (samples[i + lane])));
    for (; i < numSamples; ++i)
        lanes[0] = std::max (lanes[0], static_cast<float> (std::abs (samples[i])));
    return std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
}

// The model keeps its own defaults (it knows no parameters); they must be the parameters'.
constexpr bool sameValue (double a, double b)
{
    return ! (a < b) && ! (b < a);
}
static_assert (sameValue (DspSettings::defaultDriveDb, parameterTable::drive.defaultValue));
static_assert (sameValue (DspSettings::defaultDnaFraction, parameterTable::dnaAmount.defaultValue / 100.0));
static_assert (sameValue (DspSettings::defaultOperatingLevelDbfs,
                          parameterTable::operatingLevel.values[parameterTable::operatingLevel.defaultIndex]));
} // namespace

DspSettings ChannelProcessor::makeDspSettings() const
{
    const auto& levels = parameterTable::operatingLevel;
    constexpr int last = static_cast<int> (parameterTable::Choice::count) - 1;
    const float level = operatingLevelValue->load (std::memory_order_relaxed);
    // Truncation toward zero, then clamping: 1.9 is still the second choice (-18 dBFS).
    const int index = std::isfinite (level)
                          ? static_cast<int> (std::clamp (level, -1.0f, static_cast<float> (last + 1)))
                          : levels.defaultIndex;
    return { levels.values[static_cast<std::size_t> (std::clamp (index, 0, last))],
             static_cast<double> (driveValue->load (std::memory_order_relaxed)),
             static_cast<double> (dnaAmountValue->load (std::memory_order_relaxed)) / 100.0,
             dnaSeed.load (std::memory_order_relaxed) };
}

void ChannelProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Four times below 88.2 kHz, twice below 176.4 kHz, else not at all: the model runs at 176.4 kHz or more.
    const std::size_t exponent = sampleRate >= 176400.0 ? 0 : (sampleRate >= 88200.0 ? 1 : 2);
    const auto channels = static_cast<std::size_t> (std::max (1, getTotalNumInputChannels()));
    preparedBlockSize = std::max (1, maximumExpectedSamplesPerBlock);

    floatOversampler = makeOversampler<float> (channels, exponent, preparedBlockSize);
    doubleOversampler = makeOversampler<double> (channels, exponent, preparedBlockSize);

    oversamplingFactor = floatOversampler->getOversamplingFactor();
    oversampledRate = static_cast<double> (oversamplingFactor) * sampleRate;
    setLatencySamples (static_cast<int> (std::lround (floatOversampler->getLatencyInSamples())));
    bypass.prepare (sampleRate, getLatencySamples(), static_cast<int> (channels), preparedBlockSize);

    model.prepare (oversampledRate, makeDspSettings());

    if (slotHandle == kNoSlot)
        slotHandle = claimSlot (getConsoleKey(), getLogicalId());
}

void ChannelProcessor::releaseResources()
{
    releaseSlot (slotHandle);
    slotHandle = kNoSlot;
    floatOversampler.reset();
    doubleOversampler.reset();
    oversamplingFactor = 1;
    oversampledRate = 48000.0;
    setLatencySamples (0);
}

void ChannelProcessor::reset()
{
    model.reset();
    if (floatOversampler != nullptr)
        floatOversampler->reset();
    if (doubleOversampler != nullptr)
        doubleOversampler->reset();
    bypass.reset();
    lastOutputPeak.store (0.0f, std::memory_order_relaxed);
}

void ChannelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processAudio (buffer, midi, floatOversampler.get(), false);
}

void ChannelProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processAudio (buffer, midi, doubleOversampler.get(), false);
}

void ChannelProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processAudio (buffer, midi, floatOversampler.get(), true);
}

void ChannelProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processAudio (buffer, midi, doubleOversampler.get(), true);
}

template <typename Sample>
void ChannelProcessor::processAudio (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi,
                                     PolyphaseOversampler<Sample>* oversampler, bool bypassed)
{
    [[maybe_unused]] const RealtimeScope realtime;
    juce::ScopedNoDenormals noDenormals;
    midi.clear();
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
    if (oversampler == nullptr)
        return;

    model.setParameters (makeDspSettings());

    // A block longer than announced goes through in pieces the oversamplers are sized for.
    // Bypassed, the model and the oversamplers keep running, so that leaving bypass fades into a
    // processed signal with a current history.
    // The layouts are mono or stereo, so at most two channels.
    const int channels = std::min ({ buffer.getNumChannels(), oversampler->getNumChannels(), 2 });
    const int total = buffer.getNumSamples();
    const auto factor = static_cast<int> (oversampler->getOversamplingFactor());
    for (int start = 0; start < total; start += preparedBlockSize)
    {
        const int pieceLength = std::min (total - start, preparedBlockSize);
        Sample* piece[2] = {};
        for (int ch = 0; ch < channels; ++ch)
            piece[ch] = buffer.getWritePointer (ch, start);
        bypass.takeDry (piece, channels, pieceLength, bypassed);
        Sample* const* up = oversampler->processUp (piece, channels, pieceLength);
        model.process (up, channels, pieceLength * factor);
        oversampler->processDown (piece, channels, pieceLength);
        bypass.blend (piece, channels, pieceLength, bypassed);
    }

    float peak = 0.0f;
    for (int channel = 0; channel < channels; ++channel)
        peak = largerPeak (peak, buffer.getReadPointer (channel), buffer.getNumSamples());
    lastOutputPeak.store (peak, std::memory_order_relaxed);
    publishPeak (slotHandle, peak);
}
} // namespace brint::quorin47
