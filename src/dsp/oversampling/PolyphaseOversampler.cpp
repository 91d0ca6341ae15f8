/*
 * Runs a cascade of 2x half-band allpass stages up and down over a block, two channels at a time
 * in four-lane vectors. prepare() checks the design, puts each stage's coefficients into lane
 * order, sizes the per-pair filter memories and per-stage buffers, works out the Thiran padding,
 * and picks the kernels: a fused pair when there are exactly two stages, one kernel per stage
 * otherwise. processUp() fills the buffers from the host rate upward and hands out pointers into
 * the last one. The caller works on those samples in place and then calls processDown(), which
 * runs the stages back down to host-rate output. With no stages, both calls just copy through a
 * private buffer.
 */
#include "dsp/oversampling/PolyphaseOversampler.h"

#include "dsp/lanes/QuadLanes.h"
#if QUORIN47_AVX2_LANES
#include "dsp/lanes/LaneSupport.h"
#include "dsp/oversampling/Avx2HalfBand.h"
#endif

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>

namespace brint::quorin47
{
namespace
{
// Equal within the smallest normal number or one unit of relative precision.
template <typename Sample>
bool nearlyEqual (Sample a, Sample b)
{
    // Infinities equal only an infinity of the same sign; the relative test below would turn inf -
    // inf into NaN.
    if (! (std::isfinite (a) && std::isfinite (b)))
        return ! (a < b || a > b);
    const Sample difference = std::abs (a - b);
    // The absolute test covers values near zero and the relative test covers the rest: 1 and 1 +
    // epsilon count as equal, but 1 and 1 + 2 epsilon do not.
    return difference <= std::numeric_limits<Sample>::min() ||
           difference <= std::numeric_limits<Sample>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// The fastest lanes this processor runs: four doubles in one AVX2 register where there is one.
template <typename Sample>
HalfBandEntryPoints<Sample> fastestEntryPoints (bool wideAllowed)
{
#if QUORIN47_AVX2_LANES
    // Only double has a wide kernel; float always takes the portable lanes.
    if constexpr (std::is_same_v<Sample, double>)
        if (wideAllowed && avx2Available())
            return avx2HalfBandEntryPoints();
#else
    // Keeps the parameter used when the wide build is off.
    static_cast<void> (wideAllowed);
#endif
    return HalfBandKernels<QuadLanes<Sample>, Sample>::entryPoints();
}
} // namespace

template <typename Sample>
std::vector<Sample> PolyphaseOversampler<Sample>::laneCoefficients (const std::vector<Sample>& coefficients)
{
    // Section k of the direct branch in the even lanes, of the delayed branch (or 0 past its end)
    // in the odd lanes.
    const auto count = coefficients.size();
    // Example: five coefficients give direct 3 and delayed 2, and lanes {c0,c3,c0,c3, c1,c4,c1,c4,
    // c2,0,c2,0}. The result always holds 4 * direct values, one lane vector per direct section,
    // with the even/odd pair repeated once for each channel of a pair.
    const auto direct = count - count / 2, delayed = count / 2;
    std::vector<Sample> lanes;
    for (std::size_t k = 0; k < direct; ++k)
    {
        const Sample even = coefficients[k];
        const Sample odd = k < delayed ? coefficients[direct + k] : Sample{ 0 };
        lanes.insert (lanes.end(), { even, odd, even, odd });
    }
    return lanes;
}

template <typename Sample>
bool PolyphaseOversampler<Sample>::prepare (const OversamplerDesign<Sample>& design, int numChannels, int maximumBlock)
{
    // Every filter is checked before any state changes. On a bad one, prepare() calls itself with
    // an empty design, which passes this check, so the recursion ends after one level and leaves a
    // pass-through oversampler.
    for (const auto& stage : design.stages)
        for (const auto* coefficients : { &stage.up, &stage.down })
            if (coefficients->empty() || coefficients->size() > static_cast<std::size_t> (maximumSections))
            {
                prepare (OversamplerDesign<Sample>{}, numChannels, maximumBlock);
                return false;
            }

    // There is at least one channel and one sample. Channels go in pairs, so 3 channels give 2
    // pairs and 4 lane channels, the last of them a spare.
    channels = std::max (1, numChannels);
    pairs = (channels + 1) / 2;
    blockLimit = std::max (1, maximumBlock);
    const auto blockSamples = static_cast<std::size_t> (blockLimit);
    const auto laneChannels = static_cast<std::size_t> (2 * pairs);
    stageLatency = design.stageLatency;
    // Needs stageLatency and pairs set above, since it sizes one Thiran memory per pair.
    const bool fractional = prepareFractionalDelay();
    const auto kernels = fastestEntryPoints<Sample> (avx2Allowed);
    const auto sections = [] (const std::vector<Sample>& coefficients)
    { return static_cast<int> (coefficients.size()); };

    stages.assign (design.stages.size(), Stage{});
    for (std::size_t k = 0; k < stages.size(); ++k)
    {
        auto& stage = stages[k];
        const auto& source = design.stages[k];
        stage.upCoefficients = laneCoefficients (source.up);
        stage.downCoefficients = laneCoefficients (source.down);
        // One block of filter memory per channel pair, laid out like the lane coefficients; the
        // kernels get the block that starts at p * coefficient count.
        stage.upMemories.assign (stage.upCoefficients.size() * static_cast<std::size_t> (pairs), Sample{ 0 });
        stage.downMemories.assign (stage.downCoefficients.size() * static_cast<std::size_t> (pairs), Sample{ 0 });
        // Four values per pair hold the downsampler's previous-sample state.
        stage.downPrevious.assign (4 * static_cast<std::size_t> (pairs), Sample{ 0 });
        // Stage k's output runs at 2^(k+1) times the host rate: with a 512-sample block, stage 0
        // holds 1024 samples per channel and stage 1 holds 2048.
        stage.channelLength = blockSamples << (k + 1);
        stage.buffer.assign (laneChannels * stage.channelLength, Sample{ 0 });
        // Kernels are picked by section count, so each stage gets a loop sized to its own filters.
        stage.up = kernels.up (sections (source.up));
        // The fractional delay follows the last downsampling stage, the one at the host rate.
        stage.down = kernels.down (sections (source.down), k == 0 && fractional);
    }
    // Exactly two stages use fused kernels that run both stages in one pass; any other count
    // leaves them null, and processUp() and processDown() fall back to the per-stage loop.
    const bool twoStages = stages.size() == 2;
    upTwice = twoStages ? kernels.upTwice (sections (design.stages[0].up), sections (design.stages[1].up)) : nullptr;
    downTwice = twoStages
                    ? kernels.downTwice (sections (design.stages[0].down), sections (design.stages[1].down), fractional)
                    : nullptr;
    // The copy buffer is only needed when there are no stage buffers to hold the audio.
    unitBuffer.assign (stages.empty() ? laneChannels * blockSamples : 0, Sample{ 0 });
    // Takes the unused right output of the last pair when the channel count is odd.
    spareChannel.assign (blockSamples, Sample{ 0 });
    oversampledChannels.assign (static_cast<std::size_t> (channels), nullptr);
    prepared = true;
    // Zeroes the Thiran history but keeps the alpha that prepareFractionalDelay() set.
    reset();
    return true;
}

template <typename Sample>
bool PolyphaseOversampler<Sample>::prepareFractionalDelay()
{
    // Pads the latency up to the next whole sample, by at least 0.618 of a sample, where a
    // first-order Thiran allpass stays well-behaved; a latency already whole needs none.
    fractionalDelay = Sample{ 1 } - (stageLatency - std::floor (stageLatency));
    // The tolerant compare keeps a latency that sits a rounding error above a whole number from
    // being padded by a full sample.
    if (nearlyEqual (fractionalDelay, Sample{ 1 }))
        fractionalDelay = 0;
    else if (fractionalDelay < static_cast<Sample> (0.618))
        fractionalDelay += Sample{ 1 };

    // The delay line's own split into whole and fraction, the fraction kept at 0.618 or more.
    constexpr Sample longestDelay = 8;
    const Sample delay = std::clamp (fractionalDelay, Sample{ 0 }, longestDelay);
    // A padding of 1.4 splits into whole 1 and fraction 0.4, which the swap below turns back into
    // whole 0 and fraction 1.4.
    int whole = static_cast<int> (std::floor (delay));
    Sample fraction = delay - static_cast<Sample> (whole);
    if (fraction < static_cast<Sample> (0.618) && whole >= 1)
    {
        ++fraction;
        --whole;
    }
    // A padding of 0.618 up to 1.618 samples always ends up as a fraction alone.
    assert (whole == 0 || fractionalDelay <= Sample{ 0 });
    ThiranMemory<Sample> start{};
    // This is the first-order Thiran coefficient for a delay of fraction samples: 0.75 gives 0.25
    // / 1.75, about 0.143, and 1.4 gives -0.4 / 2.4, about -0.167. With no padding, fraction is 0
    // and alpha is 1.
    std::fill (std::begin (start.alpha), std::end (start.alpha), (1 - fraction) / (1 + fraction));
    thiran.assign (static_cast<std::size_t> (pairs), start);
    // False when there is no padding, so the host-rate down kernel is built without the allpass.
    return fractionalDelay > Sample{ 0 } && ! nearlyEqual (fraction, Sample{ 0 });
}

template <typename Sample>
void PolyphaseOversampler<Sample>::reset()
{
    // Clears history only; coefficients, kernels and buffer sizes stay as prepare() left them.
    for (auto& stage : stages)
    {
        for (auto* memories : { &stage.upMemories, &stage.downMemories, &stage.downPrevious })
            std::fill (memories->begin(), memories->end(), Sample{ 0 });
        std::fill (stage.buffer.begin(), stage.buffer.end(), Sample{ 0 });
    }
    // Keeps alpha, which only prepare() sets.
    for (auto& memory : thiran)
    {
        std::fill (std::begin (memory.lastInput), std::end (memory.lastInput), Sample{ 0 });
        std::fill (std::begin (memory.lastOutput), std::end (memory.lastOutput), Sample{ 0 });
    }
}

template <typename Sample>
Sample* const* PolyphaseOversampler<Sample>::processUp (const Sample* const* input, int numChannels, int numSamples)
{
    // In release builds, out-of-range counts are clamped below instead of asserted.
    assert (prepared && numSamples <= blockLimit && numChannels <= channels);
    const auto length = static_cast<std::size_t> (std::clamp (numSamples, 0, blockLimit));
    const int active = std::clamp (numChannels, 0, channels);
    // Without stages, the input is copied into the unit buffer at offset c * blockLimit, so the
    // caller's in-place work leaves the input untouched and processDown() copies the result back
    // out.
    if (stages.empty())
    {
        for (int c = 0; c < active; ++c)
        {
            Sample* copy = unitBuffer.data() + static_cast<std::size_t> (c) * static_cast<std::size_t> (blockLimit);
            std::copy (input[c], input[c] + length, copy);
            oversampledChannels[static_cast<std::size_t> (c)] = copy;
        }
        return oversampledChannels.data();
    }

    auto count = static_cast<int> (length);
    // The fused kernel takes the host-rate count and writes straight into the second stage's
    // buffer; the first stage's buffer is not passed to it.
    if (upTwice != nullptr)
    {
        auto& first = stages[0];
        auto& second = stages[1];
        // (active + 1) / 2 pairs: with 3 active channels there are pairs 0 and 1, and pair 1 reads
        // channel 2 into both of its lanes.
        for (int p = 0; p < (active + 1) / 2; ++p)
        {
            const int left = 2 * p, right = 2 * p + 1;
            const auto pair = static_cast<std::size_t> (p);
            upTwice (first.upCoefficients.data(), first.upMemories.data() + pair * first.upCoefficients.size(),
                     second.upCoefficients.data(), second.upMemories.data() + pair * second.upCoefficients.size(),
                     input[left], input[std::min (right, active - 1)], second.channel (left), second.channel (right),
                     count);
        }
    }
    // Runs only when there is no fused kernel; that condition sits in the loop header.
    for (std::size_t k = 0; upTwice == nullptr && k < stages.size(); ++k)
    {
        auto& stage = stages[k];
        const auto memoryCount = stage.upCoefficients.size();
        for (int p = 0; p < (active + 1) / 2; ++p)
        {
            const int first = 2 * p, second = 2 * p + 1;
            // An odd channel count leaves a spare lane pair: it shadows the last channel.
            const Sample* in0 = k == 0 ? input[first] : stages[k - 1].channel (first);
            // Later stages read the previous stage's spare lane, which stage 0 filled with the
            // shadowed channel.
            const Sample* in1 = k == 0 ? input[std::min (second, active - 1)] : stages[k - 1].channel (second);
            stage.up (stage.upCoefficients.data(), stage.upMemories.data() + static_cast<std::size_t> (p) * memoryCount,
                      in0, in1, stage.channel (first), stage.channel (second), count);
        }
        // count becomes the input length of the next stage: 64 host samples give 128 into stage 1
        // and 256 out of it.
        count *= 2;
    }
    // The pointers stay valid until the next prepare(), which reassigns the buffers.
    for (int c = 0; c < active; ++c)
        oversampledChannels[static_cast<std::size_t> (c)] = stages.back().channel (c);
    return oversampledChannels.data();
}

template <typename Sample>
void PolyphaseOversampler<Sample>::processDown (Sample* const* output, int numChannels, int numSamples)
{
    assert (prepared && numSamples <= blockLimit && numChannels <= channels);
    const int length = std::clamp (numSamples, 0, blockLimit);
    const int active = std::clamp (numChannels, 0, channels);
    // Reads back through the pointers processUp() stored, so processUp() must have run for these
    // channels first; prepare() leaves them null.
    if (stages.empty())
    {
        for (int c = 0; c < active; ++c)
        {
            const Sample* copy = oversampledChannels[static_cast<std::size_t> (c)];
            std::copy (copy, copy + length, output[c]);
        }
        return;
    }

    // Reads the second stage's buffer, which processUp()'s fused call wrote and the caller then
    // processed in place. It writes host-rate output, with the Thiran delay applied when prepare()
    // found padding.
    if (downTwice != nullptr)
    {
        auto& first = stages[0];
        auto& second = stages[1];
        for (int p = 0; p < (active + 1) / 2; ++p)
        {
            const int left = 2 * p, right = 2 * p + 1;
            const auto pair = static_cast<std::size_t> (p);
            downTwice (first.downCoefficients.data(), first.downMemories.data() + pair * first.downCoefficients.size(),
                       first.downPrevious.data() + 4 * pair, second.downCoefficients.data(),
                       second.downMemories.data() + pair * second.downCoefficients.size(),
                       second.downPrevious.data() + 4 * pair, &thiran[pair], second.channel (left),
                       second.channel (right), output[left], right < active ? output[right] : spareChannel.data(),
                       length);
        }
        return;
    }
    // Runs from the highest rate down: each stage reads its own buffer and writes the buffer below
    // it, or the host output at stage 0.
    for (std::size_t k = stages.size(); k-- > 0;)
    {
        auto& stage = stages[k];
        // count is this stage's output length: a 64-sample block gives 128 at stage 1 and 64 at
        // stage 0, each read from twice as many samples.
        const int count = length << k;
        const auto memoryCount = stage.downCoefficients.size();
        for (int p = 0; p < (active + 1) / 2; ++p)
        {
            const int first = 2 * p, second = 2 * p + 1;
            Sample* out0 = k == 0 ? output[first] : stages[k - 1].channel (first);
            // The spare lane's output goes to spareChannel, never past the caller's channel array.
            Sample* out1 =
                k == 0 ? (second < active ? output[second] : spareChannel.data()) : stages[k - 1].channel (second);
            const auto pair = static_cast<std::size_t> (p);
            // Every stage gets the pair's Thiran memory, but only stage 0's kernel was built to
            // use it.
            stage.down (stage.downCoefficients.data(), stage.downMemories.data() + pair * memoryCount,
                        stage.downPrevious.data() + 4 * pair, &thiran[pair], stage.channel (first),
                        stage.channel (second), out0, out1, count);
        }
    }
}

// Explicit instantiations, since the member templates are defined only in this file.
template class PolyphaseOversampler<float>;
template class PolyphaseOversampler<double>;
} // namespace brint::quorin47
