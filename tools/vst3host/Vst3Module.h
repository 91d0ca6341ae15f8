#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <string>

namespace brint::quorin47::vst3host
{
// A VST3 module opened as a host opens it: the binary inside the bundle for this platform, its
// entry point (InitDll on Windows, ModuleEntry on Linux), then its factory; closed in reverse.
class Vst3Module
{
public:
    explicit Vst3Module (const std::string& bundle);
    ~Vst3Module();

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    // Releases the factory, calls the exit entry point and unloads the binary; true when all worked.
    bool close();

    bool isOpen() const { return factory != nullptr; }
    const std::string& error() const { return failure; }
    const std::string& binaryPath() const { return binary; }
    Steinberg::IPluginFactory* getFactory() const { return factory; }

    // The binary of a bundle for the platform this host was built for.
    static std::string binaryInBundle (const std::string& bundle);

private:
    void* symbol (const char* name) const;

    std::string binary, failure;
    void* library = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
};
} // namespace brint::quorin47::vst3host
