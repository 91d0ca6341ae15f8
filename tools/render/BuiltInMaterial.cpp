/*
 * Generates test audio into one mono sequence of doubles by appending four segments in order: a 3
 * s sweep, a 2 s steady tone, a 2 s decaying 55 Hz tone and four half-second bursts. make then
 * copies that sequence into every channel of a float buffer.
 */
#include "BuiltInMaterial.h"

#include <numbers>

namespace brint::quorin47::render
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

double decibelsToGain (double decibels)
{
    return std::pow (10.0, decibels / 20.0);
}

// Logarithmic sweep from 20 Hz to 20 kHz at -12 dBFS.
void addSweep (std::vector<double>& out, double rate, double seconds)
{
    // k is ln(1000), about 6.91. It is the number of e-folds between the start and end
    // frequencies.
    const double f0 = 20.0, f1 = 20000.0, k = std::log (f1 / f0);
    const auto n = static_cast<size_t> (seconds * rate);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        // This is the integral of an instantaneous frequency of f0·e^(kt/T). The frequency is 20
        // Hz at t = 0 and reaches 20 kHz at t = T.
        const double phase = twoPi * f0 * seconds / k * (std::exp (k * t / seconds) - 1.0);
        out.push_back (decibelsToGain (-12.0) * std::sin (phase));
    }
}

void addTone (std::vector<double>& out, double rate, double seconds, double frequency, double level,
              double decayPerSecond)
{
    const auto n = static_cast<size_t> (seconds * rate);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        // A zero decay gives a steady sine. Each segment starts at phase zero.
        out.push_back (level * std::exp (-decayPerSecond * t) * std::sin (twoPi * frequency * t));
    }
}

// A kick-like body falling from 150 Hz to 50 Hz plus a short noise click, four hits.
void addBursts (std::vector<double>& out, double rate)
{
    // The fixed seed makes the clicks identical on every run.
    juce::Random noise (47);
    for (int hit = 0; hit < 4; ++hit)
    {
        const auto n = static_cast<size_t> (0.5 * rate);
        double phase = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double> (i) / rate;
            // The body frequency starts at 150 Hz and falls toward 50 Hz, being about 55 Hz after
            // 0.1 s.
            const double frequency = 50.0 + 100.0 * std::exp (-t * 30.0);
            // The phase is accumulated sample by sample because the frequency changes as it goes.
            // It restarts at zero for each hit.
            phase += twoPi * frequency / rate;
            const double body = 0.7 * std::exp (-t * 9.0) * std::sin (phase);
            const double click = 0.3 * std::exp (-t * 200.0) * (noise.nextDouble() * 2.0 - 1.0);
            out.push_back (body + click);
        }
    }
}
} // namespace

juce::AudioBuffer<float> BuiltInMaterial::make (double sampleRate, int channels)
{
    std::vector<double> mono;
    // The segments add up to 3 + 2 + 2 + 4 × 0.5 = 9 seconds, so reserving 10 seconds avoids
    // reallocation.
    mono.reserve (static_cast<size_t> (sampleRate * 10.0));
    addSweep (mono, sampleRate, sweepSeconds);
    addTone (mono, sampleRate, toneSeconds, toneFrequency, decibelsToGain (operatingLevelDbfs), 0.0);
    addTone (mono, sampleRate, 2.0, 55.0, decibelsToGain (-6.0), 1.5);
    addBursts (mono, sampleRate);

    juce::AudioBuffer<float> buffer (channels, static_cast<int> (mono.size()));
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, static_cast<float> (mono[static_cast<size_t> (i)]));
    return buffer;
}
} // namespace brint::quorin47::render
