#pragma once

#include "dsp/Nonblocking.h"

#include "dsp/model/ComponentTolerances.h"
#include "dsp/model/DriverSolver.h"
#include "dsp/model/OnePoleFilter.h"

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
    // Derived from the three above by build().
    DriverConstants driver = DriverConstants::of (nominalHeadroom, defaultDriveCoefficient, nominalAsymmetry);

    // A stage with the given tolerances at a sample rate, with zero filter memories.
    static CurrentDriverStage build (const ComponentTolerances& tolerances, double sampleRate) QUORIN47_NONBLOCKING;

    // One sample through the stage: the plain form, which the model's runs of samples match bit
    // for bit (the tests hold them to it).
    double step (double x)
    {
        const double v = inputLowPass.step (x);
        const double w = solveDriver (v, driver);
        return outputDcBlock.step (w);
    }

    void copyMemoryFrom (const CurrentDriverStage& other)
    {
        inputLowPass.copyMemoryFrom (other.inputLowPass);
        outputDcBlock.copyMemoryFrom (other.outputDcBlock);
    }
};
} // namespace brint::quorin47
