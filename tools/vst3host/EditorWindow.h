#pragma once

#include "ChannelInstance.h"

#include <string>

namespace brint::quorin47::vst3host
{
// Opens the controller's editor in a top-level window of its own, runs the window's messages for a
// while, saves what the window shows as a BMP file (when a path is given), then closes it again or,
// without close, ends the process at once. Prints each step; returns the process exit code.
int showEditor (ChannelInstance& channel, double seconds, const std::string& bitmapPath, bool close);
} // namespace brint::quorin47::vst3host
