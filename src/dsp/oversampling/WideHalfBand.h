#pragma once

// The oversampler's double-precision loops with four lanes in one AVX2 register, chosen at run
// time (wideLanesAvailable()): each lane gives the bits the two-register form gives.
#include "dsp/oversampling/HalfBandKernels.h"

namespace brint::quorin47
{
HalfBandEntryPoints<double> wideHalfBandEntryPoints();
} // namespace brint::quorin47
