#pragma once

// The oversampler's double-precision loops with four lanes in one AVX2 register, chosen at run
// time (avx2Available()): each lane gives the bits the two-register form gives.
#include "dsp/oversampling/HalfBandKernels.h"

namespace brint::quorin47
{
HalfBandEntryPoints<double> avx2HalfBandEntryPoints();
} // namespace brint::quorin47
