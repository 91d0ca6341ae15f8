/*
 * Replaces the program's global operator new and delete and pthread_mutex_lock with versions that
 * bump thread-local counters while the calling thread is probing, then forward to malloc,
 * aligned_alloc, free or the next pthread_mutex_lock. A RealtimeProbe's constructor zeroes the
 * counters and raises the flag, its destructor lowers it, and its getters read the counts. Because
 * every counter is thread_local, work done on other threads is never counted, and each probe sees
 * only its own thread.
 */
#include "support/RealtimeProbe.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

namespace
{
// Per thread, so a probe on one thread leaves allocations on other threads uncounted.
thread_local bool probing = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t lockCount = 0;
thread_local std::size_t deallocationCount = 0;

void release (void* p) noexcept
{
    // Deleting a null pointer is not counted, so it cannot unbalance allocations against
    // deallocations.
    if (probing && p != nullptr)
        ++deallocationCount;
    std::free (p);
}

void* allocate (std::size_t size)
{
    if (probing)
        ++allocationCount;
    // A zero-size request asks malloc for one byte, so new of size 0 returns a distinct pointer
    // instead of throwing on a null result.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (probing)
        ++allocationCount;
    const auto a = static_cast<std::size_t> (alignment);
    // aligned_alloc needs the size to be a multiple of the alignment: 10 bytes at alignment 16
    // becomes 16.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn a failed allocation into nullptr instead of bad_alloc.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete[] (void* p) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}

// Every mutex lock in the program passes through here (the executable's definition wins over
// the C library's), so a lock taken on the audio path is counted.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // Looked up once, on the first call, to reach the C library's lock that this definition hides.
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (probing)
        ++lockCount;
    return next (mutex);
}

namespace brint::quorin47::testing
{
RealtimeProbe::RealtimeProbe()
{
    allocationCount = 0;
    deallocationCount = 0;
    lockCount = 0;
    // The counters are zeroed before the flag is raised, so each probe starts from zero; only the
    // constructing thread's counters are reset.
    probing = true;
}

RealtimeProbe::~RealtimeProbe()
{
    probing = false;
}

std::size_t RealtimeProbe::allocations() const
{
    return allocationCount;
}
std::size_t RealtimeProbe::deallocations() const
{
    return deallocationCount;
}
std::size_t RealtimeProbe::locks() const
{
    return lockCount;
}
} // namespace brint::quorin47::testing
