// The oversampler's vector-lane kernels against the classic scalar form of the same polyphase IIR
// half-band stages (one channel and one branch at a time), without JUCE, so that the sanitizer
// builds and the Windows build run them too: the same bits up and down, at two and four times, in
// both precisions and both lane widths, through odd block lengths and silence.
#include "dsp/oversampling/PolyphaseOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace brint::quorin47;

namespace
{
// One 2x stage in the scalar form: per channel, the direct branch's allpass sections then the
// delayed branch's, each section y = a x + m, m = x - a y; memories snap to zero below 1e-8
// after each block.
template <typename Sample>
struct ScalarStage
{
    HalfBandDesign<Sample> design;
    std::vector<std::vector<Sample>> upMemory, downMemory;
    std::vector<Sample> downDelay;

    ScalarStage (const HalfBandDesign<Sample>& d, int channels)
        : design (d)
        , upMemory (static_cast<size_t> (channels), std::vector<Sample> (d.up.size()))
        , downMemory (static_cast<size_t> (channels), std::vector<Sample> (d.down.size()))
        , downDelay (static_cast<size_t> (channels))
    {
    }

    static Sample branch (const std::vector<Sample>& a, std::vector<Sample>& m, size_t from, size_t to, Sample x)
    {
        for (size_t n = from; n < to; ++n)
        {
            const Sample y = a[n] * x + m[n];
            m[n] = x - a[n] * y;
            x = y;
        }
        return x;
    }

    static void snap (std::vector<Sample>& memories)
    {
        for (auto& m : memories)
            if (! (m < Sample (-1.0e-8) || m > Sample (1.0e-8)))
                m = 0;
    }

    std::vector<Sample> up (const std::vector<Sample>& in, int channel)
    {
        auto& m = upMemory[static_cast<size_t> (channel)];
        const size_t direct = design.up.size() - design.up.size() / 2;
        std::vector<Sample> out (in.size() * 2);
        for (size_t i = 0; i < in.size(); ++i)
        {
            out[2 * i] = branch (design.up, m, 0, direct, in[i]);
            out[2 * i + 1] = branch (design.up, m, direct, design.up.size(), in[i]);
        }
        snap (m);
        return out;
    }

    std::vector<Sample> down (const std::vector<Sample>& in, int channel)
    {
        auto& m = downMemory[static_cast<size_t> (channel)];
        auto& delay = downDelay[static_cast<size_t> (channel)];
        const size_t direct = design.down.size() - design.down.size() / 2;
        std::vector<Sample> out (in.size() / 2);
        for (size_t i = 0; i < out.size(); ++i)
        {
            const Sample directOut = branch (design.down, m, 0, direct, in[2 * i]);
            const Sample delayedOut = branch (design.down, m, direct, design.down.size(), in[2 * i + 1]);
            out[i] = (delay + directOut) * Sample (0.5);
            delay = delayedOut;
        }
        snap (m);
        return out;
    }
};

template <typename Sample>
OversamplerDesign<Sample> randomDesign (const std::vector<std::pair<int, int>>& sections, Sample latency,
                                        std::mt19937& random)
{
    std::uniform_real_distribution<double> coefficient (0.05, 0.95);
    OversamplerDesign<Sample> design;
    for (const auto& [up, down] : sections)
    {
        HalfBandDesign<Sample> stage;
        for (int n = 0; n < up; ++n)
            stage.up.push_back (static_cast<Sample> (coefficient (random)));
        for (int n = 0; n < down; ++n)
            stage.down.push_back (static_cast<Sample> (coefficient (random)));
        design.stages.push_back (stage);
    }
    design.stageLatency = latency;
    return design;
}

// The same in-place work on both sides between up and down.
template <typename Sample>
Sample shape (Sample x)
{
    return Sample (0.9) * x - Sample (0.1) * x * x * x;
}

template <typename Sample>
void expectSameBits (const Sample* ours, const std::vector<Sample>& reference, const char* what)
{
    size_t differing = 0;
    for (size_t i = 0; i < reference.size(); ++i)
        differing += std::memcmp (ours + i, &reference[i], sizeof (Sample)) != 0 ? 1u : 0u;
    EXPECT_EQ (differing, 0u) << what << ", " << reference.size() << " samples";
}

struct KernelCase
{
    const char* name;
    std::vector<std::pair<int, int>> sections; // up and down sections per stage, host rate first
    int channels;
    bool avx2Lanes;
};

template <typename Sample>
void runAgainstScalarForm (const KernelCase& c)
{
    SCOPED_TRACE (c.name);
    std::mt19937 random (7);
    const auto design = randomDesign<Sample> (c.sections, Sample (3), random);
    constexpr int maximumBlock = 512;
    PolyphaseOversampler<Sample> ours;
    ours.allowAvx2 (c.avx2Lanes);
    ASSERT_TRUE (ours.prepare (design, c.channels, maximumBlock));
    EXPECT_EQ (ours.getOversamplingFactor(), size_t{ 1 } << c.sections.size());
    EXPECT_EQ (ours.getLatencyInSamples(), Sample (3)); // already whole: no padding

    std::vector<ScalarStage<Sample>> reference;
    for (const auto& stage : design.stages)
        reference.emplace_back (stage, c.channels);

    std::normal_distribution<double> noise (0.0, 0.3);
    std::vector<int> blocks{ 333, 1, 512, 0, 7, 129, 2, 511 };
    blocks.insert (blocks.end(), 40, 64); // silence after the signal: the memories' snap to zero
    long position = 0;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const int length = blocks[b];
        const bool silent = b >= 8;
        std::vector<std::vector<Sample>> input (static_cast<size_t> (c.channels),
                                                std::vector<Sample> (static_cast<size_t> (length)));
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < length; ++i)
                input[static_cast<size_t> (ch)][static_cast<size_t> (i)] =
                    silent ? Sample (0)
                           : static_cast<Sample> (0.5 * std::sin (0.05 * static_cast<double> (position + i) + ch) +
                                                  noise (random));
        position += length;

