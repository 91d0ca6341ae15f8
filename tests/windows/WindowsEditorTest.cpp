// The Windows module's editor under Wine, in a window of our own host's: drawn with JUCE's software
// renderer, it shows the console look as the Linux window does, follows the host, closes promptly,
// and lets the module unload.
#include "core/ChannelProcessor.h"
#include "support/EditorPicture.h"
#include "ui/ChannelEditor.h"
#include "windows/WineRun.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace brint::quorin47::testing;
using brint::quorin47::ChannelEditor;
using brint::quorin47::ChannelProcessor;

namespace
{
struct Region
{
    juce::String name;
    juce::Rectangle<int> area;
};

// The Linux window drawn from the state the Windows host shows: a fresh channel, not playing, and
// the places of its panels, controls, lamp and status line.
struct LinuxWindow
{
    juce::Image picture;
    std::vector<Region> regions;
};

// At a content scale, the picture is that many times as large and so is every region.
LinuxWindow drawLinuxWindow (float scale = 1.0f)
{
    ChannelProcessor processor;
    std::unique_ptr<ChannelEditor> editor (static_cast<ChannelEditor*> (processor.createEditor()));
    editor->setSize (ChannelEditor::defaultWidth, ChannelEditor::defaultHeight);
    editor->refresh();

    LinuxWindow window{ editor->createComponentSnapshot (editor->getLocalBounds(), true, scale), {} };
    window.regions.push_back ({ "header", { 12, 12, editor->getWidth() - 24, 72 } });
    window.regions.push_back ({ "title", { 30, 23, 150, 32 } });
    window.regions.push_back ({ "lamp", editor->lampArea() });
    window.regions.push_back ({ "inner panel", { 28, 100, editor->getWidth() - 56, editor->getHeight() - 128 } });
    for (auto* child : editor->getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (child);
        const auto name =
            child->getTitle().isNotEmpty() ? child->getTitle() : (label != nullptr ? label->getText() : "");
        window.regions.push_back ({ name, child->getBounds() });
    }
    // And the whole window in tiles, so nothing outside the named places goes unseen.
    for (int y = 0; y < editor->getHeight(); y += 41)
        for (int x = 0; x < editor->getWidth(); x += 60)
            window.regions.push_back ({ "tile " + juce::String (x) + "," + juce::String (y), { x, y, 60, 41 } });
    for (auto& region : window.regions)
        region.area = region.area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).toNearestInt();
    return window;
}

int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// Pixels of an area much brighter than its darkest: the strokes of text on the dark console.
int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getPerceivedBrightness() > 0.45f ? 1 : 0;
    return count;
}

// A figure with its goal, for the log: how soon a window does something depends on the machine,
// so the goals are read off these lines, never asserted.
void report (const std::string& what, double value, const char* unit, double goal)
{
    std::printf ("report: %s: %.1f %s (goal at most %.0f%s)\n", what.c_str(), value, unit, goal,
                 value > goal ? ", missed on this run" : "");
}

double numberAfter (const juce::String& output, const juce::String& prefix)
{
    const auto lines = linesStartingWith (output, prefix);
    return lines.isEmpty() ? -1.0 : lines[0].fromFirstOccurrenceOf (prefix, false, false).getDoubleValue();
}

// Region by region, the picture under Wine is the Linux window drawn at the same scale: each panel,
// control, the lamp and the status line in the same place and of the same mean colour, and the
// title and status line there as text as sharp (as many bright stroke pixels, near enough).
void expectLooksLikeTheLinuxWindow (const juce::Image& onWine, float scale)
{
    ASSERT_EQ (onWine.getWidth(), juce::roundToInt (ChannelEditor::defaultWidth * scale));
    ASSERT_EQ (onWine.getHeight(), juce::roundToInt (ChannelEditor::defaultHeight * scale));
    const auto onLinux = drawLinuxWindow (scale);

    int largest = 0;
    for (const auto& region : onLinux.regions)
    {
        const bool flat = region.name == "lamp" || region.name == "inner panel";
        const auto difference =
            largestChannelDifference (meanColour (onWine, region.area), meanColour (onLinux.picture, region.area));
        largest = std::max (largest, difference);
        EXPECT_LE (difference, flat ? 2 : 6) << region.name << " at " << region.area.toString() << ": Wine "
                                             << meanColour (onWine, region.area).toDisplayString (false) << ", Linux "
                                             << meanColour (onLinux.picture, region.area).toDisplayString (false);
    }
    std::printf ("%zu regions, largest difference of a region's mean colour %d of 255\n", onLinux.regions.size(),
                 largest);

    // The title and the status line are there as text, not only as their panels.
    for (const auto& name : { juce::String ("title"), juce::String ("Console status") })
    {
        const auto found = std::find_if (onLinux.regions.begin(), onLinux.regions.end(),
                                         [&] (const Region& r) { return r.name == name; });
        ASSERT_NE (found, onLinux.regions.end()) << name;
        const int linuxStrokes = brightPixels (onLinux.picture, found->area);
        EXPECT_GT (linuxStrokes, juce::roundToInt (100.0f * scale * scale)) << name;
        EXPECT_GT (brightPixels (onWine, found->area), linuxStrokes * 3 / 4) << name;
    }
}

