#pragma once

#include "dsp/ComponentTolerances.h"
#include "dsp/OnePoleFilter.h"

namespace brint::quorin47
{
// One channel of the current-driver amplifier: ultrasonic low-pass, saturating driver, DC blocker.
struct CurrentDriverStage
{
    static constexpr double nominalHeadroom = 19.242494990106778;
    static constexpr double nominalAsymmetry = 0.01;
    static constexpr double nominalLowPassHz = 105000.0;
    static constexpr double nominalDcBlockHz = 2.679376146328204;
    static constexpr double defaultDriveCoefficient = 0.02;

    OnePoleFilter inputLowPass;
    OnePoleFilter outputDcBlock{ true };
    double headroom = nominalHeadroom;
    double asymmetry = nominalAsymmetry;
    double driveCoefficient = defaultDriveCoefficient;

    // A stage with the given tolerances at a sample rate, with zero filter memories.
    static CurrentDriverStage build (const ComponentTolerances& tolerances, double sampleRate);

    double step (double x);

    void copyMemoryFrom (const CurrentDriverStage& other)
    {
        inputLowPass.copyMemoryFrom (other.inputLowPass);
        outputDcBlock.copyMemoryFrom (other.outputDcBlock);
    }
};

// Solves y + B * N(y / B) = x for the driver's output y, with
// N(D) = g * (sinh(f D) - f D) / sinh(f) - d D^2 / (1 + D^2), by at most six bounded Newton steps.
// The result never exceeds 1.5 B in magnitude; a non-finite input counts as 0.
double solveDriver (double x, double headroom, double driveCoefficient, double asymmetry);
} // namespace brint::quorin47
