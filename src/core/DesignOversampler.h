#pragma once

#include "dsp/oversampling/OversamplerDesign.h"

#include <cstddef>

namespace brint::quorin47
{
// Oversampling filters for 2^exponent times (exponent 0 to 4): JUCE's polyphase IIR half-band
// designs, maximum quality (the channel's) or standard, with the same coefficients and the same
// delay that juce::dsp::Oversampling works out for them.
template <typename Sample>
OversamplerDesign<Sample> designOversampler (std::size_t exponent, bool maximumQuality = true);
} // namespace brint::quorin47
