/*
 * Runs each of up to two channels through a saturating stage. The input is cleaned and clamped,
 * multiplied by drive over reference gain, stepped through that channel's stage in the active
 * coefficient bank, then multiplied by the inverse ratio. Both gains ramp through smoothers. A
 * change of seed or fraction builds the other bank, gives it the active bank's filter memories and
 * crossfades linearly to it over crossfadeLength samples; advance() counts the fade once per
 * sample and swaps banks at its end. prepare() must run before setParameters() can start ramps or
 * fades, and with two channels and SSE2, processPair does the same arithmetic in paired lanes.
 */
#include "dsp/AmplifierBModel.h"

#include "dsp/StagePair.h"
#if QUORIN47_WIDE_LANES
#include "dsp/WideLanes.h"
#endif

#include <algorithm>
#include <cmath>
#include <optional>

namespace brint::quorin47
{
namespace
{
// Converts decibels to an amplitude factor: 0 dB gives 1, 20 dB gives 10, and -6 dB gives about
// 0.501.
double decibelsToGain (double decibels)
{
    return std::pow (10.0, decibels / 20.0);
}

// Keeps both divisions by a gain finite.
constexpr double minimumGain = 1.0e-9;
// Input samples are clamped to plus or minus this before the drive scaling; non-finite samples
// become 0 instead.
constexpr double inputLimit = 64.0;

// True only when one value is strictly below or above the other, so any comparison with NaN
// reports no change.
bool differs (double a, double b)
{
    return a < b || a > b;
}
} // namespace

AmplifierBModel::AmplifierBModel()
{
    allowWideLanes (true);
}

// Wide lanes stay off in builds without the wide solver; otherwise they also need
// wideLanesAvailable() to report support.
void AmplifierBModel::allowWideLanes (bool allowed)
{
#if QUORIN47_WIDE_LANES
    wideLanes = allowed && wideLanesAvailable();
#else
    wideLanes = allowed && false;
#endif
}

// The rate is floored at 1 so the smoothers and the crossfade length get a positive rate. Both
// gains jump straight to their settings and both banks are rebuilt, so no ramp or crossfade is
// left over.
void AmplifierBModel::prepare (double newSampleRate, const DspSettings& newSettings)
{
    sampleRate = std::max (newSampleRate, 1.0);
    settings = newSettings.sanitised();
    referenceGain.rate = driveGain.rate = sampleRate;
    referenceGain.snapTo (decibelsToGain (settings.referenceDbfs));
    driveGain.snapTo (decibelsToGain (settings.driveDb));
    crossfadeLength = GainSmoother::lengthInSamples (sampleRate, crossfadeSeconds);
    prepared = true;
    rebuildBanks();
}

// Settings are kept before prepare() but start nothing until then, since ramps and banks need a
// sample rate. Afterwards the gains ramp from their current values towards the new targets.
void AmplifierBModel::setParameters (const DspSettings& newSettings)
{
    settings = newSettings.sanitised();
    if (! prepared)
        return;
    referenceGain.setTarget (decibelsToGain (settings.referenceDbfs));
    driveGain.setTarget (decibelsToGain (settings.driveDb));
    // Does nothing while a crossfade runs; the end of that fade calls it again, so the latest seed
    // and fraction still take effect.
    scheduleCoefficientChange();
}

// Drops any gain ramp and crossfade and starts both banks afresh from the current settings.
void AmplifierBModel::reset()
{
    referenceGain.snapTo (decibelsToGain (settings.referenceDbfs));
    driveGain.snapTo (decibelsToGain (settings.driveDb));
    rebuildBanks();
}

// Both banks hold the same coefficients and applied equals pending, so scheduleCoefficientChange()
// sees no change until the settings differ.
void AmplifierBModel::rebuildBanks()
{
    activeBank = 0;
    crossfading = false;
    crossfadePosition = 0;
    appliedSeed = pendingSeed = settings.dnaSeed;
    appliedDnaFraction = pendingDnaFraction = settings.dnaFraction;
    banks[0] = CoefficientBank::build (settings.dnaSeed, settings.dnaFraction, sampleRate);
    banks[1] = banks[0];
}

void AmplifierBModel::scheduleCoefficientChange()
{
    if (crossfading)
        return;
    // Nothing to do when seed and fraction match the applied bank; a NaN fraction counts as
    // matching.
    if (settings.dnaSeed == appliedSeed && ! differs (settings.dnaFraction, appliedDnaFraction))
        return;

    pendingSeed = settings.dnaSeed;
    pendingDnaFraction = settings.dnaFraction;
    // The incoming bank is the slot not in use: with activeBank 0 it is banks[1], and the other
    // way round.
    auto& incoming = banks[static_cast<std::size_t> (1 - activeBank)];
    const auto& active = banks[static_cast<std::size_t> (activeBank)];
    incoming = CoefficientBank::build (pendingSeed, pendingDnaFraction, sampleRate);
    // The incoming bank continues the signal history, so the crossfade hears no restart.
    for (std::size_t ch = 0; ch < incoming.stages.size(); ++ch)
        incoming.stages[ch].copyMemoryFrom (active.stages[ch]);
    // Position 0 gives the incoming bank weight 0, so the first crossfaded sample still equals the
    // active bank's output.
    crossfadePosition = 0;
    crossfading = true;
}

// Called once per sample, after all channels. With crossfadeLength 4, samples get weights 0, 0.25,
// 0.5 and 0.75. The fourth call swaps banks, so the next sample comes wholly from the former
// incoming bank.
void AmplifierBModel::advance()
{
    if (! crossfading)
        return;
    if (++crossfadePosition < crossfadeLength)
        return;
    crossfading = false;
    activeBank = 1 - activeBank;
    appliedSeed = pendingSeed;
    appliedDnaFraction = pendingDnaFraction;
    crossfadePosition = 0;
    // A change that arrived during the fade starts its own crossfade at once.
    scheduleCoefficientChange();
}

// Drive over reference scales into the stage and reference over drive scales back out: reference
// 0.5 and drive 2 give input 4 and output 0.25.
void AmplifierBModel::gainScales (double& inputScale, double& outputScale) const
{
    // Both channels share the gain pair; it only needs dividing again while a ramp moves it.
    const double rg = std::max (referenceGain.current, minimumGain);
    const double dg = std::max (driveGain.current, minimumGain);
    inputScale = dg / rg;
    outputScale = rg / dg;
}

// Only channels 0 and 1 are shaped; later channels are left as they are. Gains step once per
// sample before the channels and advance() runs after them, so both channels see the same gains
// and crossfade weight.
template <typename Sample>
void AmplifierBModel::processSamples (Sample* const* channels, int numChannels, int numSamples)
{
#if QUORIN47_STAGE_PAIR
    if (numChannels >= 2)
    {
        processPair (channels[0], channels[1], numSamples);
        return;
    }
#endif
    // With no channels nothing is written, but the gains and the crossfade still move by
    // numSamples.
    const int shaped = std::clamp (numChannels, 0, 2);
    double inputScale = 1.0, outputScale = 1.0;
    gainScales (inputScale, outputScale);

    for (int i = 0; i < numSamples; ++i)
    {
        // Scales are recomputed only while a ramp moves a gain.
        if (referenceGain.remaining != 0 || driveGain.remaining != 0)
        {
            referenceGain.next();
            driveGain.next();
            gainScales (inputScale, outputScale);
        }

        for (int ch = 0; ch < shaped; ++ch)
        {
            auto& sample = channels[ch][i];
            double x = static_cast<double> (sample);
            x = std::isfinite (x) ? std::clamp (x, -inputLimit, inputLimit) : 0.0;
            const double u = x * inputScale;

            // During a crossfade both banks step every sample, so the incoming bank's memories
            // keep up with the input.
            double y = banks[static_cast<std::size_t> (activeBank)].stages[static_cast<std::size_t> (ch)].step (u);
            if (crossfading)
            {
                const double y2 =
                    banks[static_cast<std::size_t> (1 - activeBank)].stages[static_cast<std::size_t> (ch)].step (u);
                // Linear mix: at position 30 of 120, the output lies a quarter of the way from the
                // active result to the incoming one.
                y += (y2 - y) * (static_cast<double> (crossfadePosition) / static_cast<double> (crossfadeLength));
            }
            sample = static_cast<Sample> (y * outputScale);
        }
        advance();
    }
}

#if QUORIN47_STAGE_PAIR
// The stereo case: both channels in one pair of SSE2 lanes, sample for sample the same as above.
// It works in short runs of three passes (input and low-pass, solve, DC blocker and output):
// the solves of a run do not depend on each other, so they overlap in the processor instead of
// waiting one for the other. A run never crosses the end of a crossfade.
template <typename Sample>
void AmplifierBModel::processPair (Sample* left, Sample* right, int numSamples)
{
    // Runs hold at most 32 samples so the per-run arrays below stay small on the stack; the last
    // run of a block or of a fade can be shorter.
    constexpr int runLength = 32;
    const __m128d limit = _mm_set1_pd (inputLimit), negativeLimit = _mm_set1_pd (-inputLimit), zero = _mm_setzero_pd();
    double inputGain = 1.0, outputGain = 1.0;
    gainScales (inputGain, outputGain);

    // The pairs copy the banks' filter memories; storeMemories() writes them back before the banks
    // swap or the block ends.
    std::optional<StagePair> active (banks[static_cast<std::size_t> (activeBank)]), incoming;
    if (crossfading)
        incoming.emplace (banks[static_cast<std::size_t> (1 - activeBank)]);

    __m128d activeValues[runLength], incomingValues[runLength];
    double outputScales[runLength];

    for (int start = 0; start < numSamples;)
    {
        // A run stops at the end of a fade: at position 90 of 100, a run holds at most 10 samples.
        int length = std::min (runLength, numSamples - start);
        if (crossfading)
            length = static_cast<int> (
                std::min<std::uint64_t> (static_cast<std::uint64_t> (length), crossfadeLength - crossfadePosition));
        for (int i = 0; i < length; ++i)
        {
            if (referenceGain.remaining != 0 || driveGain.remaining != 0)
            {
                referenceGain.next();
                driveGain.next();
                gainScales (inputGain, outputGain);
            }
            outputScales[i] = outputGain;
            const auto n = static_cast<std::size_t> (start + i);
            // _mm_set_pd puts its last argument in lane 0, so lane 0 holds left and lane 1 holds
            // right.
            __m128d x = _mm_set_pd (static_cast<double> (right[n]), static_cast<double> (left[n]));
            // x - x is 0 in a finite lane and NaN in an infinite or NaN one, and the equality test
            // is false for NaN. The mask therefore zeroes exactly the lanes that the scalar path
            // turns into 0.
            const __m128d finite = _mm_cmpeq_pd (_mm_sub_pd (x, x), zero);
            x = _mm_and_pd (finite, _mm_min_pd (_mm_max_pd (x, negativeLimit), limit));
            const __m128d u = _mm_mul_pd (x, _mm_set1_pd (inputGain));
            // First pass: gain and low-pass in sample order, since the filters carry state from
            // sample to sample.
            activeValues[i] = active->lowPass (u);
            if (crossfading)
                incomingValues[i] = incoming->lowPass (u);
        }

        // Second pass: all solves of the run, in place.
        active->solveRun (activeValues, length, wideLanes);
        if (crossfading)
            incoming->solveRun (incomingValues, length, wideLanes);

        // Third pass: DC blocker, crossfade and output scale, again in sample order.
        for (int i = 0; i < length; ++i)
        {
            __m128d y = active->blockDc (activeValues[i]);
            if (crossfading)
            {
                const __m128d y2 = incoming->blockDc (incomingValues[i]);
                // crossfadePosition moves only after the run, so sample i adds i to match the
                // scalar path's per-sample weight.
                const double weight = static_cast<double> (crossfadePosition + static_cast<std::uint64_t> (i)) /
                                      static_cast<double> (crossfadeLength);
                y = _mm_add_pd (y, _mm_mul_pd (_mm_sub_pd (y2, y), _mm_set1_pd (weight)));
            }
            double out[2];
            _mm_storeu_pd (out, _mm_mul_pd (y, _mm_set1_pd (outputScales[i])));
            const auto n = static_cast<std::size_t> (start + i);
            left[n] = static_cast<Sample> (out[0]);
            right[n] = static_cast<Sample> (out[1]);
        }
        start += length;

        if (! crossfading)
            continue;
        // Together with the increment in advance(), this moves the position by the whole run:
        // starting at 0, a run of 32 ends at 32.
        crossfadePosition += static_cast<std::uint64_t> (length - 1);
        // Before the fade's last sample, advance() only counts, so the current pairs stay valid.
        if (crossfadePosition + 1 < crossfadeLength)
        {
            advance();
            continue;
        }
        // Ending a crossfade swaps banks and may build and start the next: the banks in memory
        // must be current for that, and the pairs are taken afresh after it.
        active->storeMemories (banks[static_cast<std::size_t> (activeBank)]);
        incoming->storeMemories (banks[static_cast<std::size_t> (1 - activeBank)]);
        advance();
        active.emplace (banks[static_cast<std::size_t> (activeBank)]);
        incoming.reset();
        if (crossfading)
            incoming.emplace (banks[static_cast<std::size_t> (1 - activeBank)]);
    }
    // Writes the memories back, so the scalar path, a new crossfade or the next block continues
    // from here.
    active->storeMemories (banks[static_cast<std::size_t> (activeBank)]);
    if (crossfading)
        incoming->storeMemories (banks[static_cast<std::size_t> (1 - activeBank)]);
}
#endif

// Both sample types share processSamples, and the arithmetic runs in double either way.
void AmplifierBModel::process (float* const* channels, int numChannels, int numSamples)
{
    processSamples (channels, numChannels, numSamples);
}

void AmplifierBModel::process (double* const* channels, int numChannels, int numSamples)
{
    processSamples (channels, numChannels, numSamples);
}
} // namespace brint::quorin47
