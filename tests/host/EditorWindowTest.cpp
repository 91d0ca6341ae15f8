// The plug-in's window opened for real through JUCE's VST3 hosting, on an X display (Xvfb in
// CI), resized by the host and closed, while audio runs on another thread.
#include "HostedChannel.h"
#include "WindowManagerAtoms.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <limits>
#include <thread>

using brint::quorin47::hosting::HostedChannel;

namespace
{
bool haveDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

// Before JUCE opens its display connection in main().
const bool windowManagerAtomsAnnounced = brint::quorin47::hosting::announceWindowManagerAtoms();

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop for at least the given time (the window's own traffic with the X server
// settles in it), then until the condition holds.
template <typename Condition>
bool pumpMessagesUntil (const char* what, int atLeastMs, Condition condition)
{
    pumpMessages (atLeastMs);
    return brint::quorin47::testing::waitUntil (what, condition, [] { pumpMessages (20); });
}

bool hasSize (const juce::Component& component, int width, int height)
{
    return component.getWidth() == width && component.getHeight() == height;
}

// The editor in a window of the test's own, as a host shows it; true once it shows at 720 x 410.
bool showInWindow (juce::DocumentWindow& window, juce::AudioProcessorEditor& editor)
{
    window.setUsingNativeTitleBar (false);
    window.setContentNonOwned (&editor, true);
    window.setVisible (true);
    return pumpMessagesUntil ("the window", 300, [&] { return editor.isShowing() && hasSize (editor, 720, 410); });
}

// The host closes the window: the editor goes first, as hosts do.
void closeWindow (juce::DocumentWindow& window, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    window.clearContentComponent();
    editor.reset();
    pumpMessages (100);
}
} // namespace

class EditorWindow : public ::testing::TestWithParam<const char*>
{
};

// The same window in a VST3 host and in an LV2 host.
INSTANTIATE_TEST_SUITE_P (Formats, EditorWindow, ::testing::Values (QUORIN47_VST3_BUNDLE, QUORIN47_LV2_BUNDLE));

TEST_P (EditorWindow, OpensResizesAndClosesWhileAudioRuns)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display (the test command starts Xvfb)";

    juce::String error;
    auto channel = HostedChannel::load (juce::File (GetParam()), 48000.0, 256, error);
    ASSERT_NE (channel, nullptr) << error;
    ASSERT_TRUE (channel->prepare (2, false, error)) << error;
    auto& plugin = channel->plugin();
    ASSERT_TRUE (plugin.hasEditor());

    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            for (int n = 0; running.load(); ++n)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, 0.5f * static_cast<float> (std::sin (0.05 * (n * 256 + i))));
                plugin.processBlock (buffer, midi);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::DocumentWindow window ("Quorin47 Channel", juce::Colours::black, 0);
        EXPECT_TRUE (showInWindow (window, *editor)) << editor->getBounds().toString();

        for (const auto& [width, height] : { std::pair{ 576, 328 }, { 1440, 820 }, { 720, 410 } })
        {
            editor->setSize (width, height);
            EXPECT_TRUE (pumpMessagesUntil ("the size", 200, [&] { return hasSize (*editor, width, height); }))
                << editor->getBounds().toString();
        }
        closeWindow (window, editor);
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 10);
}

// An LV2 host's ui:scaleFactor (JUCE's LV2 hosting sends the editor's scale factor as one): the
// window follows a factor a screen can have and keeps its size for one no screen has.
TEST (Lv2EditorWindow, FollowsTheHostsScaleFactorAndRefusesNonsense)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display (the test command starts Xvfb)";

    juce::String error;
    auto channel = HostedChannel::load (juce::File (QUORIN47_LV2_BUNDLE), 48000.0, 256, error);
    ASSERT_NE (channel, nullptr) << error;
    std::unique_ptr<juce::AudioProcessorEditor> editor (channel->plugin().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("Quorin47 Channel", juce::Colours::black, 0);
    ASSERT_TRUE (showInWindow (window, *editor)) << editor->getBounds().toString();

    editor->setScaleFactor (1.5f);
    EXPECT_TRUE (pumpMessagesUntil ("the size at 1.5", 200, [&] { return hasSize (*editor, 1080, 615); }))
        << editor->getBounds().toString();
    for (const float nonsense : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 100.0f })
    {
        SCOPED_TRACE (nonsense);
        editor->setScaleFactor (nonsense);
        pumpMessages (300);
        EXPECT_TRUE (hasSize (*editor, 1080, 615)) << editor->getBounds().toString();
    }
    closeWindow (window, editor);
}
