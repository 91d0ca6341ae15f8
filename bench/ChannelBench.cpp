// The whole channel as the host runs it: real-time factor of one stereo instance with 512-sample
// blocks, side by side with the two oversamplers alone (up and down, no model) on the same
// buffers, and 64 instances processing in turn as in a large session.
#include "BenchMain.h"
#include "core/ChannelProcessor.h"
#include "core/DesignOversampler.h"
#include "registry/ConsoleRegistry.h"
#include "ui/ChannelEditor.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <chrono>

using brint::quorin47::ChannelProcessor;

namespace
{
constexpr int blockSize = 512;

juce::AudioBuffer<float> programBlock (int index)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = (index * blockSize + i) / 48000.0;
            buffer.setSample (c, i,
                              static_cast<float> (0.25 * std::sin (2.0 * 3.14159265 * 220.0 * t + c) +
                                                  0.1 * std::sin (2.0 * 3.14159265 * 1870.0 * t)));
        }
    return buffer;
}

// The channel's oversampling: four times below 88.2 kHz, twice below 176.4 kHz, else none.
std::size_t exponentFor (double rate)
{
    return rate >= 176400.0 ? 0 : (rate >= 88200.0 ? 1 : 2);
}

// Seconds of audio per second of processing.
void reportRealTimeFactor (benchmark::State& state, double rate, int instances = 1)
{
    state.counters["realtime_x"] =
        benchmark::Counter (blockSize / rate * instances, benchmark::Counter::kIsIterationInvariantRate);
}

void channel (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    ChannelProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    auto source = programBlock (0), buffer = source;
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, rate);
}

// JUCE's oversamplers for a host rate, as the channel configures its own.
template <typename Sample>
std::unique_ptr<juce::dsp::Oversampling<Sample>> juceOversamplers (double rate)
{
    using Oversampling = juce::dsp::Oversampling<Sample>;
    auto oversampler =
        std::make_unique<Oversampling> (2, exponentFor (rate), Oversampling::filterHalfBandPolyphaseIIR, true, true);
    oversampler->initProcessing (blockSize);
    return oversampler;
}

void oversamplersAlone (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const auto oversampler = juceOversamplers<float> (rate);
    auto source = programBlock (0), buffer = source;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (buffer);
        oversampler->processSamplesUp (block);
        oversampler->processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, rate);
}

// Times measured and reference on the same block of program material, in turn inside one loop
// so that both see the same machine, and reports the ratio (measured / reference) as counter.
template <typename Sample, typename Measured, typename Reference>
void timeInTurn (benchmark::State& state, const char* counter, Measured measured, Reference reference)
{
    juce::AudioBuffer<Sample> source, buffer;
    source.makeCopyOf (programBlock (0));
    buffer.makeCopyOf (source);
    double measuredSeconds = 0.0, referenceSeconds = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        const auto start = Clock::now();
        measured (buffer);
        const auto middle = Clock::now();
        buffer.makeCopyOf (source, true);
        const auto resumed = Clock::now();
        reference (buffer);
        const auto end = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        measuredSeconds += std::chrono::duration<double> (middle - start).count();
        referenceSeconds += std::chrono::duration<double> (end - resumed).count();
    }
    state.counters[counter] = measuredSeconds / std::max (referenceSeconds, 1.0e-12);
}

// The whole channel against JUCE's two oversamplers alone, up and down with nothing between.
// Arguments: host rate, 1 for double precision, and the drive in dB.
template <typename Sample>
void channelAgainstOversamplers (benchmark::State& state, double rate)
{
    auto oversampler = juceOversamplers<Sample> (rate);
    ChannelProcessor processor;
    auto* drive = processor.parameters.getParameter ("drive");
    drive->setValueNotifyingHost (drive->convertTo0to1 (static_cast<float> (state.range (2))));
    processor.prepareToPlay (rate, blockSize);
    juce::MidiBuffer midi;
    timeInTurn<Sample> (
        state, "channel_over_oversamplers",
        [&] (juce::AudioBuffer<Sample>& buffer) { processor.processBlock (buffer, midi); },
        [&] (juce::AudioBuffer<Sample>& buffer)
        {
            juce::dsp::AudioBlock<Sample> block (buffer);
            oversampler->processSamplesUp (block);
            oversampler->processSamplesDown (block);
        });
}

