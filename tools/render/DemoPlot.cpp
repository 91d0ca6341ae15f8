/*
 * Draws the demo's plot into a fixed 1280 × 640 image and saves it as PNG. The image holds a
 * title, a legend with one colour per drive, a square transfer-curve panel on the left and
 * harmonic bars on the right. Every curve uses the same colour in all three places because each is
 * coloured by its index.
 */
#include "DemoPlot.h"

namespace brint::quorin47::render
{
namespace
{
const juce::Colour background (0xff15161a), grid (0xff30323a), text (0xffe9e6d6);
const juce::Colour curveColours[] = { juce::Colour (0xff6fa8dc), juce::Colour (0xff93c47d), juce::Colour (0xffd5a648),
                                      juce::Colour (0xffe06666), juce::Colour (0xffb4a7d6) };

juce::Colour colourFor (size_t index)
{
    // Indices past the fifth colour start the list again.
    return curveColours[index % std::size (curveColours)];
}

void drawFrame (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& heading)
{
    g.setColour (grid);
    g.drawRect (area, 1.0f);
    g.setColour (text);
    g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    // The heading sits 28 pixels above the frame, outside it.
    g.drawText (heading, area.withHeight (24.0f).translated (0.0f, -28.0f), juce::Justification::centredLeft, false);
}

void drawTransfer (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<DriveCurve>& curves)
{
    drawFrame (g, area, "Transfer curve (one period of a full-scale 100 Hz sine)");
    // The scale starts at 1 and grows to the largest input or output magnitude. Both axes share
    // it, so the diagonal stays at 45 degrees.
    float limit = 1.0f;
    for (const auto& curve : curves)
        for (const auto& p : curve.transfer)
            limit = std::max ({ limit, std::abs (p.x), std::abs (p.y) });
    // The 5% margin keeps the extreme points inside the frame.
    limit *= 1.05f;
    const auto toScreen = [&] (juce::Point<float> p)
    {
        // Screen y grows downward, so output is subtracted. With limit 1.05 and a 480-wide area at
        // x = 40, input 1.05 maps to x = 520, the right edge.
        return juce::Point<float> (area.getCentreX() + p.x / limit * area.getWidth() * 0.5f,
                                   area.getCentreY() - p.y / limit * area.getHeight() * 0.5f);
    };

    g.setColour (grid);
    g.drawLine ({ toScreen ({ -limit, 0.0f }), toScreen ({ limit, 0.0f }) });
    g.drawLine ({ toScreen ({ 0.0f, -limit }), toScreen ({ 0.0f, limit }) });
    // The thin diagonal is the unity line, where output equals input.
    g.drawLine ({ toScreen ({ -limit, -limit }), toScreen ({ limit, limit }) }, 0.5f);
    g.setFont (juce::FontOptions (12.0f));
    g.setColour (text.withAlpha (0.7f));
    g.drawText ("input", area.withTop (area.getBottom() - 18.0f).reduced (6.0f, 0.0f),
                juce::Justification::centredRight, false);
    g.drawText ("output", area.withHeight (18.0f).reduced (6.0f, 0.0f), juce::Justification::centredLeft, false);

    for (size_t c = 0; c < curves.size(); ++c)
    {
        const auto& points = curves[c].transfer;
        // An empty curve still keeps its colour index, so the legend and bars stay matched.
        if (points.empty())
            continue;
        juce::Path path;
        path.startNewSubPath (toScreen (points.front()));
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo (toScreen (points[i]));
        g.setColour (colourFor (c));
        g.strokePath (path, juce::PathStrokeType (1.6f));
    }
}

void drawSpectra (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<DriveCurve>& curves)
{
    drawFrame (g, area, "Harmonics of a 1 kHz tone at -18 dBFS, dB below the fundamental");
    constexpr double floorDb = -160.0;
    const auto yFor = [&] (double db)
    { return area.getY() + static_cast<float> (juce::jlimit (0.0, 1.0, db / floorDb)) * area.getHeight(); };
    g.setFont (juce::FontOptions (11.0f));
    // This draws nine grid lines, every 20 dB from 0 to -160, each labelled in the 44 pixels left
    // of the area.
    for (double db = 0.0; db >= floorDb; db -= 20.0)
    {
        g.setColour (grid);
        g.drawHorizontalLine (juce::roundToInt (yFor (db)), area.getX(), area.getRight());
        g.setColour (text.withAlpha (0.6f));
        g.drawText (juce::String (juce::roundToInt (db)),
                    juce::Rectangle<float> (area.getX() - 44.0f, yFor (db) - 7.0f, 40.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }

    const int harmonics = Harmonics::count - 1; // 2nd to 10th
    const float groupWidth = area.getWidth() / static_cast<float> (harmonics);
    // Each group uses 80% of its width, shared among the curves. With four drives each bar is a
    // fifth of the group. The max stops an empty list from dividing by zero.
    const float barWidth = groupWidth * 0.8f / static_cast<float> (std::max<size_t> (1, curves.size()));
    for (int h = 2; h <= Harmonics::count; ++h)
    {
        // The 10% offset centres the bars in their group.
        const float groupX = area.getX() + groupWidth * static_cast<float> (h - 2) + groupWidth * 0.1f;
        for (size_t c = 0; c < curves.size(); ++c)
        {
            const float top = yFor (curves[c].harmonics.relativeDb (h));
            g.setColour (colourFor (c));
            g.fillRect (juce::Rectangle<float> (groupX + barWidth * static_cast<float> (c), top, barWidth - 1.0f,
                                                area.getBottom() - top));
        }
        g.setColour (text.withAlpha (0.8f));
        g.drawText ("H" + juce::String (h),
                    juce::Rectangle<float> (groupX, area.getBottom() + 4.0f, groupWidth * 0.8f, 14.0f),
                    juce::Justification::centred, false);
    }
}
} // namespace

juce::Image drawDemoPlot (const std::vector<DriveCurve>& curves, const juce::String& title)
{
    // The image is created cleared, then filled with the background colour.
    juce::Image image (juce::Image::ARGB, 1280, 640, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    g.setColour (text);
    g.setFont (juce::FontOptions (20.0f, juce::Font::bold));
    g.drawText (title, juce::Rectangle<float> (30.0f, 14.0f, 1220.0f, 28.0f), juce::Justification::centredLeft, false);

    // Legend.
    g.setFont (juce::FontOptions (13.0f));
    for (size_t c = 0; c < curves.size(); ++c)
    {
        // Each legend entry takes 140 pixels, starting at x = 30.
        const auto x = 30.0f + 140.0f * static_cast<float> (c);
        g.setColour (colourFor (c));
        g.fillRect (juce::Rectangle<float> (x, 52.0f, 14.0f, 14.0f));
        g.setColour (text);
        g.drawText ("drive " + juce::String (curves[c].driveDb, 0) + " dB",
                    juce::Rectangle<float> (x + 20.0f, 50.0f, 110.0f, 18.0f), juce::Justification::centredLeft, false);
    }

    // The transfer panel is square at 480 × 480. The spectra start at x = 640, which leaves room
    // for their dB labels.
    drawTransfer (g, { 40.0f, 120.0f, 480.0f, 480.0f }, curves);
    drawSpectra (g, { 640.0f, 120.0f, 600.0f, 480.0f }, curves);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file, juce::String& error)
{
    // Deleting first makes the stream start a new file, because a FileOutputStream opened on an
    // existing file writes at its end.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace brint::quorin47::render
