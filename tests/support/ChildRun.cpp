/*
 * Starts a program with its standard output and error captured into one string and returns that
 * text with the exit code; the second function keeps the output lines that begin with a prefix,
 * trailing whitespace trimmed.
 */
#include "support/ChildRun.h"

namespace brint::quorin47::testing
{
Run runProgram (const juce::StringArray& command, int timeoutMs)
{
    juce::ChildProcess process;
    Run result;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    // The exit code is read only after this wait, which gives up after timeoutMs.
    process.waitForProcessToFinish (timeoutMs);
    result.exitCode = static_cast<int> (process.getExitCode());
    return result;
}

juce::StringArray linesStartingWith (const juce::String& text, const juce::String& prefix)
{
    juce::StringArray rows, found;
    rows.addLines (text);
    for (const auto& row : rows)
        if (row.startsWith (prefix))
            found.add (row.trimEnd());
    return found;
}
} // namespace brint::quorin47::testing
