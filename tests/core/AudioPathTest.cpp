/*
 * Tests ChannelProcessor's audio path. They cover the oversampling factor, latency and reported
 * rate at each sample rate, and output equal bit for bit to a hand-built oversampler and model
 * chain. They also check float and double host buffers against each other, and peak measurement
 * and its publication to the console registry. The remaining tests cover mono layouts,
 * pass-through when unprepared or released, holding a registry slot from prepare to release,
 * splitting overlong host blocks, and mapping the reference level to an operating level.
 * Parameters are set in plain units through the host path, and the registry is read through the
 * processor's slot handle.
 */
#include "core/ChannelProcessor.h"
#include "registry/ConsoleKey.h"
#include "registry/ConsoleRegistry.h"

#include <gtest/gtest.h>

using namespace brint::quorin47;

namespace
{
// A 997 Hz sine, offset by c radians on channel c so that the channels differ.
template <typename Sample>
juce::AudioBuffer<Sample> sine (int channels, int samples, double rate, double amplitude = 0.3)
{
    juce::AudioBuffer<Sample> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i,
                              static_cast<Sample> (
                                  amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / rate + c)));
    return buffer;
}

// Expects a prepared channel that holds a slot; a handle of kNoSlot has no entry in the table.
const ChannelSlot& slotOf (const ChannelProcessor& p)
{
    return ConsoleRegistry::instance().activeTable()->slots[slotIndex (p.getSlotHandle())];
}

// Converts the plain value to the parameter's normalised 0..1 range and sets it as a host would.
// The id must name an existing parameter.
void setPlain (ChannelProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

TEST (AudioPath, OversamplingFactorModelRateAndLatency)
{
    struct Case
    {
        double rate;
        std::size_t factor;
        double modelRate;
        bool latency;
    };
    // The factor is 4 below 88.2 kHz, 2 at 88.2 and 96 kHz, and 1 at 176.4 kHz and above. Only a
    // factor above 1 brings latency. A rate of 0 still gets factor 4.
    const Case cases[] = {
        { 44100.0, 4, 176400.0, true }, { 48000.0, 4, 192000.0, true },   { 88200.0, 2, 176400.0, true },
        { 96000.0, 2, 192000.0, true }, { 176400.0, 1, 176400.0, false }, { 192000.0, 1, 192000.0, false },
        { 0.0, 4, 1.0, true },
    };
    ChannelProcessor channel;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        // One channel is prepared again and again, so each prepareToPlay must reconfigure without
        // a release in between.
        channel.prepareToPlay (c.rate, 256);
        EXPECT_EQ (channel.getOversamplingFactor(), c.factor);
        EXPECT_DOUBLE_EQ (channel.getOversampledRate(), c.rate * static_cast<double> (c.factor));
        EXPECT_EQ (channel.getLatencySamples() > 0, c.latency);
        EXPECT_EQ (channel.getTailLengthSeconds(), 0.0);
    }
    // After release the factor is 1 and the reported rate is 48000, even though the last prepare
    // used 0 Hz.
    channel.releaseResources();
    EXPECT_EQ (channel.getOversamplingFactor(), 1u);
    EXPECT_EQ (channel.getOversampledRate(), 48000.0);
    EXPECT_EQ (channel.getLatencySamples(), 0);
}

