// WAV files as the offline host reads them: only the format and the audio reach the framework's
// reader, whatever other chunks a file carries.
#include "WavFiles.h"

#include <gtest/gtest.h>

#include <vector>

using brint::quorin47::hosting::readAudioFile;

namespace
{
struct Chunk
{
    std::string id;
    juce::MemoryBlock body;
    std::optional<std::uint32_t> claimedSize = {};
};

juce::MemoryBlock pcm16Format()
{
    juce::MemoryOutputStream out;
    out.writeShort (1);  // PCM
    out.writeShort (2);  // channels
    out.writeInt (8000); // frames per second
    out.writeInt (8000 * 4);
    out.writeShort (4);  // bytes per frame
    out.writeShort (16); // bits per sample
    return out.getMemoryBlock();
}

// The same format in WAVE_FORMAT_EXTENSIBLE form, with a channel mask that names front left and
// right and, in its top bit, no speaker at all.
juce::MemoryBlock extensibleFormat()
{
    juce::MemoryOutputStream out;
    out << pcm16Format();                          // its PCM tag is replaced below
    out.writeShort (22);                           // extension size
    out.writeShort (16);                           // valid bits
    out.writeInt (static_cast<int> (0x80000003u)); // channel mask
    const std::uint8_t pcmGuid[] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
    out.write (pcmGuid, sizeof pcmGuid);
    auto block = out.getMemoryBlock();
    block[0] = static_cast<char> (0xFE);
    block[1] = static_cast<char> (0xFF);
    return block;
}

// 100 stereo frames: left counts up, right counts down.
juce::MemoryBlock audio()
{
    juce::MemoryOutputStream out;
    for (short i = 0; i < 100; ++i)
    {
        out.writeShort (static_cast<short> (i * 300));
        out.writeShort (static_cast<short> (-i * 300));
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock wavFile (const char* kind, const std::vector<Chunk>& chunks)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    for (const auto& chunk : chunks)
    {
        body.write (chunk.id.data(), 4);
        body.writeInt (
            static_cast<int> (chunk.claimedSize.value_or (static_cast<std::uint32_t> (chunk.body.getSize()))));
        body << chunk.body;
        if (chunk.body.getSize() % 2 != 0)
            body.writeByte (0);
    }
    juce::MemoryOutputStream file;
    file.write (kind, 4);
    file.writeInt (static_cast<int> (body.getDataSize()));
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryOutputStream out;
    for (const auto v : values)
        out.writeInt (v);
    return out.getMemoryBlock();
}

class WavReading : public ::testing::Test
{
protected:
    juce::TemporaryFile file{ ".wav" };

    std::optional<brint::quorin47::hosting::LoadedAudio> read (const juce::MemoryBlock& contents, juce::String& error)
    {
        EXPECT_TRUE (file.getFile().replaceWithData (contents.getData(), contents.getSize()));
        return readAudioFile (file.getFile(), error);
    }
};
} // namespace

// Chunks the framework's reader would parse (cue points, lists, sampler loops) are stepped over,
// even when what they claim inside is nonsense; RF64 files read the same.
TEST_F (WavReading, ReadsTheAudioWhateverElseTheFileCarries)
{
    // A cue chunk that claims a billion cue points in four bytes, an info list whose entry claims
    // more than the list, a sampler chunk with a loop count and no loops.
    const Chunk cue{ "cue ", bytes ({ 0x40000000 }) };
    const Chunk list{ "LIST", []
                      {
                          juce::MemoryOutputStream out;
                          out.write ("INFOINAM", 8);
                          out.writeInt (0x7FFFFFF0);
                          out.write ("abc", 3);
                          return out.getMemoryBlock();
                      }() };
    const Chunk sampler{ "smpl", bytes ({ 0, 0, 0, 0, 0, 0, 0, 100000, 0 }) };
    const Chunk format{ "fmt ", pcm16Format() };
    const Chunk data{ "data", audio() };
    const Chunk ds64{ "ds64", []
                      {
                          juce::MemoryOutputStream out;
                          out.writeInt64 (0);
                          out.writeInt64 (400); // the data chunk's real size
                          out.writeInt64 (100);
                          out.writeInt (0);
                          return out.getMemoryBlock();
                      }() };

    struct Case
    {
        const char* name;
        juce::MemoryBlock contents;
    } const cases[] = {
        { "format and audio only", wavFile ("RIFF", { format, data }) },
        { "hostile chunks before and after the audio",
          wavFile ("RIFF", { cue, format, list, sampler, data, cue, list }) },
        { "RF64 with its sizes in ds64", wavFile ("RF64", { ds64, format, { "data", audio(), 0xFFFFFFFFu } }) },
        { "extensible, a speaker mask past the known ones",
          wavFile ("RIFF", { { "fmt ", extensibleFormat() }, data }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        const auto loaded = read (c.contents, error);
        ASSERT_TRUE (loaded.has_value()) << error;
        EXPECT_EQ (loaded->sampleRate, 8000.0);
        ASSERT_EQ (loaded->samples.getNumChannels(), 2);
        ASSERT_EQ (loaded->samples.getNumSamples(), 100);
        for (int i = 0; i < 100; ++i)
        {
            EXPECT_FLOAT_EQ (loaded->samples.getSample (0, i), static_cast<float> (i * 300) / 32768.0f);
            EXPECT_FLOAT_EQ (loaded->samples.getSample (1, i), static_cast<float> (-i * 300) / 32768.0f);
        }
    }
}

TEST_F (WavReading, RefusesFilesWhoseAudioCannotBeFoundWithAReason)
{
    const Chunk format{ "fmt ", pcm16Format() };
    const Chunk data{ "data", audio() };
    auto oggHeader = wavFile ("RIFF", { format, data });
    oggHeader.copyFrom ("OggS", 0, 4);

    struct Case
    {
        const char* name;
        juce::MemoryBlock contents;
        const char* reason;
    } const cases[] = {
        { "not a WAV file", oggHeader, "is not a WAV file" },
        { "format only", wavFile ("RIFF", { format }), "holds no audio" },
        { "audio before its format", wavFile ("RIFF", { data, format }), "audio comes before its format" },
        { "format chunk too short", wavFile ("RIFF", { { "fmt ", bytes ({ 1, 2 }) }, data }),
          "'fmt ' chunk cannot be read" },
        { "two format chunks", wavFile ("RIFF", { format, format, data }), "'fmt ' chunk cannot be read" },
        { "RF64 without its sizes", wavFile ("RF64", { format, { "data", audio(), 0xFFFFFFFFu } }),
          "'data' chunk has no size" },
        { "a chunk past the end", wavFile ("RIFF", { format, { "junk", bytes ({ 1 }), 0x7FFFFFF0 }, data }),
          "'junk' chunk claims more bytes than the file holds" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        EXPECT_FALSE (read (c.contents, error).has_value());
        EXPECT_TRUE (error.contains (c.reason)) << error;
    }
}
