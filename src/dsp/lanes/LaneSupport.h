#pragma once

// What the processor offers beyond the baseline, asked once at run time.
namespace brint::quorin47
{
// True when this build has the AVX2 code paths and this processor and system can run them.
bool avx2Available();
} // namespace brint::quorin47
