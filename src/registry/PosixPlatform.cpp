// The registry's platform operations on POSIX systems: a shared-memory object per process.
// The object's name is visible to other processes, so it is created exclusively with mode 0600,
// an existing one is used only when it is ours and exactly the registry's size, and the name is
// removed when the last module of the process detaches (and, for processes that ended without
// detaching, when a later process creates its own block).
#include "registry/PlatformOperations.h"
#include "registry/RegistryName.h"
#include "registry/RegistryTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

namespace brint::quorin47
{
namespace
{
constexpr char kPosixPrefix[] = "Brint.Quorin47.CurrentSummingEngine.";

struct PosixMapping
{
    int fd = -1;
};

std::string toPosixName (std::u16string_view name)
{
    // Drop the Windows namespace prefix "Local\"; the rest is ASCII.
    constexpr std::u16string_view windowsPrefix = u"Local\\";
    if (name.substr (0, windowsPrefix.size()) == windowsPrefix)
        name.remove_prefix (windowsPrefix.size());
    std::string out = "/";
    for (const char16_t c : name)
        out.push_back (c < 0x80 ? static_cast<char> (c) : '_');
    return out;
}

// The process's start in clock ticks since boot, from the kernel's record (field 22 of stat).
bool processStartTicks (long pid, std::uint64_t& ticks)
{
    std::ifstream file ("/proc/" + std::to_string (pid) + "/stat");
    std::string content;
    if (! std::getline (file, content))
        return false;
    const auto close = content.rfind (')'); // the command name may hold spaces
    if (close == std::string::npos)
        return false;
    std::istringstream fields (content.substr (close + 2));
    std::string field;
    for (int index = 3; index <= 22 && (fields >> field); ++index)
        if (index == 22)
        {
            ticks = std::strtoull (field.c_str(), nullptr, 10);
            return true;
        }
    return false;
}

// In 100-nanosecond units, as Windows reports process times. Counted from the machine's boot,
// not from 1601: the boot time the kernel derives from the wall clock can move, and every module
// of the process must compute the very same value.
bool startTimeInFileTimeUnits (long pid, std::uint64_t& value)
{
    std::uint64_t ticks = 0;
    const long ticksPerSecond = sysconf (_SC_CLK_TCK);
    if (! processStartTicks (pid, ticks) || ticksPerSecond <= 0)
        return false;
    value = ticks * (10000000ull / static_cast<std::uint64_t> (ticksPerSecond));
    return true;
}

// Removes blocks of ours whose process has ended (or whose pid now belongs to a later process).
void removeStaleBlocks()
{
    DIR* directory = opendir ("/dev/shm");
    if (directory == nullptr)
        return;
    const auto prefixLength = std::strlen (kPosixPrefix);
    while (const dirent* entry = readdir (directory))
    {
        const char* name = entry->d_name;
        if (std::strncmp (name, kPosixPrefix, prefixLength) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol (name + prefixLength, &end, 10);
        if (end == nullptr || *end != '.' || pid <= 0)
            continue;
        const std::uint64_t recordedStart = std::strtoull (end + 1, nullptr, 10);

        std::uint64_t start = 0;
        const bool running = (kill (static_cast<pid_t> (pid), 0) == 0 || errno == EPERM) &&
                             startTimeInFileTimeUnits (pid, start) && start == recordedStart;
        if (running)
            continue;

        const std::string path = std::string ("/") + name;
        struct stat info
        {
        };
        const int fd = shm_open (path.c_str(), O_RDONLY | O_NOFOLLOW, 0);
        if (fd < 0)
            continue;
        const bool ours = fstat (fd, &info) == 0 && info.st_uid == geteuid();
        close (fd);
        if (ours)
            shm_unlink (path.c_str());
    }
    closedir (directory);
}

std::uint32_t currentProcessId()
{
    return static_cast<std::uint32_t> (getpid());
}

bool currentProcessCreationTime (std::uint64_t& creationTime)
{
    return startTimeInFileTimeUnits (static_cast<long> (getpid()), creationTime);
}

void* createOrOpenSharedMemory (std::u16string_view name, std::size_t bytes, bool& alreadyExisted)
{
    const auto path = toPosixName (name);
    alreadyExisted = false;
    int fd = shm_open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0)
    {
        if (ftruncate (fd, static_cast<off_t> (bytes)) != 0)
        {
            close (fd);
            shm_unlink (path.c_str());
            return nullptr;
        }
        removeStaleBlocks();
    }
    else if (errno == EEXIST)
    {
        fd = shm_open (path.c_str(), O_RDWR | O_NOFOLLOW, 0);
        if (fd < 0)
            return nullptr;
        alreadyExisted = true;
    }
    else
    {
        return nullptr;
    }
    auto* mapping = new (std::nothrow) PosixMapping{ fd };
    if (mapping == nullptr)
        close (fd);
    return mapping;
}

void* mapView (void* handle, std::size_t bytes)
{
    const int fd = static_cast<PosixMapping*> (handle)->fd;
    struct stat info
    {
    };
    // A creator that has not sized its object yet shows 0 bytes for a moment.
    for (int polls = 0; polls <= kAttachPolls; ++polls)
    {
        if (fstat (fd, &info) != 0)
            return nullptr;
        if (info.st_size != 0)
            break;
        sched_yield();
    }
    // Anything but our own object of exactly the registry's size is not touched at all: a
    // smaller one would fault on access, a foreign one is not ours to write.
    if (info.st_uid != geteuid() || info.st_size != static_cast<off_t> (bytes) || (info.st_mode & 077) != 0)
        return nullptr;
    void* view = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return view == MAP_FAILED ? nullptr : view;
}

void unmapView (void* view)
{
    // The last module of this process to leave a valid block removes its name.
    auto& header = static_cast<RegistryTable*> (view)->header;
    std::uint64_t creationTime = 0;
    if (! currentProcessCreationTime (creationTime))
        creationTime = 1;
    const bool ownBlock =
        std::atomic_ref<std::uint32_t> (header.magic).load (std::memory_order_acquire) == kRegistryMagic &&
        header.version == kRegistryVersion && header.processId == currentProcessId() &&
        header.processCreationTime == creationTime;
    const bool lastOut = ownBlock && std::atomic_ref<std::uint32_t> (header.attachCount).load() == 0;
    munmap (view, kRegistryBytes);
    if (lastOut)
        shm_unlink (toPosixName (registryBlockName (currentProcessId(), creationTime)).c_str());
}

void closeMapping (void* handle)
{
    auto* mapping = static_cast<PosixMapping*> (handle);
    close (mapping->fd);
    delete mapping;
}

void yieldThread()
{
    sched_yield();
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
