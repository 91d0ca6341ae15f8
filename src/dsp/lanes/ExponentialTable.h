#pragma once

// Data only: the lane solvers include this in code built for other instruction sets.
namespace brint::quorin47
{
// exp (x) for 0 <= x <= 700 to within two units in the last place: x = (32 n + j) ln2 / 32 + r with
// |r| at most ln2 / 64, so exp (x) = 2^n 2^(j/32) exp (r), exp (r) by its Taylor series to r^6 / 6!,
// and exp (-x) = 2^-n 2^(-j/32) exp (-r) beside it, without a division. Written out here so that
// the lane solvers (LaneSolver.h) can take exactly the same steps and give the same bits.
inline constexpr double exponentialScale = 0x1.71547652b82fep+5;    // 32 / ln2
inline constexpr double exponentialStepHigh = 0x1.62e42fee00000p-6; // ln2 / 32, leading bits
inline constexpr double exponentialStepLow = 0x1.a39ef35793c76p-38; // ln2 / 32, the rest
inline constexpr double exponentialTable[32] = {                    // 2^(j/32)
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0, 0x1.172b83c7d517bp+0,
    0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0, 0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0,
    0x1.3dea64c123422p+0, 0x1.44e086061892dp+0, 0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0,
    0x1.6247eb03a5585p+0, 0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0, 0x1.ae89f995ad3adp+0,
    0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0, 0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0,
    0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0
};
inline constexpr double exponentialInverseTable[32] = { // 2^(-j/32)
    0x1.0000000000000p+0, 0x1.f50765b6e4540p-1, 0x1.ea4afa2a490dap-1, 0x1.dfc97337b9b5fp-1, 0x1.d5818dcfba487p-1,
    0x1.cb720dcef9069p-1, 0x1.c199bdd85529cp-1, 0x1.b7f76f2fb5e47p-1, 0x1.ae89f995ad3adp-1, 0x1.a5503b23e255dp-1,
    0x1.9c49182a3f090p-1, 0x1.93737b0cdc5e5p-1, 0x1.8ace5422aa0dbp-1, 0x1.82589994cce13p-1, 0x1.7a11473eb0187p-1,
    0x1.71f75e8ec5f74p-1, 0x1.6a09e667f3bcdp-1, 0x1.6247eb03a5585p-1, 0x1.5ab07dd485429p-1, 0x1.5342b569d4f82p-1,
    0x1.4bfdad5362a27p-1, 0x1.44e086061892dp-1, 0x1.3dea64c123422p-1, 0x1.371a7373aa9cbp-1, 0x1.306fe0a31b715p-1,
    0x1.29e9df51fdee1p-1, 0x1.2387a6e756238p-1, 0x1.1d4873168b9aap-1, 0x1.172b83c7d517bp-1, 0x1.11301d0125b51p-1,
    0x1.0b5586cf9890fp-1, 0x1.059b0d3158574p-1
};
inline constexpr int exponentialSeriesLength = 7;
inline constexpr double exponentialSeries[exponentialSeriesLength] = { 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0,
                                                                       0.5,         1.0,         1.0 };

} // namespace brint::quorin47
