/*
 * Gives the host window its X11 form: a connection to the default display and a plain black window
 * mapped at the top left, waited for until it is viewable. Its events run through a LinuxRunLoop
 * that polls the connection's descriptor together with the descriptors and timers views register,
 * and frameInterface hands that same run loop to a view. Pictures are read back with XGetImage and
 * turned into the same bottom-up blue, green, red rows as on Windows. When no display opens,
 * display stays null: isOpen reports it and the destructor does nothing.
 */
#include "HostWindow.h"
#include "LinuxRunLoop.h"
#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <ctime>

namespace brint::quorin47::vst3host
{
namespace
{
// The position of a colour mask's lowest bit, to take that colour's byte out of a pixel.
int shiftOf (unsigned long mask)
{
    // Counts trailing zero bits: a mask of 0xff0000 gives 16, and 0 gives 0.
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0)
        mask >>= 1, ++shift;
    return shift;
}
} // namespace

struct HostWindow::Native
{
    Display* display = nullptr;
    Window window = 0;
    LinuxRunLoop runLoop;
};

HostWindow::HostWindow (int width, int height)
    : native (std::make_unique<Native>())
{
    auto& n = *native;
    n.display = XOpenDisplay (nullptr);
    // Without a display the window stays 0 and isOpen reports false.
    if (n.display == nullptr)
        return;
    const auto screen = DefaultScreen (n.display);
    // Black until the editor draws into it, as the pictures expect of a window never drawn.
    n.window = XCreateSimpleWindow (n.display, RootWindow (n.display, screen), 0, 0, static_cast<unsigned> (width),
                                    static_cast<unsigned> (height), 0, BlackPixel (n.display, screen),
                                    BlackPixel (n.display, screen));
    XStoreName (n.display, n.window, "Quorin47 Channel");
    // Only structure events are asked for; runEvents drains and drops them.
    XSelectInput (n.display, n.window, StructureNotifyMask);
    XMapWindow (n.display, n.window);
    // Sends the map request to the server before the wait below reads its state.
    XSync (n.display, False);
    // Mapped before any view is attached to it (within a generous limit: a busy display server).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    // Stops once the window is viewable, its attributes can no longer be read, or 30 s have
    // passed; each pass drains events for 10 ms.
    for (XWindowAttributes a{}; XGetWindowAttributes (n.display, n.window, &a) != 0 && a.map_state != IsViewable &&
                                std::chrono::steady_clock::now() < end;)
        runEvents (0.01);
}

HostWindow::~HostWindow()
{
    if (native->display == nullptr)
        return;
    // The window goes before the connection that owns it.
    XDestroyWindow (native->display, native->window);
    XCloseDisplay (native->display);
}

void HostWindow::prepareDisplay()
{
    hosting::announceWindowManagerAtoms();
}

bool HostWindow::isOpen() const
{
    return native->display != nullptr;
}

void* HostWindow::parent() const
{
    // A Window is an integer ID; the view takes it through the pointer, as the embed-window
    // platform type expects.
    return reinterpret_cast<void*> (native->window);
}

Steinberg::FIDString HostWindow::platformType() const
{
    return Steinberg::kPlatformTypeX11EmbedWindowID;
}

void HostWindow::setClientSize (int width, int height)
{
    XResizeWindow (native->display, native->window, static_cast<unsigned> (width), static_cast<unsigned> (height));
    // Reaches the server before resizeView tells the view its new size.
    XSync (native->display, False);
}

void HostWindow::clientSize (int& width, int& height) const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes (native->display, native->window, &attributes);
    width = attributes.width;
    height = attributes.height;
}

// What the window shows on screen, the view's window inside it included.
Picture HostWindow::capture() const
{
    Picture picture;
    clientSize (picture.width, picture.height);
    if (picture.width <= 0 || picture.height <= 0)
        return picture;
    auto* image = XGetImage (native->display, native->window, 0, 0, static_cast<unsigned> (picture.width),
                             static_cast<unsigned> (picture.height), AllPlanes, ZPixmap);
    // Zero-filled first, so a failed XGetImage still gives a black picture of the right size.
    picture.pixels.assign (picture.rowBytes() * static_cast<size_t> (picture.height), 0);
    if (image == nullptr)
        return picture;
    const int red = shiftOf (image->red_mask), green = shiftOf (image->green_mask), blue = shiftOf (image->blue_mask);
    for (int y = 0; y < picture.height; ++y)
    {
        // Rows go in bottom-up, like GDI's: y 0 lands in the last row.
        auto* row = picture.pixels.data() + static_cast<size_t> (picture.height - 1 - y) * picture.rowBytes();
        for (int x = 0; x < picture.width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            // Each byte is masked and shifted down; with masks 0xff0000, 0xff00 and 0xff, pixel
            // 0x336699 gives blue 0x99, green 0x66 and red 0x33.
            row[x * 3] = static_cast<char> ((pixel & image->blue_mask) >> blue);
            row[x * 3 + 1] = static_cast<char> ((pixel & image->green_mask) >> green);
            row[x * 3 + 2] = static_cast<char> ((pixel & image->red_mask) >> red);
        }
    }
    XDestroyImage (image);
    return picture;
}

void HostWindow::runEvents (double seconds)
{
    auto* display = native->display;
    // The connection's descriptor wakes the poll on X traffic, and the callback empties the queue,
    // XPending reading what has arrived.
    native->runLoop.run (seconds, ConnectionNumber (display),
                         [display]
                         {
                             while (XPending (display) > 0)
                             {
                                 XEvent event;
                                 XNextEvent (display, &event);
                             }
                         });
}

Steinberg::FUnknown* HostWindow::frameInterface (const Steinberg::TUID wanted)
{
    void* found = nullptr;
    // Sets found to the run loop for IRunLoop or FUnknown, and to nullptr for any other interface.
    native->runLoop.queryInterface (wanted, &found);
    return static_cast<Steinberg::Linux::IRunLoop*> (found);
}

void HostWindow::movePointerAway()
{
    const auto screen = DefaultScreen (native->display);
    // The last pixel of the default screen, far from the window at the top left.
    XWarpPointer (native->display, None, RootWindow (native->display, screen), 0, 0, 0, 0,
                  DisplayWidth (native->display, screen) - 1, DisplayHeight (native->display, screen) - 1);
    XSync (native->display, False);
}

double processCpuSeconds()
{
    timespec t{};
    // Counts the CPU time of all the process's threads; 2 s and 500,000,000 ns give 2.5.
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}
} // namespace brint::quorin47::vst3host
