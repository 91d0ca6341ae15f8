// quorin47-vst3host: a small VST3 host of our own, built for Linux and cross-built for Windows,
// that drives the module through the raw VST3 interfaces: factory, parameters, audio in both
// precisions, state, and the console registry shared with the module.
#include "ChannelInstance.h"
#include "EditorWindow.h"
#include "HostWindow.h"
#include "Vst3Module.h"

#include "registry/ConsoleKey.h"
#include "registry/ConsoleRegistry.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace brint::quorin47::vst3host;
using namespace Steinberg;

namespace
{
// Prints the message to stderr with the tool's prefix and returns exit code 1, so callers can
// return its result directly.
int fail (const std::string& message)
{
    std::fprintf (stderr, "quorin47-vst3host: %s\n", message.c_str());
    return 1;
}

// A missing or unreadable file gives an empty vector, and no error is reported.
std::vector<char> readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// Returns true only if both opening and writing succeeded.
bool writeFile (const std::string& path, const void* data, size_t size)
{
    std::ofstream out (path, std::ios::binary);
    out.write (static_cast<const char*> (data), static_cast<std::streamsize> (size));
    return static_cast<bool> (out);
}

// Writes two uppercase hex digits per byte. The three-character buffer holds the two digits and
// the terminator.
std::string hex (const unsigned char* bytes, size_t count)
{
    std::string text;
    char digits[3];
    for (size_t i = 0; i < count; ++i)
        std::snprintf (digits, sizeof digits, "%02X", bytes[i]), text += digits;
    return text;
}

// --name value pairs after the command's positional arguments.
std::map<std::string, std::string> options (int argc, char* argv[], int first)
{
    std::map<std::string, std::string> found;
    for (int i = first; i < argc; ++i)
    {
        std::string key = argv[i];
        if (key.rfind ("--", 0) != 0)
            continue;
        // A --name followed by nothing, or by another --word, gets the value "1", so flags such as
        // --double need no value. A repeated name keeps its last value. Words that are neither
        // --names nor consumed as values are ignored.
        found[key.substr (2)] = (i + 1 < argc && std::string (argv[i + 1]).rfind ("--", 0) != 0) ? argv[++i] : "1";
    }
    return found;
}

int info (Vst3Module& module)
{
    auto* factory = module.getFactory();
    PFactoryInfo factoryInfo{};
    factory->getFactoryInfo (&factoryInfo);
    std::printf ("factory vendor=%s url=%s email=%s flags=%d\n", factoryInfo.vendor, factoryInfo.url, factoryInfo.email,
                 factoryInfo.flags);
    std::printf ("classes %d\n", factory->countClasses());
    void* found = nullptr;
    // IPluginFactory2 is optional. Without it, found stays null and the loop fails on the first
    // class, while a factory with no classes still returns 0.
    factory->queryInterface (IPluginFactory2::iid, &found);
    auto* factory2 = static_cast<IPluginFactory2*> (found);
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo2 c{};
        if (factory2 == nullptr || factory2->getClassInfo2 (i, &c) != kResultOk)
            return fail ("no class information for class " + std::to_string (i));
        std::printf ("class %d cid=%s category=%s name=%s vendor=%s version=%s sdk=%s subcategories=%s flags=%u "
                     "cardinality=%d\n",
                     i, hex (reinterpret_cast<const unsigned char*> (c.cid), 16).c_str(), c.category, c.name, c.vendor,
                     c.version, c.sdkVersion, c.subCategories, c.classFlags, c.cardinality);
    }
    // Releases the reference that queryInterface added.
    if (factory2 != nullptr)
        factory2->release();
    return 0;
}

int parameters (Vst3Module& module)
{
    ChannelInstance channel (*module.getFactory());
    if (! channel.isValid())
        return fail (channel.error());
    for (const auto& p : channel.parameters())
        std::printf ("parameter id=%u title=%s units=%s default=%.6f text=%s flags=%d\n", p.id, p.title.c_str(),
                     p.units.c_str(), p.defaultValue, p.defaultText.c_str(), p.flags);
    return 0;
}

