// What the console look paints, read back from pixels rendered by JUCE's software renderer.
#include "EditorFixture.h"
#include "ui/ConsoleLookAndFeel.h"
#include "ui/ConsoleStyling.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace brint::quorin47;
namespace palette = brint::quorin47::plugin::palette;
using brint::quorin47::testing::EditorFixture;

namespace
{
// A cleared ARGB image on the software renderer, so untouched pixels read as transparent black and
// every read shows exactly what was drawn.
juce::Image canvas (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// Colours match when every channel is within a small tolerance (edges are anti-aliased).
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed()) &&
        close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (true);
}

// Prepares the processor and feeds it one 2048-sample stereo block of a sine at the given
// amplitude, so the editor built on it has a level to show.
void feedPeak (ChannelProcessor& processor, float amplitude)
{
    processor.prepareToPlay (48000.0, 2048);
    juce::AudioBuffer<float> buffer (2, 2048);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
            buffer.setSample (c, i, amplitude * static_cast<float> (std::sin (0.13 * i)));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace

TEST (ConsoleDrawing, ButtonFillsAndOutlines)
{
    plugin::ConsoleLookAndFeel lookAndFeel;
    juce::TextButton button ("AUTO ASSIGN");
    button.setLookAndFeel (&lookAndFeel); // as inside the editor, which installs it on all its children
    button.setSize (100, 40);
    struct Case
    {
        bool highlighted, down;
        juce::uint32 fill, outline;
    };
    // Each case gives the hover and press flags with the fill expected at the centre and the
    // outline expected at the left edge and bottom row; the outline changes only with the press
    // flag.
    for (const auto& c : { Case{ false, false, 0xff414339, 0xff56594c }, Case{ true, false, 0xff4f5047, 0xff56594c },
                           Case{ false, true, 0xff3a3b32, 0xffd5a648 }, Case{ true, true, 0xff46473f, 0xffd5a648 } })
    {
        SCOPED_TRACE (juce::String (c.highlighted ? "highlighted " : "") + (c.down ? "held" : "rest"));
        auto image = canvas (100, 40);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId, true),
                                          c.highlighted, c.down);
        // The centre is a flat fill, so tolerance 1; edge pixels are anti-aliased, so tolerance 8.
        EXPECT_TRUE (near (image.getPixelAt (50, 20), juce::Colour (c.fill), 1));
        EXPECT_TRUE (near (image.getPixelAt (0, 20), juce::Colour (c.outline), 8));
        EXPECT_TRUE (near (image.getPixelAt (50, 39), juce::Colour (c.outline), 8));
    }
    // The button asks the look-and-feel for its colour.
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff414339));
    button.setLookAndFeel (nullptr);
}

TEST (ConsoleDrawing, KnobBodyShadowAndPointer)
{
    plugin::ConsoleLookAndFeel lookAndFeel;
    juce::Slider slider;
    // Angles run clockwise from straight up, so x grows with sin and y, which grows downward,
    // shrinks with cos.
    const auto pointerTip = [] (double degrees)
    {
        // 0.72 R out from the centre (57.5, 87), R = 52.5, less a pixel so the sample sits inside.
        const double r = 0.72 * 52.5 - 1.5, a = juce::degreesToRadians (degrees);
        return juce::Point<int> (juce::roundToInt (57.5 + r * std::sin (a)),
                                 juce::roundToInt (87.0 - r * std::cos (a)));
    };
    // Position 0 maps to the start angle 1.2 pi, which is 216 degrees; position 1 maps to 2.8 pi,
    // which is 144 degrees after a full turn; and 0.5 maps to 2 pi, straight up.
    for (const auto& [position, degrees] : { std::pair{ 0.0f, 216.0 }, { 1.0f, 144.0 }, { 0.5f, 0.0 } })
    {
        SCOPED_TRACE (position);
        auto image = canvas (115, 174);
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, 115, 174, position, juce::MathConstants<float>::pi * 1.2f,
                                      juce::MathConstants<float>::pi * 2.8f, slider);
        const auto tip = pointerTip (degrees);
        EXPECT_TRUE (near (image.getPixelAt (tip.x, tip.y), palette::accentColour, 40)) << tip.toString();
        // Opposite the pointer: the body's gradient, not the accent.
        const auto opposite = pointerTip (degrees + 180.0);
        // Tolerance 60 is looser than the 40 used for the tip, so this fails only if the opposite
        // side is close to the accent colour.
        EXPECT_FALSE (near (image.getPixelAt (opposite.x, opposite.y), palette::accentColour, 60));
    }

    // At 0.5 the pointer points straight up, clear of both gradient samples below.
    auto image = canvas (115, 174);
    juce::Graphics g (image);
    lookAndFeel.drawRotarySlider (g, 0, 0, 115, 174, 0.5f, juce::MathConstants<float>::pi * 1.2f,
                                  juce::MathConstants<float>::pi * 2.8f, slider);
    // Body from (5, 34.5) to (110, 139.5): inside near the top left it is light, near the bottom right dark.
    EXPECT_TRUE (near (image.getPixelAt (30, 60),
                       juce::Colour (0xff4e5046).interpolatedWith (juce::Colour (0xff181917), 0.25f), 12));
    // (30, 60) lies 25 pixels in from the body's top left on both axes, about 0.24 of its
    // 105-pixel span, and (85, 114) lies 80 pixels in, about 0.76, hence 0.25 and 0.75 along the
    // light-to-dark gradient.
    EXPECT_TRUE (near (image.getPixelAt (85, 114),
                       juce::Colour (0xff4e5046).interpolatedWith (juce::Colour (0xff181917), 0.75f), 12));
    // The shadow shows 3 pixels below the body only: black at alpha 0x73.
    EXPECT_TRUE (near (image.getPixelAt (57, 141), juce::Colour (0x73000000), 6));
    // (57, 32) lies above the body's top at 34.5, and (57, 144) lies 4.5 pixels below its bottom
    // at 139.5, past the 3-pixel shadow.
    EXPECT_EQ (image.getPixelAt (57, 32).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (57, 144).getAlpha(), 0);
}

