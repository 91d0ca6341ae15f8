/*
 * Makes sure the X server has the window-manager atoms before the framework connects. It opens its
 * own display connection once and interns each listed name.
 */
#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace brint::quorin47::hosting
{
bool announceWindowManagerAtoms()
{
    // The static local runs the lambda only on the first call. Later calls return the cached
    // result.
    static const bool announced = []
    {
        const char* names[] = { "WM_PROTOCOLS",
                                "WM_TAKE_FOCUS",
                                "WM_DELETE_WINDOW",
                                "WM_CHANGE_STATE",
                                "WM_STATE",
                                "_NET_WM_PING",
                                "_NET_WM_WINDOW_TYPE",
                                "_NET_WM_WINDOW_TYPE_NORMAL",
                                "_NET_WM_WINDOW_TYPE_COMBO",
                                "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN",
                                "_NET_WM_STATE_FULLSCREEN",
                                "_NET_FRAME_EXTENTS",
                                "_NET_WM_ALLOWED_ACTIONS",
                                "_NET_WM_MOVERESIZE",
                                "_NET_WORKAREA",
                                "_MOTIF_WM_HINTS" };
        const char* displayName = std::getenv ("DISPLAY");
        if (displayName == nullptr || *displayName == 0)
            return false;
        // The DISPLAY check before this call makes the function return false at once when no
        // display is named.
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        for (const auto* name : names)
            XInternAtom (display, name, False);
        return true; // the connection stays open on purpose
    }();
    return announced;
}
} // namespace brint::quorin47::hosting
