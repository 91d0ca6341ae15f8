#pragma once

#include "registry/PlatformOperations.h"
#include "registry/RegistryTable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace brint::quorin47::testing
{
// An in-process stand-in for the operating system: named blocks in a map, every call counted.
// The platform table is plain functions, so the fake's state is one object the test resets.
struct FakeSystem
{
    std::uint32_t processId = 4242;
    bool creationTimeAvailable = true;
    std::uint64_t creationTime = 133'000'000'000'000'000ull;
    bool failCreate = false;
    bool failMap = false;
    // Fills fresh blocks, to show that the creator does not rely on zeroed memory.
    std::uint8_t freshFill = 0;
    // Called with the running count after each yield.
    std::function<void (int)> onYield;

    std::map<std::u16string, std::unique_ptr<RegistryTable>> blocks;
    std::u16string lastName;
    int creates = 0, opens = 0, maps = 0, unmaps = 0, closes = 0, yields = 0;
    int openHandles = 0, mappedViews = 0;

    RegistryTable& addBlock (const std::u16string& name);
};

FakeSystem& fakeSystem();
void resetFakeSystem();
const PlatformOperations& fakePlatform();
} // namespace brint::quorin47::testing
