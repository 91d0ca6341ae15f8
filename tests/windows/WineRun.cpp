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
    // Where that build put the bundle, as its configure step wrote it down for the scripts.
    juce::StringArray lines;
    windowsBuild().getChildFile ("quorin47-artefacts.sh").readLines (lines);
    for (const auto& line : lines)
        if (line.startsWith ("vst3_bundle='"))
            return juce::File (line.fromFirstOccurrenceOf ("'", false, false).upToLastOccurrenceOf ("'", false, false));
    return {};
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

Run underWine (juce::StringArray arguments, const juce::StringArray& environment)
{
    // A host that hangs (a window that never closes, say) is ended, so the test fails instead. The
    // limit leaves room for the host's own generous waits on a busy machine.
    constexpr int limitSeconds = 240;
    juce::StringArray command{ "env" };
    command.addArray (environment);
    command.addArray (
        { "timeout", "--kill-after=5", juce::String (limitSeconds), "wine", windowsHost().getFullPathName() });
    command.addArray (arguments);
    auto result = runProgram (command, (limitSeconds + 60) * 1000);
    if (result.exitCode == 124 || result.exitCode == 137)
        result.output << "\n(the host did not end within " << limitSeconds << " seconds and was stopped)\n";
    return result;
}

namespace
{
// Wine reads the screen's DPI from its registry when a program starts; the server is left to end
// first, so the next program reads the new value.
void setScreenDpi (int dpi)
{
    const auto set = runProgram ({ "wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                                   "REG_DWORD", "/d", juce::String (dpi), "/f" },
                                 120000);
    EXPECT_EQ (set.exitCode, 0) << set.output;
    const auto wait = runProgram ({ "wineserver", "-w" }, 120000);
    EXPECT_EQ (wait.exitCode, 0) << wait.output;
}
} // namespace

ScreenDpi::ScreenDpi (int dpi)
{
    setScreenDpi (dpi);
}

ScreenDpi::~ScreenDpi()
{
    setScreenDpi (96);
}
} // namespace brint::quorin47::testing
