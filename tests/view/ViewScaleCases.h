#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace brint::quorin47::testing
{
// Content scale factors a host sends to the editor's view before any window holds it, in this
// order, and what the view must answer to each: the window's 720 x 410 times the factor, and
// factors no screen has refused, leaving the last good size.
struct ViewScaleCase
{
    const char* factor;
    const char* answer;
};

inline constexpr ViewScaleCase viewScaleCases[] = {
    { "1.25", "scale 1.25 taken, size 900 x 513" },  { "1.5", "scale 1.5 taken, size 1080 x 615" },
    { "1.75", "scale 1.75 taken, size 1260 x 718" }, { "2", "scale 2 taken, size 1440 x 820" },
    { "1.5", "scale 1.5 taken, size 1080 x 615" },   { "1.5", "scale 1.5 taken, size 1080 x 615" },
    { "0", "scale 0 refused, size 1080 x 615" },     { "-1", "scale -1 refused, size 1080 x 615" },
    { "nan", "scale nan refused, size 1080 x 615" }, { "100", "scale 100 refused, size 1080 x 615" },
    { "1", "scale 1 taken, size 720 x 410" },
};

inline juce::StringArray viewScaleArguments()
{
    juce::StringArray factors;
    for (const auto& c : viewScaleCases)
        factors.add (c.factor);
    return factors;
}

// A user dragging the window's corner: the sizes the host asks the view for, and at each factor
// the limits the view must answer with (576 x 328 to 1440 x 820 at 100 %, times the factor).
struct ViewConstraintCase
{
    const char* factor;
    int maximumWidth, maximumHeight, minimumWidth, minimumHeight;
};

inline constexpr ViewConstraintCase viewConstraintCases[] = {
    { "1", 1440, 820, 576, 328 },
    { "1.5", 2160, 1230, 864, 492 },
    { "2", 2880, 1640, 1152, 656 },
};

inline juce::StringArray viewConstraintSizes()
{
    return { "4000x4000", "100x100", "1500x900", "1700x600" };
}

// Our host's view-constraints answers for viewConstraintSizes(): the largest and the smallest
// size, and sizes between them keeping the window's proportions (within a pixel).
inline void expectConstraintAnswers (const juce::String& output, const ViewConstraintCase& c)
{
    juce::StringArray lines;
    lines.addLines (output.trim());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 5) << output;
    EXPECT_EQ (lines[0], juce::String ("scale ") + c.factor + " taken, resizable 1");
    EXPECT_EQ (lines[1],
               "asked 4000 x 4000, given " + juce::String (c.maximumWidth) + " x " + juce::String (c.maximumHeight));
    EXPECT_EQ (lines[2],
               "asked 100 x 100, given " + juce::String (c.minimumWidth) + " x " + juce::String (c.minimumHeight));
    for (int i : { 3, 4 })
    {
        const auto given = lines[i].fromFirstOccurrenceOf ("given ", false, false);
        const int width = given.upToFirstOccurrenceOf (" x ", false, false).getIntValue();
        const int height = given.fromFirstOccurrenceOf (" x ", false, false).getIntValue();
        EXPECT_NEAR (width * 410.0 / 720.0, height, 1.0) << lines[i];
        EXPECT_GE (width, c.minimumWidth) << lines[i];
        EXPECT_LE (width, c.maximumWidth) << lines[i];
    }
}
} // namespace brint::quorin47::testing
