#pragma once

#include "ChannelInstance.h"

#include <string>

namespace brint::quorin47::vst3host
{
struct EditorRun
{
    int cycles = 1;                   // times the editor is opened and closed again in one host window
    double settleSeconds = 1.0;       // messages run after it first draws, before the picture
    std::string bitmapPath;           // what the window shows then, as a BMP file (none when empty)
    std::string parameterTitle;       // a parameter the host moves while the editor is open...
    double parameterValue = 1.0;      // ...to this normalised value
    double idleSeconds = 0.0;         // how long the open editor's CPU time is measured
    double scaleFactor = 0.0;         // a content scale factor sent to the view (none when 0)...
    bool scaleBeforeAttaching = true; // ...before attached(), or after it
    double rescaleFactor = 0.0;       // another sent once the editor has drawn (a move to another screen)
};

// Opens the controller's editor in a top-level window of the host's own, as often as asked, and
// reports each step on standard output: how soon the window shows the editor (most of it not
// black), how soon it shows a parameter the host moved, what it costs while idle, how long closing
// takes. The window is the view's frame: a resize the view asks for resizes it. Returns the process
// exit code: 0 when every step worked.
int showEditor (ChannelInstance& channel, const EditorRun& run);
} // namespace brint::quorin47::vst3host
