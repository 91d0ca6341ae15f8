/*
 * Checks that closing a Vst3Module unmaps its binary from the process. It checks this after only
 * reading the factory, and again after creating and releasing a processor component. Whether the
 * binary is mapped is decided by searching /proc/self/maps for its path.
 */
#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace Steinberg;
using brint::quorin47::vst3host::Vst3Module;

namespace
{
// Each mapping line of /proc/self/maps ends with the mapped file's path, so a substring match
// finds the binary.
bool isMapped (const std::string& binary)
{
    std::ifstream maps ("/proc/self/maps");
    std::string line;
    while (std::getline (maps, line))
        if (line.find (binary) != std::string::npos)
            return true;
    return false;
}
} // namespace

// A host that closes the module must really get rid of it, or a reload keeps stale statics.
TEST (Unload, ClosedModuleLeavesTheProcess)
{
    // Each pass opens a fresh module, so the second pass also shows that the binary maps again
    // after a close.
    for (const bool createInstance : { false, true })
    {
        SCOPED_TRACE (createInstance ? "after creating a processor component" : "after reading the factory");
        Vst3Module module (QUORIN47_VST3_BUNDLE);
        ASSERT_TRUE (module.isOpen()) << module.error();
        ASSERT_TRUE (isMapped (module.binaryPath()));

        PClassInfo info{};
        ASSERT_EQ (module.getFactory()->getClassInfo (0, &info), kResultOk);
        if (createInstance)
        {
            void* component = nullptr;
            ASSERT_EQ (module.getFactory()->createInstance (info.cid, Vst::IComponent::iid, &component), kResultOk);
            // The component is released before close, so no object of the module outlives the
            // module.
            static_cast<Vst::IComponent*> (component)->release();
        }

        module.close();
        EXPECT_FALSE (isMapped (module.binaryPath()));
    }
}
