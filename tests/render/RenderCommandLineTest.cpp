/*
 * Runs the render tool as a child process and checks its exit code, its printed text and the WAV
 * files it writes. The tool path and plug-in bundle paths come from the macros
 * QUORIN47_RENDER_TOOL, QUORIN47_VST3_BUNDLE and QUORIN47_LV2_BUNDLE. Each test gets a fresh
 * temporary folder that also serves as HOME, so only the bundles named on the command line are
 * found. makeInput asks the tool for an 8000 Hz render of its built-in material, which later tests
 * use as a user's input file. Failure tests require a single line prefixed with the tool name, and
 * check that no input file is altered.
 */
#include "WavChunks.h"
#include "WavFiles.h"
#include "support/ChildRun.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using brint::quorin47::testing::Run;

namespace
{
Run runTool (juce::StringArray arguments)
{
    // Prepends the tool path to the arguments and hands them to runProgram with a limit of 60000.
    arguments.insert (0, QUORIN47_RENDER_TOOL);
    return brint::quorin47::testing::runProgram (arguments, 60000);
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
    // Initialised after folderName because of declaration order. It only names a path, and SetUp
    // is what creates the directory.
    juce::File folder = folderName.getFile();

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        // The tool runs with a home folder of its own: nothing installed for the user takes part.
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    // Removes the folder and everything the tool wrote into it, the read-only file included once
    // it is made writable again.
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
    // Runs once with the default precision and once with --double. The empty string adds no
    // argument because of the check below.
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

        // The host view lists the plug-in name, latency, each parameter with its value, and input,
        // output and peak readings.
        for (const char* expected : { "Quorin47 Channel by Brint, version 0.3.0, Fx", "latency    ", "Drive", "3.50",
                                      "-16 dBFS", "Channel DNA", "35.0", "Bypass", "input ", "output ", "peak" })
            EXPECT_TRUE (run.output.contains (expected)) << expected << " missing in\n" << run.output;

        juce::String error;
        const auto written = brint::quorin47::hosting::readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;
        // Without --input or --rate, the built-in material comes out at 48000 Hz and is longer
        // than eight seconds.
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
    // Output captured through a pipe must contain no carriage return, because the in-place
    // progress line is only drawn on a terminal.
    EXPECT_FALSE (run.output.containsChar ('\r')) << "progress went to a pipe";

    juce::String error;
    const auto written = brint::quorin47::hosting::readAudioFile (output, error);
    ASSERT_TRUE (written.has_value()) << error;
    EXPECT_EQ (written->sampleRate, 8000.0);
    // The input bytes are compared with the copy taken before the render, so processing must not
    // rewrite the source file.
    EXPECT_EQ (bytesOf (input), before);
}

TEST_F (RenderCommandLine, BadRequestsFailWithOneLine)
{
    const auto input = makeInput();
    const auto inputBytes = bytesOf (input);
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    const juce::String bundle = QUORIN47_VST3_BUNDLE;
    const auto out = path ("out.wav");

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };
    // In this table, argument and value errors exit with 2, and missing or unreadable files and
    // plug-ins exit with 1; "output over input" counts as an argument error.
    const Case cases[] = {
        { "unknown parameter",
          { "--plugin", bundle, "--output", out, "--set", "warmth=3" },
          2,
          "unknown parameter 'warmth'" },
        { "drive above range", { "--plugin", bundle, "--output", out, "--set", "drive=12.5" }, 2, "out of range" },
        { "DNA below range", { "--plugin", bundle, "--output", out, "--set", "dnaAmount=-1" }, 2, "out of range" },
        { "not a number", { "--plugin", bundle, "--output", out, "--set", "drive=loud" }, 2, "is not a number" },
        { "unknown choice",
          { "--plugin", bundle, "--output", out, "--set", "referenceLevel=-30 dBFS" },
          2,
          "is not one of" },
        { "assignment without =", { "--plugin", bundle, "--output", out, "--set", "drive" }, 2, "IDENTIFIER=VALUE" },
        { "missing input", { "--plugin", bundle, "--input", path ("nothing.wav") }, 1, "input file not found" },
        { "unreadable input", { "--plugin", bundle, "--input", text.getFullPathName() }, 1, "is not a WAV file" },
        { "output over input",
          { "--plugin", bundle, "--input", input.getFullPathName(), "--output", input.getFullPathName() },
          2,
          "would overwrite the input" },
        { "missing plug-in", { "--plugin", path ("none.vst3") }, 1, "plug-in not found" },
        { "unknown argument", { "--loud" }, 2, "unknown argument '--loud'" },
        { "missing value", { "--output" }, 2, "--output needs a value" },
        { "bad rate", { "--rate", "44.1k" }, 2, "sample rate" },
        { "bad block", { "--block", "0" }, 2, "block size" },
        { "values without anything to render",
          { "--plugin", bundle, "--set", "drive=1" },
          2,
          "--set needs --input or --output" },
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
        // After trailing whitespace is trimmed, no newline may remain, so each message is exactly
        // one line.
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
    }
    // None of the failing runs, including the one whose output names the input, may touch the
    // input file.
    EXPECT_EQ (bytesOf (input), inputBytes);
}

