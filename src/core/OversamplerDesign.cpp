#include "core/OversamplerDesign.h"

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
OversamplerDesign<Sample> designOversampler (std::size_t exponent)
{
    OversamplerDesign<Sample> design;
    for (std::size_t n = 0; n < exponent; ++n)
    {
        // The first stage, at the host rate, gets half the transition width; each later stage
        // 10 dB less stopband attenuation.
        const float narrowing = n == 0 ? 0.5f : 1.0f;
        const float steps = static_cast<float> (n);
        design.stages.push_back ({ halfBandCoefficients<Sample> (0.10f * narrowing, -90.0f + 10.0f * steps),
                                   halfBandCoefficients<Sample> (0.12f * narrowing, -75.0f + 10.0f * steps) });
    }
    // The stages' own delay, before any padding to whole samples, as JUCE derives it from the
    // filters' phase.
    using Reference = juce::dsp::Oversampling<Sample>;
    const Reference reference (1, exponent, Reference::filterHalfBandPolyphaseIIR, true, false);
    design.stageLatency = reference.getLatencyInSamples();
    return design;
}

template OversamplerDesign<float> designOversampler<float> (std::size_t);
template OversamplerDesign<double> designOversampler<double> (std::size_t);
} // namespace brint::quorin47
