/*
 * Keeps the bytes in a vector with one position that read, write, seek and tell all share, so a
 * host can write state, call rewind and hand the same object back for reading. Writing past the
 * end grows the vector and zero-fills any gap. Reading past the end returns fewer bytes instead of
 * failing. queryInterface offers ISizeableStream only when the stream was built with Size::told,
 * and that choice decides which reading path the framework takes. getStreamSize and setStreamSize
 * still work when called directly.
 */
#pragma once

#include <pluginterfaces/base/ibstream.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace brint::quorin47::vst3host
{
// A growable block of bytes behind the VST3 stream interface, for saving and restoring state.
// Hosts differ in whether their streams tell their size (ISizeableStream); the framework reads the
// two kinds along different paths, so this one can be either.
class MemoryStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    enum class Size
    {
        untold,
        told
    };

    MemoryStream() = default;
    // Reading starts at position 0 over the given bytes. The default is untold, so a stream built
    // only from bytes is read along the non-sizeable path.
    explicit MemoryStream (std::vector<char> initial, Size size = Size::untold)
        : bytes (std::move (initial))
        , tellsSize (size == Size::told)
    {
    }
    ~MemoryStream() = default;

    const std::vector<char>& data() const { return bytes; }
    void rewind() { position = 0; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesRead) override
    {
        // This can be negative after a seek past the end, and it is clamped to zero below, so such
        // a read returns kResultOk with no bytes. Example: size 10, position 4 and numBytes 16
        // give a count of 6.
        const auto available = static_cast<Steinberg::int64> (bytes.size()) - position;
        const auto count =
            numBytes < 0 ? 0 : std::min<Steinberg::int64> (numBytes, std::max<Steinberg::int64> (0, available));
        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (count));
        // The position advances only by what was copied, so a short read leaves it exactly at the
        // end.
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<Steinberg::int32> (count);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes,
                                         Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;
        // Example: writing 3 bytes at position 8 of a 4-byte stream makes the vector 11 bytes
        // long, and resize zero-fills bytes 4 to 7.
        const auto end = static_cast<size_t> (position) + static_cast<size_t> (numBytes);
        if (end > bytes.size())
            bytes.resize (end);
        if (numBytes > 0)
            std::memcpy (bytes.data() + position, buffer, static_cast<size_t> (numBytes));
        position = static_cast<Steinberg::int64> (end);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        // Any mode other than kIBSeekSet or kIBSeekCur counts from the end, as kIBSeekEnd does.
        const Steinberg::int64 base =
            mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? position : static_cast<Steinberg::int64> (bytes.size()));
        // Only a negative target is refused. A target past the end is kept, and the next write
        // fills the gap.
        if (base + pos < 0)
            return Steinberg::kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;
        *pos = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = static_cast<Steinberg::int64> (bytes.size());
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override
    {
        if (size < 0)
            return Steinberg::kInvalidArgument;
        // Shrinking leaves position where it was, so a later read there returns zero bytes.
        bytes.resize (static_cast<size_t> (size));
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::IBStream::iid) ||
            Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::FUnknown::iid))
        {
            addRef();
            *object = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }
        // Without Size::told the caller gets kNoInterface and falls back to plain reads.
        if (tellsSize && Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::ISizeableStream::iid))
        {
            addRef();
            *object = static_cast<Steinberg::ISizeableStream*> (this);
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    // Owned by the host on the stack; references only count, they never delete.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

private:
    std::vector<char> bytes;
    bool tellsSize = false;
    Steinberg::int64 position = 0;
    // The count starts at 1 for the host's own hold. It is atomic, so increments and decrements
    // from several threads never lose a count.
    std::atomic<Steinberg::uint32> references{ 1 };
};
} // namespace brint::quorin47::vst3host
