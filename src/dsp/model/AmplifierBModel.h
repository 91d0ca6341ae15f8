#pragma once

#include "dsp/Nonblocking.h"
#include "dsp/lanes/LaneSupport.h"
#include "dsp/model/CoefficientBank.h"
#include "dsp/model/DspSettings.h"
#include "dsp/model/GainSmoother.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace brint::quorin47
{
// The "Amplifier B" current-driver model for up to two channels at the oversampled rate.
// Operating level and drive ramp over 20 ms; a new seed or DNA amount crossfades over 5 ms to a
// freshly built bank. Never allocates, locks or throws; the caller flushes denormals.
template <int Channels>
struct RunValues;

class AmplifierBModel
{
public:
    static constexpr double crossfadeSeconds = 0.005;
    // Samples go through the stage in runs of at most this many (even, so that one channel's
    // successive samples fill whole pairs of lanes).
    static constexpr int runLength = 32;

    AmplifierBModel();

    void prepare (double newSampleRate, const DspSettings& newSettings);
    void setParameters (const DspSettings& newSettings) QUORIN47_NONBLOCKING;
    void reset();

    // In place; channels 0 and 1 are shaped, any further channel passes unchanged.
    void process (float* const* channels, int numChannels, int numSamples) QUORIN47_NONBLOCKING;
    void process (double* const* channels, int numChannels, int numSamples) QUORIN47_NONBLOCKING;

    const DspSettings& currentSettings() const { return settings; }
    double getSampleRate() const { return sampleRate; }
    bool isPrepared() const { return prepared; }
    bool isCrossfading() const { return crossfading; }
    std::uint64_t getCrossfadeLength() const { return crossfadeLength; }
    std::uint64_t getCrossfadePosition() const { return crossfadePosition; }
    int getActiveBankIndex() const { return activeBank; }
    const CoefficientBank& bank (int index) const { return banks[static_cast<std::size_t> (index)]; }
    std::uint32_t getAppliedSeed() const { return appliedSeed; }
    double getAppliedDnaFraction() const { return appliedDnaFraction; }
    const GainSmoother& operatingLevelSmoother() const { return operatingLevelGain; }
    const GainSmoother& driveSmoother() const { return driveGain; }

    // Solves run four lanes wide where the processor allows (the default), with AVX-512's
    // registers where it has them; every way gives the same bits. Turning either off lets tests
    // and benchmarks compare them.
    void allowAvx2 (bool allowed);
    void allowAvx512 (bool allowed);
    bool usesAvx2() const { return solverInstructions != InstructionSet::baseline; }
    bool usesAvx512() const { return solverInstructions == InstructionSet::avx512; }

private:
    template <typename Sample>
    void processSamples (Sample* const* channels, int numChannels, int numSamples) QUORIN47_NONBLOCKING;
    template <int Channels, typename Sample>
    void processRuns (Sample* const* channels, int numSamples) QUORIN47_NONBLOCKING;
    template <int Channels, typename Sample>
    void processSteadyRuns (Sample* const* channels, int start, int end) QUORIN47_NONBLOCKING;
    template <int Channels, bool Ramping, typename Sample>
    void runSteadyRuns (Sample* const* channels, int start, int end) QUORIN47_NONBLOCKING;
    template <int Channels>
    void solveRun (RunValues<Channels>& run, int length, const CoefficientBank& bank) const QUORIN47_NONBLOCKING;
    void skipSamples (int numSamples) QUORIN47_NONBLOCKING;

    bool rampsMoving() const QUORIN47_NONBLOCKING;
    // Moves both gain ramps on by a sample while either still moves; true when they moved.
    bool stepRamps() QUORIN47_NONBLOCKING;
    void chooseSolverInstructions();
    // The factors around the stage: drive over operating level in, its inverse out.
    void gainScales (double& inputScale, double& outputScale) const QUORIN47_NONBLOCKING;
    void rebuildBanks() QUORIN47_NONBLOCKING;
    void scheduleCoefficientChange() QUORIN47_NONBLOCKING;
    void advance() QUORIN47_NONBLOCKING;

    std::array<CoefficientBank, 2> banks{};
    int activeBank = 0;
    std::uint32_t appliedSeed = 1, pendingSeed = 1;
    double appliedDnaFraction = DspSettings::defaultDnaFraction, pendingDnaFraction = DspSettings::defaultDnaFraction;
    bool crossfading = false;
    std::uint64_t crossfadePosition = 0;
    std::uint64_t crossfadeLength = 1;
    GainSmoother operatingLevelGain, driveGain;
    DspSettings settings;
    double sampleRate = 48000.0;
    bool prepared = false;
    bool avx2Allowed = true, avx512Allowed = true;
    InstructionSet solverInstructions = InstructionSet::baseline;
};
} // namespace brint::quorin47
