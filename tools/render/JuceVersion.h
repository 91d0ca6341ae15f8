#pragma once

#include <juce_core/juce_core.h>

// The offline host builds against Debian's JUCE 8.0.6 and upstream JUCE 8.0.12; a few APIs
// changed between them (JUCE 8.0.9 deprecated raw-pointer ownership in two places we use).
#define QUORIN47_JUCE_AT_LEAST(major, minor, build)                                                                    \
    ((JUCE_MAJOR_VERSION * 10000 + JUCE_MINOR_VERSION * 100 + JUCE_BUILDNUMBER) >=                                     \
     ((major)*10000 + (minor)*100 + (build)))
