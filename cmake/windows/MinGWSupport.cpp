// Definitions that the MinGW link of the plug-in needs and that MSVC takes from its own
// libraries: two class identifiers JUCE uses, and the interface identifiers of two of JUCE's COM
// smart pointers, which MinGW's __uuidof looks up by the smart pointer's own type.
#include <windows.h>

#include <initguid.h>

#include <d2d1effects_2.h>
#include <dxgi.h>
#include <sapi.h>

#define JUCE_CORE_INCLUDE_COM_SMART_PTR 1
#include <juce_core/juce_core.h>

template <>
const GUID& __mingw_uuidof<juce::ComSmartPtr<IDXGIDevice>>()
{
    return __mingw_uuidof<IDXGIDevice>();
}

template <>
const GUID& __mingw_uuidof<juce::ComSmartPtr<IDXGISurface>>()
{
    return __mingw_uuidof<IDXGISurface>();
}
