#pragma once

#include "dsp/Nonblocking.h"

#include "dsp/oversampling/HalfBandKernels.h"
#include "dsp/oversampling/OversamplerDesign.h"

#include <cstddef>
#include <vector>

namespace brint::quorin47
{
// Oversampling by a power of two (the channel uses 1, 2 and 4) through cascaded 2x polyphase IIR
// half-band stages, with the filter delay padded to a whole number of host samples by a
// fractional delay. The output is, bit for bit, that of the classic scalar form of the same
// stages, which runs one channel and one branch at a time; here two channels and both branches of
// a stage run side by side in vector lanes.
//
// prepare() allocates; processUp(), processDown() and reset() never allocate, lock or throw.
template <typename Sample>
class PolyphaseOversampler
{
public:
    using Kernels = HalfBandEntryPoints<Sample>;
    static constexpr int maximumSections = Kernels::maximumSections;

    // Builds the stages for up to maximumBlock host samples per call. A design with a filter of
    // no coefficients or more than maximumSections is not taken: the oversampler then passes the
    // audio through unfiltered at the host rate and prepare() returns false.
    bool prepare (const OversamplerDesign<Sample>& design, int numChannels, int maximumBlock);
    // Clears every filter memory and the fractional delay.
    void reset();
    // Double precision runs four lanes in one AVX2 register where the processor has it (the
    // default); both forms give the same bits. Takes effect at the next prepare().
    void allowAvx2 (bool allowed) { avx2Allowed = allowed; }

    bool isPrepared() const { return prepared; }
    int getNumChannels() const { return channels; }
    std::size_t getOversamplingFactor() const { return std::size_t{ 1 } << stages.size(); }
    // The filter delay plus the fractional padding: a whole number of host samples.
    Sample getLatencyInSamples() const { return stageLatency + fractionalDelay; }

    // Upsamples numSamples (at most maximumBlock) of the first numChannels channels (at most the
    // prepared count) and returns them oversampled, factor * numSamples samples each, for
    // processing in place.
    Sample* const* processUp (const Sample* const* input, int numChannels, int numSamples) QUORIN47_NONBLOCKING;
    // Downsamples what processUp returned into numSamples of the same channels.
    void processDown (Sample* const* output, int numChannels, int numSamples) QUORIN47_NONBLOCKING;

private:
    // Coefficients and memories four samples to a lane vector: per section, and per channel pair.
    struct Stage
    {
        std::vector<Sample> upCoefficients, downCoefficients;
        std::vector<Sample> upMemories, downMemories, downPrevious;
        typename Kernels::Up up = nullptr;
        typename Kernels::Down down = nullptr;
        std::vector<Sample> buffer; // this stage's oversampled channels
        std::size_t channelLength = 0;
        Sample* channel (int index) { return buffer.data() + static_cast<std::size_t> (index) * channelLength; }
    };

    static std::vector<Sample> laneCoefficients (const std::vector<Sample>& coefficients);
    // Works out the padding and the Thiran allpass for it; true when the allpass runs.
    bool prepareFractionalDelay();

    std::vector<Stage> stages;
    typename Kernels::UpTwice upTwice = nullptr; // both stages at once, where the shapes allow
    typename Kernels::DownTwice downTwice = nullptr;
    std::vector<Sample> unitBuffer, spareChannel;
    std::vector<Sample*> oversampledChannels;
    std::vector<ThiranMemory<Sample>> thiran; // per channel pair
    Sample stageLatency = 0, fractionalDelay = 0;
    bool prepared = false, avx2Allowed = true;
    int channels = 0, pairs = 0, blockLimit = 0;
};
} // namespace brint::quorin47
