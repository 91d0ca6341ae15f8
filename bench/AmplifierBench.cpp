// Cost of the amplifier model per oversampled sample and channel for a stereo pair at 192 kHz,
// side by side with a loop that applies std::tanh to the same buffers. Compare the ns per item.
#include "BenchMain.h"
#include "BenchMaterial.h"
#include "dsp/model/AmplifierBModel.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace brint::quorin47;

namespace
{
constexpr double rate = 192000.0;
constexpr std::size_t blockLength = 960;   // one 5 ms crossfade at this rate
constexpr double operatingPeak = 0.125893; // -18 dBFS

struct StereoWork
{
    std::vector<double> sourceLeft, sourceRight, left, right;
    std::array<double*, 2> pointers{};

    explicit StereoWork (double peak)
        : sourceLeft (bench::programMaterial (blockLength * 64, rate, peak, 1))
        , sourceRight (bench::programMaterial (blockLength * 64, rate, peak, 2))
        , left (blockLength)
        , right (blockLength)
    {
        pointers = { left.data(), right.data() };
    }

    // Copies the next block of material into the work buffers (both loops pay for this).
    void load (std::size_t block)
    {
        const auto offset = (block % 64) * blockLength;
        std::copy_n (sourceLeft.begin() + static_cast<std::ptrdiff_t> (offset), blockLength, left.begin());
        std::copy_n (sourceRight.begin() + static_cast<std::ptrdiff_t> (offset), blockLength, right.begin());
    }
};

void countItems (benchmark::State& state)
{
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations()) * static_cast<std::int64_t> (blockLength) *
                             2);
}

void tanhReference (benchmark::State& state)
{
    StereoWork work (operatingPeak * 4.0); // the same program material
    std::size_t block = 0;
    for (auto _ : state)
    {
        work.load (block++);
        for (auto* channel : work.pointers)
            for (std::size_t i = 0; i < blockLength; ++i)
                channel[i] = std::tanh (channel[i]);
        benchmark::DoNotOptimize (work.left.data());
        benchmark::DoNotOptimize (work.right.data());
    }
    countItems (state);
}

// The instruction sets a case may take: the widest the processor has, AVX2 without AVX-512's
// registers, or the baseline (as on a processor without AVX2).
enum class Lanes
{
    widest,
    avx2,
    baseline
};

void runModel (benchmark::State& state, double peak, double driveDb, bool crossfadeEveryBlock,
               Lanes lanes = Lanes::widest)
{
    AmplifierBModel model;
    model.allowAvx2 (lanes != Lanes::baseline);
    model.allowAvx512 (lanes == Lanes::widest);
    if (lanes != Lanes::baseline && ! model.usesAvx2())
    {
        state.SkipWithError ("this processor has no AVX2");
        return;
    }
    model.prepare (rate, { -18.0, driveDb, 0.35, 1 });
    StereoWork work (peak);
    std::size_t block = 0;
    std::uint32_t seed = 1;
    for (auto _ : state)
    {
        if (crossfadeEveryBlock)
            model.setParameters ({ -18.0, driveDb, 0.35, ++seed });
        work.load (block++);
        model.process (work.pointers.data(), 2, static_cast<int> (blockLength));
        benchmark::DoNotOptimize (work.left.data());
    }
    countItems (state);
}

void modelAtOperatingLevel (benchmark::State& state)
{
    runModel (state, operatingPeak * 4.0, 0.0, false);
}
void modelAtTwelveDecibelsDrive (benchmark::State& state)
{
    runModel (state, operatingPeak * 4.0, 12.0, false);
}
// One channel alone (a mono track): its successive samples share the lanes. Counted per sample
// and channel like the rest, so the two channels of a block are two mono passes.
void modelMonoAtOperatingLevel (benchmark::State& state)
{
    AmplifierBModel left, right;
    left.prepare (rate, { -18.0, 0.0, 0.35, 1 });
    right.prepare (rate, { -18.0, 0.0, 0.35, 1 });
    StereoWork work (operatingPeak * 4.0);
    std::size_t block = 0;
    for (auto _ : state)
    {
        work.load (block++);
        left.process (&work.pointers[0], 1, static_cast<int> (blockLength));
        right.process (&work.pointers[1], 1, static_cast<int> (blockLength));
        benchmark::DoNotOptimize (work.left.data());
        benchmark::DoNotOptimize (work.right.data());
    }
    countItems (state);
}

// The same two cases with the AVX2 solver built without AVX-512's registers, and with the
// two-lane solver, as on a processor without AVX2.
void modelAtOperatingLevelAvx2 (benchmark::State& state)
{
    runModel (state, operatingPeak * 4.0, 0.0, false, Lanes::avx2);
}
void modelAtTwelveDecibelsDriveAvx2 (benchmark::State& state)
{
    runModel (state, operatingPeak * 4.0, 12.0, false, Lanes::avx2);
}
void modelAtOperatingLevelNarrow (benchmark::State& state)
{
    runModel (state, operatingPeak * 4.0, 0.0, false, Lanes::baseline);
}
void modelAtTwelveDecibelsDriveNarrow (benchmark::State& state)
{
    runModel (state, operatingPeak * 4.0, 12.0, false, Lanes::baseline);
}
void modelOnSilence (benchmark::State& state)
{
    runModel (state, 0.0, 0.0, false);
}
void modelDuringCrossfade (benchmark::State& state)
{
    runModel (state, operatingPeak * 4.0, 0.0, true);
}
} // namespace

BENCHMARK (tanhReference);
BENCHMARK (modelAtOperatingLevel);
BENCHMARK (modelAtTwelveDecibelsDrive);
BENCHMARK (modelOnSilence);
BENCHMARK (modelMonoAtOperatingLevel);
BENCHMARK (modelAtOperatingLevelAvx2);
BENCHMARK (modelAtTwelveDecibelsDriveAvx2);
BENCHMARK (modelAtOperatingLevelNarrow);
BENCHMARK (modelAtTwelveDecibelsDriveNarrow);
BENCHMARK (modelDuringCrossfade);

int main (int argc, char** argv)
{
    // The audio path runs the model with denormals flushed to zero; so does the benchmark.
    _mm_setcsr (_mm_getcsr() | 0x8040);
    return bench::runBenchmarks (argc, argv);
}
