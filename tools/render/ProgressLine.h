#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <unistd.h>

namespace brint::quorin47::render
{
// A progress line on the terminal, rewritten in place; nothing when standard error is not a
// terminal, so logs and pipes stay clean.
struct ProgressLine
{
    bool terminal = isatty (fileno (stderr)) != 0;

    void show (const juce::String& what, double share) const
    {
        if (terminal)
            std::fprintf (stderr, "\r  %-40s %3d%%", what.toRawUTF8(), juce::roundToInt (share * 100.0));
    }
    void done() const
    {
        if (terminal)
            std::fprintf (stderr, "\r%60s\r", "");
    }
};
} // namespace brint::quorin47::render
