#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <functional>
#include <vector>

namespace brint::quorin47::vst3host
{
// The run loop a Linux host hands its views (there is no system-wide one): they register the file
// descriptors they wait on and their timers, and the host's own thread calls them back, so that it
// is the view's message thread.
class LinuxRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    LinuxRunLoop() = default;
    ~LinuxRunLoop();
    LinuxRunLoop (const LinuxRunLoop&) = delete;
    LinuxRunLoop& operator= (const LinuxRunLoop&) = delete;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** object) override;
    // Owned by the host window, which outlives every view it holds.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // For about this long (0: once, without waiting), waits until one of the registered descriptors
    // or the host's own (hostFd, whose events hostEvents takes) is ready or a timer falls due, and
    // calls the handlers.
    void run (double seconds, int hostFd, const std::function<void()>& hostEvents);

private:
    using Clock = std::chrono::steady_clock;
    struct Watch
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };

    bool watching (const Watch& watch) const;
    void runDueTimers();

    std::vector<Watch> watches;
    std::vector<Timer> timers;
};
} // namespace brint::quorin47::vst3host
