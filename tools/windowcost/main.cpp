// quorin47-windowcost: what an open, idle channel window costs. Opens the channel's window on the
// X display (Xvfb in the tests) in this process, the plug-in's own code with one message thread,
// runs a steady signal through the channel on an audio thread, and measures over some seconds the
// CPU time of the message thread (the window's timer, painting and JUCE's window machinery) and of
// the display server, as a share of one core. --full-repaint adds a whole-window repaint on every
// tick, as the window used to do, and --empty opens an empty window of the same size instead, for
// figures to compare with.
#include "WindowManagerAtoms.h"
#include "core/ChannelProcessor.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

using brint::quorin47::ChannelProcessor;

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
double threadSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

// The display server's process, from the lock file an X server writes for its display number.
int displayServerPid()
{
    const juce::String display (std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "");
    const auto number = display.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (".", false, false);
    return juce::File ("/tmp/.X" + number + "-lock").loadFileAsString().trim().getIntValue();
}

double processSeconds (int pid)
{
    juce::StringArray fields;
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    fields.addTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
    fields.removeEmptyStrings();
    // After the command name: state is field 3 of the file, utime 14 and stime 15.
    if (fields.size() < 13)
        return 0.0;
    return (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / static_cast<double> (sysconf (_SC_CLK_TCK));
}

struct FullRepaint final : juce::Timer
{
    juce::Component& window;
    explicit FullRepaint (juce::Component& w)
        : window (w)
    {
        startTimer (83);
    }
    void timerCallback() override { window.repaint(); }
};

// Runs the message loop for a while, waiting for each message (the plug-in is built without modal
// loops, which hides JUCE's public loop functions; this is the step they take).
void runMessages (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::detail::dispatchNextMessageOnSystemQueue (false);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments (argv + 1, argc - 1);
    const double seconds =
        arguments.contains ("--seconds") ? arguments[arguments.indexOf ("--seconds") + 1].getDoubleValue() : 10.0;
    const bool fullRepaint = arguments.contains ("--full-repaint");
    const bool empty = arguments.contains ("--empty"); // JUCE's window alone, for the baseline
    const int server = displayServerPid();
    if (std::getenv ("DISPLAY") == nullptr || server <= 0)
    {
        std::fprintf (stderr, "quorin47-windowcost: needs an X display whose server writes /tmp/.X<n>-lock\n");
        return 2;
    }

    brint::quorin47::hosting::announceWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    ChannelProcessor plugin;
    plugin.prepareToPlay (48000.0, 480);

    // A steady signal in real time, so that the lamp is lit and stays lit.
    std::atomic<bool> running{ true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 480);
            juce::MidiBuffer midi;
            for (int n = 0; running.load(); ++n)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 480; ++i)
                        buffer.setSample (c, i, 0.3f * static_cast<float> (std::sin (0.06 * (n * 480 + i))));
                plugin.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

    std::printf ("%-10s %-14s %-16s %-14s %s\n", "size", "message thread", "display server", "together",
                 fullRepaint ? "(whole window repainted every tick)" : (empty ? "(an empty window)" : ""));
    for (const auto& [width, height] : { std::pair{ 720, 410 }, { 1440, 820 } })
    {
        std::unique_ptr<juce::Component> editor (empty ? new juce::Component() : plugin.createEditor());
        juce::DocumentWindow window ("Quorin47 Channel", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (false);
        window.setContentNonOwned (editor.get(), true);
        editor->setSize (width, height);
        window.setVisible (true);
        std::unique_ptr<FullRepaint> repainter;
        if (fullRepaint)
            repainter = std::make_unique<FullRepaint> (*editor);
        runMessages (1.0); // settle: first paints, lamp lit

        const double ownBefore = threadSeconds(), serverBefore = processSeconds (server);
        const double start = juce::Time::getMillisecondCounterHiRes();
        runMessages (seconds);
        const double elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        const double own = 100.0 * (threadSeconds() - ownBefore) / elapsed;
        const double display = 100.0 * (processSeconds (server) - serverBefore) / elapsed;
        std::printf ("%4dx%-5d %10.2f %%   %12.2f %%   %10.2f %%\n", width, height, own, display, own + display);
        std::fflush (stdout);
        repainter.reset();
        window.clearContentComponent();
        editor.reset();
    }
    running = false;
    audio.join();
    return 0;
}