// Renders interleaved little-endian doubles from one file into another through one instance.
int render (Vst3Module& module, std::map<std::string, std::string> opts)
{
    ChannelInstance channel (*module.getFactory());
    if (! channel.isValid())
        return fail (channel.error());
    // The state file is applied before prepare, in the order the options are handled.
    if (opts.count ("state") != 0 && ! channel.setState (readFile (opts["state"])))
        return fail ("the state was refused");
    // The defaults are 48000 Hz, 512-frame blocks and two channels. std::stod and std::stoi throw
    // on text that is not a number, which ends the program.
    const double rate = std::stod (opts.count ("rate") ? opts["rate"] : "48000");
    const int block = std::stoi (opts.count ("block") ? opts["block"] : "512");
    const int channels = std::stoi (opts.count ("channels") ? opts["channels"] : "2");
    // --double acts as a flag: its mere presence, with any value, selects double precision.
    if (! channel.prepare (rate, block, channels, opts.count ("double") != 0))
        return fail (channel.error());
    std::printf ("latency %u\n", channel.latency());

    const auto raw = readFile (opts["input"]);
    // Trailing bytes that do not fill a whole double are dropped. Example: 20 bytes give 2
    // samples.
    std::vector<double> samples (raw.size() / sizeof (double));
    std::memcpy (samples.data(), raw.data(), samples.size() * sizeof (double));
    // process works in place: afterwards samples holds the output, which is written out as is.
    if (! channel.process (samples))
        return fail (channel.error());
    if (! writeFile (opts["output"], samples.data(), samples.size() * sizeof (double)))
        return fail ("cannot write " + opts["output"]);
    // Frames are samples per channel. Example: 9600 doubles at 2 channels print 4800.
    std::printf ("rendered %zu frames\n", samples.size() / static_cast<size_t> (channels));
    if (opts.count ("save-state") != 0)
    {
        // The state is taken after rendering, so the file holds the instance's state after
        // processing.
        const auto state = channel.getState();
        if (state.empty() || ! writeFile (opts["save-state"], state.data(), state.size()))
            return fail ("cannot save the state to " + opts["save-state"]);
    }
    return 0;
}

// A state saved by one instance and restored into another gives the same state and the same sound.
int stateRoundTrip (Vst3Module& module)
{
    // Two instances come from the same factory: first supplies the state and second receives it.
    ChannelInstance first (*module.getFactory()), second (*module.getFactory());
    if (! first.isValid() || ! second.isValid())
        return fail (first.error() + second.error());
    const auto saved = first.getState();
    // Captured before setState, so the report can show whether restoring changed anything.
    const auto before = second.getState();
    if (saved.empty() || ! second.setState (saved))
        return fail ("the state did not travel");
    // 4800 stereo frames of two summed sines. b gets an identical copy, so any difference in
    // output comes from the instances.
    std::vector<double> a (2 * 4800), b;
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = 0.5 * std::sin (0.01 * static_cast<double> (i)) + 0.2 * std::sin (0.37 * static_cast<double> (i));
    b = a;
    // Both instances use the same rate, block size, channel count and double precision, so a == b
    // compares like with like.
    if (! first.prepare (48000.0, 256, 2, true) || ! second.prepare (48000.0, 256, 2, true) || ! first.process (a) ||
        ! second.process (b))
        return fail ("processing failed");
    std::printf ("state bytes %zu, differed before %d, equal after %d, same sound %d\n", saved.size(),
                 before != saved ? 1 : 0, second.getState() == saved ? 1 : 0, a == b ? 1 : 0);
    // Exits 0 only if the second state still equals the saved one after processing and both
    // outputs match exactly. Whether the states differed before is reported but not required.
    return second.getState() == saved && a == b ? 0 : 1;
}