// A bad output location or a truncated or damaged input is refused before the plug-in is even loaded.
TEST_F (RenderCommandLine, RefusesBadOutputsAndTruncatedInputsUpFront)
{
    const auto input = makeInput();
    const juce::String bundle = QUORIN47_VST3_BUNDLE;

    // A WAV file cut short after its header was written, as by an interrupted copy.
    juce::MemoryBlock whole;
    ASSERT_TRUE (input.loadFileAsData (whole));
    juce::String problem;
    juce::FileInputStream stream (input);
    const auto counts = brint::quorin47::hosting::findWavChunks (stream, problem);
    ASSERT_TRUE (counts.has_value()) << problem;
    // The header's frame count must match the audio actually present before the cut, so that the
    // shortfall comes from the cut alone.
    ASSERT_EQ (counts->presentFrames(), counts->promisedFrames());
    const auto cut = folder.getChildFile ("cut.wav");
    // The test takes a frame to be 8 bytes, so removing 8003 bytes drops 1000 whole frames plus 3
    // bytes of another. The file then holds promisedFrames minus 1001 complete frames, which is
    // the message expected below.
    ASSERT_TRUE (cut.replaceWithData (whole.getData(), whole.getSize() - 8 * 1000 - 3)); // 1000 frames and a bit
    const auto expectedTruncation = "header promises " + juce::String (counts->promisedFrames()) +
                                    " frames but the file holds " + juce::String (counts->promisedFrames() - 1001);

    // A chunk before the audio that claims far more than the file holds (a damaged or hostile file).
    juce::MemoryBlock damagedBytes;
    // The first 12 bytes are the RIFF id, size and WAVE tag. The LIST chunk goes right after them,
    // ahead of every original chunk, and the RIFF size is left as it was.
    damagedBytes.append (whole.getData(), 12);
    const unsigned char oversized[] = { 'L', 'I', 'S', 'T', 0xF0, 0xFF, 0xFF, 0x7F, 'I', 'N', 'F', 'O' };
    damagedBytes.append (oversized, sizeof oversized);
    damagedBytes.append (static_cast<const char*> (whole.getData()) + 12, whole.getSize() - 12);
    const auto damaged = folder.getChildFile ("damaged.wav");
    ASSERT_TRUE (damaged.replaceWithData (damagedBytes.getData(), damagedBytes.getSize()));

    // Where even root cannot write: a file there cannot be made, or cannot be opened for writing.
    const auto readOnly = folder.getChildFile ("read-only.wav");
    ASSERT_TRUE (readOnly.replaceWithText ("keep"));
    ASSERT_TRUE (readOnly.setReadOnly (true));
    // Root can write to a read-only file, so under root a kernel file stands in as a target no
    // write can reach.
    const bool root = geteuid() == 0;
    const juce::String unwritableFile = root ? "/sys/kernel/notes" : readOnly.getFullPathName();

    struct Case
    {
        const char* name;
        juce::String input, output;
        const juce::String message;
    };
    const Case cases[] = {
        { "missing output folder", input.getFullPathName(), path ("no/such/folder/out.wav"),
          "output folder does not exist" },
        { "output is a folder", input.getFullPathName(), folder.getFullPathName(), "is a folder" },
        { "folder that takes no file", input.getFullPathName(), "/proc/quorin47-out.wav", "cannot write" },
        { "unwritable file", input.getFullPathName(), unwritableFile, "cannot write " + unwritableFile },
        { "truncated input", cut.getFullPathName(), path ("out.wav"), expectedTruncation },
        { "a chunk past the end of the file", damaged.getFullPathName(), path ("out.wav"),
          "is damaged: its 'LIST' chunk claims more bytes than the file holds" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runTool ({ "--plugin", bundle, "--input", c.input, "--output", c.output });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.output.startsWith ("quorin47-render: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // The "plug-in    " line appears only once the plug-in is loaded, so its absence shows
        // each refusal came first.
        EXPECT_FALSE (run.output.contains ("plug-in    ")) << "the plug-in was loaded first:\n" << run.output;
    }
    EXPECT_EQ (readOnly.loadFileAsString(), "keep");
    // No case may leave a partial out.wav behind, and the read-only file must still hold its text.
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    // Makes the file writable again so that TearDown can delete the folder.
    readOnly.setReadOnly (false);
}

// The host's bypass can be rendered too: the input, delayed by the latency the plug-in reports.
TEST_F (RenderCommandLine, RendersTheBypassedPath)
{
    const auto input = makeInput();
    const auto output = folder.getChildFile ("bypassed.wav");
    const auto run = runTool ({ "--plugin", QUORIN47_VST3_BUNDLE, "--input", input.getFullPathName(), "--output",
                                output.getFullPathName(), "--set", "Bypass=1", "--set", "drive=12" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("latency    6 samples")) << run.output;

    juce::String error;
    const auto in = brint::quorin47::hosting::readAudioFile (input, error);
    const auto out = brint::quorin47::hosting::readAudioFile (output, error);
    ASSERT_TRUE (in && out) << error;
    ASSERT_EQ (in->samples.getNumSamples(), out->samples.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out->samples.getNumSamples(); ++i)
            ASSERT_EQ (out->samples.getSample (c, i), i < 6 ? 0.0f : in->samples.getSample (c, i - 6)) << c << " " << i;
}

// On a terminal a render shows its progress, rewritten in place on one line.
TEST_F (RenderCommandLine, ShowsProgressOnATerminal)
{
    const auto input = makeInput();
    const auto output = folder.getChildFile ("progress.wav");
    const auto command = juce::StringArray{ QUORIN47_RENDER_TOOL,    "--plugin", QUORIN47_VST3_BUNDLE,    "--input",
                                            input.getFullPathName(), "--output", output.getFullPathName() };
    juce::StringArray quoted;
    // Each word is single-quoted, because script passes the command through a shell and the paths
    // may contain spaces.
    for (const auto& word : command)
        quoted.add (word.quoted ('\''));
    // script(1) gives the tool a pseudo-terminal of its own.
    juce::ChildProcess process;
    // script runs the command quietly on a pseudo-terminal and returns the child's exit code. Its
    // own transcript goes to /dev/null, and the terminal output is read back here.
    ASSERT_TRUE (process.start (juce::StringArray{ "script", "-qec", quoted.joinIntoString (" "), "/dev/null" }));
    const auto shown = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    EXPECT_EQ (process.getExitCode(), 0u) << shown;
    // The carriage return before "rendering" is the in-place rewrite of the progress line.
    EXPECT_TRUE (shown.contains ("\r  rendering input.wav")) << shown;
    EXPECT_TRUE (shown.contains ("100%")) << shown;
    EXPECT_TRUE (output.existsAsFile());
}

// The same settings and input through the LV2 and through the VST3 give the very same file. With
// Channel DNA at 0 the channels' own seeds (one per instance) do not colour the sound.
TEST_F (RenderCommandLine, Lv2AndVst3RenderAlike)
{
    const auto input = makeInput();
    std::vector<juce::AudioBuffer<float>> renders;
    for (const char* bundle : { QUORIN47_LV2_BUNDLE, QUORIN47_VST3_BUNDLE })
    {
        // Output files are named after the bundle extension, here lv2.wav and vst3.wav, so neither
        // render overwrites the other.
        const auto output = folder.getChildFile (juce::File (bundle).getFileExtension().substring (1) + ".wav");
        const auto run =
            runTool ({ "--plugin", bundle, "--input", input.getFullPathName(), "--output", output.getFullPathName(),
                       "--set", "drive=7", "--set", "referenceLevel=-20 dBFS", "--set", "dnaAmount=0" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("latency    6 samples")) << run.output;
        juce::String error;
        const auto written = brint::quorin47::hosting::readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;
        renders.push_back (written->samples);
    }
    ASSERT_EQ (renders[0].getNumSamples(), renders[1].getNumSamples());
    // A nonzero magnitude rules out two identical silent renders passing the sample-by-sample
    // comparison.
    EXPECT_GT (renders[1].getMagnitude (0, renders[1].getNumSamples()), 0.1f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < renders[0].getNumSamples(); ++i)
            ASSERT_EQ (renders[0].getSample (c, i), renders[1].getSample (c, i)) << c << " " << i;
}

// An installed copy of the LV2 hides another bundle of it from JUCE's LV2 hosting: the tool says so
// instead of rendering through the installed copy.
TEST_F (RenderCommandLine, SaysWhenAnInstalledLv2HidesTheBundle)
{
    // HOME points at the temporary folder, so this copy lands in the user LV2 folder that the tool
    // searches.
    const auto installed = folder.getChildFile (".lv2").getChildFile ("Quorin47 Channel.lv2");
    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (QUORIN47_LV2_BUNDLE).copyDirectoryTo (installed));
    const auto run = runTool ({ "--plugin", QUORIN47_LV2_BUNDLE, "--output", path ("out.wav") });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("takes its place")) << run.output;
    // The installed copy itself still renders, so the refusal is specific to a bundle that an
    // installed copy hides.
    EXPECT_TRUE (runTool ({ "--plugin", installed.getFullPathName(), "--output", path ("out.wav") }).exitCode == 0);
}

TEST_F (RenderCommandLine, HelpExplainsTheOptions)
{
    const auto run = runTool ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("usage: quorin47-render"));
    EXPECT_TRUE (run.output.contains ("--set"));
}

TEST_F (RenderCommandLine, DemoWritesRendersTableAndPlot)
{
    const auto demo = folder.getChildFile ("demo");
    const auto run = runTool ({ "--plugin", QUORIN47_VST3_BUNDLE, "--demo-folder", demo.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    for (const char* expected : { "latency 6 samples at 48000 Hz", "THD", "H2", "x real" })
        EXPECT_TRUE (run.output.contains (expected)) << expected;

    // Two channels (two seeds) at four drives, each a readable stereo render.
    EXPECT_TRUE (demo.getChildFile ("channel-A_drive-6dB.wav").existsAsFile());
    // Two channels at four drives give exactly eight WAV files.
    EXPECT_EQ (demo.findChildFiles (juce::File::findFiles, false, "*.wav").size(), 8);
    juce::String error;
    const auto render = brint::quorin47::hosting::readAudioFile (demo.getChildFile ("channel-B_drive+12dB.wav"), error);
    ASSERT_TRUE (render.has_value()) << error;
    EXPECT_EQ (render->samples.getNumChannels(), 2);

    // The table's rows: the two channels differ by seed, and more drive means more distortion.
    juce::StringArray rows;
    rows.addLines (run.output);
    juce::StringArray channelA, channelB;
    for (const auto& row : rows)
    {
        if (row.startsWith ("A "))
            channelA.add (row);
        if (row.startsWith ("B "))
            channelB.add (row);
    }
    ASSERT_EQ (channelA.size(), 4);
    ASSERT_EQ (channelB.size(), 4);
    // Splits a table row on spaces, dropping empty tokens from runs of spaces, and returns the
    // token at index, or an empty string past the end.
    const auto column = [] (const juce::String& row, int index)
    {
        auto tokens = juce::StringArray::fromTokens (row, " ", "");
        tokens.removeEmptyStrings();
        return tokens[index];
    };
    // Column 1 differs between channels A and B at the same first drive. Column 5 grows from the
    // first drive row to the last.
    EXPECT_NE (column (channelA[0], 1), column (channelB[0], 1));
    EXPECT_LT (column (channelA[0], 5).getDoubleValue(), column (channelA[3], 5).getDoubleValue());

    const auto plot = juce::ImageFileFormat::loadFrom (demo.getChildFile ("quorin47-demo.png"));
    // The plot must be loadable as an image and must be 1280 by 640 pixels.
    EXPECT_EQ (plot.getWidth(), 1280);
    EXPECT_EQ (plot.getHeight(), 640);
}
