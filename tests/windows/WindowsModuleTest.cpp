// The Windows module, cross-built with mingw-w64, checked from its file and under Wine through our
// own VST3 host (cross-built too), and compared with the Linux module run by the same host.
#include "core/ChannelProcessor.h"
#include "view/ViewScaleCases.h"
#include "windows/WineRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

using namespace brint::quorin47::testing;

namespace
{
std::vector<double> readDoubles (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    std::vector<double> samples (bytes.getSize() / sizeof (double));
    std::memcpy (samples.data(), bytes.getData(), samples.size() * sizeof (double));
    return samples;
}
} // namespace

// What a Windows host sees before loading anything: a 64-bit DLL with three entry points that
// needs nothing but the system's own DLLs.
TEST_F (WindowsModule, ExportsAndImportsFromTheFile)
{
    const auto dump = runProgram ({ "x86_64-w64-mingw32-objdump", "-p", windowsModuleBinary().getFullPathName() });
    ASSERT_EQ (dump.exitCode, 0) << dump.output;
    EXPECT_TRUE (dump.output.contains ("file format pei-x86-64"));

    // The export table lists "[Ordinal/Name Pointer] Table" rows as "[   n] Name".
    std::set<juce::String> exported;
    bool inNames = false;
    juce::StringArray rows;
    rows.addLines (dump.output);
    for (const auto& row : rows)
    {
        if (row.contains ("[Ordinal/Name Pointer] Table"))
            inNames = true;
        else if (inNames && row.trim().startsWithChar ('['))
            exported.insert (row.fromFirstOccurrenceOf ("]", false, false).trim());
        else if (inNames)
            inNames = false;
    }
    EXPECT_EQ (exported, (std::set<juce::String>{ "ExitDll", "GetPluginFactory", "InitDll" }));

    // Windows' own DLLs (names compared without case), never the GCC or MinGW runtime.
    const std::set<juce::String> system{ "advapi32.dll", "comctl32.dll", "comdlg32.dll", "d2d1.dll",   "d3d11.dll",
                                         "dbghelp.dll",  "dcomp.dll",    "dwmapi.dll",   "dwrite.dll", "dxgi.dll",
                                         "gdi32.dll",    "imm32.dll",    "kernel32.dll", "msvcrt.dll", "ole32.dll",
                                         "oleaut32.dll", "shell32.dll",  "shlwapi.dll",  "user32.dll", "version.dll",
                                         "wininet.dll",  "winmm.dll",    "ws2_32.dll" };
    int imports = 0;
    for (const auto& row : linesStartingWith (dump.output, "\tDLL Name: "))
    {
        const auto name = row.fromFirstOccurrenceOf ("DLL Name: ", false, false).trim().toLowerCase();
        EXPECT_TRUE (system.count (name) != 0) << "not a system DLL: " << name;
        ++imports;
    }
    EXPECT_GT (imports, 0);
}

// The version resource, read by Windows' own resource reader under Wine.
TEST_F (WindowsModule, VersionResource)
{
    const auto result = underWine ({ "version", winePath (windowsBundle()) });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    for (const char* expected :
         { "fixed file=0.3.0.0 product=0.3.0.0", "string CompanyName=Brint",
           "string OriginalFilename=Quorin47 Channel.vst3", "string FileDescription=Quorin47 Channel",
           "string FileVersion=0.3.0", "string ProductName=Quorin47 Channel", "string ProductVersion=0.3.0" })
        EXPECT_TRUE (result.output.contains (expected)) << expected << " missing in\n" << result.output;
    const auto legal = linesStartingWith (result.output, "string LegalCopyright=");
    ASSERT_EQ (legal.size(), 1);
    EXPECT_GT (legal[0].fromFirstOccurrenceOf ("=", false, false).length(), 5);
}

