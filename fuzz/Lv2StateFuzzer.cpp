// Any text an LV2 host hands back as the channel's saved state (the state property the LV2's own
// wrapper stores: the saved bytes in the framework's Base64 form, their count before a dot),
// through the built LV2 module's state interface, as a host restores a session. Taken all or
// nothing: a refused state leaves what the channel saves as it was; a taken one, restored into an
// instance that held other values, saves to the same text again.
#include "FuzzEntry.h"
#include "MovedChannelState.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "lv2-state: %s\n", what);
    std::abort();
}

// The host's map of URIs to numbers, which the plug-in needs to make sense of anything.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [entry, added] = ids.emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
        static_cast<void> (added);
        return entry->second;
    }

    LV2_URID_Map feature{ this, [] (LV2_URID_Map_Handle self, const char* uri)
                          { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::map<std::string, LV2_URID> ids;
};

// The one property a store handed over (the state text), as a host keeps it.
struct Stored
{
    LV2_URID key = 0, type = 0;
    std::vector<char> value;
};

struct Lv2World
{
    UridMap urids;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    const LV2_State_Interface* state = nullptr;
    LV2_Handle channel = nullptr, other = nullptr;
    LV2_URID stateKey = 0, stringType = 0;
    Stored fresh, used;
};
Lv2World* world = nullptr;

LV2_State_Status storeInto (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                            uint32_t)
{
    auto& stored = *static_cast<Stored*> (handle);
    const auto* bytes = static_cast<const char*> (value);
    stored = { key, type, { bytes, bytes + size } };
    return LV2_STATE_SUCCESS;
}

Stored save (LV2_Handle instance)
{
    Stored stored;
    if (world->state->save (instance, storeInto, &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr) !=
        LV2_STATE_SUCCESS)
        fail ("the channel did not save");
    return stored;
}

const void* retrieveFrom (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& stored = *static_cast<const Stored*> (handle);
    if (key != stored.key)
        return nullptr;
    *size = stored.value.size();
    *type = stored.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return stored.value.data();
}

void restore (LV2_Handle instance, const Stored& stored)
{
    world->state->restore (instance, retrieveFrom, const_cast<Stored*> (&stored), 0, nullptr);
}

bool operator== (const Stored& a, const Stored& b)
{
    return a.key == b.key && a.type == b.type && a.value == b.value;
}

// Saved bytes in the wrapper's text form (the framework's Base64): the byte count, a dot, then
// six bits a character, from the lowest bit of the first byte up.
std::string base64Form (const std::vector<char>& bytes)
{
    static const char* digits = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto bits = bytes.size() * 8;
    const auto bitAt = [&bytes] (size_t bit) { return (static_cast<unsigned char> (bytes[bit / 8]) >> (bit % 8)) & 1; };
    std::string text = std::to_string (bytes.size()) + ".";
    for (size_t first = 0; first < bits; first += 6)
    {
        int value = 0;
        for (size_t b = 0; b < 6 && first + b < bits; ++b)
            value |= bitAt (first + b) << b;
        text += digits[value];
    }
    return text;
}

// The text a host would hold, as the atom string it hands back.
Stored textFor (const std::string& text)
{
    return { world->stateKey, world->stringType, { text.begin(), text.end() + 1 } };
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    world = new Lv2World();
    const std::string bundle = QUORIN47_LV2_BUNDLE;
    world->library = dlopen (QUORIN47_LV2_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (world->library == nullptr)
        fail (dlerror());
    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (world->library, "lv2_descriptor"));
    world->descriptor = entry != nullptr ? entry (0) : nullptr;
    if (world->descriptor == nullptr)
        fail ("the module has no plug-in");

    // What every host offers: the URID map, and the block length among the options.
    static const std::int32_t maximumBlock = 512;
    static LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, world->urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof maximumBlock,
          world->urids.map (LV2_ATOM__Int), &maximumBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    static const LV2_Feature mapFeature{ LV2_URID__map, &world->urids.feature };
    static const LV2_Feature optionsFeature{ LV2_OPTIONS__options, options };
    static const LV2_Feature boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
    static const LV2_Feature* const features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
    const auto path = bundle + "/";
    world->channel = world->descriptor->instantiate (world->descriptor, 48000.0, path.c_str(), features);
    world->other = world->descriptor->instantiate (world->descriptor, 48000.0, path.c_str(), features);
    world->state = static_cast<const LV2_State_Interface*> (world->descriptor->extension_data (LV2_STATE__interface));
    if (world->channel == nullptr || world->other == nullptr || world->state == nullptr)
        fail ("no plug-in instance with a state interface");

    world->fresh = save (world->channel);
    world->stateKey = world->fresh.key;
    world->stringType = world->urids.map (LV2_ATOM__String);
    // The other instance holds other values: its own state, every parameter moved.
    restore (world->other, textFor (base64Form (brint::quorin47::fuzzing::movedChannelState())));
    world->used = save (world->other);
    if (world->used == world->fresh)
        fail ("the moved state moved nothing");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A host hands the text back as an atom string: its bytes and a closing zero.
    Stored input{ world->stateKey, world->stringType, { data, data + size } };
    input.value.push_back ('\0');

    // Each input starts from the same place, so a finding replays alone.
    restore (world->channel, world->fresh);
    const auto before = save (world->channel);
    restore (world->channel, input);
    const auto after = save (world->channel);
    if (after == before)
        return 0;

    // Taken: the same state travels on unchanged.
    restore (world->other, world->used);
    restore (world->other, after);
    if (! (save (world->other) == after))
        fail ("a taken state saves differently once restored elsewhere");
    restore (world->channel, after);
    if (! (save (world->channel) == after))
        fail ("a taken state saves differently once restored again");
    return 0;
}
