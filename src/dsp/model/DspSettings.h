#pragma once

#include "dsp/Nonblocking.h"

#include <cstdint>

namespace brint::quorin47
{
// What the audio path hands the amplifier model once per host block. The defaults are the
// parameters' (core/ParameterTable.h; core/ChannelProcessorAudio.cpp checks at compile time that
// they agree); the model knows no parameters, so they stand here too.
struct DspSettings
{
    static constexpr double defaultOperatingLevelDbfs = -18.0, defaultDriveDb = 0.0, defaultDnaFraction = 0.35;

    double operatingLevelDbfs = defaultOperatingLevelDbfs; // nominal digital operating level
    double driveDb = defaultDriveDb;
    double dnaFraction = defaultDnaFraction; // Channel DNA amount, 0..1
    std::uint32_t dnaSeed = 1;

    // Clamps every field into the model's own (wider than the parameters') ranges; a value that
    // is not finite takes the default above, and seed 0 becomes 1.
    DspSettings sanitised() const QUORIN47_NONBLOCKING;

    bool operator== (const DspSettings&) const = default;
};
} // namespace brint::quorin47
