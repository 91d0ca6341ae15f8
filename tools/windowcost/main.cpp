// quorin47-windowcost: what an open channel window costs. Opens the channel's window on the X
// display (Xvfb in the tests) in this process, the plug-in's own code with one message thread,
// runs a steady signal through the channel on an audio thread, and measures over some seconds the
// CPU time of the message thread (the window's refresh, painting and JUCE's window machinery) and
// of the display server, as a share of one core, and how often the message thread woke: the
// window idle at 100 % and at 200 % (the display scale a host sets on a 4K screen), and at 200 %
// while the user drags its corner (a resize every frame, the editor redrawn at each size). Each
// round measures the channel's window and then an empty window in the same way, side by side, so
// that the machine's drift touches both alike; the last lines give the medians over the rounds.
#include "WindowManagerAtoms.h"
#include "core/ChannelProcessor.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

using brint::quorin47::ChannelProcessor;

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
// CPU time in nanoseconds from a schedstat file (the first field), which counts to the nanosecond
// where the clock-tick figures of stat count to 10 ms: too coarse for a fraction of a percent.
double cpuSeconds (const juce::String& schedstat)
{
    const auto nanoseconds =
        juce::File (schedstat).loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getLargeIntValue();
    return static_cast<double> (nanoseconds) * 1.0e-9;
}

// How often the calling thread has given up the processor, which for a message thread idling in
// poll() is how often it woke.
long long wakeUps()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/thread-self/status").loadFileAsString());
    long long total = 0;
    for (const auto& line : lines)
        if (line.contains ("ctxt_switches:"))
            total += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return total;
}

// The display server's process, from the lock file an X server writes for its display number.
int displayServerPid()
{
    const juce::String display (std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "");
    const auto number = display.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (".", false, false);
    return juce::File ("/tmp/.X" + number + "-lock").loadFileAsString().trim().getIntValue();
}

// Runs the message loop for a while, waiting for each message (the plug-in is built without modal
// loops, which hides JUCE's public loop functions; this is the step they take).
void runMessages (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::detail::dispatchNextMessageOnSystemQueue (false);
}

struct Cost
{
    double messageThread = 0.0, displayServer = 0.0, wakeUpsPerSecond = 0.0; // percent, percent, 1/s
};

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

// One way of looking at a window: its display scale, and whether the user drags its corner.
struct Scenario
{
    const char* name;
    float scale;
    bool resizing;
};

void print (const char* what, const Scenario& scenario, const Cost& cost)
{
    std::printf ("%-8s %-14s %10.2f %%   %12.2f %%   %10.2f %%   %8.1f\n", what, scenario.name, cost.messageThread,
                 cost.displayServer, cost.messageThread + cost.displayServer, cost.wakeUpsPerSecond);
    std::fflush (stdout);
}

// A drag of the window's corner: a new size every frame (60 a second), out to 1.25 times the size
// and back, keeping the editor's proportions.
void dragCorner (juce::Component& editor, double seconds)
{
    constexpr double frame = 1.0 / 60.0;
    const auto frames = std::max (1, static_cast<int> (seconds / frame));
    for (int i = 0; i < frames; ++i)
    {
        const double phase = static_cast<double> (i % 60) / 30.0; // out over half a second, back over the next
        const double stretch = 1.0 + 0.25 * (phase <= 1.0 ? phase : 2.0 - phase);
        editor.setSize (juce::roundToInt (720.0 * stretch), juce::roundToInt (410.0 * stretch));
        runMessages (frame);
    }
}

// Opens the window (the channel's, or an empty one), lets it settle, and measures it idle or
// while it is resized.
Cost measure (ChannelProcessor& plugin, bool empty, const Scenario& scenario, double seconds, int server)
{
    juce::Desktop::getInstance().setGlobalScaleFactor (scenario.scale);
    std::unique_ptr<juce::Component> editor (empty ? new juce::Component() : plugin.createEditor());
    juce::DocumentWindow window ("Quorin47 Channel", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (false);
    window.setContentNonOwned (editor.get(), true);
    editor->setSize (720, 410);
    window.setVisible (true);
    runMessages (1.0); // settle: first paints, lamp lit

    const auto serverStat = "/proc/" + juce::String (server) + "/schedstat";
    const double ownBefore = cpuSeconds ("/proc/thread-self/schedstat"), serverBefore = cpuSeconds (serverStat);
    const auto wakeUpsBefore = wakeUps();
    const double start = juce::Time::getMillisecondCounterHiRes();
    if (scenario.resizing)
        dragCorner (*editor, seconds);
    else
        runMessages (seconds);
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    Cost cost;
    cost.messageThread = 100.0 * (cpuSeconds ("/proc/thread-self/schedstat") - ownBefore) / elapsed;
    cost.displayServer = 100.0 * (cpuSeconds (serverStat) - serverBefore) / elapsed;
    cost.wakeUpsPerSecond = static_cast<double> (wakeUps() - wakeUpsBefore) / elapsed;
    window.clearContentComponent();
    return cost;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments (argv + 1, argc - 1);
    const auto option = [&] (const char* name, double otherwise)
    { return arguments.contains (name) ? arguments[arguments.indexOf (name) + 1].getDoubleValue() : otherwise; };
    const double seconds = option ("--seconds", 10.0);
    const int rounds = std::max (1, static_cast<int> (option ("--rounds", 1.0)));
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

    std::printf ("%-8s %-14s %-14s %-16s %-14s %s\n", "window", "scenario", "message thread", "display server",
                 "together", "wake-ups/s");
    const Scenario scenarios[] = { { "idle 100 %", 1.0f, false },
                                   { "idle 200 %", 2.0f, false },
                                   { "resize 200 %", 2.0f, true } };
    constexpr auto count = std::size (scenarios);
    std::vector<Cost> costs[count][2]; // [scenario][empty]
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < count; ++i)
            for (const bool empty : { false, true })
            {
                costs[i][empty].push_back (measure (plugin, empty, scenarios[i], seconds, server));
                print (empty ? "empty" : "channel", scenarios[i], costs[i][empty].back());
            }
    if (rounds > 1)
        for (size_t i = 0; i < count; ++i)
            for (const bool empty : { false, true })
            {
                const auto& all = costs[i][empty];
                const auto of = [&all] (double Cost::*field)
                {
                    std::vector<double> values;
                    for (const auto& cost : all)
                        values.push_back (cost.*field);
                    return median (values);
                };
                print (empty ? "empty~" : "channel~", scenarios[i],
                       { of (&Cost::messageThread), of (&Cost::displayServer), of (&Cost::wakeUpsPerSecond) });
            }
    running = false;
    audio.join();
    return 0;
}
