#pragma once

#include "Picture.h"

#include <pluginterfaces/base/funknown.h>

#include <memory>

namespace brint::quorin47::vst3host
{
// The host's own top-level window that holds the editor's view, on this platform's window system
// (Win32, or X11 on Linux), and the loop that runs the window's and the view's events.
class HostWindow
{
public:
    // A window whose client area is width x height; isOpen() tells whether the system gave one.
    HostWindow (int width, int height);

    // Readies the process and the display for the views' windows, before the module opens any:
    // on Windows the process becomes per-monitor DPI aware; on a bare X server (Xvfb) the
    // window-manager atoms any desktop has are announced.
    static void prepareDisplay();
    ~HostWindow();

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    bool isOpen() const;
    // What IPlugView::attached() takes: the native window and its platform type.
    void* parent() const;
    Steinberg::FIDString platformType() const;

    void setClientSize (int width, int height);
    void clientSize (int& width, int& height) const;
    Picture capture() const;

    // Runs the window's events and the view's (its timers and file descriptors, on Linux) for about
    // this long; 0 runs what is pending.
    void runEvents (double seconds);
    // An interface of the host's that the view may ask its frame for (on Linux, the run loop),
    // with a reference added; nullptr when this platform has none.
    Steinberg::FUnknown* frameInterface (const Steinberg::TUID wanted);
    // The pointer to the far corner of the screen, away from the window (which opens at the top
    // left): a control under it would draw highlighted in the pictures.
    void movePointerAway();

private:
    struct Native;
    std::unique_ptr<Native> native;
};

// CPU time this process has used, in seconds.
double processCpuSeconds();
} // namespace brint::quorin47::vst3host
