/*
 * Checks a host run that drew the editor and saved a bitmap of its window. expectEditorDrawnAt
 * first checks the run's exit code and its single "editor view" line of four sizes, using
 * linesStartingWith on the captured output. It then loads the bitmap through readBitmap, checks
 * its size and that most sampled pixels are lit, and uses meanColour to check that the
 * bottom-right corner is lit too.
 */
#include "support/EditorPicture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brint::quorin47::testing
{
// The 24-bit bottom-up BMP our host writes.
juce::Image readBitmap (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // 54 bytes is the 14-byte file header plus the 40-byte info header, which hold every field
    // read below.
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 54)
        return {};
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto word = [data] (size_t at) { return static_cast<int> (juce::ByteOrder::littleEndianInt (data + at)); };
    // Pixel-data offset, width and height are little-endian 32-bit fields at bytes 10, 18 and 22;
    // the bit count is a 16-bit field at byte 28.
    const int offset = word (10), width = word (18), height = word (22);
    const int bits = data[28] | (data[29] << 8);
    // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
    const auto rowBytes = static_cast<size_t> ((width * 3 + 3) & ~3);
    if (data[0] != 'B' || data[1] != 'M' || bits != 24 || width <= 0 || height <= 0 ||
        bytes.getSize() < static_cast<size_t> (offset) + rowBytes * static_cast<size_t> (height))
        return {};
    juce::Image image (juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
    {
        // Rows are stored bottom-up, so image row y comes from file row height - 1 - y.
        const auto* row = data + static_cast<size_t> (offset) + rowBytes * static_cast<size_t> (height - 1 - y);
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (row[x * 3 + 2], row[x * 3 + 1], row[x * 3]));
    }
    return image;
}

juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> area)
{
    double r = 0, g = 0, b = 0;
    // Clipping keeps reads inside the image; an area wholly outside has no pixels, and n of 1 then
    // gives black.
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getRed(), g += c.getGreen(), b += c.getBlue();
        }
    const double n = std::max (1, clipped.getWidth() * clipped.getHeight());
    return juce::Colour::fromRGB (static_cast<juce::uint8> (std::lround (r / n)),
                                  static_cast<juce::uint8> (std::lround (g / n)),
                                  static_cast<juce::uint8> (std::lround (b / n)));
}

void expectEditorDrawnAt (const Run& run, const juce::File& bitmap, int width, int height)
{
    // Every "editor" line is attached to the failures, so a failed run shows what the host
    // reported.
    const auto report = linesStartingWith (run.output, "editor").joinIntoString ("\n");
    ASSERT_EQ (run.exitCode, 0) << report;
    const auto sizes = linesStartingWith (run.output, "editor view ");
    ASSERT_EQ (sizes.size(), 1) << report;
    // Only digits and spaces survive, so the line must yield exactly four numbers; the first and
    // third are checked against width, the second and fourth against height.
    auto values = juce::StringArray::fromTokens (sizes[0].retainCharacters ("0123456789 "), " ", "");
    values.removeEmptyStrings();
    ASSERT_EQ (values.size(), 4) << sizes[0];
    for (int i : { 0, 2 })
        EXPECT_NEAR (values[i].getIntValue(), width, 1) << sizes[0];
    for (int i : { 1, 3 })
        EXPECT_NEAR (values[i].getIntValue(), height, 1) << sizes[0];

    const auto picture = readBitmap (bitmap);
    ASSERT_TRUE (picture.isValid()) << report;
    EXPECT_NEAR (picture.getWidth(), width, 1);
    EXPECT_NEAR (picture.getHeight(), height, 1);
    // Every second pixel in each direction is sampled, and one brighter than 0.03 counts as lit; a
    // 5x3 picture samples x 0, 2, 4 and y 0, 2, which is the 3 * 2 = 6 the share divides by.
    int lit = 0;
    for (int y = 0; y < picture.getHeight(); y += 2)
        for (int x = 0; x < picture.getWidth(); x += 2)
            lit += picture.getPixelAt (x, y).getBrightness() > 0.03f ? 1 : 0;
    const double share = lit / (std::ceil (picture.getWidth() / 2.0) * std::ceil (picture.getHeight() / 2.0));
    EXPECT_GT (share, 0.9) << "the editor fills " << 100.0 * share << " % of the window";
    // The bottom-right corner shows the editor too: the panel's edge, not a black window.
    const auto corner = meanColour (picture, { picture.getWidth() - 40, picture.getHeight() - 40, 30, 30 });
    EXPECT_GT (corner.getBrightness(), 0.03f) << corner.toDisplayString (false);
}
} // namespace brint::quorin47::testing