// The factory under Wine: the plug-in's two classes, identifiers in the COM byte order that VST3
// uses on Windows, then JUCE's compatibility class, and the SDK that JUCE carries.
TEST_F (WindowsModule, FactoryUnderWine)
{
    const auto result = underWine ({ "info", winePath (windowsBundle()) });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("factory vendor=Brint url=https://brint.example")) << result.output;
    EXPECT_TRUE (result.output.contains ("flags=16"));
    EXPECT_TRUE (result.output.contains ("classes 3\n") || result.output.contains ("classes 3\r\n")) << result.output;
    // 0xABCDEF01 0x9182FAEB 'Brnt' 'Q47C' as a GUID: the first word and two halves little-endian.
    const auto classes = linesStartingWith (result.output, "class ");
    ASSERT_EQ (classes.size(), 3);
    EXPECT_TRUE (classes[0].startsWith ("class 0 cid=01EFCDAB8291EBFA42726E7451343743 category=Audio Module Class "
                                        "name=Quorin47 Channel vendor=Brint version=0.3.0 sdk=VST 3.7.12 "
                                        "subcategories=Fx flags=0 cardinality=2147483647"))
        << classes[0];
    EXPECT_TRUE (classes[1].startsWith ("class 1 cid=01EFCDAB3412CDAB42726E7451343743 "
                                        "category=Component Controller Class name=Quorin47 Channel vendor=Brint "
                                        "version=0.3.0 sdk=VST 3.7.12"))
        << classes[1];
    EXPECT_TRUE (classes[2].contains ("category=Plugin Compatibility Class")) << classes[2];

    const auto parameters = underWine ({ "parameters", winePath (windowsBundle()) });
    ASSERT_EQ (parameters.exitCode, 0) << parameters.output;
    const auto listed = linesStartingWith (parameters.output, "parameter ");
    ASSERT_EQ (listed.size(), 4) << parameters.output;
    EXPECT_TRUE (listed[0].contains ("title=Drive units=dB default=0.500000 text=0.00")) << listed[0];
    EXPECT_TRUE (listed[1].contains ("title=Operating Level units= default=0.500000 text=-18 dBFS")) << listed[1];
    EXPECT_TRUE (listed[2].contains ("title=Channel DNA units=% default=0.350000 text=35.0")) << listed[2];
    EXPECT_TRUE (listed[3].contains ("title=Bypass")) << listed[3];
}

// The same input and the same saved state through the Windows module under Wine and through the
// Linux module, both driven by our host: the same latency and the very same samples.
TEST_F (WindowsModule, SoundsLikeTheLinuxModule)
{
    // A saved state with non-default values and a known seed, as a project would hold it.
    brint::quorin47::ChannelProcessor source;
    for (const auto& [id, value] : { std::pair{ "drive", 6.0f }, { "referenceLevel", 2.0f }, { "dnaAmount", 60.0f } })
    {
        auto* parameter = source.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    juce::MemoryBlock state;
    source.getStateInformation (state);
    const auto stateFile = folder.getChildFile ("state.bin");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    struct Case
    {
        double rate;
        int latency;
    };
    for (const auto& c : { Case{ 44100.0, 6 }, Case{ 48000.0, 6 }, Case{ 96000.0, 4 } })
    {
        const int frames = static_cast<int> (c.rate / 4);
        std::vector<double> input (static_cast<size_t> (frames) * 2);
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < 2; ++ch)
                input[static_cast<size_t> (i * 2 + ch)] =
                    0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * (180.0 + 90.0 * ch) * i / c.rate) +
                    0.05 * std::sin (0.9 * i);
        const auto inputFile = folder.getChildFile ("input.raw");
        ASSERT_TRUE (inputFile.replaceWithData (input.data(), input.size() * sizeof (double)));

        for (const bool wide : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << c.rate << " Hz, " << (wide ? "double" : "float"));
            const auto windowsOut = folder.getChildFile ("windows.raw"), linuxOut = folder.getChildFile ("linux.raw");
            juce::StringArray common{ "--rate", juce::String (c.rate), "--block", "333", "--channels", "2" };
            if (wide)
                common.add ("--double");

            auto windowsArguments =
                juce::StringArray{ "render",  winePath (windowsBundle()), "--state",  winePath (stateFile),
                                   "--input", winePath (inputFile),       "--output", winePath (windowsOut) };
            windowsArguments.addArray (common);
            const auto onWindows = underWine (windowsArguments);
            ASSERT_EQ (onWindows.exitCode, 0) << onWindows.output;
            EXPECT_TRUE (onWindows.output.contains ("latency " + juce::String (c.latency))) << onWindows.output;

            auto linuxArguments =
                juce::StringArray{ QUORIN47_LINUX_HOST,         "render",  QUORIN47_VST3_BUNDLE,        "--state",
                                   stateFile.getFullPathName(), "--input", inputFile.getFullPathName(), "--output",
                                   linuxOut.getFullPathName() };
            linuxArguments.addArray (common);
            const auto onLinux = runProgram (linuxArguments);
            ASSERT_EQ (onLinux.exitCode, 0) << onLinux.output;
            EXPECT_TRUE (onLinux.output.contains ("latency " + juce::String (c.latency))) << onLinux.output;

            const auto a = readDoubles (windowsOut), b = readDoubles (linuxOut);
            ASSERT_EQ (a.size(), input.size());
            ASSERT_EQ (b.size(), input.size());
            double largest = 0.0, signal = 0.0;
            size_t differing = 0;
            for (size_t i = 0; i < a.size(); ++i)
            {
                largest = std::max (largest, std::abs (a[i] - b[i]));
                signal = std::max (signal, std::abs (b[i]));
                differing += std::memcmp (&a[i], &b[i], sizeof (double)) != 0 ? 1u : 0u;
            }
            EXPECT_GT (signal, 0.1);
            EXPECT_EQ (differing, 0u) << "largest difference " << largest;
        }
    }
}

