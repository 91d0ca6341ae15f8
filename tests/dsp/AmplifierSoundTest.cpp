// The model's sound against numbers derived independently by reference/amplifier_reference.py.
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <complex>

using namespace brint::quorin47;
using namespace brint::quorin47::testing;

namespace
{
constexpr double rate = 192000.0;

// Levels of harmonics 1..5 of a 1 kHz sine through a neutral (DNA 0) model: the fundamental in
// dBFS, the others in dB below it. Settles for 0.25 s, then analyses 100 whole periods.
std::array<double, 5> harmonicLevels (double amplitude, double driveDb)
{
    AmplifierBModel model;
    model.prepare (rate, settingsWith (-18.0, driveDb, 0.0, 1));
    const std::size_t settle = 48000, period = 192, length = 100 * period;
    StereoBuffer<double> buffer (settle + length);
    buffer.fillSine (1000.0, amplitude, rate);
    model.process (buffer.pointers, 1, static_cast<int> (buffer.left.size()));

    std::array<double, 5> levels{};
    for (std::size_t h = 1; h <= 5; ++h)
    {
        std::complex<double> sum;
        for (std::size_t k = 0; k < length; ++k)
        {
            const double phase =
                -2.0 * std::numbers::pi * static_cast<double> (h) * 1000.0 * static_cast<double> (settle + k) / rate;
            sum += buffer.left[settle + k] * std::polar (1.0, phase);
        }
        levels[h - 1] = 2.0 * std::abs (sum) / static_cast<double> (length);
    }
    std::array<double, 5> decibels{};
    decibels[0] = 20.0 * std::log10 (levels[0]);
    for (std::size_t h = 1; h < 5; ++h)
        decibels[h] = 20.0 * std::log10 (levels[h] / levels[0]);
    return decibels;
}

void expectLevels (const std::array<double, 5>& measured, const std::array<double, 5>& reference)
{
    for (std::size_t h = 0; h < 5; ++h)
    {
        // The deepest harmonics sit near -150 dB, where a few ulps of difference show.
        const double tolerance = reference[h] > -120.0 ? 0.01 : 0.5;
        EXPECT_NEAR (measured[h], reference[h], tolerance) << "harmonic " << h + 1;
    }
}
} // namespace

TEST (AmplifierSound, SmallSignalGainIsUnityAtZeroDrive)
{
    const auto levels = harmonicLevels (0.001, 0.0);
    EXPECT_NEAR (levels[0] - 20.0 * std::log10 (0.001), -0.000614, 0.0001);
}

TEST (AmplifierSound, HarmonicsAtTheOperatingLevel)
{
    const double operatingLevel = std::pow (10.0, -18.0 / 20.0);
    expectLevels (harmonicLevels (operatingLevel, 0.0), { -18.0006, -71.730, -136.199, -134.956, -154.423 });
}

TEST (AmplifierSound, HarmonicsAtTwelveDecibelsOfDrive)
{
    const double operatingLevel = std::pow (10.0, -18.0 / 20.0);
    const auto levels = harmonicLevels (operatingLevel, 12.0);
    expectLevels (levels, { -18.0006, -60.071, -115.942, -99.667, -140.411 });
    // Drive adds saturation, not level.
    EXPECT_NEAR (levels[0], -18.0, 0.01);
}

TEST (AmplifierSound, DcBlockerCornerNearTwoPointSixEightHertz)
{
    // Magnitude of the neutral stage's DC blocker at its corner: -3.0103 dB by the reference.
    for (const double fs : { 48000.0, 192000.0 })
    {
        auto stage = CoefficientBank::build (1, 0.0, fs).stages[0].outputDcBlock;
        const double corner = CurrentDriverStage::nominalDcBlockHz;
        const auto periods = 4.0, settlePeriods = 4.0;
        const auto total = static_cast<std::size_t> ((periods + settlePeriods) / corner * fs);
        const auto settle = static_cast<std::size_t> (settlePeriods / corner * fs);
        std::complex<double> in, out;
        for (std::size_t i = 0; i < total; ++i)
        {
            const double phase = 2.0 * std::numbers::pi * corner * static_cast<double> (i) / fs;
            const double y = stage.step (std::sin (phase));
            if (i >= settle)
            {
                in += std::sin (phase) * std::polar (1.0, -phase);
                out += y * std::polar (1.0, -phase);
            }
        }
        EXPECT_NEAR (20.0 * std::log10 (std::abs (out) / std::abs (in)), -3.0103, 0.01) << fs;
    }
}
