// The editor's view follows every content scale factor the host sends before a window holds it:
// getSize() answers the new size at once (hosts size their window from it), the same factor again
// changes nothing, and a factor no screen has is refused. Through our own VST3 host, on the raw
// interfaces.
#include "support/ChildRun.h"
#include "view/ViewScaleCases.h"

#include <gtest/gtest.h>

using namespace brint::quorin47::testing;

TEST (ViewScale, GetSizeFollowsTheHostsFactorAndRefusesNonsense)
{
    juce::StringArray command{ QUORIN47_LINUX_HOST, "view-size", QUORIN47_VST3_BUNDLE };
    command.addArray (viewScaleArguments());
    const auto run = runProgram (command);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::StringArray lines;
    lines.addLines (run.output.trim());
    ASSERT_EQ (lines.size(), static_cast<int> (std::size (viewScaleCases)) + 1) << run.output;
    EXPECT_EQ (lines[0], "view size 720 x 410");
    for (size_t i = 0; i < std::size (viewScaleCases); ++i)
        EXPECT_EQ (lines[static_cast<int> (i) + 1], viewScaleCases[i].answer) << "factor " << viewScaleCases[i].factor;
}

// A user dragging the window's corner: the host asks the view what size it may take. The limits
// and the fixed proportions scale with the host's factor.
TEST (ViewScale, ConstraintsScaleWithTheHostsFactor)
{
    for (const auto& c : viewConstraintCases)
    {
        SCOPED_TRACE (c.factor);
        juce::StringArray command{ QUORIN47_LINUX_HOST, "view-constraints", QUORIN47_VST3_BUNDLE, c.factor };
        command.addArray (viewConstraintSizes());
        const auto run = runProgram (command);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        expectConstraintAnswers (run.output, c);
    }
}