#ifdef _WIN32
// The module file's version resource, read through the system's own resource reader.
int version (const Vst3Module& module)
{
    const auto& path = module.binaryPath();
    // Converted to UTF-16 as the module loader does, with the terminator counted in the length.
    const int length = MultiByteToWideChar (CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring file (static_cast<size_t> (length), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, path.c_str(), -1, file.data(), length);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW (file.c_str(), &ignored);
    std::vector<char> block (size);
    // A size of zero means no version resource could be found, and block is then empty.
    if (size == 0 || ! GetFileVersionInfoW (file.c_str(), 0, size, block.data()))
        return fail ("the module has no version resource");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root query returns the fixed numeric versions. Each 32-bit half splits into high and low
    // 16-bit words, so 0x00010002 prints as 1.2.
    if (VerQueryValueW (block.data(), L"\\", reinterpret_cast<void**> (&fixed), &fixedSize) && fixed != nullptr)
        std::printf ("fixed file=%u.%u.%u.%u product=%u.%u.%u.%u\n", HIWORD (fixed->dwFileVersionMS),
                     LOWORD (fixed->dwFileVersionMS), HIWORD (fixed->dwFileVersionLS), LOWORD (fixed->dwFileVersionLS),
                     HIWORD (fixed->dwProductVersionMS), LOWORD (fixed->dwProductVersionMS),
                     HIWORD (fixed->dwProductVersionLS), LOWORD (fixed->dwProductVersionLS));

    struct Translation
    {
        WORD language, codePage;
    }* translations = nullptr;
    UINT translationSize = 0;
    // Only the first translation entry is used to build the string paths. A table smaller than one
    // entry is treated as missing.
    if (! VerQueryValueW (block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&translations),
                          &translationSize) ||
        translationSize < sizeof (Translation))
        return fail ("the version resource has no translation table");
    for (const wchar_t* key : { L"CompanyName", L"FileDescription", L"FileVersion", L"ProductName", L"ProductVersion",
                                L"LegalCopyright", L"InternalName", L"OriginalFilename" })
    {
        wchar_t query[128];
        // Builds the path from the language and the code page, each as four lowercase hex digits,
        // followed by the key.
        std::swprintf (query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations->language, translations->codePage,
                       key);
        wchar_t* value = nullptr;
        UINT valueLength = 0;
        // Keys with no value in this translation are left out of the output.
        if (VerQueryValueW (block.data(), query, reinterpret_cast<void**> (&value), &valueLength) && value != nullptr)
        {
            char narrowValue[512] = {};
            WideCharToMultiByte (CP_UTF8, 0, value, -1, narrowValue, sizeof narrowValue, nullptr, nullptr);
            std::printf ("string %ls=%s\n", key, narrowValue);
        }
    }
    return 0;
}
#endif

// Prepared instances take slots on console "A"; the host's own view of the registry counts them.
int console (const std::vector<Vst3Module*>& modules)
{
    // The census of console A, number 1, is taken three times: before any instance of this run
    // exists, while all of them are prepared, and after they are destroyed.
    const auto key = brint::quorin47::makeConsoleKey ("A", 1);
    const auto before = brint::quorin47::census (key);
    std::vector<std::unique_ptr<ChannelInstance>> channels;
    for (auto* module : modules)
        for (int i = 0; i < (modules.size() == 1 ? 2 : 1); ++i)
        {
            channels.push_back (std::make_unique<ChannelInstance> (*module->getFactory()));
            // Returning here destroys the instances made so far, through their unique pointers.
            if (! channels.back()->isValid() || ! channels.back()->prepare (48000.0, 256, 2, false))
                return fail (channels.back()->error());
        }
    const auto during = brint::quorin47::census (key);
    // Destroying the instances before the third census is what lets after differ from during.
    channels.clear();
    const auto after = brint::quorin47::census (key);
    // Always exits 0, because the counts are printed for the caller to judge.
    std::printf ("console channels before %u during %u after %u shared %d\n", before.channels, during.channels,
                 after.channels, during.shared ? 1 : 0);
    return 0;
}

