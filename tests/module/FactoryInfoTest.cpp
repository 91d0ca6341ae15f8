/*
 * Opens the VST3 bundle through Vst3Module and checks what its plug-in factory reports. This
 * covers the vendor data, the class count and the cardinality, category, name and identifiers of
 * the processor and controller classes. For those two classes, the plain, extended and wide
 * class-info calls must all agree. The fixture asserts in SetUp that the module opened, so each
 * test body can use getFactory directly. Identifiers are compared as four 32-bit words and wide
 * strings as ASCII, which keeps failure messages readable.
 */
#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace Steinberg;
using brint::quorin47::vst3host::Vst3Module;

namespace
{
std::string fromUtf16 (const char16* text)
{
    std::string out;
    // Code units below 0x80 are kept and every other one becomes '?', so only pure ASCII text
    // compares equal.
    for (; *text != 0; ++text)
        out.push_back (*text < 0x80 ? static_cast<char> (*text) : '?');
    return out;
}

std::array<uint32, 4> words (const TUID cid)
{
    std::array<uint32, 4> w{};
    // FUID splits the 16-byte identifier into four words, the form expectedClasses is written in.
    FUID::fromTUID (cid).to4Int (w[0], w[1], w[2], w[3]);
    return w;
}

struct ExpectedClass
{
    std::string category;
    std::array<uint32, 4> cid;
};

constexpr uint32 manufacturerCode = 0x42726E74; // "Brnt"
constexpr uint32 pluginCode = 0x51343743;       // "Q47C"

// Order matches factory indices 0 and 1: processor first, then controller.
const ExpectedClass expectedClasses[] = {
    { "Audio Module Class", { 0xABCDEF01, 0x9182FAEB, manufacturerCode, pluginCode } },
    { "Component Controller Class", { 0xABCDEF01, 0x1234ABCD, manufacturerCode, pluginCode } },
};

// Beyond the plug-in's own two classes, the JUCE we build with (8.0.6) adds a compatibility class
// of its own, and carries this SDK.
constexpr int32 classCount = 3;
constexpr const char* sdkVersion = "VST 3.7.12";

class FactoryInfo : public ::testing::Test
{
protected:
    // An assert in SetUp ends the test before its body when the module did not open, and prints
    // the module's error.
    void SetUp() override { ASSERT_TRUE (module.isOpen()) << module.error(); }

    // Built with the bundle path before SetUp runs; SetUp only checks the result.
    Vst3Module module{ QUORIN47_VST3_BUNDLE };
};
} // namespace

TEST_F (FactoryInfo, VendorAndUnicodeFlag)
{
    ASSERT_NE (module.getFactory(), nullptr);
    PFactoryInfo info{};
    ASSERT_EQ (module.getFactory()->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Brint");
    EXPECT_NE (std::string (info.url).find ("brint.example"), std::string::npos);
    EXPECT_NE (std::string (info.email).find ("@brint.example"), std::string::npos);
    // The whole flag word is compared, so any extra flag also fails.
    EXPECT_EQ (info.flags, 16);
}

TEST_F (FactoryInfo, ProcessorThenControllerInAllThreeForms)
{
    auto* factory = module.getFactory();
    // FUnknownPtr queries the factory for the newer interface and holds null when it is not
    // implemented, which the asserts below catch.
    FUnknownPtr<IPluginFactory2> factory2 (factory);
    FUnknownPtr<IPluginFactory3> factory3 (factory);
    ASSERT_TRUE (factory2);
    ASSERT_TRUE (factory3);

    ASSERT_EQ (factory->countClasses(), classCount);

    // Only indices 0 and 1 are the plug-in's own; index 2 is checked separately after the loop.
    for (int32 index = 0; index < 2; ++index)
    {
        const auto& expected = expectedClasses[index];
        SCOPED_TRACE (expected.category);

        PClassInfo plain{};
        ASSERT_EQ (factory->getClassInfo (index, &plain), kResultOk);
        EXPECT_EQ (words (plain.cid), expected.cid);
        EXPECT_EQ (plain.cardinality, PClassInfo::kManyInstances);
        // Pins the numeric value as well as the named constant.
        EXPECT_EQ (plain.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (std::string (plain.category), expected.category);
        EXPECT_STREQ (plain.name, "Quorin47 Channel");

        PClassInfo2 extended{};
        ASSERT_EQ (factory2->getClassInfo2 (index, &extended), kResultOk);
        EXPECT_EQ (words (extended.cid), expected.cid);
        EXPECT_EQ (extended.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (std::string (extended.category), expected.category);
        EXPECT_STREQ (extended.name, "Quorin47 Channel");
        EXPECT_EQ (extended.classFlags, 0u);
        EXPECT_STREQ (extended.subCategories, "Fx");
        EXPECT_STREQ (extended.vendor, "Brint");
        EXPECT_STREQ (extended.version, "0.3.0");
        EXPECT_STREQ (extended.sdkVersion, sdkVersion);

        PClassInfoW wide{};
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &wide), kResultOk);
        EXPECT_EQ (words (wide.cid), expected.cid);
        EXPECT_EQ (wide.cardinality, PClassInfo::kManyInstances);
        // In the wide form, category and subCategories stay narrow strings; name, vendor, version
        // and sdkVersion are UTF-16.
        EXPECT_EQ (std::string (wide.category), expected.category);
        EXPECT_EQ (fromUtf16 (wide.name), "Quorin47 Channel");
        EXPECT_EQ (wide.classFlags, 0u);
        EXPECT_STREQ (wide.subCategories, "Fx");
        EXPECT_EQ (fromUtf16 (wide.vendor), "Brint");
        EXPECT_EQ (fromUtf16 (wide.version), "0.3.0");
        EXPECT_EQ (fromUtf16 (wide.sdkVersion), sdkVersion);
    }

    // JUCE's own compatibility class follows the two.
    PClassInfo third{};
    ASSERT_EQ (factory->getClassInfo (2, &third), kResultOk);
    EXPECT_STREQ (third.category, "Plugin Compatibility Class");
}

TEST_F (FactoryInfo, ClassIdentifiersDifferOnlyInTheSecondWord)
{
    PClassInfo processor{}, controller{};
    ASSERT_EQ (module.getFactory()->getClassInfo (0, &processor), kResultOk);
    ASSERT_EQ (module.getFactory()->getClassInfo (1, &controller), kResultOk);
    const auto a = words (processor.cid), b = words (controller.cid);
    EXPECT_EQ (a[0], b[0]);
    EXPECT_NE (a[1], b[1]);
    EXPECT_EQ (a[2], b[2]);
    EXPECT_EQ (a[3], b[3]);
}

TEST_F (FactoryInfo, CreatesManyProcessorComponents)
{
    PClassInfo processor{};
    ASSERT_EQ (module.getFactory()->getClassInfo (0, &processor), kResultOk);

    void* first = nullptr;
    void* second = nullptr;
    // Two calls with the same class must give two distinct objects, as many-instance cardinality
    // allows.
    ASSERT_EQ (module.getFactory()->createInstance (processor.cid, Vst::IComponent::iid, &first), kResultOk);
    ASSERT_EQ (module.getFactory()->createInstance (processor.cid, Vst::IComponent::iid, &second), kResultOk);
    ASSERT_NE (first, nullptr);
    EXPECT_NE (first, second);
    // Each object was requested by IComponent's id, so it is released once through that interface.
    static_cast<Vst::IComponent*> (first)->release();
    static_cast<Vst::IComponent*> (second)->release();
}
