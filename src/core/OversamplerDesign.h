#pragma once

#include "dsp/oversampling/HalfBandDesign.h"

#include <cstddef>

namespace brint::quorin47
{
// The channel's oversampling filters for 2^exponent times (exponent 0 to 2): JUCE's
// maximum-quality polyphase IIR half-band designs, the same coefficients and the same delay that
// juce::dsp::Oversampling works out for them.
template <typename Sample>
OversamplerDesign<Sample> designOversampler (std::size_t exponent);
} // namespace brint::quorin47
