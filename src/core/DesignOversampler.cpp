#include "core/DesignOversampler.h"

#include <juce_dsp/juce_dsp.h>

namespace brint::quorin47
{
namespace
{
// A half-band filter's allpass coefficients: the direct branch's, then the delayed branch's
// after its leading pure delay.
template <typename Sample>
std::vector<Sample> halfBandCoefficients (float transitionWidth, float stopbandDb)
{
    const auto structure = juce::dsp::FilterDesign<Sample>::designIIRLowpassHalfBandPolyphaseAllpassMethod (
        static_cast<Sample> (transitionWidth), static_cast<Sample> (stopbandDb));
    std::vector<Sample> coefficients;
    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);
    return coefficients;
}
} // namespace

template <typename Sample>
OversamplerDesign<Sample> designOversampler (std::size_t exponent, bool maximumQuality)
{
    OversamplerDesign<Sample> design;
    for (std::size_t n = 0; n < exponent; ++n)
    {
        // The first stage, at the host rate, gets half the transition width; each later stage
        // less stopband attenuation.
        const float narrowing = n == 0 ? 0.5f : 1.0f;
        const float steps = static_cast<float> (n);
        const float widthUp = maximumQuality ? 0.10f : 0.12f, widthDown = maximumQuality ? 0.12f : 0.15f;
        const float stopUp = maximumQuality ? -90.0f : -70.0f, stopDown = maximumQuality ? -75.0f : -60.0f;
        const float stopStep = maximumQuality ? 10.0f : 8.0f;
        design.stages.push_back ({ halfBandCoefficients<Sample> (widthUp * narrowing, stopUp + stopStep * steps),
                                   halfBandCoefficients<Sample> (widthDown * narrowing, stopDown + stopStep * steps) });
    }
    // The stages' own delay, before any padding to whole samples, as JUCE derives it from the
    // filters' phase.
    using Reference = juce::dsp::Oversampling<Sample>;
    const Reference reference (1, exponent, Reference::filterHalfBandPolyphaseIIR, maximumQuality, false);
    design.stageLatency = reference.getLatencyInSamples();
    return design;
}

template OversamplerDesign<float> designOversampler<float> (std::size_t, bool);
template OversamplerDesign<double> designOversampler<double> (std::size_t, bool);
} // namespace brint::quorin47
