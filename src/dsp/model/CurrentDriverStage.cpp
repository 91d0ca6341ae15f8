/*
 * Builds one channel's stage from its tolerances: scaled filter corners are kept within 0.01 Hz
 * and 0.45 of the rate, headroom and asymmetry follow the tolerances, and the driver constants
 * derive from them.
 */
#include "dsp/model/CurrentDriverStage.h"

#include <algorithm>

namespace brint::quorin47
{
CurrentDriverStage CurrentDriverStage::build (const ComponentTolerances& tolerances, double sampleRate)
{
    const double fs = std::max (sampleRate, 1.0);
    const double ceiling = 0.45 * fs;
    // At 48 kHz the ceiling is 21600 Hz, so the 105 kHz low-pass sits there.
    const auto limitCorner = [ceiling] (double corner)
    {
        if (corner > ceiling)
            return ceiling;
        return corner < 0.01 ? 0.01 : corner;
    };

    CurrentDriverStage stage;
    stage.inputLowPass.setCorner (limitCorner (nominalLowPassHz * tolerances.lowPassScale), fs);
    stage.outputDcBlock.setCorner (limitCorner (nominalDcBlockHz * tolerances.dcBlockScale), fs);
    stage.headroom = nominalHeadroom * tolerances.headroomScale;
    stage.driveCoefficient = defaultDriveCoefficient;
    stage.asymmetry = nominalAsymmetry + tolerances.asymmetryOffset;
    stage.driver = DriverConstants::of (stage.headroom, stage.driveCoefficient, stage.asymmetry);
    return stage;
}

} // namespace brint::quorin47
