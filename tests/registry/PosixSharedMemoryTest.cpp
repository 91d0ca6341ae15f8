// The registry on the real POSIX layer: shared memory in /dev/shm, one block per process.
#include "registry/ConsoleRegistry.h"
#include "registry/RegistryName.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace brint::quorin47;

namespace
{
// Our process's block name as the POSIX layer spells it.
std::string ourBlockPath()
{
    // The registry writes the name into the header; a created-then-destroyed registry tells it.
    ConsoleRegistry probe (systemPlatform());
    // The probe is still alive here, so its header holds this process's id and creation time as
    // the registry read them.
    const auto& header = probe.activeTable()->header;
    const auto name = registryBlockName (static_cast<std::uint32_t> (header.processId), header.processCreationTime);
    std::string path = "/";
    // Drops the six-character "Local\\" prefix and narrows each code unit to char, so
    // "Local\\A.7.9" becomes "/A.7.9".
    for (const char16_t c : std::u16string_view (name).substr (6))
        path.push_back (static_cast<char> (c));
    return path;
}

bool inDevShm (const std::string& path)
{
    // On Linux, POSIX shared memory objects appear as files under /dev/shm, so their presence
    // there shows whether the name still exists.
    return std::filesystem::exists ("/dev/shm" + path);
}

int makeObject (const std::string& path, off_t size, mode_t mode)
{
    // O_EXCL makes the call fail if the name already exists, so every object checked was made by
    // this test.
    const int fd = shm_open (path.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd >= 0)
    {
        // shm_open's mode is reduced by the umask, so fchmod sets the intended mode exactly.
        fchmod (fd, mode);
        if (ftruncate (fd, size) != 0)
            ADD_FAILURE() << "ftruncate";
    }
    return fd;
}
} // namespace

TEST (PosixRegistry, TwoRegistriesInOneProcessShareOneTable)
{
    const auto path = ourBlockPath();
    // The probe's registry removed its block when destroyed, so the name must be free before the
    // test starts.
    ASSERT_FALSE (inDevShm (path)); // the probe's teardown removed it
    {
        ConsoleRegistry first (systemPlatform());
        ASSERT_TRUE (first.isShared());
        EXPECT_TRUE (inDevShm (path));
        struct stat info
        {
        };
        ASSERT_EQ (stat (("/dev/shm" + path).c_str(), &info), 0);
        // Only owner read and write are expected, plus the block size the real layer uses.
        EXPECT_EQ (info.st_mode & 0777, 0600u);
        EXPECT_EQ (info.st_size, 8224);
        {
            ConsoleRegistry second (systemPlatform());
            ASSERT_TRUE (second.isShared());
            // Each registry maps a view of its own, so the addresses differ while the contents are
            // one; the attach count shows both.
            EXPECT_NE (first.activeTable(), second.activeTable()); // two views ...
            EXPECT_EQ (first.activeTable()->header.attachCount, 2u);
            const auto handle = first.claimSlot (77, 5);
            EXPECT_EQ (second.census (77).channels, 1u); // ... of one table
            EXPECT_EQ (second.lowestFreeChannel (77), 1u);
            first.releaseSlot (handle);
        }
        EXPECT_EQ (first.activeTable()->header.attachCount, 1u);
        // The block stays while one registry is still attached and is removed only when the last
        // one goes.
        EXPECT_TRUE (inDevShm (path));
    }
    EXPECT_FALSE (inDevShm (path));
}

TEST (PosixRegistry, HostileObjectsLeaveTheRegistryLocal)
{
    const auto path = ourBlockPath();
    struct Case
    {
        const char* name;
        off_t size;
        mode_t mode;
        bool otherOwner;
    };
    // Each case creates our block's name first with one thing wrong: its size, its mode or its
    // owner. The registry must then fall back to a local table that still works, and leave the
    // object untouched.
    const Case cases[] = {
        { "too small", 100, 0600, false },
        { "empty", 0, 0600, false },
        { "too large", 65536, 0600, false },
        { "readable by others", 8224, 0644, false },
        { "owned by someone else", 8224, 0600, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int fd = makeObject (path, c.size, c.mode);
        ASSERT_GE (fd, 0);
        // Changing the owner needs privileges. Without them the case cannot be built, so the
        // object is removed and the test is skipped.
        if (c.otherOwner && fchown (fd, 12345, 12345) != 0)
        {
            close (fd);
            shm_unlink (path.c_str());
            GTEST_SKIP() << "cannot change the owner here";
        }
        {
            ConsoleRegistry registry (systemPlatform());
            EXPECT_FALSE (registry.isShared());
            const auto handle = registry.claimSlot (3, 1);
            EXPECT_EQ (registry.census (3).channels, 1u);
            registry.releaseSlot (handle);
        }
        struct stat info
        {
        };
        ASSERT_EQ (fstat (fd, &info), 0);
        // The registry neither resized nor removed the object; the test removes it itself.
        EXPECT_EQ (info.st_size, c.size); // left as it was
        close (fd);
        shm_unlink (path.c_str());
    }
}

TEST (PosixRegistry, StaleBlocksOfEndedProcessesAreRemoved)
{
    // A child that has ended leaves a pid no process holds; a block named after it is stale.
    const pid_t child = fork();
    if (child == 0)
        _exit (0);
    ASSERT_GT (child, 0);
    waitpid (child, nullptr, 0);

    // A name in the registry's format, with the ended child's pid in the process field and a
    // number in the creation-time field.
    const std::string stale = "/Brint.Quorin47.CurrentSummingEngine." + std::to_string (child) + ".12345";
    const std::string foreign = "/Brint.Quorin47.CurrentSummingEngine.notanumber";
    const int a = makeObject (stale, 8224, 0600), b = makeObject (foreign, 8224, 0600);
    ASSERT_GE (a, 0);
    ASSERT_GE (b, 0);
    close (a);
    close (b);
    {
        ConsoleRegistry registry (systemPlatform());
        // Stale blocks are swept while the registry is created, so the name must be gone once it
        // is destroyed.
        EXPECT_TRUE (registry.isShared());
    }
    EXPECT_FALSE (inDevShm (stale));
    EXPECT_TRUE (inDevShm (foreign)); // not a name of ours: left alone
    shm_unlink (foreign.c_str());
}