        std::vector<Sample*> pointers;
        for (auto& channel : input)
            pointers.push_back (channel.data());
        Sample* const* oversampled = ours.processUp (pointers.data(), c.channels, length);

        for (int ch = 0; ch < c.channels; ++ch)
        {
            auto expected = input[static_cast<size_t> (ch)];
            for (auto& stage : reference)
                expected = stage.up (expected, ch);
            expectSameBits (oversampled[ch], expected, "upsampled");
            for (size_t i = 0; i < expected.size(); ++i)
                oversampled[ch][i] = shape (oversampled[ch][i]);
            for (auto& x : expected)
                x = shape (x);
            for (auto stage = reference.rbegin(); stage != reference.rend(); ++stage)
                expected = stage->down (expected, ch);
            input[static_cast<size_t> (ch)] = expected; // what the output must be
        }

        std::vector<std::vector<Sample>> output (static_cast<size_t> (c.channels),
                                                 std::vector<Sample> (static_cast<size_t> (length)));
        std::vector<Sample*> outputPointers;
        for (auto& channel : output)
            outputPointers.push_back (channel.data());
        ours.processDown (outputPointers.data(), c.channels, length);
        for (int ch = 0; ch < c.channels; ++ch)
            expectSameBits (output[static_cast<size_t> (ch)].data(), input[static_cast<size_t> (ch)], "downsampled");
        if (::testing::Test::HasFailure())
            return;
    }
}

// Section counts like JUCE's designs (odd and even, branches of unequal length), and the largest.
const KernelCase kernelCases[] = {
    { "2x stereo", { { 5, 4 } }, 2, true },
    { "2x mono", { { 6, 6 } }, 1, true },
    { "4x stereo", { { 8, 7 }, { 4, 3 } }, 2, true },
    { "4x mono, baseline lanes", { { 3, 3 }, { 2, 2 } }, 1, false },
    { "4x stereo, baseline lanes", { { 7, 6 }, { 5, 4 } }, 2, false },
    { "2x stereo, most sections", { { 16, 16 } }, 2, true },
    { "8x stereo, stage by stage", { { 6, 5 }, { 3, 3 }, { 2, 2 } }, 2, true },
};
} // namespace

TEST (OversamplerKernels, FloatMatchesTheScalarForm)
{
    for (const auto& c : kernelCases)
        runAgainstScalarForm<float> (c);
}

TEST (OversamplerKernels, DoubleMatchesTheScalarForm)
{
    for (const auto& c : kernelCases)
        runAgainstScalarForm<double> (c);
}

// A stage delay that is not whole is padded with a first-order allpass (a Thiran) to the next
// whole sample: the latency reported is whole, and a low tone comes out with its level kept and
// later by the padding, with nothing that is not a number.
TEST (OversamplerKernels, FractionalDelayPadsToAWholeSample)
{
    for (const bool wide : { true, false })
    {
        SCOPED_TRACE (wide ? "AVX2 lanes" : "baseline lanes");
        std::mt19937 random (11);
        const auto whole = randomDesign<double> ({ { 6, 5 }, { 3, 3 } }, 3.0, random);
        auto padded = whole;
        padded.stageLatency = 2.7;

        // Level and phase of a low tone after the oversampler, once it has settled.
        const double w = 2.0 * 3.141592653589793 * 0.002;
        const auto levelAndPhase = [wide, w] (const OversamplerDesign<double>& design, double& latency)
        {
            PolyphaseOversampler<double> oversampler;
            oversampler.allowAvx2 (wide);
            EXPECT_TRUE (oversampler.prepare (design, 2, 256));
            latency = oversampler.getLatencyInSamples();
            double in = 0, quadrature = 0;
            for (int block = 0; block < 16; ++block)
            {
                std::vector<double> left (256), right (256);
                for (int i = 0; i < 256; ++i)
                    left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] = std::sin (w * (block * 256 + i));
                double* channels[] = { left.data(), right.data() };
                oversampler.processUp (channels, 2, 256);
                oversampler.processDown (channels, 2, 256);
                for (int i = 0; block >= 4 && i < 256; ++i)
                {
                    EXPECT_TRUE (std::isfinite (left[static_cast<size_t> (i)]));
                    in += left[static_cast<size_t> (i)] * std::sin (w * (block * 256 + i));
                    quadrature += left[static_cast<size_t> (i)] * std::cos (w * (block * 256 + i));
                }
            }
            return std::pair{ std::hypot (in, quadrature), std::atan2 (quadrature, in) };
        };
        double wholeLatency = 0, paddedLatency = 0;
        const auto [plainLevel, plainPhase] = levelAndPhase (whole, wholeLatency);
        const auto [paddedLevel, paddedPhase] = levelAndPhase (padded, paddedLatency);
        EXPECT_EQ (wholeLatency, 3.0);
        EXPECT_EQ (paddedLatency, 4.0); // 2.7 padded by 1.3: at least 0.618 of a sample
        EXPECT_NEAR (paddedLevel / plainLevel, 1.0, 1.0e-3);
        // The same stages, then 1.3 samples of allpass delay.
        EXPECT_NEAR ((plainPhase - paddedPhase) / w, 1.3, 0.01);
    }
}
