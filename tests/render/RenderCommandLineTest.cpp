#include "WavFiles.h"

#include <gtest/gtest.h>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runTool (juce::StringArray arguments)
{
    arguments.insert (0, QUORIN47_RENDER_TOOL);
    juce::ChildProcess process;
    Run run;
    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

class RenderCommandLine : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

    // A short stereo WAV written by the tool itself from its built-in material.
    juce::File makeInput()
    {
        const auto file = folder.getChildFile ("input.wav");
        const auto run =
            runTool ({ "--plugin", QUORIN47_VST3_BUNDLE, "--output", file.getFullPathName(), "--rate", "8000" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return file;
    }
};
} // namespace

TEST_F (RenderCommandLine, RendersBuiltInMaterialAndShowsTheHostView)
{
    for (const char* precision : { "", "--double" })
    {
        SCOPED_TRACE (precision);
        const auto output = folder.getChildFile ("out.wav");
        juce::StringArray arguments{ "--plugin", QUORIN47_VST3_BUNDLE,
                                     "--output", output.getFullPathName(),
                                     "--set",    "drive=3.5",
                                     "--set",    "referenceLevel=-16 dBFS",
                                     "--block",  "333" };
        if (*precision != 0)
            arguments.add (precision);
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        for (const char* expected : { "Quorin47 Channel by Brint, version 0.3.0, Fx", "latency    ", "Drive", "3.50",
                                      "-16 dBFS", "Channel DNA", "35.0", "Bypass", "input ", "output ", "peak" })
            EXPECT_TRUE (run.output.contains (expected)) << expected << " missing in\n" << run.output;

        juce::String error;
        const auto written = brint::quorin47::render::readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;
        EXPECT_EQ (written->sampleRate, 48000.0);
        EXPECT_EQ (written->samples.getNumChannels(), 2);
        EXPECT_GT (written->samples.getNumSamples(), 48000 * 8);
        EXPECT_GT (written->samples.getMagnitude (0, written->samples.getNumSamples()), 0.1f);
    }
}

TEST_F (RenderCommandLine, ProcessesAUsersFile)
{
    const auto input = makeInput();
    const auto before = bytesOf (input);
    const auto output = folder.getChildFile ("processed.wav");
    const auto run = runTool ({ "--plugin", QUORIN47_VST3_BUNDLE, "--input", input.getFullPathName(), "--output",
                                output.getFullPathName(), "--set", "dnaAmount=80" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("input.wav, 2 ch, 8000 Hz"));

    juce::String error;
    const auto written = brint::quorin47::render::readAudioFile (output, error);
    ASSERT_TRUE (written.has_value()) << error;
    EXPECT_EQ (written->sampleRate, 8000.0);
    EXPECT_EQ (bytesOf (input), before);
}

TEST_F (RenderCommandLine, BadRequestsFailWithOneLine)
{
    const auto input = makeInput();
    const auto inputBytes = bytesOf (input);
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    const juce::String bundle = QUORIN47_VST3_BUNDLE;

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        { "unknown parameter", { "--plugin", bundle, "--set", "warmth=3" }, 2, "unknown parameter 'warmth'" },
        { "drive above range", { "--plugin", bundle, "--set", "drive=12.5" }, 2, "out of range" },
        { "DNA below range", { "--plugin", bundle, "--set", "dnaAmount=-1" }, 2, "out of range" },
        { "not a number", { "--plugin", bundle, "--set", "drive=loud" }, 2, "is not a number" },
        { "unknown choice", { "--plugin", bundle, "--set", "referenceLevel=-30 dBFS" }, 2, "is not one of" },
        { "assignment without =", { "--plugin", bundle, "--set", "drive" }, 2, "IDENTIFIER=VALUE" },
        { "missing input", { "--plugin", bundle, "--input", path ("nothing.wav") }, 1, "input file not found" },
        { "unreadable input", { "--plugin", bundle, "--input", text.getFullPathName() }, 1, "cannot read audio" },
        { "output over input",
          { "--plugin", bundle, "--input", input.getFullPathName(), "--output", input.getFullPathName() },
          2,
          "would overwrite the input" },
        { "missing plug-in", { "--plugin", path ("none.vst3") }, 1, "plug-in not found" },
        { "unknown argument", { "--loud" }, 2, "unknown argument '--loud'" },
        { "missing value", { "--output" }, 2, "--output needs a value" },
        { "bad rate", { "--rate", "44.1k" }, 2, "sample rate" },
        { "bad block", { "--block", "0" }, 2, "block size" },
        { "rate differs from the file",
          { "--plugin", bundle, "--input", input.getFullPathName(), "--rate", "48000" },
          2,
          "resampling is not supported" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runTool (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.output.startsWith ("quorin47-render: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
    }
    EXPECT_EQ (bytesOf (input), inputBytes);
}

TEST_F (RenderCommandLine, HelpExplainsTheOptions)
{
    const auto run = runTool ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("usage: quorin47-render"));
    EXPECT_TRUE (run.output.contains ("--set"));
}
