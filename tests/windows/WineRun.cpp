#include "windows/WineRun.h"

#include <cstdlib>

namespace brint::quorin47::testing
{
juce::File windowsBuild()
{
    const char* folder = std::getenv ("QUORIN47_WINDOWS_BUILD");
    return folder != nullptr ? juce::File (folder) : juce::File();
}

juce::File windowsBundle()
{
    return windowsBuild().getChildFile ("src/Quorin47Channel_artefacts/Release/VST3/Quorin47 Channel.vst3");
}

juce::File windowsModuleBinary()
{
    return windowsBundle().getChildFile ("Contents/x86_64-win/Quorin47 Channel.vst3");
}

juce::File windowsHost()
{
    return windowsBuild().getChildFile ("tools/vst3host/quorin47-vst3host.exe");
}

juce::String winePath (const juce::File& file)
{
    return "Z:" + file.getFullPathName().replaceCharacter ('/', '\\');
}

Run run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    Run result;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (180000);
    result.exitCode = static_cast<int> (process.getExitCode());
    return result;
}

Run underWine (juce::StringArray arguments, const juce::StringArray& environment)
{
    arguments.insert (0, windowsHost().getFullPathName());
    arguments.insert (0, "wine");
    if (! environment.isEmpty())
    {
        arguments.insert (0, "env");
        for (int i = 0; i < environment.size(); ++i)
            arguments.insert (1 + i, environment[i]);
    }
    return run (arguments);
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
