// Built for the baseline processor, unlike the AVX2 and AVX-512 files: this decides whether they
// may run.
#include "dsp/lanes/LaneSupport.h"

#if defined(_MSC_VER) && ! defined(__clang__)
#include <intrin.h>
#endif

namespace brint::quorin47
{
#if defined(_MSC_VER) && ! defined(__clang__)
namespace
{
// The processor has the features of leaf 7 in the mask (EBX bits), and the system saves the
// register state XCR0 names in the other (the processor has XSAVE and AVX, and the system has
// turned it on).
bool supports (unsigned features, unsigned long long savedState)
{
    int registers[4] = {};
    __cpuid (registers, 1);
    const bool systemSaves =
        (registers[2] & (1 << 27)) != 0 && (registers[2] & (1 << 28)) != 0 && (_xgetbv (0) & savedState) == savedState;
    __cpuidex (registers, 7, 0);
    return systemSaves && (static_cast<unsigned> (registers[1]) & features) == features;
}
} // namespace
#endif

bool avx2Available()
{
#if defined(_MSC_VER) && ! defined(__clang__)
    return supports (1u << 5, 0x6); // AVX2; the SSE and AVX state
#else
    // GCC's and Clang's check includes the system's saving of the wide registers. The explicit
    // init makes it safe even from a static object's constructor in another module.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#endif
}

bool avx512Available()
{
#if defined(_MSC_VER) && ! defined(__clang__)
    // F, DQ and VL; the AVX state, and the opmask and upper register state too.
    return avx2Available() && supports ((1u << 16) | (1u << 17) | (1u << 31), 0xe6);
#else
    __builtin_cpu_init();
    return avx2Available() && __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0 &&
           __builtin_cpu_supports ("avx512dq") != 0;
#endif
}
} // namespace brint::quorin47
