#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace brint::quorin47::testing
{
// How long a test waits for something that must happen: generous, so that a busy machine never
// fails it. The time it took is printed; how soon things happen is the benchmarks' job.
inline constexpr double patienceMs = 30000.0;

// Takes steps (running timers or messages) until the condition holds or patience runs out, and
// prints how long that took.
template <typename Condition, typename Step>
bool waitUntil (const char* what, Condition condition, Step step)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! condition() && juce::Time::getMillisecondCounterHiRes() - start < patienceMs)
        step();
    const bool held = condition();
    std::printf ("waited %.0f ms for %s%s\n", juce::Time::getMillisecondCounterHiRes() - start, what,
                 held ? "" : " (gave up)");
    return held;
}
} // namespace brint::quorin47::testing
