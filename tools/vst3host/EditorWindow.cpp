#include "EditorWindow.h"

#include <pluginterfaces/gui/iplugview.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace brint::quorin47::vst3host
{
namespace
{
using namespace Steinberg;

LRESULT CALLBACK windowProcedure (HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW (window, message, w, l);
}

void pumpMessages (double seconds)
{
    const auto end = GetTickCount64() + static_cast<ULONGLONG> (seconds * 1000.0);
    while (GetTickCount64() < end)
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
        Sleep (10);
    }
}

// What the window shows on screen, copied through GDI into a 24-bit bottom-up BMP file.
bool saveBitmap (HWND window, const std::string& path)
{
    RECT area{};
    GetClientRect (window, &area);
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC (window);
    HDC memory = CreateCompatibleDC (screen);
    HBITMAP bitmap = CreateCompatibleBitmap (screen, width, height);
    auto* previous = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject (memory, previous);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const auto rowBytes = static_cast<size_t> ((width * 3 + 3) & ~3);
    std::vector<char> pixels (rowBytes * static_cast<size_t> (height));
    GetDIBits (memory, bitmap, 0, static_cast<UINT> (height), pixels.data(), reinterpret_cast<BITMAPINFO*> (&header),
               DIB_RGB_COLORS);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (window, screen);

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = static_cast<DWORD> (file.bfOffBits + pixels.size());
    std::ofstream out (path, std::ios::binary);
    out.write (reinterpret_cast<const char*> (&file), sizeof file);
    out.write (reinterpret_cast<const char*> (&header), sizeof header);
    out.write (pixels.data(), static_cast<std::streamsize> (pixels.size()));
    return static_cast<bool> (out);
}
} // namespace

int showEditor (ChannelInstance& channel, double seconds, const std::string& bitmapPath, bool close)
{
    IPlugView* view = channel.editController().createView (Vst::ViewType::kEditor);
    if (view == nullptr)
    {
        std::printf ("editor none\n");
        return 1;
    }
    std::printf ("editor created, HWND supported %d\n",
                 view->isPlatformTypeSupported (kPlatformTypeHWND) == kResultTrue);
    ViewRect size{};
    view->getSize (&size);
    std::printf ("editor size %d x %d\n", size.getWidth(), size.getHeight());

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW (nullptr);
    windowClass.lpszClassName = L"Quorin47HostWindow";
    windowClass.hCursor = LoadCursor (nullptr, IDC_ARROW);
    RegisterClassW (&windowClass);
    RECT frame{ 0, 0, size.getWidth(), size.getHeight() };
    AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowW (L"Quorin47HostWindow", L"Quorin47 Channel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
    const auto attached = view->attached (window, kPlatformTypeHWND);
    std::printf ("editor attached %d\n", attached == kResultOk);
    std::fflush (stdout);
    pumpMessages (seconds);
    if (! bitmapPath.empty())
        std::printf ("editor picture %d\n", saveBitmap (window, bitmapPath));
    std::fflush (stdout);
    if (! close)
    {
        // Under Wine 8, JUCE's Direct2D editor never returns from removed(); end here instead.
        std::printf ("editor left open\n");
        std::fflush (stdout);
        TerminateProcess (GetCurrentProcess(), attached == kResultOk ? 0 : 1);
    }
    const auto removed = view->removed();
    std::printf ("editor removed %d\n", removed == kResultOk);
    std::fflush (stdout);
    view->release();
    std::printf ("editor released\n");
    std::fflush (stdout);
    DestroyWindow (window);
    pumpMessages (0.2);
    std::printf ("editor closed\n");
    return attached == kResultOk && removed == kResultOk ? 0 : 1;
}
} // namespace brint::quorin47::vst3host
