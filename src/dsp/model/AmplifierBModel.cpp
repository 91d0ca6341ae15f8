// The amplifier model's settings and what follows from them: the gain ramps, the Channel DNA
// coefficient banks and their crossfade. The run engine that shapes the audio is in AmplifierBModelRuns.cpp.
#include "dsp/model/AmplifierBModel.h"

#include <algorithm>
#include <cmath>

namespace brint::quorin47
{
namespace
{
double decibelsToGain (double decibels)
{
    return std::pow (10.0, decibels / 20.0);
}

// Keeps both divisions by a gain finite.
constexpr double minimumGain = 1.0e-9;

bool differs (double a, double b)
{
    return a < b || a > b;
}
} // namespace

AmplifierBModel::AmplifierBModel()
{
    allowAvx2 (true);
}

void AmplifierBModel::prepare (double newSampleRate, const DspSettings& newSettings)
{
    sampleRate = std::max (newSampleRate, 1.0);
    settings = newSettings.sanitised();
    operatingLevelGain.rate = driveGain.rate = sampleRate;
    operatingLevelGain.snapTo (decibelsToGain (settings.operatingLevelDbfs));
    driveGain.snapTo (decibelsToGain (settings.driveDb));
    crossfadeLength = GainSmoother::lengthInSamples (sampleRate, crossfadeSeconds);
    prepared = true;
    rebuildBanks();
}

void AmplifierBModel::setParameters (const DspSettings& newSettings)
{
    settings = newSettings.sanitised();
    if (! prepared)
        return;
    operatingLevelGain.setTarget (decibelsToGain (settings.operatingLevelDbfs));
    driveGain.setTarget (decibelsToGain (settings.driveDb));
    scheduleCoefficientChange();
}

void AmplifierBModel::reset()
{
    operatingLevelGain.snapTo (decibelsToGain (settings.operatingLevelDbfs));
    driveGain.snapTo (decibelsToGain (settings.driveDb));
    rebuildBanks();
}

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
    if (settings.dnaSeed == appliedSeed && ! differs (settings.dnaFraction, appliedDnaFraction))
        return;

    pendingSeed = settings.dnaSeed;
    pendingDnaFraction = settings.dnaFraction;
    auto& incoming = banks[static_cast<std::size_t> (1 - activeBank)];
    const auto& active = banks[static_cast<std::size_t> (activeBank)];
    incoming = CoefficientBank::build (pendingSeed, pendingDnaFraction, sampleRate);
    // The incoming bank continues the signal history, so the crossfade hears no restart.
    for (std::size_t ch = 0; ch < incoming.stages.size(); ++ch)
        incoming.stages[ch].copyMemoryFrom (active.stages[ch]);
    crossfadePosition = 0;
    crossfading = true;
}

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
    scheduleCoefficientChange();
}

bool AmplifierBModel::rampsMoving() const
{
    return operatingLevelGain.remaining != 0 || driveGain.remaining != 0;
}

bool AmplifierBModel::stepRamps()
{
    if (! rampsMoving())
        return false;
    operatingLevelGain.next();
    driveGain.next();
    return true;
}

void AmplifierBModel::gainScales (double& inputScale, double& outputScale) const
{
    // Both channels share the gain pair; it only needs dividing again while a ramp moves it.
    const double rg = std::max (operatingLevelGain.current, minimumGain);
    const double dg = std::max (driveGain.current, minimumGain);
    inputScale = dg / rg;
    outputScale = rg / dg;
}

void AmplifierBModel::skipSamples (int numSamples)
{
    // Nothing to shape: ramps and crossfades still move on as they would with audio.
    for (int i = 0; i < numSamples; ++i)
    {
        stepRamps();
        advance();
    }
}

} // namespace brint::quorin47
