// Included first in every file of the plug-in for the MinGW cross build: what JUCE expects from
// MSVC's headers and Debian's mingw-w64 headers do not give in the same way.
#pragma once

#ifdef __cplusplus
#include <cstring>
#endif
#include <intrin.h>
