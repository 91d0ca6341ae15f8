// Cost of the registry operations that run periodically: publishPeak after every audio block
// and census on every editor tick, on the process's real shared table.
#include "registry/ConsoleKey.h"
#include "registry/ConsoleRegistry.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace brint::quorin47;

namespace
{
struct FilledRegistry
{
    ConsoleRegistry registry{ systemPlatform() };
    std::vector<SlotHandle> handles;
    std::uint64_t key = makeConsoleKey ("A", 1);

    // 64 channels on our console and 64 on another, as in a large session.
    FilledRegistry()
    {
        for (std::uint32_t i = 0; i < 128; ++i)
            handles.push_back (registry.claimSlot (i < 64 ? key : key + 1, i % 64 + 1));
    }
    ~FilledRegistry()
    {
        for (const auto handle : handles)
            registry.releaseSlot (handle);
    }
};

void publishPeak (benchmark::State& state)
{
    FilledRegistry filled;
    float peak = 0.0f;
    for (auto _ : state)
    {
        filled.registry.publishPeak (filled.handles[37], peak);
        peak = peak > 1.0f ? 0.0f : peak + 0.001f;
    }
    state.counters["shared"] = filled.registry.isShared() ? 1 : 0;
}

void census (benchmark::State& state)
{
    FilledRegistry filled;
    for (auto _ : state)
        benchmark::DoNotOptimize (filled.registry.census (filled.key));
}

void lowestFreeChannel (benchmark::State& state)
{
    FilledRegistry filled;
    for (auto _ : state)
        benchmark::DoNotOptimize (filled.registry.lowestFreeChannel (filled.key));
}
} // namespace

BENCHMARK (publishPeak);
BENCHMARK (census);
BENCHMARK (lowestFreeChannel);

BENCHMARK_MAIN();
