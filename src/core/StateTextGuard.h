#pragma once

#include <cstddef>

namespace brint::quorin47
{
// A cheap look at a state's XML text before the framework parses it. The framework's parser
// recurses once per nesting level and its tree conversion is quadratic in the attributes of one
// element, so a damaged or hostile project file could exhaust the stack or hang the host; and a
// document type declaration could define expanding entities. A channel's state is tiny and flat:
// anything far outside that shape is refused here.
struct StateTextGuard
{
    static constexpr std::size_t maximumBytes = 1u << 20;
    static constexpr int maximumDepth = 32;
    static constexpr int maximumElements = 4096;
    static constexpr int maximumAttributes = 16384;

    // True when the text may be handed to the parser.
    static bool accepts (const char* text, std::size_t length);
};
} // namespace brint::quorin47
