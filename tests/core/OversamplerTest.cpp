// The channel's oversampler against juce::dsp::Oversampling with the same settings: the same
// latency and the same bits, up and down, through resets and re-preparing.
#include "core/DesignOversampler.h"
#include "dsp/oversampling/PolyphaseOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using namespace brint::quorin47;

namespace
{
template <typename Sample>
class OversamplerPair
{
public:
    OversamplerPair (int channels, std::size_t exponent, int maximumBlock, bool maximumQuality = true,
                     bool avx2Lanes = true)
    {
        ours.allowAvx2 (avx2Lanes);
        prepare (channels, exponent, maximumBlock, maximumQuality);
    }

    // Prepares ours again, as the processor does for a new rate or block size, against a new
    // reference.
    void prepare (int channels, std::size_t exponent, int maximumBlock, bool maximumQuality = true)
    {
        using Reference = juce::dsp::Oversampling<Sample>;
        reference = std::make_unique<Reference> (static_cast<std::size_t> (channels), exponent,
                                                 Reference::filterHalfBandPolyphaseIIR, maximumQuality, true);
        reference->initProcessing (static_cast<std::size_t> (maximumBlock));
        EXPECT_TRUE (ours.prepare (designOversampler<Sample> (exponent, maximumQuality), channels, maximumBlock));
    }

    void reset()
    {
        reference->reset();
        ours.reset();
    }

    // One block through both, with the same in-place work on the oversampled samples; every
    // oversampled and every output sample must match bit for bit.
    void process (juce::AudioBuffer<Sample>& input, const char* what)
    {
        SCOPED_TRACE (what);
        juce::AudioBuffer<Sample> viaOurs;
        viaOurs.makeCopyOf (input);
        const int channels = input.getNumChannels(), samples = input.getNumSamples();

        juce::dsp::AudioBlock<Sample> block (input);
        auto up = reference->processSamplesUp (block);
        Sample* const* oursUp = ours.processUp (viaOurs.getArrayOfWritePointers(), channels, samples);
        const auto upLength = static_cast<std::size_t> (samples) * ours.getOversamplingFactor();
        ASSERT_EQ (up.getNumSamples(), upLength);
        for (int c = 0; c < channels; ++c)
        {
            ASSERT_EQ (std::memcmp (up.getChannelPointer (static_cast<std::size_t> (c)), oursUp[c],
                                    upLength * sizeof (Sample)),
                       0)
                << "upsampled channel " << c;
            // Something non-linear in between, the same on both sides.
            for (std::size_t i = 0; i < upLength; ++i)
            {
                const auto shape = [] (Sample x) { return x - x * x * x / Sample (3); };
                up.setSample (c, static_cast<int> (i), shape (up.getSample (c, static_cast<int> (i))));
                oursUp[c][i] = shape (oursUp[c][i]);
            }
        }
        reference->processSamplesDown (block);
        ours.processDown (viaOurs.getArrayOfWritePointers(), channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                ASSERT_EQ (std::memcmp (input.getReadPointer (c, i), viaOurs.getReadPointer (c, i), sizeof (Sample)), 0)
                    << "output channel " << c << " sample " << i << ": " << input.getSample (c, i) << " against "
                    << viaOurs.getSample (c, i);
    }

    std::unique_ptr<juce::dsp::Oversampling<Sample>> reference;
    PolyphaseOversampler<Sample> ours;
};

// Loud noise and a tone, then silence long enough for the filters' memories to die away below
// the point where they are set to zero.
template <typename Sample>
juce::AudioBuffer<Sample> material (int channels, int samples, std::uint32_t seed, bool quiet = false)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    juce::AudioBuffer<Sample> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
        {
            const double tone = 0.7 * std::sin (0.05 * i + c);
            buffer.setSample (c, i, quiet ? Sample (0) : static_cast<Sample> (tone + 0.3 * noise (random)));
        }
    return buffer;
}

template <typename Sample>
class Oversampler : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE (Oversampler, SampleTypes);
} // namespace

TYPED_TEST (Oversampler, LatencyIsJucesToTheLastBit)
{
    using Sample = TypeParam;
    for (std::size_t exponent = 0; exponent <= 2; ++exponent)
    {
        SCOPED_TRACE (exponent);
        OversamplerPair<Sample> pair (2, exponent, 64);
        EXPECT_EQ (pair.ours.getOversamplingFactor(), pair.reference->getOversamplingFactor());
        const Sample ours = pair.ours.getLatencyInSamples(), juce = pair.reference->getLatencyInSamples();
        EXPECT_EQ (std::memcmp (&ours, &juce, sizeof (Sample)), 0) << ours << " against " << juce;
        EXPECT_EQ (ours, std::round (ours));
    }
}