TEST_F (WindowsModule, StateTravelsBetweenInstancesUnderWine)
{
    const auto result = underWine ({ "state", winePath (windowsBundle()) });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("differed before 1, equal after 1, same sound 1")) << result.output;
}

// The registry's Windows layer inside the real module: two instances of one module, and one
// instance each of two copies of the module, meet on one console in the host process.
TEST_F (WindowsModule, InstancesAndCopiesShareOneConsoleUnderWine)
{
    const auto one = underWine ({ "console", winePath (windowsBundle()) });
    ASSERT_EQ (one.exitCode, 0) << one.output;
    EXPECT_TRUE (one.output.contains ("console channels before 0 during 2 after 0 shared 1")) << one.output;

    const auto copy = folder.getChildFile ("elsewhere").getChildFile ("Quorin47 Channel.vst3");
    ASSERT_TRUE (copy.getParentDirectory().createDirectory());
    ASSERT_TRUE (windowsBundle().copyDirectoryTo (copy));
    const auto two = underWine ({ "console", winePath (windowsBundle()), winePath (copy) });
    ASSERT_EQ (two.exitCode, 0) << two.output;
    EXPECT_TRUE (two.output.contains ("console channels before 0 during 2 after 0 shared 1")) << two.output;
}

// The Windows module's view follows the host's content scale factors before a window holds it,
// exactly as the Linux module's does (the same table).
TEST_F (WindowsModule, ViewSizeFollowsTheHostsScaleFactorUnderWine)
{
    juce::StringArray arguments{ "view-size", winePath (windowsBundle()) };
    arguments.addArray (viewScaleArguments());
    const auto run = underWine (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto answers = linesStartingWith (run.output, "scale ");
    ASSERT_EQ (answers.size(), static_cast<int> (std::size (viewScaleCases))) << run.output;
    EXPECT_EQ (linesStartingWith (run.output, "view size")[0], "view size 720 x 410");
    for (size_t i = 0; i < std::size (viewScaleCases); ++i)
        EXPECT_EQ (answers[static_cast<int> (i)], viewScaleCases[i].answer) << "factor " << viewScaleCases[i].factor;
}

// A user's resize at 100 %, 150 % and 200 %: the limits and the proportions scale with the
// host's factor, as the Linux module's do (the same table).
TEST_F (WindowsModule, ViewConstraintsScaleWithTheHostsFactorUnderWine)
{
    for (const auto& c : viewConstraintCases)
    {
        SCOPED_TRACE (c.factor);
        juce::StringArray arguments{ "view-constraints", winePath (windowsBundle()), c.factor };
        arguments.addArray (viewConstraintSizes());
        const auto run = underWine (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        juce::StringArray answers = linesStartingWith (run.output, "scale ");
        answers.addArray (linesStartingWith (run.output, "asked "));
        expectConstraintAnswers (answers.joinIntoString ("\n"), c);
    }
}
