#include "EditorWindow.h"
#include "HostWindow.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace brint::quorin47::vst3host
{
namespace
{
using namespace Steinberg;
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Runs the window's events until the test holds, for at most the given time; the time taken, or
// a negative number when it never held.
template <typename Test>
double waitFor (HostWindow& window, double limitMs, Test&& test)
{
    const auto start = Clock::now();
    while (millisecondsSince (start) <= limitMs)
    {
        window.runEvents (0.0);
        if (test())
            return millisecondsSince (start);
        window.runEvents (0.01);
    }
    return -1.0;
}

bool moveParameter (ChannelInstance& channel, const EditorRun& run)
{
    for (const auto& p : channel.parameters())
        if (p.title == run.parameterTitle)
            return channel.editController().setParamNormalized (p.id, run.parameterValue) == kResultOk;
    std::printf ("editor has no parameter titled %s\n", run.parameterTitle.c_str());
    return false;
}

// The host window as the view's frame: a resize the view asks for resizes the window's client
// area, then the view hears its new size. On Linux it hands the view the host's run loop.
class HostFrame final : public IPlugFrame
{
public:
    explicit HostFrame (HostWindow& w)
        : window (w)
    {
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        std::printf ("editor asks for %d x %d\n", newSize->getWidth(), newSize->getHeight());
        window.setClientSize (newSize->getWidth(), newSize->getHeight());
        return view->onSize (newSize);
    }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override
    {
        if (FUnknownPrivate::iidEqual (wanted, IPlugFrame::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
        {
            *object = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        *object = window.frameInterface (wanted);
        return *object != nullptr ? kResultOk : kNoInterface;
    }
    // Lives on the host's stack for as long as any view holds it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    HostWindow& window;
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
    std::unique_ptr<HostWindow> window;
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
            window = std::make_unique<HostWindow> (size.getWidth(), size.getHeight());
            if (! window->isOpen())
            {
                std::printf ("editor has no window: no display\n");
                view->release();
                return 1;
            }
            std::printf ("editor created, %s supported %d\n", window->platformType(),
                         view->isPlatformTypeSupported (window->platformType()) == kResultTrue);
            std::printf ("editor size %d x %d\n", size.getWidth(), size.getHeight());
            window->movePointerAway();
        }
        HostFrame frame (*window);
        view->setFrame (&frame);
        if (run.scaleFactor > 0.0 && run.scaleBeforeAttaching)
            sendScaleFactor (*view, run.scaleFactor);
        const auto attached = view->attached (window->parent(), window->platformType()) == kResultOk;
        if (run.scaleFactor > 0.0 && ! run.scaleBeforeAttaching)
            sendScaleFactor (*view, run.scaleFactor);
        const auto drawnAfter =
            waitFor (*window, patienceMs, [&] { return window->capture().shareNotBlack() > drawnShare; });
        std::printf ("editor cycle %d attached %d drawn after %.0f ms (not black %.1f %%)\n", cycle, attached ? 1 : 0,
                     drawnAfter, 100.0 * window->capture().shareNotBlack());
        allWorked = allWorked && attached && drawnAfter >= 0.0;
        std::fflush (stdout);
        if (run.rescaleFactor > 0.0)
            sendScaleFactor (*view, run.rescaleFactor);

        if (cycle == 1)
        {
            // The picture is taken once the editor fills the window and has stopped changing for
            // the settle time (after a new factor the window grows before the view draws into the
            // new area, and the status line fills in on the editor's first timer tick: a busy
            // machine may delay either).
            const auto settledAfter = waitFor (*window, patienceMs,
                                               [&]
                                               {
                                                   const auto before = window->capture().pixels;
                                                   window->runEvents (run.settleSeconds);
                                                   const auto after = window->capture();
                                                   return after.pixels == before && after.shareNotBlack() > drawnShare;
                                               });
            std::printf ("editor settled after %.0f ms\n", settledAfter);
            // What the view and the window it sits in measure once settled (past the view's own
            // half-second check of the window's scale).
            ViewRect viewSize{};
            view->getSize (&viewSize);
            int width = 0, height = 0;
            window->clientSize (width, height);
            std::printf ("editor view %d x %d in a window of %d x %d\n", viewSize.getWidth(), viewSize.getHeight(),
                         width, height);
            if (! run.bitmapPath.empty())
                std::printf ("editor picture %d\n", window->capture().save (run.bitmapPath));
            if (run.idleSeconds > 0.0)
            {
                const auto before = processCpuSeconds();
                window->runEvents (run.idleSeconds);
                std::printf ("editor idle cpu %.2f %% of a core\n",
                             100.0 * (processCpuSeconds() - before) / run.idleSeconds);
            }
            if (! run.parameterTitle.empty())
            {
                const auto shown = window->capture().pixels;
                const auto moved = moveParameter (channel, run);
                const auto shownAfter =
                    waitFor (*window, patienceMs, [&] { return window->capture().pixels != shown; });
                std::printf ("editor shows the parameter after %.0f ms\n", moved ? shownAfter : -1.0);
                allWorked = allWorked && moved && shownAfter >= 0.0;
            }
            std::fflush (stdout);
        }

        const auto start = Clock::now();
        const auto removed = view->removed() == kResultOk;
        const auto removedAfter = millisecondsSince (start);
        view->setFrame (nullptr);
        view->release();
        std::printf ("editor cycle %d removed %d after %.0f ms\n", cycle, removed ? 1 : 0, removedAfter);
        std::fflush (stdout);
        allWorked = allWorked && removed;
    }
    window.reset();
    std::printf ("editor closed\n");
    return allWorked ? 0 : 1;
}
} // namespace brint::quorin47::vst3host
