// The Linux module's editor in a window of our own VST3 host's (X11, with the frame's run loop on
// the host's thread, as a Linux host hands it): every content scale factor the host sends, before
// or after attached(), the same one again, a new one while attached, and nonsense, ends with the
// view and the window at 720 x 410 times the last good factor, the editor drawn over all of it.
#include "support/ChildRun.h"
#include "support/EditorPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace brint::quorin47::testing;

namespace
{
class LinuxHostWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Our host shows the editor with these extra arguments and saves what its window shows.
    void expectDrawnAt (const juce::StringArray& extra, int width, int height)
    {
        const auto bitmap = folder.getChildFile ("window-" + juce::String (++runs) + ".bmp");
        juce::StringArray command{
            QUORIN47_LINUX_HOST,     "editor", QUORIN47_VST3_BUNDLE, "--seconds", "0.7", "--bitmap",
            bitmap.getFullPathName()
        };
        command.addArray (extra);
        const auto run = runProgram (command);
        expectEditorDrawnAt (run, bitmap, width, height);
        EXPECT_TRUE (run.output.contains ("editor created, X11EmbedWindowID supported 1")) << run.output;
        EXPECT_TRUE (run.output.contains ("module unloaded 1")) << run.output;
    }

    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    int runs = 0;
};
} // namespace

TEST_F (LinuxHostWindow, FollowsTheHostsScaleFactor)
{
    struct Case
    {
        juce::StringArray arguments;
        int width, height;
    };
    const Case cases[] = {
        { {}, 720, 410 },
        { { "--scale", "1", "--scale-when", "before" }, 720, 410 },
        { { "--scale", "1.25", "--scale-when", "before" }, 900, 513 },
        { { "--scale", "1.5", "--scale-when", "before" }, 1080, 615 },
        { { "--scale", "2", "--scale-when", "before" }, 1440, 820 },
        { { "--scale", "1.25", "--scale-when", "after" }, 900, 513 },
        { { "--scale", "1.75", "--scale-when", "after" }, 1260, 718 },
        { { "--scale", "2", "--scale-when", "after" }, 1440, 820 },
        // The same factor again, then a move to another screen: larger, then smaller.
        { { "--scale", "1.5", "--scale-when", "before", "--rescale", "1.5" }, 1080, 615 },
        { { "--scale", "1.5", "--scale-when", "after", "--rescale", "2" }, 1440, 820 },
        { { "--scale", "2", "--scale-when", "after", "--rescale", "1.25" }, 900, 513 },
        // Nonsense while attached: refused, the last good size stays.
        { { "--scale", "1.5", "--scale-when", "after", "--rescale", "0" }, 1080, 615 },
        { { "--scale", "1.5", "--scale-when", "after", "--rescale", "nan" }, 1080, 615 },
        { { "--scale", "1.5", "--scale-when", "after", "--rescale", "100" }, 1080, 615 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.isEmpty() ? juce::String ("no factor") : c.arguments.joinIntoString (" "));
        expectDrawnAt (c.arguments, c.width, c.height);
    }
}