TYPED_TEST (Oversampler, EveryFactorAndLayoutGivesJucesBits)
{
    using Sample = TypeParam;
    // Odd lengths, a full block, single samples and empty calls; then a long stretch of silence.
    // The channel's maximum-quality filters run both stages of four times in one loop; the
    // standard ones (other section counts) and eight times go stage by stage. Double precision
    // runs in one AVX2 register or in two SSE2 registers.
    struct Shape
    {
        std::size_t exponent;
        bool maximumQuality;
    };
    const int lengths[] = { 333, 1, 512, 0, 7, 129, 2, 511 };
    for (const auto shape :
         { Shape{ 0, true }, Shape{ 1, true }, Shape{ 2, true }, Shape{ 2, false }, Shape{ 3, true } })
        for (int channels = 1; channels <= 2; ++channels)
        {
            const auto exponent = shape.exponent;
            SCOPED_TRACE (testing::Message() << "exponent " << exponent << ", maximum quality " << shape.maximumQuality
                                             << ", channels " << channels);
            OversamplerPair<Sample> pair (channels, exponent, 512, shape.maximumQuality);
            std::uint32_t seed = 1;
            for (int round = 0; round < 3; ++round)
                for (const int length : lengths)
                {
                    auto block = material<Sample> (channels, length, seed++);
                    pair.process (block, "sound");
                }
            for (int round = 0; round < 40; ++round)
            {
                auto block = material<Sample> (channels, 512, seed++, true);
                pair.process (block, "silence");
            }
        }
}

TYPED_TEST (Oversampler, ResetAndPreparingAgainStartAfresh)
{
    using Sample = TypeParam;
    OversamplerPair<Sample> pair (2, 2, 256);
    auto first = material<Sample> (2, 200, 11);
    pair.process (first, "before reset");
    pair.reset();
    auto second = material<Sample> (2, 256, 12);
    pair.process (second, "after reset");

    // From four times at 48 kHz to twice at 96 kHz, then mono at four times, with other block sizes.
    pair.prepare (2, 1, 100);
    for (std::uint32_t seed = 20; seed < 24; ++seed)
    {
        auto block = material<Sample> (2, 100 - static_cast<int> (seed), seed);
        pair.process (block, "twice");
    }
    pair.prepare (1, 2, 1024);
    for (std::uint32_t seed = 30; seed < 33; ++seed)
    {
        auto block = material<Sample> (1, 1024, seed);
        pair.process (block, "mono");
    }
}

TEST (OversamplerDesign, FiltersHaveTheSectionsTheKernelsServe)
{
    // Four times: a sharper first stage (seven and six coefficients), then a gentler one (five, four).
    const auto design = designOversampler<double> (2);
    ASSERT_EQ (design.stages.size(), 2u);
    EXPECT_EQ (design.stages[0].up.size(), 7u);
    EXPECT_EQ (design.stages[0].down.size(), 6u);
    EXPECT_EQ (design.stages[1].up.size(), 5u);
    EXPECT_EQ (design.stages[1].down.size(), 4u);
    EXPECT_TRUE (designOversampler<float> (0).stages.empty());

    // A design the loops do not serve leaves a working pass-through at the host rate.
    PolyphaseOversampler<double> oversampler;
    auto tooLong = design;
    tooLong.stages[1].down.assign (PolyphaseOversampler<double>::maximumSections + 1, 0.5);
    EXPECT_FALSE (oversampler.prepare (tooLong, 2, 64));
    EXPECT_TRUE (oversampler.isPrepared());
    EXPECT_EQ (oversampler.getOversamplingFactor(), 1u);
    EXPECT_EQ (oversampler.getLatencyInSamples(), 0.0);
    std::vector<double> left (64, 0.25), right (64, -0.5);
    double* channels[] = { left.data(), right.data() };
    double* const* up = oversampler.processUp (channels, 2, 64);
    EXPECT_EQ (up[1][63], -0.5);
    oversampler.processDown (channels, 2, 64);
    EXPECT_EQ (left, std::vector<double> (64, 0.25));
    EXPECT_TRUE (oversampler.prepare (design, 2, 64));
    EXPECT_EQ (oversampler.getOversamplingFactor(), 4u);
}
