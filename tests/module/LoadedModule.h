/*
 * Loads a VST3 module binary with dlopen and drives its entry points in the order a host uses, for
 * tests that need the raw library. The constructor resolves the binary from the bundle path, opens
 * it, calls ModuleEntry with the handle and keeps the factory GetPluginFactory returns. close
 * releases that factory, calls ModuleExit when present and calls dlclose. Once the handle is null,
 * close returns at once, so the destructor after an explicit close does nothing.
 */
#pragma once

#include "module/ElfExports.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace brint::quorin47::testing
{
// The module opened the way a VST3 host opens it on Linux: dlopen, ModuleEntry, GetPluginFactory;
// closed in reverse order.
class LoadedModule
{
public:
    explicit LoadedModule (const std::string& bundle)
        : binary (linuxModuleBinary (bundle))
    {
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here. RTLD_LOCAL
        // keeps the module's symbols out of the global namespace.
        handle = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error (std::string ("dlopen failed: ") + dlerror());

        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*)();
        auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
        // On failure the library is closed before throwing, because the destructor does not run
        // when the constructor throws.
        if (entry == nullptr || getFactory == nullptr || ! entry (handle))
        {
            dlclose (handle);
            throw std::runtime_error ("the module's entry points failed");
        }
        factory = getFactory();
    }

    ~LoadedModule() { close(); }

    LoadedModule (const LoadedModule&) = delete;
    LoadedModule& operator= (const LoadedModule&) = delete;

    void close()
    {
        if (handle == nullptr)
            return;
        // The factory is released before ModuleExit and dlclose, while its code is still mapped.
        if (factory != nullptr)
            factory->release();
        factory = nullptr;
        using Exit = bool (*)();
        if (auto exit = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit")))
            exit();
        dlclose (handle);
        handle = nullptr;
    }

    const std::string binary;
    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
};
} // namespace brint::quorin47::testing
