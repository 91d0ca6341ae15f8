/*
 * Opens a VST3 bundle in four steps: derive the platform binary's path, load it, call the module
 * entry point, then take its factory. close undoes these steps in reverse, and the destructor
 * calls it. On any failure the constructor leaves a message in failure and factory stays null,
 * which is what isOpen reports.
 */
#include "Vst3Module.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace brint::quorin47::vst3host
{
std::string Vst3Module::binaryInBundle (const std::string& bundle)
{
    const auto slash = bundle.find_last_of ("/\\");
    const auto name = bundle.substr (slash == std::string::npos ? 0 : slash + 1);
    // Example: /x/Foo.vst3 gives the stem Foo. A name without .vst3 is kept whole because rfind
    // returns npos.
    const auto stem = name.substr (0, name.rfind (".vst3"));
#ifdef _WIN32
    return bundle + "\\Contents\\x86_64-win\\" + stem + ".vst3";
#else
    return bundle + "/Contents/x86_64-linux/" + stem + ".so";
#endif
}

Vst3Module::Vst3Module (const std::string& bundle)
    : binary (binaryInBundle (bundle))
{
#ifdef _WIN32
    // Passing -1 as the input length makes the count include the terminator, so the wide string
    // ends with that extra character.
    const int length = MultiByteToWideChar (CP_UTF8, 0, binary.c_str(), -1, nullptr, 0);
    std::wstring wide (static_cast<size_t> (length), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, binary.c_str(), -1, wide.data(), length);
    library = LoadLibraryW (wide.c_str());
    const char* entryName = "InitDll";
#else
    library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char* entryName = "ModuleEntry";
#endif
    if (library == nullptr)
    {
        failure = "cannot load " + binary;
        return;
    }

    using GetFactory = Steinberg::IPluginFactory* (*)();
    // The symbol is looked up before the entry point runs, but it is called only after the entry
    // point succeeds.
    auto* getFactory = reinterpret_cast<GetFactory> (symbol ("GetPluginFactory"));
    bool entered = false;
#ifdef _WIN32
    if (auto* entry = reinterpret_cast<bool (*)()> (symbol (entryName)))
        entered = entry();
#else
    if (auto* entry = reinterpret_cast<bool (*) (void*)> (symbol (entryName)))
        entered = entry (library);
#endif
    // The factory is fetched only once the entry point has returned true. A failed entry still
    // leaves library set, so close will call the exit function and unload the binary.
    if (! entered || getFactory == nullptr || (factory = getFactory()) == nullptr)
        failure = std::string ("the module's ") + entryName + " or GetPluginFactory failed";
}

Vst3Module::~Vst3Module()
{
    close();
}

bool Vst3Module::close()
{
    // Returns false when nothing is loaded, so a second close does nothing, including the
    // destructor's close after an explicit one.
    if (library == nullptr)
        return false;
    // The factory is released before the exit entry point runs and the binary is unloaded.
    if (factory != nullptr)
        factory->release();
    factory = nullptr;
#ifdef _WIN32
    auto* exit = reinterpret_cast<bool (*)()> (symbol ("ExitDll"));
    // A missing exit function counts as success. When exit returns false, short-circuiting skips
    // FreeLibrary, and library is set to null either way.
    const bool left = (exit == nullptr || exit()) && FreeLibrary (static_cast<HMODULE> (library)) != 0;
#else
    auto* exit = reinterpret_cast<bool (*)()> (symbol ("ModuleExit"));
    const bool left = (exit == nullptr || exit()) && dlclose (library) == 0;
#endif
    library = nullptr;
    return left;
}

void* Vst3Module::symbol (const char* name) const
{
#ifdef _WIN32
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name));
#else
    return dlsym (library, name);
#endif
}
} // namespace brint::quorin47::vst3host
