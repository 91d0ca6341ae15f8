// The registry's platform operations on Windows: the kernel's named, page-file-backed mappings.
#include "registry/PlatformOperations.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace brint::quorin47
{
namespace
{
std::uint32_t currentProcessId()
{
    return static_cast<std::uint32_t> (GetCurrentProcessId());
}

bool currentProcessCreationTime (std::uint64_t& creationTime)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (! GetProcessTimes (GetCurrentProcess(), &created, &exited, &kernel, &user))
        return false;
    // The two halves of the FILETIME form one count of 100-nanosecond units since 1601.
    creationTime = (static_cast<std::uint64_t> (created.dwHighDateTime) << 32) | created.dwLowDateTime;
    return true;
}

void* createOrOpenSharedMemory (std::u16string_view name, std::size_t bytes, bool& alreadyExisted)
{
    const std::wstring wideName (name.begin(), name.end());
    // INVALID_HANDLE_VALUE asks for page-file backing. The size's high word is 0, so bytes must
    // fit in 32 bits.
    HANDLE handle = CreateFileMappingW (INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD> (bytes),
                                        wideName.c_str());
    // GetLastError is read only when a handle came back; ERROR_ALREADY_EXISTS means an existing
    // mapping was opened.
    alreadyExisted = handle != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    return handle;
}

void* mapView (void* handle, std::size_t bytes)
{
    // Maps the first bytes of the mapping with read and write access, or returns null on failure.
    return MapViewOfFile (static_cast<HANDLE> (handle), FILE_MAP_ALL_ACCESS, 0, 0, bytes);
}

void unmapView (void* view)
{
    UnmapViewOfFile (view);
}

void closeMapping (void* handle)
{
    // The named mapping ends once its last handle and view in the system are gone.
    CloseHandle (static_cast<HANDLE> (handle));
}

void yieldThread()
{
    SwitchToThread();
}
} // namespace

const PlatformOperations& systemPlatform()
{
    static constexpr PlatformOperations operations{
        currentProcessId, currentProcessCreationTime, createOrOpenSharedMemory, mapView, unmapView, closeMapping,
        yieldThread
    };
    return operations;
}
} // namespace brint::quorin47
