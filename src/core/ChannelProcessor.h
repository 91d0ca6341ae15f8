#pragma once

#include "dsp/LatencyAlignedBypass.h"
#include "dsp/model/AmplifierBModel.h"
#include "dsp/oversampling/PolyphaseOversampler.h"
#include "registry/SlotHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace brint::quorin47
{
// One console channel: the object the host talks to through the VST3 wrapper. Its members live in
// files named after it: ChannelProcessor.cpp (parameters, buses, editor), ChannelProcessorAudio.cpp
// (the audio path), ChannelProcessorConsole.cpp (console identity) and ChannelProcessorState.cpp
// (saved state).
class ChannelProcessor final : public juce::AudioProcessor
{
public:
    // A console identifier keeps at most this many characters; a blank one is this.
    static constexpr int maximumConsoleIdLength = 16;
    static constexpr const char* defaultConsoleId = "A";

    ChannelProcessor();
    ~ChannelProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    // The host's bypass: the input delayed by the reported latency, faded in and out over 5 ms.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;

    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Console identity (message thread).
    void setConsoleId (const juce::String& text);
    juce::String getConsoleId() const;
    void setLogicalId (std::uint32_t channelNumber);
    std::uint32_t getLogicalId() const { return logicalId.load (std::memory_order_relaxed); }
    void autoAssign();
    std::uint64_t getConsoleKey() const { return consoleKey.load (std::memory_order_relaxed); }
    std::uint32_t getDnaSeed() const { return dnaSeed.load (std::memory_order_relaxed); }
    SlotHandle getSlotHandle() const { return slotHandle; }
    // Normalises the identity properties of the state tree and mirrors them into the working
    // copies and the registry slot.
    void applyIdentity();

    // The audio path, as the editor and tests see it.
    std::size_t getOversamplingFactor() const { return oversamplingFactor; }
    double getOversampledRate() const { return oversampledRate; }
    float getLastOutputPeak() const { return lastOutputPeak.load (std::memory_order_relaxed); }
    const LatencyAlignedBypass& getBypass() const { return bypass; }
    DspSettings makeDspSettings() const;

    juce::AudioProcessorValueTreeState parameters;

private:
    template <typename Sample>
    void processAudio (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi,
                       PolyphaseOversampler<Sample>* oversampler, bool bypassed);

    std::atomic<float>* driveValue = nullptr;
    std::atomic<float>* operatingLevelValue = nullptr;
    std::atomic<float>* dnaAmountValue = nullptr;

    // Identity working copies, kept equal to the state tree's properties.
    SlotHandle slotHandle = kNoSlot;
    std::atomic<std::uint64_t> consoleKey{ 0 };
    std::atomic<std::uint32_t> logicalId{ 1 };
    std::atomic<std::uint32_t> dnaSeed{ 1 };

    // Audio path.
    AmplifierBModel model;
    // JUCE's maximum-quality polyphase IIR oversampling with whole-sample latency, bit for bit,
    // with both channels and both filter branches in vector lanes.
    std::unique_ptr<PolyphaseOversampler<float>> floatOversampler;
    std::unique_ptr<PolyphaseOversampler<double>> doubleOversampler;
    LatencyAlignedBypass bypass;
    std::size_t oversamplingFactor = 1;
    double oversampledRate = 48000.0;
    int preparedBlockSize = 0;
    std::atomic<float> lastOutputPeak{ 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelProcessor)
};
} // namespace brint::quorin47
