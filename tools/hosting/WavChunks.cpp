/*
 * Walks a WAV file's chunks to find its format and its audio, then builds a stream that looks like
 * a minimal WAV file holding only those two. findWavChunks reads the 12-byte RIFF or RF64 header
 * and steps chunk by chunk, checking each claimed size against the file length. It keeps the "fmt
 * " body and, for RF64, the 64-bit data size from "ds64", and stops at "data". essentialWavStream
 * then takes the same file stream and the walk's result, writes a fresh header in memory and puts
 * it in front of the file's audio bytes through SplicedStream.
 */
#include "WavChunks.h"

#include <cstring>
#include <limits>

namespace brint::quorin47::hosting
{
namespace
{
// Builds the four ID bytes as text for error messages, with each non-printable byte shown as '?'.
juce::String chunkName (const std::uint8_t* id)
{
    juce::String name;
    for (int i = 0; i < 4; ++i)
        name << (id[i] >= 0x20 && id[i] < 0x7F ? static_cast<char> (id[i]) : '?');
    return name;
}

// A real format chunk is 16, 18 or 40 bytes; a little room for writers that pad it.
constexpr std::uint32_t largestFormat = 256;
// The speaker positions a WAVE_FORMAT_EXTENSIBLE channel mask can name (18 of them).
constexpr std::uint32_t knownSpeakers = 0x3FFFFu;

// Bits of an extensible format's channel mask past the known speakers are cleared: they name no
// speaker, and the framework's reader takes the mask as a signed number (the top bit overflows).
void clearUnknownSpeakers (juce::MemoryBlock& format)
{
    auto* bytes = static_cast<std::uint8_t*> (format.getData());
    // 0xFFFE is the extensible format tag, whose mask sits at bytes 20 to 23, after cbSize at 16
    // and the valid-bits field at 18. A body shorter than 24 bytes has no mask and is left alone.
    if (format.getSize() < 24 || juce::ByteOrder::littleEndianShort (bytes) != 0xFFFE)
        return;
    const auto mask = juce::ByteOrder::swapIfBigEndian (juce::ByteOrder::littleEndianInt (bytes + 20) & knownSpeakers);
    // Writing the masked value back byte for byte keeps it little-endian on any host.
    std::memcpy (bytes + 20, &mask, sizeof mask);
}

// RF64's placeholder for a size that lives in its "ds64" chunk.
constexpr std::uint32_t sizeInDs64 = 0xFFFFFFFFu;

// The file's data after a made-up header: reads as one stream, seeks anywhere in it.
class SplicedStream final : public juce::InputStream
{
public:
    SplicedStream (juce::MemoryBlock headerToUse, std::unique_ptr<juce::InputStream> fileToUse, juce::int64 start,
                   juce::int64 length)
        : header (std::move (headerToUse))
        , file (std::move (fileToUse))
        , dataStart (start)
        , dataLength (length)
    {
    }

    // For a 16-byte format the header is 12 + 8 + 16 + 8 = 44 bytes, so 1000 audio bytes give a
    // total of 1044.
    juce::int64 getTotalLength() override { return static_cast<juce::int64> (header.getSize()) + dataLength; }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // Seeking past either end is clamped to 0 or the total and still reports success.
        position = juce::jlimit<juce::int64> (0, getTotalLength(), newPosition);
        return true;
    }

    // A single call can span both parts: header bytes are copied from memory, and the rest comes
    // from the file.
    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int done = 0;
        const auto headerSize = static_cast<juce::int64> (header.getSize());
        if (position < headerSize && maxBytes > 0)
        {
            const auto n = static_cast<int> (std::min<juce::int64> (maxBytes, headerSize - position));
            std::memcpy (out, static_cast<const char*> (header.getData()) + position, static_cast<std::size_t> (n));
            position += n;
            done += n;
        }
        // Capping at what is left of the total keeps reads inside the audio region, so chunks
        // after it in the file are never exposed.
        const auto wanted = std::min<juce::int64> (maxBytes - done, getTotalLength() - position);
        // A stream position maps to file offset dataStart + (position - headerSize). With a
        // 44-byte header, position 44 reads the first sample byte. If that seek fails, only the
        // header bytes are returned.
        if (wanted > 0 && file->setPosition (dataStart + position - headerSize))
        {
            const auto n = file->read (out + done, static_cast<int> (wanted));
            if (n > 0)
            {
                position += n;
                done += n;
            }
        }
        return done;
    }

private:
    juce::MemoryBlock header;
    std::unique_ptr<juce::InputStream> file;
    juce::int64 dataStart, dataLength, position = 0;
};
} // namespace

