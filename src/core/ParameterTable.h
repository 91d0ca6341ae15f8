#pragma once

#include <array>
#include <cstddef>

namespace brint::quorin47::parameterTable
{
// Every automatable parameter, declared once, in the order hosts list them: the identifier hosts
// store automation and state under (it never changes), the name they show, range, step, default
// and unit or choices. The parameter layout, the audio path's settings and the editor read these.
struct Continuous
{
    const char* id;
    const char* name;
    float minimum, maximum, step, defaultValue;
    const char* unit;
};

struct Choice
{
    static constexpr std::size_t count = 3;
    const char* id;
    const char* name;
    std::array<const char*, count> labels;
    std::array<double, count> values;
    int defaultIndex;
};

inline constexpr Continuous drive{ "drive", "Drive", -12.0f, 12.0f, 0.01f, 0.0f, "dB" };
// The console's operating level: the digital level its nominal analogue level sits at.
inline constexpr Choice operatingLevel{
    "referenceLevel", "Operating Level", { "-20 dBFS", "-18 dBFS", "-16 dBFS" }, { -20.0, -18.0, -16.0 }, 1
};
inline constexpr Continuous dnaAmount{ "dnaAmount", "Channel DNA", 0.0f, 100.0f, 0.1f, 35.0f, "%" };
} // namespace brint::quorin47::parameterTable
