#pragma once

#include <vector>

namespace brint::quorin47
{
// One 2x half-band stage of polyphase allpass filters: the first-order allpass coefficients of
// its upsampling and its downsampling filter, each the direct branch's sections first, then the
// delayed branch's. With n coefficients the direct branch takes the first n - n / 2.
template <typename Sample>
struct HalfBandDesign
{
    std::vector<Sample> up, down;
};

// An oversampler's stages, the one at the host rate first (none: no oversampling), and the
// delay they add together in host samples, before it is padded to a whole number.
template <typename Sample>
struct OversamplerDesign
{
    std::vector<HalfBandDesign<Sample>> stages;
    Sample stageLatency = 0;
};
} // namespace brint::quorin47