TEST (ConsoleDrawing, HeaderPanelAndDivider)
{
    auto wide = canvas (720, 410);
    {
        // Scoped so the Graphics context is destroyed before the pixels are read.
        juce::Graphics g (wide);
        plugin::drawConsoleHeader (g, { 0, 0, 720, 410 }, "CHANNEL / B CURRENT DRIVER");
    }
    // Flat fills are checked with zero tolerance; only the outline at x 12 is allowed to blend.
    EXPECT_TRUE (near (wide.getPixelAt (4, 4), juce::Colour (0xff111210), 0));
    EXPECT_TRUE (near (wide.getPixelAt (300, 300), juce::Colour (0xff282a25), 0));
    EXPECT_TRUE (near (wide.getPixelAt (12, 200), juce::Colour (0xff56594c), 40));
    // The divider is expected as the accent at alpha 230 over the panel colour.
    const auto divider =
        juce::Colour (0xff282a25).overlaidWith (palette::accentColour.withAlpha (static_cast<juce::uint8> (230)));
    // Row 82 carries the divider from x 31 to 689; it stops before 691 and is one pixel high,
    // since row 83 shows the plain panel.
    for (const int x : { 31, 300, 689 })
        EXPECT_TRUE (near (wide.getPixelAt (x, 82), divider, 3)) << x;
    EXPECT_TRUE (near (wide.getPixelAt (691, 82), juce::Colour (0xff282a25), 0));
    EXPECT_TRUE (near (wide.getPixelAt (300, 83), juce::Colour (0xff282a25), 0));

    // At widths 60 and 40 no pixel on row 82 may come near the divider colour, even at tolerance
    // 30.
    for (const int width : { 60, 40 })
    {
        auto narrow = canvas (width, 200);
        juce::Graphics g (narrow);
        plugin::drawConsoleHeader (g, { 0, 0, width, 200 }, "X");
        for (int x = 0; x < width; ++x)
            EXPECT_FALSE (near (narrow.getPixelAt (x, 82), divider, 30)) << width << " " << x;
    }
}

TEST (ConsoleDrawing, InnerPanelAndSignalLamp)
{
    struct Case
    {
        float amplitude;
        juce::uint32 lamp;
    };
    // Over full scale expects one lamp colour and 0.5 another, while 0.005 and silence share the
    // same unlit colour, so a very low level does not light the lamp.
    for (const auto& c :
         { Case{ 1.5f, 0xffd84930 }, Case{ 0.5f, 0xff6fc45f }, Case{ 0.005f, 0xff323d2d }, Case{ 0.0f, 0xff323d2d } })
    {
        SCOPED_TRACE (c.amplitude);
        EditorFixture f;
        feedPeak (f.processor, c.amplitude);
        auto image = canvas (720, 410);
        juce::Graphics g (image);
        // Only the editor's own paint runs, so the pixels show its panel and lamp without its
        // child controls.
        f.editor->paint (g);

        // Inner panel (28, 100, 664, 282).
        EXPECT_TRUE (near (image.getPixelAt (200, 250), juce::Colour (0xff1b1d19), 0));
        // x 28 is the inner panel's left edge, where the outline blends, hence tolerance 40.
        EXPECT_TRUE (near (image.getPixelAt (28, 250), juce::Colour (0xff535649), 40));
        // y 90 lies above the inner panel, which starts at 100, so the outer panel colour shows.
        EXPECT_TRUE (near (image.getPixelAt (200, 90), juce::Colour (0xff282a25), 0));
        // Lamp: core (672, 54, 8, 8), halo (670, 52, 12, 12).
        EXPECT_TRUE (near (image.getPixelAt (676, 58), juce::Colour (c.lamp), 1));
        // x 671 is inside the halo (670 to 681) but left of the core (672 to 679), so it shows the
        // lamp colour at alpha 0x59 over the panel colour.
        EXPECT_TRUE (near (
            image.getPixelAt (671, 58),
            juce::Colour (0xff282a25).overlaidWith (juce::Colour (c.lamp).withAlpha (static_cast<juce::uint8> (0x59))),
            3));
    }
}
