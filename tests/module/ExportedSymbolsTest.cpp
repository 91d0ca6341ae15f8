/*
 * Checks that the built plug-in binaries export nothing but their entry points, by reading their
 * dynamic symbol tables. It also checks that the reader throws for a file that is not ELF and for
 * one that does not exist. Names are sorted before comparing, since the reader returns them in
 * table order.
 */
#include "module/ElfExports.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace brint::quorin47::testing;

TEST (ExportedSymbols, BundleHoldsTheLinuxModule)
{
    EXPECT_EQ (linuxModuleBinary ("/x/Quorin47 Channel.vst3"),
               "/x/Quorin47 Channel.vst3/Contents/x86_64-linux/Quorin47 Channel.so");
}

TEST (ExportedSymbols, OnlyTheThreeEntryPoints)
{
    auto names = exportedSymbols (linuxModuleBinary (QUORIN47_VST3_BUNDLE));
    std::sort (names.begin(), names.end());
    const std::vector<std::string> expected{ "GetPluginFactory", "ModuleEntry", "ModuleExit" };
    EXPECT_EQ (names, expected);
}

TEST (ExportedSymbols, TheLv2BinaryExportsOnlyItsDescriptors)
{
    // The macro is joined to a literal, so it must itself expand to a string literal.
    auto names = exportedSymbols (QUORIN47_LV2_BUNDLE "/libQuorin47 Channel.so");
    std::sort (names.begin(), names.end());
    const std::vector<std::string> expected{ "lv2_descriptor", "lv2ui_descriptor" };
    EXPECT_EQ (names, expected);
}

TEST (ExportedSymbols, ReaderRefusesWhatIsNotElf)
{
    EXPECT_THROW (exportedSymbols (QUORIN47_VST3_BUNDLE "/Contents/Resources/moduleinfo.json"), std::runtime_error);
    EXPECT_THROW (exportedSymbols ("/nonexistent/file.so"), std::runtime_error);
}