void channelOverOversamplers (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    if (state.range (1) != 0)
        channelAgainstOversamplers<double> (state, rate);
    else
        channelAgainstOversamplers<float> (state, rate);
}

// The channel's own oversampler against JUCE's, both up and down with nothing between.
template <typename Sample>
void oversamplerAgainstJuce (benchmark::State& state, double rate)
{
    auto reference = juceOversamplers<Sample> (rate);
    brint::quorin47::PolyphaseOversampler<Sample> ours;
    ours.prepare (brint::quorin47::designOversampler<Sample> (exponentFor (rate)), 2, blockSize);
    timeInTurn<Sample> (
        state, "ours_over_juce",
        [&] (juce::AudioBuffer<Sample>& buffer)
        {
            ours.processUp (buffer.getArrayOfWritePointers(), 2, blockSize);
            ours.processDown (buffer.getArrayOfWritePointers(), 2, blockSize);
        },
        [&] (juce::AudioBuffer<Sample>& buffer)
        {
            juce::dsp::AudioBlock<Sample> block (buffer);
            reference->processSamplesUp (block);
            reference->processSamplesDown (block);
        });
}

void oversamplerOverJuce (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    if (state.range (1) != 0)
        oversamplerAgainstJuce<double> (state, rate);
    else
        oversamplerAgainstJuce<float> (state, rate);
}

void sessionOf64Channels (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    std::vector<std::unique_ptr<ChannelProcessor>> channels;
    for (int i = 0; i < 64; ++i)
    {
        channels.push_back (std::make_unique<ChannelProcessor>());
        channels.back()->prepareToPlay (rate, blockSize);
    }
    auto source = programBlock (0), buffer = source;
    juce::MidiBuffer midi;
    for (auto _ : state)
        for (auto& processor : channels)
        {
            buffer.makeCopyOf (source, true);
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    reportRealTimeFactor (state, rate, 64);
}
// One tick of the window's timer with a steady signal: the census, the status text, and no painting
// (the lamp keeps its colour), as an idle open window runs it twelve times a second.
void editorTick (benchmark::State& state)
{
    ChannelProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    std::unique_ptr<brint::quorin47::ChannelEditor> editor (
        static_cast<brint::quorin47::ChannelEditor*> (processor.createEditor()));
    for (auto _ : state)
        benchmark::DoNotOptimize (editor->refresh());
    // Share of one core, in percent, at one tick every 83 ms: seconds per tick times ticks per second.
    const double ticksPerSecond = 1000.0 / brint::quorin47::ChannelEditor::timerIntervalMs;
    state.counters["core_percent"] =
        benchmark::Counter (static_cast<double> (state.iterations()) / (100.0 * ticksPerSecond),
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Painting the whole window in software, at both ends of its size range: what every tick cost
// when the timer repainted everything, and what a resize costs now.
void editorFullPaint (benchmark::State& state)
{
    ChannelProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (0)) * 410 / 720);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
}
} // namespace

BENCHMARK (channel)->Arg (44100)->Arg (48000)->Arg (96000);
BENCHMARK (oversamplersAlone)->Arg (44100)->Arg (48000)->Arg (96000);
BENCHMARK (channelOverOversamplers)->ArgsProduct ({ { 44100, 48000, 96000 }, { 0, 1 }, { 0, 12 } });
BENCHMARK (oversamplerOverJuce)->ArgsProduct ({ { 48000, 96000 }, { 0, 1 } });
BENCHMARK (sessionOf64Channels)->Unit (benchmark::kMillisecond);
BENCHMARK (editorTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (editorFullPaint)->Arg (720)->Arg (1440)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return brint::quorin47::bench::runBenchmarks (argc, argv);
}
