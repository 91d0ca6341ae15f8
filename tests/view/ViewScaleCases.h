#pragma once

#include <juce_core/juce_core.h>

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
} // namespace brint::quorin47::testing
