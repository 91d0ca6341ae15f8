#pragma once

// What the processor offers beyond the baseline, asked once at run time.
namespace brint::quorin47
{
// The instruction sets the wide code paths are built for, from the baseline processor's up.
enum class InstructionSet
{
    baseline,
    avx2,
    avx512
};

// True when this build has the AVX2 code paths and this processor and system can run them.
bool avx2Available();
// True when this processor and system can run the code built with AVX-512 (F, VL and DQ, and the
// system saving the wider register file).
bool avx512Available();
} // namespace brint::quorin47
