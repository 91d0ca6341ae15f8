#include "EditorWindow.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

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
    do
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
        Sleep (5);
    } while (GetTickCount64() < end);
}

double millisecondsSince (ULONGLONG start)
{
    return static_cast<double> (GetTickCount64() - start);
}

// 24-bit rows, bottom-up: how GDI hands the pixels over and how a BMP file stores them.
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

// What the window shows on screen, copied through GDI.
struct Picture
{
    int width = 0, height = 0;
    std::vector<char> pixels;

    size_t rowBytes() const { return static_cast<size_t> ((width * 3 + 3) & ~3); }

    double shareNotBlack() const
    {
        size_t lit = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto* p = reinterpret_cast<const unsigned char*> (pixels.data()) +
                                static_cast<size_t> (y) * rowBytes() + static_cast<size_t> (x) * 3;
                lit += (p[0] > 8 || p[1] > 8 || p[2] > 8) ? 1u : 0u;
            }
        return width * height > 0 ? static_cast<double> (lit) / (width * height) : 0.0;
    }

    bool save (const std::string& path) const
    {
        const auto header = bitmapHeader (width, height);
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
};

Picture capture (HWND window)
{
    RECT area{};
    GetClientRect (window, &area);
    Picture picture;
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    if (picture.width <= 0 || picture.height <= 0)
        return picture;
    HDC screen = GetDC (window);
    HDC memory = CreateCompatibleDC (screen);
    HBITMAP bitmap = CreateCompatibleBitmap (screen, picture.width, picture.height);
    auto* previous = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, picture.width, picture.height, screen, 0, 0, SRCCOPY);
    SelectObject (memory, previous);

    auto header = bitmapHeader (picture.width, picture.height);
    picture.pixels.resize (picture.rowBytes() * static_cast<size_t> (picture.height));
    GetDIBits (memory, bitmap, 0, static_cast<UINT> (picture.height), picture.pixels.data(),
               reinterpret_cast<BITMAPINFO*> (&header), DIB_RGB_COLORS);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (window, screen);
    return picture;
}

// Runs the window's messages until the test holds, for at most the given time; the time taken, or
// a negative number when it never held.
template <typename Test>
double waitFor (double limitMs, Test&& test)
{
    const auto start = GetTickCount64();
    while (millisecondsSince (start) <= limitMs)
    {
        pumpMessages (0.0);
        if (test())
            return millisecondsSince (start);
        Sleep (10);
    }
    return -1.0;
}

double processCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes (GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [] (FILETIME t)
    { return static_cast<double> ((static_cast<ULONGLONG> (t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1.0e-7; };
    return seconds (kernel) + seconds (user);
}

bool moveParameter (ChannelInstance& channel, const EditorRun& run)
{
    for (const auto& p : channel.parameters())
        if (p.title == run.parameterTitle)
            return channel.editController().setParamNormalized (p.id, run.parameterValue) == kResultOk;
    std::printf ("editor has no parameter titled %s\n", run.parameterTitle.c_str());
    return false;
}

HWND createHostWindow (int width, int height)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW (nullptr);
    windowClass.lpszClassName = L"Quorin47HostWindow";
    windowClass.hCursor = LoadCursor (nullptr, IDC_ARROW);
    RegisterClassW (&windowClass);
    RECT frame{ 0, 0, width, height };
    AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowW (L"Quorin47HostWindow", L"Quorin47 Channel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                          frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance,
                          nullptr);
}

// Resizes a window so that its client area is the given size.
void setClientSize (HWND window, int width, int height)
{
    RECT frame{ 0, 0, width, height };
    AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos (window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The host window as the view's frame: a resize the view asks for resizes the window's client
// area, then the view hears its new size.
class HostFrame final : public IPlugFrame
{
public:
    explicit HostFrame (HWND w)
        : window (w)
    {
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        std::printf ("editor asks for %d x %d\n", newSize->getWidth(), newSize->getHeight());
        setClientSize (window, newSize->getWidth(), newSize->getHeight());
        return view->onSize (newSize);
    }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override
    {
        if (FUnknownPrivate::iidEqual (wanted, IPlugFrame::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
        {
            *object = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // Lives on the host's stack for as long as any view holds it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    HWND window;
};

bool sendScaleFactor (IPlugView& view, double factor)
{
    IPlugViewContentScaleSupport* scaling = nullptr;
    if (view.queryInterface (IPlugViewContentScaleSupport::iid, reinterpret_cast<void**> (&scaling)) != kResultOk ||
        scaling == nullptr)
        return false;
    const auto taken =
        scaling->setContentScaleFactor (static_cast<IPlugViewContentScaleSupport::ScaleFactor> (factor)) == kResultOk;
    scaling->release();
    std::printf ("editor scale %g %s\n", factor, taken ? "taken" : "refused");
    return taken;
}

// Most of the window lit: the editor has drawn (a window it never draws stays black).
constexpr double drawnShare = 0.9;

// How long the host waits for the window to draw or to show a change before it calls it a
// failure: generous, so that a busy machine never fails a run; the time taken is what it reports.
constexpr double patienceMs = 30000.0;
} // namespace

int showEditor (ChannelInstance& channel, const EditorRun& run)
{
    auto& controller = channel.editController();
    HWND window = nullptr;
    bool allWorked = true;
    for (int cycle = 1; cycle <= run.cycles; ++cycle)
    {
        IPlugView* view = controller.createView (Vst::ViewType::kEditor);
        if (view == nullptr)
        {
            std::printf ("editor none\n");
            return 1;
        }
        ViewRect size{};
        view->getSize (&size);
        if (cycle == 1)
        {
            std::printf ("editor created, HWND supported %d\n",
                         view->isPlatformTypeSupported (kPlatformTypeHWND) == kResultTrue);
            std::printf ("editor size %d x %d\n", size.getWidth(), size.getHeight());
            window = createHostWindow (size.getWidth(), size.getHeight());
            // The pointer to the far corner of the screen, away from the window (which opens at the
            // top left): a control under it would draw highlighted in the pictures.
            SetCursorPos (GetSystemMetrics (SM_CXSCREEN) - 1, GetSystemMetrics (SM_CYSCREEN) - 1);
        }
        HostFrame frame (window);
        view->setFrame (&frame);
        if (run.scaleFactor > 0.0 && run.scaleBeforeAttaching)
            sendScaleFactor (*view, run.scaleFactor);
        const auto attached = view->attached (window, kPlatformTypeHWND) == kResultOk;
        if (run.scaleFactor > 0.0 && ! run.scaleBeforeAttaching)
            sendScaleFactor (*view, run.scaleFactor);
        const auto drawnAfter = waitFor (patienceMs, [&] { return capture (window).shareNotBlack() > drawnShare; });
        std::printf ("editor cycle %d attached %d drawn after %.0f ms (not black %.1f %%)\n", cycle, attached ? 1 : 0,
                     drawnAfter, 100.0 * capture (window).shareNotBlack());
        allWorked = allWorked && attached && drawnAfter >= 0.0;
        std::fflush (stdout);
        if (run.rescaleFactor > 0.0)
            sendScaleFactor (*view, run.rescaleFactor);

        if (cycle == 1)
        {
            // The picture is taken once it has stopped changing for the settle time (the status
            // line fills in on the editor's first timer tick, which a busy machine may delay).
            const auto settledAfter = waitFor (patienceMs,
                                               [&]
                                               {
                                                   const auto before = capture (window).pixels;
                                                   pumpMessages (run.settleSeconds);
                                                   return capture (window).pixels == before;
                                               });
            std::printf ("editor settled after %.0f ms\n", settledAfter);
            // What the view and the window it sits in measure once settled (past the view's own
            // half-second check of the window's scale).
            ViewRect viewSize{};
            view->getSize (&viewSize);
            RECT client{};
            GetClientRect (window, &client);
            std::printf ("editor view %d x %d in a window of %d x %d\n", viewSize.getWidth(), viewSize.getHeight(),
                         static_cast<int> (client.right - client.left), static_cast<int> (client.bottom - client.top));
            if (! run.bitmapPath.empty())
                std::printf ("editor picture %d\n", capture (window).save (run.bitmapPath));
            if (run.idleSeconds > 0.0)
            {
                const auto before = processCpuSeconds();
                pumpMessages (run.idleSeconds);
                std::printf ("editor idle cpu %.2f %% of a core\n",
                             100.0 * (processCpuSeconds() - before) / run.idleSeconds);
            }
            if (! run.parameterTitle.empty())
            {
                const auto shown = capture (window).pixels;
                const auto moved = moveParameter (channel, run);
                const auto shownAfter = waitFor (patienceMs, [&] { return capture (window).pixels != shown; });
                std::printf ("editor shows the parameter after %.0f ms\n", moved ? shownAfter : -1.0);
                allWorked = allWorked && moved && shownAfter >= 0.0;
            }
            std::fflush (stdout);
        }

        const auto start = GetTickCount64();
        const auto removed = view->removed() == kResultOk;
        const auto removedAfter = millisecondsSince (start);
        view->setFrame (nullptr);
        view->release();
        std::printf ("editor cycle %d removed %d after %.0f ms\n", cycle, removed ? 1 : 0, removedAfter);
        std::fflush (stdout);
        allWorked = allWorked && removed;
    }
    DestroyWindow (window);
    pumpMessages (0.2);
    std::printf ("editor closed\n");
    return allWorked ? 0 : 1;
}
} // namespace brint::quorin47::vst3host