TEST (AudioPath, OutputIsTheModelsBetweenTheOversamplers)
{
    // The same chain built by hand from the framework's oversampler and the model.
    constexpr double rate = 48000.0;
    constexpr int block = 128;
    ChannelProcessor channel;
    setPlain (channel, "drive", 7.0f);
    setPlain (channel, "referenceLevel", 2.0f);
    setPlain (channel, "dnaAmount", 60.0f);
    channel.prepareToPlay (rate, block);
    const auto settings = channel.makeDspSettings();
    // A referenceLevel of 2 maps to -16 dBFS, matching the table in the last test. The dnaAmount
    // of 60 becomes a fraction of 0.6.
    EXPECT_EQ (settings.operatingLevelDbfs, -16.0);
    EXPECT_EQ (settings.driveDb, 7.0);
    EXPECT_DOUBLE_EQ (settings.dnaFraction, 0.6);
    EXPECT_EQ (settings.dnaSeed, channel.getDnaSeed());

    AmplifierBModel model;
    // 48 kHz oversamples by 4, as the first test shows, so the model runs at 192 kHz.
    model.prepare (rate * 4, settings);
    // Two channels and two 2x stages, so 4x in total, with half-band polyphase IIR filters in
    // maximum quality and integer latency.
    juce::dsp::Oversampling<double> oversampler (2, 2, juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR,
                                                 true, true);
    oversampler.initProcessing (block);

    auto viaChannel = sine<double> (2, block * 8, rate);
    auto byHand = viaChannel;
    juce::MidiBuffer midi;
    for (int start = 0; start < viaChannel.getNumSamples(); start += block)
    {
        // Both views point into the buffers' own data at the offset start, so each chain works in
        // place, one block of 128 at a time over 8 blocks.
        juce::AudioBuffer<double> piece (viaChannel.getArrayOfWritePointers(), 2, start, block);
        channel.processBlock (piece, midi);

        juce::dsp::AudioBlock<double> handBlock (byHand.getArrayOfWritePointers(), 2, static_cast<size_t> (start),
                                                 block);
        // The same settings are applied again on every block. Nothing changes them, so the two
        // chains must agree bit for bit.
        model.setParameters (settings);
        auto up = oversampler.processSamplesUp (handBlock);
        double* pointers[] = { up.getChannelPointer (0), up.getChannelPointer (1) };
        model.process (pointers, 2, static_cast<int> (up.getNumSamples()));
        oversampler.processSamplesDown (handBlock);
    }
    // An exact comparison: any difference in filters, order of steps or precision fails here.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < viaChannel.getNumSamples(); ++i)
            ASSERT_EQ (viaChannel.getSample (c, i), byHand.getSample (c, i)) << c << " " << i;
}

TEST (AudioPath, FloatAndDoubleHostBuffersSoundAlike)
{
    ChannelProcessor narrow, wide;
    narrow.prepareToPlay (96000.0, 512);
    wide.prepareToPlay (96000.0, 512);
    // Same seed, so the same components.
    juce::MemoryBlock saved;
    narrow.getStateInformation (saved);
    wide.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_EQ (narrow.getDnaSeed(), wide.getDnaSeed());

    auto f = sine<float> (2, 512, 96000.0);
    auto d = sine<double> (2, 512, 96000.0);
    juce::MidiBuffer midi;
    narrow.processBlock (f, midi);
    wide.processBlock (d, midi);
    // Only channel 0 is compared. The tolerance absorbs float rounding through the whole chain.
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (f.getSample (0, i), d.getSample (0, i), 1.0e-4) << i;
}

TEST (AudioPath, PeakIsMeasuredAndPublished)
{
    ChannelProcessor channel;
    // With a console id set, prepareToPlay takes a registry slot, which the next assertion checks.
    channel.setConsoleId ("PeakTest");
    channel.prepareToPlay (48000.0, 256);
    ASSERT_NE (channel.getSlotHandle(), kNoSlot);
    juce::MidiBuffer midi;

    auto loud = sine<float> (2, 256, 48000.0, 0.5);
    channel.processBlock (loud, midi);
    // The published peak is the largest magnitude over both channels of the processed block.
    const float expected = std::max (loud.getMagnitude (0, 0, 256), loud.getMagnitude (1, 0, 256));
    EXPECT_EQ (channel.getLastOutputPeak(), expected);
    EXPECT_EQ (slotOf (channel).peak, expected);
    // census reports over the console key, so a sole channel's peak is the console's maximum.
    EXPECT_EQ (census (channel.getConsoleKey()).maxPeak, expected);

    // A zero-length block measures and publishes a peak of 0.
    juce::AudioBuffer<float> empty (2, 0);
    channel.processBlock (empty, midi);
    EXPECT_EQ (channel.getLastOutputPeak(), 0.0f);
    EXPECT_EQ (slotOf (channel).peak, 0.0f);

    // Reset clears the peak without publishing.
    channel.processBlock (loud, midi);
    // The slot keeps the last published value, so only the local peak reads 0.
    channel.reset();
    EXPECT_EQ (channel.getLastOutputPeak(), 0.0f);
    EXPECT_GT (slotOf (channel).peak, 0.0f);
}

TEST (AudioPath, MonoLayoutProcessesOneChannel)
{
    ChannelProcessor channel;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (channel.setBusesLayout (mono));
    channel.prepareToPlay (44100.0, 128);
    auto buffer = sine<double> (1, 128, 44100.0, 0.8);
    juce::MidiBuffer midi;
    channel.processBlock (buffer, midi);
    // The buffer's double magnitude is converted to the float that the getter returns.
    EXPECT_EQ (channel.getLastOutputPeak(), static_cast<float> (buffer.getMagnitude (0, 0, 128)));
}