std::optional<WavChunks> findWavChunks (juce::InputStream& in, juce::String& problem)
{
    std::uint8_t riff[12]{};
    // The RIFF size field at bytes 4 to 7 is read but never used. Chunk sizes are checked against
    // the real file length instead.
    const bool whole = in.read (riff, 12) == 12;
    const bool rf64 = whole && std::memcmp (riff, "RF64", 4) == 0;
    if (! whole || (! rf64 && std::memcmp (riff, "RIFF", 4) != 0) || std::memcmp (riff + 8, "WAVE", 4) != 0)
    {
        problem = "is not a WAV file";
        return std::nullopt;
    }

    WavChunks found;
    std::optional<std::uint64_t> ds64DataSize;
    const auto total = in.getTotalLength();
    for (;;)
    {
        std::uint8_t chunk[8];
        if (in.read (chunk, 8) != 8)
        {
            problem = "holds no audio";
            return std::nullopt;
        }
        const auto size = juce::ByteOrder::littleEndianInt (chunk + 4);
        const auto start = in.getPosition();

        // The walk stops at "data", so later chunks are never read. Its size is not refused when
        // it is too large; presentBytes records how much is really there.
        if (std::memcmp (chunk, "data", 4) == 0)
        {
            // frameBytes becomes non-zero only once a format has been read, so it also marks that
            // "fmt " came first.
            if (found.frameBytes == 0)
            {
                problem = "is damaged: its audio comes before its format";
                return std::nullopt;
            }
            // Only an RF64 file takes the placeholder to mean the ds64 value. If no "ds64" chunk
            // was seen, there is no size, and the file is refused.
            const auto promised = rf64 && size == sizeInDs64 ? ds64DataSize : std::optional<std::uint64_t> (size);
            if (! promised || *promised > static_cast<std::uint64_t> (std::numeric_limits<juce::int64>::max()))
            {
                problem = "is damaged: its 'data' chunk has no size";
                return std::nullopt;
            }
            found.dataStart = start;
            found.promisedBytes = static_cast<juce::int64> (*promised);
            // For a 1000-byte file with audio starting at 44 and 2000 promised bytes, present is
            // 956. A start beyond the end gives 0.
            found.presentBytes = std::min (found.promisedBytes, std::max<juce::int64> (0, total - start));
            return found;
        }

        // Chunk bodies are padded to an even length, so a 5-byte chunk ends 6 bytes after its
        // start.
        const auto end = start + size + (size & 1u);
        if (end > total)
        {
            problem = "is damaged: its '" + chunkName (chunk) + "' chunk claims more bytes than the file holds";
            return std::nullopt;
        }
        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            // A second "fmt " is refused because frameBytes is already set. A body outside 16 to
            // 256 bytes is also refused before anything is allocated.
            bool readable = size >= 16 && size <= largestFormat && found.frameBytes == 0;
            if (readable)
            {
                found.format.setSize (size);
                readable = in.read (found.format.getData(), static_cast<int> (size)) == static_cast<int> (size);
            }
            if (! readable)
            {
                problem = "is damaged: its 'fmt ' chunk cannot be read";
                return std::nullopt;
            }
            clearUnknownSpeakers (found.format);
            // Block alignment is stored at byte 12 of the format body.
            found.frameBytes =
                juce::ByteOrder::littleEndianShort (static_cast<const char*> (found.format.getData()) + 12);
            if (found.frameBytes == 0)
            {
                problem = "is damaged: its format has no frame size";
                return std::nullopt;
            }
        }
        else if (rf64 && std::memcmp (chunk, "ds64", 4) == 0 && size >= 16)
        {
            std::uint8_t sizes[16];
            if (in.read (sizes, 16) != 16)
            {
                problem = "is damaged: its 'ds64' chunk cannot be read";
                return std::nullopt;
            }
            // The RIFF size sits at bytes 0 to 7 of the ds64 body and the data size at bytes 8 to
            // 15.
            ds64DataSize = juce::ByteOrder::littleEndianInt64 (sizes + 8);
        }
        // The seek goes to the padded end whether or not the body was read, so it also skips
        // whatever the format read left behind.
        if (! in.setPosition (end))
        {
            problem = "holds no audio";
            return std::nullopt;
        }
    }
}

std::unique_ptr<juce::InputStream> essentialWavStream (std::unique_ptr<juce::InputStream> file, const WavChunks& chunks)
{
    const auto formatSize = static_cast<std::uint32_t> (chunks.format.getSize());
    const auto formatPadded = formatSize + (formatSize & 1u);
    // Clamping lets the size fit the 32-bit fields of a plain RIFF header. Any audio past this
    // many bytes is simply not exposed.
    const auto dataSize = static_cast<std::uint32_t> (std::min<juce::int64> (chunks.presentBytes, 0xFFFFFF00));

    juce::MemoryOutputStream header;
    header.write ("RIFF", 4);
    // The size counts the form type, the fmt header and padded body, the data header and the
    // audio. For 16 format bytes and 1000 audio bytes that is 1036.
    header.writeInt (static_cast<int> (4 + 8 + formatPadded + 8 + dataSize));
    header.write ("WAVEfmt ", 8);
    header.writeInt (static_cast<int> (formatSize));
    header.write (chunks.format.getData(), formatSize);
    if (formatPadded != formatSize)
        header.writeByte (0);
    header.write ("data", 4);
    header.writeInt (static_cast<int> (dataSize));
    // The spliced length is dataSize, so the reader sees exactly the audio written in the header.
    return std::make_unique<SplicedStream> (header.getMemoryBlock(), std::move (file), chunks.dataStart, dataSize);
}
} // namespace brint::quorin47::hosting
