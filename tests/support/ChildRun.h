#pragma once

#include <juce_core/juce_core.h>

namespace brint::quorin47::testing
{
// What a program the tests ran printed (standard output and error) and its exit code (-1 when it
// could not start).
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runProgram (const juce::StringArray& command, int timeoutMs = 180000);

// The lines of a program's output that start with the prefix, without their line ends.
juce::StringArray linesStartingWith (const juce::String& text, const juce::String& prefix);
} // namespace brint::quorin47::testing