// Opens the editor's view of a new instance, before any window holds it, and hands it and its
// content scale support to use(), which returns the process exit code.
template <typename Use>
int withDetachedView (Vst3Module& module, Use&& use)
{
    // The instance lives only for this call. The view and scale support are released before it is
    // destroyed at the end of the scope.
    ChannelInstance channel (*module.getFactory());
    if (! channel.isValid())
        return fail (channel.error());
    IPlugView* view = channel.editController().createView (Vst::ViewType::kEditor);
    if (view == nullptr)
        return fail ("no editor view");
    IPlugViewContentScaleSupport* scaling = nullptr;
    // If content scale support is missing, the view is released before failing, since no window
    // ever held it.
    if (view->queryInterface (IPlugViewContentScaleSupport::iid, reinterpret_cast<void**> (&scaling)) != kResultOk ||
        scaling == nullptr)
    {
        view->release();
        return fail ("the view takes no content scale factor");
    }
    // use receives references only, and the releases below stay with this function.
    const auto result = use (*view, *scaling);
    scaling->release();
    view->release();
    // Output is flushed before the instance is destroyed at the end of this scope.
    std::fflush (stdout);
    return result;
}

// The editor's view as a host meets it while it sizes the window it is about to make: its size,
// then its answer and its size after each content scale factor sent.
int viewSizes (Vst3Module& module, const std::vector<double>& factors)
{
    return withDetachedView (module,
                             [&factors] (IPlugView& view, IPlugViewContentScaleSupport& scaling)
                             {
                                 const auto printSize = [&view] (const char* prefix)
                                 {
                                     ViewRect size{};
                                     // On refusal the printed size is whatever getSize left in the
                                     // zero-initialised rect, marked (refused).
                                     const auto answered = view.getSize (&size) == kResultOk;
                                     std::printf ("%ssize %d x %d%s\n", prefix, size.getWidth(), size.getHeight(),
                                                  answered ? "" : " (refused)");
                                 };
                                 printSize ("view ");
                                 for (const auto factor : factors)
                                 {
                                     // Factors are sent in command-line order, one call each, so
                                     // each line shows the size after every factor sent so far.
                                     const auto result = scaling.setContentScaleFactor (
                                         static_cast<IPlugViewContentScaleSupport::ScaleFactor> (factor));
                                     std::printf ("scale %g %s, ", factor, result == kResultOk ? "taken" : "refused");
                                     printSize ("");
                                 }
                                 return 0;
                             });
}

// A host sizing the window a user drags: at a content scale factor, the view's answer to
// checkSizeConstraint() for each size asked (WIDTHxHEIGHT).
int viewConstraints (Vst3Module& module, double factor, const std::vector<std::string>& sizes)
{
    return withDetachedView (module,
                             [&] (IPlugView& view, IPlugViewContentScaleSupport& scaling)
                             {
                                 // The factor is set once, before any size is checked. A refused
                                 // factor is reported, and checking continues.
                                 const auto taken =
                                     scaling.setContentScaleFactor (
                                         static_cast<IPlugViewContentScaleSupport::ScaleFactor> (factor)) == kResultOk;
                                 std::printf ("scale %g %s, resizable %d\n", factor, taken ? "taken" : "refused",
                                              view.canResize() == kResultTrue ? 1 : 0);
                                 for (const auto& size : sizes)
                                 {
                                     int width = 0, height = 0;
                                     // Each size must read as two integers joined by an x, like
                                     // 800x600. The first size that does not parse ends the run
                                     // with exit code 1.
                                     if (std::sscanf (size.c_str(), "%dx%d", &width, &height) != 2)
                                         return fail ("not a size: " + size);
                                     ViewRect rect (0, 0, width, height);
                                     // checkSizeConstraint may rewrite rect to a size the view
                                     // allows, so the asked and given sizes show the difference.
                                     const auto answered = view.checkSizeConstraint (&rect) == kResultTrue;
                                     std::printf ("asked %d x %d, given %d x %d%s\n", width, height, rect.getWidth(),
                                                  rect.getHeight(), answered ? "" : " (refused)");
                                 }
                                 return 0;
                             });
}
} // namespace

