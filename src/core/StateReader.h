#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <optional>

namespace brint::quorin47
{
// Reads a saved state's XML text straight into a value tree. A channel's state is a small, flat
// document that the framework's own writer made: a declaration, one element with attributes and
// elements below it with attributes of their own. That shape is all this reads, strictly (valid
// UTF-8, named and numeric character references, comments); anything else is refused. The
// framework's general XML parser never sees bytes from a project file: it loops for ever on some
// documents and reads past its buffer on malformed UTF-8.
struct StateReader
{
    static constexpr std::size_t maximumBytes = 1u << 20;
    static constexpr int maximumDepth = 32;
    static constexpr int maximumElements = 4096;
    static constexpr int maximumAttributes = 4096;

    // The tree the text describes, or nothing when the text is not of that shape.
    static std::optional<juce::ValueTree> read (const char* text, std::size_t length);

    // Strict UTF-8: no overlong forms, surrogates, code points past U+10FFFF or cut sequences.
    static bool isValidUtf8 (const char* text, std::size_t length);
};
} // namespace brint::quorin47
