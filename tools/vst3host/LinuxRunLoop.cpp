#include "LinuxRunLoop.h"

#include <poll.h>

#include <algorithm>

namespace brint::quorin47::vst3host
{
using namespace Steinberg;

namespace
{
// Takes every entry of the handler out, giving back the references they held.
template <typename Entries, typename Handler>
tresult removeEntriesOf (Entries& entries, Handler* handler)
{
    const auto first =
        std::remove_if (entries.begin(), entries.end(), [handler] (const auto& e) { return e.handler == handler; });
    if (first == entries.end())
        return kInvalidArgument;
    std::for_each (first, entries.end(), [] (auto& e) { e.handler->release(); });
    entries.erase (first, entries.end());
    return kResultOk;
}
} // namespace

LinuxRunLoop::~LinuxRunLoop()
{
    // A view that never unregistered: its references go back all the same.
    for (auto& watch : watches)
        watch.handler->release();
    for (auto& timer : timers)
        timer.handler->release();
}

tresult PLUGIN_API LinuxRunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    handler->addRef();
    watches.push_back ({ handler, fd });
    return kResultOk;
}

tresult PLUGIN_API LinuxRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // One handler may watch several descriptors; it leaves all of them at once.
    return removeEntriesOf (watches, handler);
}

tresult PLUGIN_API LinuxRunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    const auto interval = std::chrono::milliseconds (milliseconds);
    timers.push_back ({ handler, interval, Clock::now() + interval });
    return kResultOk;
}

tresult PLUGIN_API LinuxRunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    return removeEntriesOf (timers, handler);
}

tresult PLUGIN_API LinuxRunLoop::queryInterface (const TUID wanted, void** object)
{
    if (FUnknownPrivate::iidEqual (wanted, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
    {
        *object = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

bool LinuxRunLoop::watching (const Watch& watch) const
{
    return std::any_of (watches.begin(), watches.end(),
                        [&watch] (const Watch& w) { return w.handler == watch.handler && w.fd == watch.fd; });
}

void LinuxRunLoop::runDueTimers()
{
    // A handler may register or unregister while it is called: work from a copy, and call only
    // those still registered.
    const auto now = Clock::now();
    const auto all = timers;
    for (const auto& timer : all)
    {
        if (timer.due > now)
            continue;
        const auto found = std::find_if (timers.begin(), timers.end(),
                                         [&timer] (const Timer& t) { return t.handler == timer.handler; });
        if (found == timers.end())
            continue;
        found->due = now + found->interval;
        found->handler->onTimer();
    }
}

void LinuxRunLoop::run (double seconds, int hostFd, const std::function<void()>& hostEvents)
{
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));
    do
    {
        runDueTimers();
        // Wait for the earliest of: the end, the next timer, and a short slice (a display
        // connection may hold events already read from its descriptor).
        auto wake = std::min (end, Clock::now() + std::chrono::milliseconds (10));
        for (const auto& timer : timers)
            wake = std::min (wake, timer.due);
        const auto waitMs =
            seconds <= 0.0
                ? 0
                : static_cast<int> (std::max<long long> (
                      0, std::chrono::duration_cast<std::chrono::milliseconds> (wake - Clock::now()).count()));

        std::vector<pollfd> ready{ { hostFd, POLLIN, 0 } };
        for (const auto& watch : watches)
            ready.push_back ({ watch.fd, POLLIN, 0 });
        const auto snapshot = watches;
        poll (ready.data(), ready.size(), waitMs);

        hostEvents();
        for (size_t i = 0; i < snapshot.size(); ++i)
            if ((ready[i + 1].revents & (POLLIN | POLLERR | POLLHUP)) != 0 && watching (snapshot[i]))
                snapshot[i].handler->onFDIsSet (snapshot[i].fd);
    } while (Clock::now() < end);
}
} // namespace brint::quorin47::vst3host