TEST (AudioPath, UnpreparedOrReleasedLeavesAudioAlone)
{
    ChannelProcessor channel;
    juce::MidiBuffer midi;
    const auto original = sine<float> (2, 64, 48000.0);
    auto buffer = original;
    // Unprepared, the buffer comes back unchanged and no peak is measured.
    channel.processBlock (buffer, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (1, i), original.getSample (1, i));
    EXPECT_EQ (channel.getLastOutputPeak(), 0.0f);

    channel.prepareToPlay (48000.0, 64);
    channel.processBlock (buffer, midi);
    const float peak = channel.getLastOutputPeak();
    // Released, both precisions pass through untouched and the peak measured before release stays.
    channel.releaseResources();
    buffer = original;
    juce::AudioBuffer<double> wide;
    wide.makeCopyOf (original);
    channel.processBlock (buffer, midi);
    channel.processBlock (wide, midi);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), original.getSample (0, i));
        ASSERT_EQ (wide.getSample (0, i), static_cast<double> (original.getSample (0, i)));
    }
    EXPECT_EQ (channel.getLastOutputPeak(), peak);
}

TEST (AudioPath, OneSlotHeldFromPrepareToRelease)
{
    // census counts the channels registered under this key.
    const auto key = makeConsoleKey ("SlotLife", 8);
    {
        ChannelProcessor channel;
        channel.setConsoleId ("SlotLife");
        EXPECT_EQ (census (key).channels, 0u); // constructed: no slot
        channel.releaseResources();            // never prepared: nothing to give back
        channel.prepareToPlay (48000.0, 64);
        const auto handle = channel.getSlotHandle();
        // A second prepare, even at a new rate and block size, keeps the same slot and takes no
        // new one.
        channel.prepareToPlay (96000.0, 128);
        EXPECT_EQ (channel.getSlotHandle(), handle);
        EXPECT_EQ (census (key).channels, 1u);
        channel.releaseResources();
        EXPECT_EQ (channel.getSlotHandle(), kNoSlot);
        EXPECT_EQ (census (key).channels, 0u);
        channel.prepareToPlay (48000.0, 64);
        EXPECT_EQ (census (key).channels, 1u);
    }
    // Destruction returns the slot taken by the last prepare.
    EXPECT_EQ (census (key).channels, 0u); // destruction gives it back
}

TEST (AudioPath, OverlongHostBlocksAreSplitNotDropped)
{
    constexpr int announced = 64;
    ChannelProcessor split, reference;
    juce::MemoryBlock saved;
    split.getStateInformation (saved);
    // The state is copied so that both channels share a seed and sound alike.
    reference.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    split.prepareToPlay (48000.0, announced);
    reference.prepareToPlay (48000.0, announced);

    // 333 samples: five announced blocks and 13 over, handed over in one call.
    auto big = sine<float> (2, announced * 5 + 13, 48000.0);
    auto small = big;
    juce::MidiBuffer midi;
    split.processBlock (big, midi);
    // The same samples in blocks of the announced size.
    for (int start = 0; start < small.getNumSamples(); start += announced)
    {
        // Pieces of 64 samples, and a last piece of 13.
        juce::AudioBuffer<float> piece (small.getArrayOfWritePointers(), 2, start,
                                        std::min (announced, small.getNumSamples() - start));
        reference.processBlock (piece, midi);
    }
    for (int i = 0; i < big.getNumSamples(); ++i)
        ASSERT_EQ (big.getSample (0, i), small.getSample (0, i)) << i;
    // The last 40 samples carry signal, so the part past the announced size was processed, not
    // zeroed.
    EXPECT_GT (big.getMagnitude (0, big.getNumSamples() - 40, 40), 0.1f); // the tail was processed too
}

TEST (AudioPath, OperatingLevelIsTruncatedThenClamped)
{
    ChannelProcessor channel;
    // Writing the raw value skips the parameter's range, so out-of-range and fractional values
    // reach makeDspSettings.
    auto* raw = channel.parameters.getRawParameterValue ("referenceLevel");
    // 1.9 truncates to 1 and gives -18; -0.7 truncates to 0; -5 clamps to 0 and 7 clamps to 2. The
    // results fit -20 dB plus 2 dB per step.
    for (const auto& [value, level] : { std::pair{ 1.9f, -18.0 },
                                        { 0.0f, -20.0 },
                                        { -0.7f, -20.0 },
                                        { -5.0f, -20.0 },
                                        { 2.0f, -16.0 },
                                        { 7.0f, -16.0 } })
    {
        raw->store (value);
        EXPECT_EQ (channel.makeDspSettings().operatingLevelDbfs, level) << value;
    }
}
