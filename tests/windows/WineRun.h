#pragma once

#include "support/ChildRun.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// The Windows build under test (cross-built by scripts/test-windows.sh, which names its folder in
// QUORIN47_WINDOWS_BUILD), and running its programs under Wine.
namespace brint::quorin47::testing
{
juce::File windowsBuild();
juce::File windowsBundle();
juce::File windowsModuleBinary();
juce::File windowsHost();

// Wine sees the Linux file system as drive Z:.
juce::String winePath (const juce::File& file);

// Our Windows VST3 host under Wine with these arguments; extra environment for Wine (such as its
// debug channels) as NAME=value pairs.
Run underWine (juce::StringArray arguments, const juce::StringArray& environment = {});

// The prefix's screen at this DPI (96 is 100 %, 144 is 150 %) while it lives; 96 again after.
class ScreenDpi
{
public:
    explicit ScreenDpi (int dpi);
    ~ScreenDpi();

    ScreenDpi (const ScreenDpi&) = delete;
    ScreenDpi& operator= (const ScreenDpi&) = delete;
};

// Skips when there is no Windows build; gives each test a folder of its own.
class WindowsModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (windowsBuild() == juce::File())
            GTEST_SKIP() << "QUORIN47_WINDOWS_BUILD is not set: the Windows module was not built";
        ASSERT_TRUE (windowsModuleBinary().existsAsFile()) << windowsModuleBinary().getFullPathName();
        ASSERT_TRUE (windowsHost().existsAsFile()) << windowsHost().getFullPathName();
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
};
} // namespace brint::quorin47::testing
