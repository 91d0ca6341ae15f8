/*
 * Checks where the editor places its titled controls and captions at the default 720 x 410 size,
 * at the smallest and largest sizes, and that its resize constrainer holds those limits and the
 * 720:410 ratio. Each child is found through the fixture's title or caption lookup, and its
 * getBounds() is compared with an expected rectangle, so a failure names the misplaced child.
 */
#include "EditorFixture.h"

#include <gtest/gtest.h>

using brint::quorin47::ChannelEditor;
using brint::quorin47::testing::EditorFixture;

namespace
{
// One expected rectangle; byTitle picks lookup by accessible title, otherwise by a Label's text.
struct Placement
{
    const char* what;
    bool byTitle;
    juce::Rectangle<int> bounds;
};

void expectPlacements (const EditorFixture& f, std::initializer_list<Placement> placements)
{
    for (const auto& p : placements)
    {
        // The caption branch is cast to Component& so both arms of the conditional share one type;
        // a name that matches nothing throws from the fixture and fails the test.
        const auto& component = p.byTitle ? f.titled (p.what) : static_cast<juce::Component&> (f.caption (p.what));
        EXPECT_EQ (component.getBounds(), p.bounds) << p.what;
    }
}
} // namespace

TEST (EditorLayout, DefaultSize)
{
    EditorFixture f;
    // ASSERT stops here on a different default size, since every rectangle below assumes 720 x
    // 410.
    ASSERT_EQ (f.editor->getWidth(), 720);
    ASSERT_EQ (f.editor->getHeight(), 410);
    expectPlacements (f, {
                             { "Console status", true, { 46, 339, 628, 24 } },
                             { "CONSOLE ID", false, { 454, 124, 218, 22 } },
                             { "Console ID", true, { 454, 146, 218, 32 } },
                             { "CHANNEL", false, { 454, 188, 218, 22 } },
                             { "Channel Number", true, { 454, 210, 218, 34 } },
                             { "Auto Assign Channel", true, { 470, 256, 186, 31 } },
                             { "AMPLIFIER B DRIVE", false, { 44, 124, 131, 24 } },
                             { "Amplifier B Drive", true, { 52, 148, 115, 174 } },
                             { "CHANNEL DNA", false, { 175, 124, 131, 24 } },
                             { "Channel DNA", true, { 183, 148, 115, 174 } },
                             { "OPERATING LEVEL", false, { 306, 124, 132, 24 } },
                             { "Operating Level", true, { 318, 148, 108, 32 } },
                         });
}

TEST (EditorLayout, SmallestSize)
{
    EditorFixture f;
    // The constrainer's minimum; the expected 186 x 0 means Auto Assign Channel keeps its place
    // but gets no height.
    f.editor->setSize (576, 328);
    expectPlacements (f, {
                             { "Channel Number", true, { 310, 210, 218, 30 } },
                             { "Auto Assign Channel", true, { 326, 240, 186, 0 } },
                             { "Amplifier B Drive", true, { 52, 148, 67, 92 } },
                             { "Channel DNA", true, { 135, 148, 67, 92 } },
                         });
}

TEST (EditorLayout, LargestSize)
{
    EditorFixture f;
    // The maximum, twice the default: the two knob areas grow to 355 x 584 while the right-hand
    // fields keep their 218 width, moved to x 1174.
    f.editor->setSize (1440, 820);
    expectPlacements (f, {
                             { "Console ID", true, { 1174, 146, 218, 32 } },
                             { "Channel Number", true, { 1174, 210, 218, 34 } },
                             { "Amplifier B Drive", true, { 52, 148, 355, 584 } },
                             { "Channel DNA", true, { 423, 148, 355, 584 } },
                         });
}

TEST (EditorLayout, ResizeLimitsAndAspectRatio)
{
    EditorFixture f;
    auto* constrainer = f.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 576);
    EXPECT_EQ (constrainer->getMinimumHeight(), 328);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1440);
    EXPECT_EQ (constrainer->getMaximumHeight(), 820);
    // 720 / 410 is about 1.756.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 720.0 / 410.0);
    EXPECT_TRUE (f.editor->isResizable());

    // A host asking for other sizes gets them constrained to the ratio and the limits.
    for (const auto& asked : { juce::Rectangle<int> (0, 0, 1000, 400), juce::Rectangle<int> (0, 0, 3000, 3000),
                               juce::Rectangle<int> (0, 0, 100, 100) })
    {
        auto bounds = asked;
        // All four edge flags are false, so the bounds are constrained as a whole, against the
        // editor's current bounds as the previous ones.
        constrainer->checkBounds (bounds, f.editor->getBounds(), {}, false, false, false, false);
        // The 0.01 tolerance leaves room for whole-pixel rounding of the constrained width and
        // height.
        EXPECT_NEAR (static_cast<double> (bounds.getWidth()) / bounds.getHeight(), 720.0 / 410.0, 0.01)
            << asked.toString();
        // The 100 x 100 request must be raised to the minimum, and the 3000 x 3000 one lowered to
        // at most 1440.
        EXPECT_GE (bounds.getWidth(), 576);
        EXPECT_LE (bounds.getWidth(), 1440);
    }
}
