#pragma once

namespace brint::quorin47
{
#if QUORIN47_REALTIME_SANITIZER
extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();

// Marks the code it spans as real-time for RealtimeSanitizer: an allocation, a lock or a system
// call that may block, made inside it on any path, ends the process with a report. Only the
// sanitizer's build variant has it; everywhere else it is nothing.
struct RealtimeScope
{
    RealtimeScope() { __rtsan_realtime_enter(); }
    ~RealtimeScope() { __rtsan_realtime_exit(); }
    RealtimeScope (const RealtimeScope&) = delete;
    RealtimeScope& operator= (const RealtimeScope&) = delete;
};
#else
struct RealtimeScope
{
};
#endif
} // namespace brint::quorin47
