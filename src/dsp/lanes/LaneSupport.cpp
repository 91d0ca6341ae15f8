// Built for the baseline processor, unlike the AVX2 files: this decides whether they may run.
#include "dsp/lanes/LaneSupport.h"

#if defined(_MSC_VER) && ! defined(__clang__)
#include <intrin.h>
#endif

namespace brint::quorin47
{
bool avx2Available()
{
#if defined(_MSC_VER) && ! defined(__clang__)
    int registers[4] = {};
    __cpuid (registers, 1);
    const bool systemSavesAvxRegisters =
        (registers[2] & (1 << 27)) != 0 && (registers[2] & (1 << 28)) != 0 && (_xgetbv (0) & 0x6) == 0x6;
    __cpuidex (registers, 7, 0);
    return systemSavesAvxRegisters && (registers[1] & (1 << 5)) != 0;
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
    int registers[4] = {};
    __cpuid (registers, 1);
    // The system saves the AVX state and the opmask and upper register state (XCR0 bits 1, 2, 5 to 7).
    const bool systemSavesRegisters =
        (registers[2] & (1 << 27)) != 0 && (registers[2] & (1 << 28)) != 0 && (_xgetbv (0) & 0xe6) == 0xe6;
    __cpuidex (registers, 7, 0);
    const auto features = static_cast<unsigned> (registers[1]);
    constexpr unsigned foundation = 1u << 16, doublewordsAndQuadwords = 1u << 17, vectorLengths = 1u << 31;
    return systemSavesRegisters && avx2Available() &&
           (features & (foundation | doublewordsAndQuadwords | vectorLengths)) ==
               (foundation | doublewordsAndQuadwords | vectorLengths);
#else
    __builtin_cpu_init();
    return avx2Available() && __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0 &&
           __builtin_cpu_supports ("avx512dq") != 0;
#endif
}
} // namespace brint::quorin47
