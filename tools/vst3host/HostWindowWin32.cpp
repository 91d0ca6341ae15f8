/*
 * Gives the host window its Win32 form: a visible top-level window whose client area is the asked
 * size, with a message loop that peeks and dispatches until the time is up. Native holds only the
 * window handle, which each method reads, and a null handle is what isOpen reports. Pictures are
 * copied from the window's screen device context through GDI as 24-bit bottom-up rows, and the
 * view's events need no run loop of the host's because Windows delivers them as messages.
 */
#include "HostWindow.h"

#include <pluginterfaces/gui/iplugview.h>

#include <windows.h>

#include <chrono>

namespace brint::quorin47::vst3host
{
namespace
{
// Every message goes to the default handling; the view's own windows get theirs through the
// dispatch in runEvents.
LRESULT CALLBACK windowProcedure (HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW (window, message, w, l);
}

// 24-bit rows, bottom-up: how GDI hands the pixels over.
BITMAPINFOHEADER bitmapHeader (int width, int height)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    return header;
}
} // namespace

// The handle stays null when CreateWindowW fails.
struct HostWindow::Native
{
    HWND window = nullptr;
};

HostWindow::HostWindow (int width, int height)
    : native (std::make_unique<Native>())
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW (nullptr);
    windowClass.lpszClassName = L"Quorin47HostWindow";
    windowClass.hCursor = LoadCursor (nullptr, IDC_ARROW);
    // A second instance registers the same class name again; that call fails, but the class from
    // the first call stays registered and CreateWindowW still finds it.
    RegisterClassW (&windowClass);
    RECT frame{ 0, 0, width, height };
    // Grows the rectangle by the caption and borders of the style, so the outer size passed on
    // leaves a client area of exactly width x height; for 800 x 600, left and top go negative and
    // right - left becomes the outer width.
    AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
    native->window = CreateWindowW (L"Quorin47HostWindow", L"Quorin47 Channel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                    windowClass.hInstance, nullptr);
}

HostWindow::~HostWindow()
{
    if (native->window != nullptr)
        DestroyWindow (native->window);
    // Dispatches the messages the destruction posts, for the window and the view's windows in it,
    // before the object is gone.
    runEvents (0.2);
}

void HostWindow::prepareDisplay()
{
    // Per-monitor DPI aware, as hosts of today are: the system draws nothing of ours stretched,
    // and the view sizes itself for the monitor it is on. Looked up at run time: the call exists
    // from Windows 10 1703 on.
    using SetContext = BOOL (WINAPI*) (HANDLE);
    const auto setContext = reinterpret_cast<SetContext> (
        reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"user32.dll"), "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, without the header version that names it.
    const auto perMonitorAwareV2 = reinterpret_cast<HANDLE> (static_cast<INT_PTR> (-4));
    // Falls back to system-wide DPI awareness when the call is missing or refuses.
    if (setContext == nullptr || ! setContext (perMonitorAwareV2))
        SetProcessDPIAware();
}

bool HostWindow::isOpen() const
{
    return native->window != nullptr;
}
void* HostWindow::parent() const
{
    return native->window;
}
Steinberg::FIDString HostWindow::platformType() const
{
    return Steinberg::kPlatformTypeHWND;
}

void HostWindow::setClientSize (int width, int height)
{
    RECT frame{ 0, 0, width, height };
    AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
    // The flags keep the window where it is, in its place in the stacking order and without taking
    // focus; only the size changes.
    SetWindowPos (native->window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void HostWindow::clientSize (int& width, int& height) const
{
    RECT client{};
    GetClientRect (native->window, &client);
    width = static_cast<int> (client.right - client.left);
    height = static_cast<int> (client.bottom - client.top);
}

// What the window shows on screen, copied through GDI.
Picture HostWindow::capture() const
{
    Picture picture;
    clientSize (picture.width, picture.height);
    // A client area of zero size gives an empty picture without touching GDI.
    if (picture.width <= 0 || picture.height <= 0)
        return picture;
    HDC screen = GetDC (native->window);
    HDC memory = CreateCompatibleDC (screen);
    HBITMAP bitmap = CreateCompatibleBitmap (screen, picture.width, picture.height);
    auto* previous = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, picture.width, picture.height, screen, 0, 0, SRCCOPY);
    // The bitmap is selected out again first: GetDIBits requires that it not be selected into a
    // device context.
    SelectObject (memory, previous);

    auto header = bitmapHeader (picture.width, picture.height);
    // GetDIBits writes each row padded to a multiple of four bytes; the buffer takes Picture's
    // rowBytes per row.
    picture.pixels.resize (picture.rowBytes() * static_cast<size_t> (picture.height));
    GetDIBits (memory, bitmap, 0, static_cast<UINT> (picture.height), picture.pixels.data(),
               reinterpret_cast<BITMAPINFO*> (&header), DIB_RGB_COLORS);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (native->window, screen);
    return picture;
}

void HostWindow::runEvents (double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    // The body runs at least once, so seconds of 0 dispatches what is pending and returns; with
    // 0.01 it makes about two passes, sleeping 5 ms between them.
    do
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
        if (seconds > 0.0)
            Sleep (5);
    } while (std::chrono::steady_clock::now() < end);
}

// Windows runs the view's events through the window's own messages: no run loop to hand over.
Steinberg::FUnknown* HostWindow::frameInterface (const Steinberg::TUID)
{
    return nullptr;
}

void HostWindow::movePointerAway()
{
    // The last pixel of the primary screen, one less than its width and height.
    SetCursorPos (GetSystemMetrics (SM_CXSCREEN) - 1, GetSystemMetrics (SM_CYSCREEN) - 1);
}

double processCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes (GetCurrentProcess(), &created, &exited, &kernel, &user);
    // A FILETIME counts 100-nanosecond units in two 32-bit halves; joined and multiplied by 1e-7
    // they give seconds, so 15,000,000 units are 1.5 s.
    const auto seconds = [] (FILETIME t)
    { return static_cast<double> ((static_cast<ULONGLONG> (t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1.0e-7; };
    return seconds (kernel) + seconds (user);
}
} // namespace brint::quorin47::vst3host
