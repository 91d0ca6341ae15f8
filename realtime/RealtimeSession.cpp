// A busy session for RealtimeSanitizer: the built module (VST3 or LV2) loaded through JUCE's own
// hosting, played on an audio thread at several rates, block sizes and both precisions while every
// parameter is automated, the host's bypass switches, states with other DNA seeds and amounts load
// on the message thread (the model rebuilds its bank and crossfades) and the window is open when
// there is a display. The channel's processBlock is a real-time scope in this build: anything that
// may block there ends the process with the sanitizer's report.
// Usage: quorin47-rtsession BUNDLE
#include "HostedChannel.h"
#include "WindowManagerAtoms.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

using brint::quorin47::hosting::HostedChannel;

namespace
{
struct Setting
{
    double rate;
    int maximumBlock;
    bool doublePrecision;
};

// Rates and largest blocks as hosts choose them, an odd size among them.
constexpr Setting settings[] = {
    { 44100.0, 512, false }, { 48000.0, 64, true }, { 96000.0, 1024, false }, { 88200.0, 37, true }
};

juce::MemoryBlock savedState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// The audio thread: blocks of changing sizes up to the announced one, each with every parameter
// moved and, now and then, the bypass switched.
template <typename Sample>
void play (juce::AudioPluginInstance& plugin, const Setting& setting, std::atomic<bool>& running,
           std::atomic<int>& blocks)
{
    juce::AudioBuffer<Sample> buffer (2, setting.maximumBlock);
    juce::MidiBuffer midi;
    std::minstd_rand random (47);
    auto& parameters = plugin.getParameters();
    auto* bypass = plugin.getBypassParameter();
    double phase = 0.0;
    for (int n = 0; running.load(); ++n)
    {
        const int length = 1 + static_cast<int> (random() % static_cast<unsigned> (setting.maximumBlock));
        buffer.setSize (2, length, false, false, true);
        for (int i = 0; i < length; ++i, phase += 0.03)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, static_cast<Sample> (0.7 * std::sin (phase + c)));
        for (auto* parameter : parameters)
            if (parameter != bypass)
                parameter->setValue (static_cast<float> (random() % 1000) / 999.0f);
        if (bypass != nullptr && n % 7 == 0)
            bypass->setValue (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
        plugin.processBlock (buffer, midi);
        ++blocks;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: quorin47-rtsession BUNDLE\n");
        return 2;
    }
    const bool display = brint::quorin47::hosting::announceWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File bundle (juce::String::fromUTF8 (argv[1]));

    // Two other channels' states: loading them changes the seed and the DNA amount.
    std::vector<juce::MemoryBlock> states;
    for (const float amount : { 0.9f, 0.1f })
    {
        juce::String error;
        auto other = HostedChannel::load (bundle, 48000.0, 256, error);
        if (other == nullptr)
        {
            std::fprintf (stderr, "rtsession: %s\n", error.toRawUTF8());
            return 1;
        }
        if (auto* dna = other->findParameter ("dnaAmount"))
            dna->setValueNotifyingHost (amount);
        states.push_back (savedState (other->plugin()));
    }

    int failures = 0;
    for (const auto& setting : settings)
    {
        juce::String error;
        auto channel = HostedChannel::load (bundle, setting.rate, setting.maximumBlock, error);
        // LV2 audio is single precision by the standard.
        const bool doublePrecision =
            setting.doublePrecision && channel != nullptr && channel->plugin().supportsDoublePrecisionProcessing();
        if (channel == nullptr || ! channel->prepare (2, doublePrecision, error))
        {
            std::fprintf (stderr, "rtsession: %s\n", error.toRawUTF8());
            return 1;
        }
        auto& plugin = channel->plugin();
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        if (display)
        {
            editor.reset (plugin.createEditorIfNeeded());
            if (editor != nullptr)
            {
                editor->addToDesktop (0);
                editor->setVisible (true);
            }
        }

        std::atomic<bool> running{ true };
        std::atomic<int> blocks{ 0 };
        std::thread audio (
            [&]
            {
                if (doublePrecision)
                    play<double> (plugin, setting, running, blocks);
                else
                    play<float> (plugin, setting, running, blocks);
            });
        // The message thread meanwhile: states load, the window's timers and repaints run.
        for (int round = 0; round < 12; ++round)
        {
            const auto& state = states[static_cast<std::size_t> (round) % states.size()];
            plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }
        running = false;
        audio.join();
        editor.reset();
        plugin.releaseResources();
        std::printf ("rtsession: %.0f Hz, blocks up to %d, %s precision: %d blocks, window %s\n", setting.rate,
                     setting.maximumBlock, doublePrecision ? "double" : "single", blocks.load(),
                     display ? "open" : "not shown (no display)");
        failures += blocks.load() > 0 ? 0 : 1;
    }
    std::printf ("rtsession: no report from the real-time scope\n");
    return failures == 0 ? 0 : 1;
}
