#include "dsp/AmplifierBModel.h"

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
constexpr double inputLimit = 64.0;

bool differs (double a, double b)
{
    return a < b || a > b;
}
} // namespace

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

void AmplifierBModel::setParameters (const DspSettings& newSettings)
{
    settings = newSettings.sanitised();
    if (! prepared)
        return;
    referenceGain.setTarget (decibelsToGain (settings.referenceDbfs));
    driveGain.setTarget (decibelsToGain (settings.driveDb));
    scheduleCoefficientChange();
}

void AmplifierBModel::reset()
{
    referenceGain.snapTo (decibelsToGain (settings.referenceDbfs));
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

template <typename Sample>
void AmplifierBModel::processSamples (Sample* const* channels, int numChannels, int numSamples)
{
    const int shaped = std::clamp (numChannels, 0, 2);
    // Both channels share the gain pair; it only needs dividing again while a ramp moves it.
    const auto scales = [this] (double& in, double& out)
    {
        const double rg = std::max (referenceGain.current, minimumGain);
        const double dg = std::max (driveGain.current, minimumGain);
        in = dg / rg;
        out = rg / dg;
    };
    double inputScale = 1.0, outputScale = 1.0;
    scales (inputScale, outputScale);

    for (int i = 0; i < numSamples; ++i)
    {
        if (referenceGain.remaining != 0 || driveGain.remaining != 0)
        {
            referenceGain.next();
            driveGain.next();
            scales (inputScale, outputScale);
        }

        for (int ch = 0; ch < shaped; ++ch)
        {
            auto& sample = channels[ch][i];
            double x = static_cast<double> (sample);
            x = std::isfinite (x) ? std::clamp (x, -inputLimit, inputLimit) : 0.0;
            const double u = x * inputScale;

            double y = banks[static_cast<std::size_t> (activeBank)].stages[static_cast<std::size_t> (ch)].step (u);
            if (crossfading)
            {
                const double y2 =
                    banks[static_cast<std::size_t> (1 - activeBank)].stages[static_cast<std::size_t> (ch)].step (u);
                y += (y2 - y) * (static_cast<double> (crossfadePosition) / static_cast<double> (crossfadeLength));
            }
            sample = static_cast<Sample> (y * outputScale);
        }
        advance();
    }
}

void AmplifierBModel::process (float* const* channels, int numChannels, int numSamples)
{
    processSamples (channels, numChannels, numSamples);
}

void AmplifierBModel::process (double* const* channels, int numChannels, int numSamples)
{
    processSamples (channels, numChannels, numSamples);
}
} // namespace brint::quorin47