class WindowsEditor : public WindowsModule
{
protected:
    void SetUp() override
    {
        WindowsModule::SetUp();
        if (! IsSkipped() && std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
    }
};
} // namespace

// The editor draws the console look once attached, and region by region it is the Linux window: each panel, control,
// the lamp and the status line in the same place and of the same mean colour. Both are drawn by JUCE's own software
// renderer from the same DejaVu face, but Wine hands over DirectWrite's outlines of it where Linux has FreeType's, and
// Wine's GDI puts the picture on screen: glyph edges smooth a little differently (seen here: at most 2 of 255 on any
// region's mean). The tolerance is 6 of 255 per colour channel on a region's mean where text or anti-aliased edges lie,
// 2 on the flat panel and the lamp: a misplaced control, a missing label or a wrong colour moves a mean by far more. An
// idle open window costs the host little. How soon it draws (the goal: within 2 s) is reported, not asserted: a busy
// machine may be slow.
TEST_F (WindowsEditor, LooksLikeTheLinuxWindowUnderWine)
{
    const auto bitmap = folder.getChildFile ("window.bmp");
    const auto result = underWine (
        { "editor", winePath (windowsBundle()), "--seconds", "0.5", "--bitmap", winePath (bitmap), "--idle", "3" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("editor size 720 x 410")) << result.output;
    const auto drawnAfter = numberAfter (result.output, "editor cycle 1 attached 1 drawn after ");
    EXPECT_GE (drawnAfter, 0.0) << result.output;
    report ("drawn after attaching", drawnAfter, "ms", 2000.0);

    // An idle open window (the status timer and the stand-in vertical blank running) costs the
    // whole host process a few per cent of a core; the bound only catches a thread that spins,
    // which costs a whole core whatever else the machine is doing.
    const auto idle = numberAfter (result.output, "editor idle cpu ");
    report ("idle open window, host process", idle, "% of a core", 10.0);
    EXPECT_GE (idle, 0.0);
    EXPECT_LE (idle, 50.0);

    expectLooksLikeTheLinuxWindow (readBitmap (bitmap), 1.0f);
}

// At twice the size (the host's factor of 2 on a 96 DPI screen), the window is the Linux window
// drawn at 2 from the same vector drawing at the same pixel size: the same regions, text as sharp.
TEST_F (WindowsEditor, LooksLikeTheLinuxWindowAtTwiceTheSizeUnderWine)
{
    const auto bitmap = folder.getChildFile ("window-at-2.bmp");
    const auto result = underWine ({ "editor", winePath (windowsBundle()), "--seconds", "0.7", "--bitmap",
                                     winePath (bitmap), "--scale", "2", "--scale-when", "before" });
    ASSERT_EQ (result.exitCode, 0) << linesStartingWith (result.output, "editor").joinIntoString ("\n");
    expectLooksLikeTheLinuxWindow (readBitmap (bitmap), 2.0f);
}

// The host moves a parameter and the window shows it; three times opened and closed in the
// same host window, each close returning promptly; then the module unloads and the process ends
// cleanly. Wine's own log of DXGI and DirectComposition shows the window never asked for a
// composition swap chain (what Wine cannot do), while it did wait on the display's vertical blank.
TEST_F (WindowsEditor, FollowsTheHostClosesAndUnloadsUnderWine)
{
    const auto result = underWine ({ "editor", winePath (windowsBundle()), "--cycles", "3", "--seconds", "0.2",
                                     "--idle", "3", "--move", "Drive", "--to", "1" },
                                   { "WINEDEBUG=+dxgi,+dcomp" });
    const auto& log = result.output;
    EXPECT_EQ (result.exitCode, 0) << linesStartingWith (log, "editor").joinIntoString ("\n");

    const auto shownAfter = numberAfter (log, "editor shows the parameter after ");
    EXPECT_GE (shownAfter, 0.0) << linesStartingWith (log, "editor").joinIntoString ("\n");
    report ("parameter shown after the host moved it", shownAfter, "ms", 500.0);

    for (int cycle = 1; cycle <= 3; ++cycle)
    {
        SCOPED_TRACE (cycle);
        const auto prefix = "editor cycle " + juce::String (cycle);
        EXPECT_GE (numberAfter (log, prefix + " attached 1 drawn after "), 0.0);
        const auto removedAfter = numberAfter (log, prefix + " removed 1 after ");
        EXPECT_GE (removedAfter, 0.0);
        report ("closed (removed) in cycle " + std::to_string (cycle), removedAfter, "ms", 1000.0);
    }
    EXPECT_TRUE (log.contains ("editor closed"));
    EXPECT_TRUE (log.contains ("module unloaded 1"));
    EXPECT_TRUE (log.contains ("dxgi_output_WaitForVBlank")) << "Wine's DXGI log is missing";
    for (const char* call : { "CreateSwapChainForComposition", "CreateSwapChainForHwnd", "DCompositionCreateDevice" })
        EXPECT_FALSE (log.contains (call)) << call;
}

// The host's content scale factor, sent before or after attached() on a 96 DPI screen: the view
// asks its frame (our host's window) for 720 x 410 times the factor, keeps that size once settled
// (past its own half-second check of the window's DPI, which once put 1.0 back), and fills the
// whole window with the editor drawn at that scale, not a 720 x 410 picture in a corner.
namespace
{
// Our host under Wine shows the editor with these extra arguments: the view and the window end
// at width x height (within a pixel), drawn over the whole window, not cropped.
void expectEditorDrawnAt (const juce::File& folder, const juce::String& name, const juce::StringArray& extra, int width,
                          int height)
{
    const auto bitmap = folder.getChildFile (name + ".bmp");
    juce::StringArray arguments{
        "editor", winePath (windowsBundle()), "--seconds", "0.7", "--bitmap", winePath (bitmap)
    };
    arguments.addArray (extra);
    expectEditorDrawnAt (underWine (arguments), bitmap, width, height);
}
} // namespace

TEST_F (WindowsEditor, FollowsTheHostsScaleFactorUnderWine)
{
    struct Case
    {
        const char* factor;
        const char* when;
        int width, height;
    };
    for (const auto& c :
         { Case{ "1.5", "before", 1080, 615 }, Case{ "2", "before", 1440, 820 }, Case{ "1.25", "before", 900, 513 },
           Case{ "1.5", "after", 1080, 615 }, Case{ "2", "after", 1440, 820 }, Case{ "1.75", "after", 1260, 718 } })
    {
        SCOPED_TRACE (juce::String (c.factor) + " " + c.when + " attaching");
        expectEditorDrawnAt (folder, juce::String ("scaled-") + c.factor + "-" + c.when,
                             { "--scale", c.factor, "--scale-when", c.when }, c.width, c.height);
    }
    // A new factor while the window is open, as when it moves to another screen: larger, then smaller.
    struct Move
    {
        const char* from;
        const char* to;
        int width, height;
    };
    // And a nonsense factor while attached: refused, the last good size stays.
    for (const auto& m :
         { Move{ "1.5", "2", 1440, 820 }, Move{ "2", "1.25", 900, 513 }, Move{ "1.5", "100", 1080, 615 } })
    {
        SCOPED_TRACE (juce::String ("from ") + m.from + " to " + m.to + " while attached");
        expectEditorDrawnAt (folder, juce::String ("rescaled-") + m.from + "-" + m.to,
                             { "--scale", m.from, "--scale-when", "after", "--rescale", m.to }, m.width, m.height);
    }
}

// A screen at 150 % or 200 % (the prefix's DPI): with no factor from the host the window follows
// the screen; a host that sends the screen's own factor, before or after attaching, gets it once.
TEST_F (WindowsEditor, FollowsTheScreensDpiUnderWine)
{
    struct Case
    {
        int dpi;
        juce::StringArray scale;
        int width, height;
    };
    const Case cases[] = {
        { 144, {}, 1080, 615 },
        { 144, { "--scale", "1.5", "--scale-when", "before" }, 1080, 615 },
        { 144, { "--scale", "1.5", "--scale-when", "after" }, 1080, 615 },
        { 192, {}, 1440, 820 },
        { 192, { "--scale", "2", "--scale-when", "before" }, 1440, 820 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dpi) + " DPI, " +
                      (c.scale.isEmpty() ? "no factor" : c.scale.joinIntoString (" ")));
        const ScreenDpi screen (c.dpi);
        expectEditorDrawnAt (folder, "dpi-" + juce::String (c.dpi) + "-" + c.scale.joinIntoString ("-"), c.scale,
                             c.width, c.height);
    }
}
