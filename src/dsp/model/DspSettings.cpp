#include "dsp/model/DspSettings.h"

#include <algorithm>
#include <cmath>

namespace brint::quorin47
{
namespace
{
double clampOrReplace (double value, double low, double high, double replacement)
{
    return std::isfinite (value) ? std::clamp (value, low, high) : replacement;
}
} // namespace

// The model's own limits are wider than the parameters' on purpose (drive -18..18 dB against the
// parameter's -12..12, operating level -24..-12 dBFS against its -20..-16 choices): they only keep
// the solver within what it was designed for, whoever calls it; the tests and benchmarks drive the
// model beyond the parameters.
DspSettings DspSettings::sanitised() const
{
    return { clampOrReplace (operatingLevelDbfs, -24.0, -12.0, defaultOperatingLevelDbfs),
             clampOrReplace (driveDb, -18.0, 18.0, defaultDriveDb),
             clampOrReplace (dnaFraction, 0.0, 1.0, defaultDnaFraction), dnaSeed == 0 ? 1u : dnaSeed };
}
} // namespace brint::quorin47