int main (int argc, char* argv[])
{
    // Without both a command and a bundle, usage is printed and the exit code is 2, unlike the
    // other failures, which exit with 1.
    if (argc < 3)
    {
        std::printf (
            "usage: quorin47-vst3host info|parameters|state|version BUNDLE\n"
            "       quorin47-vst3host render BUNDLE --input RAW --output RAW [--state FILE] [--rate HZ]\n"
            "                         [--block N] [--channels 1|2] [--double] [--save-state FILE]\n"
            "       quorin47-vst3host console BUNDLE [SECOND_BUNDLE]\n"
            "       quorin47-vst3host view-size BUNDLE [FACTOR...]\n"
            "       quorin47-vst3host view-constraints BUNDLE FACTOR WIDTHxHEIGHT...\n"
            "       quorin47-vst3host editor BUNDLE [--cycles N] [--seconds S] [--bitmap FILE.bmp] [--idle S]\n"
            "                                [--move TITLE --to VALUE] [--scale F [--scale-when before|after]]\n"
            "                                [--rescale F]\n"
            "Raw audio is interleaved little-endian 64-bit floats.\n");
        return 2;
    }
    const std::string command = argv[1];
    // The display is prepared before the module is loaded, so it is ready before any of the
    // module's code runs.
    if (command == "editor")
        HostWindow::prepareDisplay();
    Vst3Module module (argv[2]);
    if (! module.isOpen())
        return fail (module.error());

    if (command == "info")
        return info (module);
    if (command == "parameters")
        return parameters (module);
    if (command == "render")
        return render (module, options (argc, argv, 3));
    if (command == "state")
        return stateRoundTrip (module);
#ifdef _WIN32
    if (command == "version")
        return version (module);
#endif
    if (command == "editor")
    {
        // Missing numeric options take the defaults below. Missing text options become empty
        // strings through map indexing.
        auto opts = options (argc, argv, 3);
        auto channel = std::make_unique<ChannelInstance> (*module.getFactory());
        if (! channel->isValid())
            return fail (channel->error());
        EditorRun run;
        run.cycles = std::stoi (opts.count ("cycles") ? opts["cycles"] : "1");
        run.settleSeconds = std::stod (opts.count ("seconds") ? opts["seconds"] : "1");
        run.bitmapPath = opts["bitmap"];
        run.parameterTitle = opts["move"];
        run.parameterValue = std::stod (opts.count ("to") ? opts["to"] : "1");
        run.idleSeconds = std::stod (opts.count ("idle") ? opts["idle"] : "0");
        run.scaleFactor = std::stod (opts.count ("scale") ? opts["scale"] : "0");
        // Any value except "after", including no value at all, applies the scale before the view
        // is attached.
        run.scaleBeforeAttaching = opts["scale-when"] != "after";
        run.rescaleFactor = std::stod (opts.count ("rescale") ? opts["rescale"] : "0");
        const auto result = showEditor (*channel, run);
        // The instance is destroyed before the module is closed, so no object from the module
        // outlives its binary.
        channel.reset();
        const auto unloaded = module.close();
        std::printf ("module unloaded %d\n", unloaded ? 1 : 0);
        std::fflush (stdout);
        // A failed unload makes the exit code 1 even when the editor run itself succeeded.
        return unloaded ? result : 1;
    }
    if (command == "view-size")
    {
        std::vector<double> factors;
        // strtod returns 0 for text that is not a number instead of failing.
        for (int i = 3; i < argc; ++i)
            factors.push_back (std::strtod (argv[i], nullptr));
        return viewSizes (module, factors);
    }
    // Without a factor this falls through to the unknown-command error. With a factor but no
    // sizes, only the scale line is printed.
    if (command == "view-constraints" && argc >= 4)
        return viewConstraints (module, std::strtod (argv[3], nullptr), { argv + 4, argv + argc });
    if (command == "console")
    {
        if (argc < 4)
            return console ({ &module });
        // second lives until the return, so both modules stay loaded for every census.
        Vst3Module second (argv[3]);
        if (! second.isOpen())
            return fail (second.error());
        return console ({ &module, &second });
    }
    return fail ("unknown command " + command);
}
