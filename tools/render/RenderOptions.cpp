/*
 * Turns the words after the program name into a RenderOptions value, starting from defaults (the
 * bundle under the home folder's .vst3, a quorin47-demo folder in the working directory, block
 * 512) and overwriting them flag by flag. parse walks the arguments once; a flag that takes a
 * value consumes the next word, and the first invalid or unknown argument stops parsing with a
 * message in error. Relative paths are resolved against the working directory at parse time, not
 * later.
 */
#include "RenderOptions.h"

namespace brint::quorin47::render
{
namespace
{
// Accepts 1 to 12 decimal digits after trimming, so signs, decimal points and units are refused
// and the value stays far inside long long: " 48000 " gives 48000, while "48k", "-1" or "4.8e4"
// give nothing.
std::optional<long long> parseWholeNumber (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty() || t.length() > 12 || ! t.containsOnly ("0123456789"))
        return std::nullopt;
    return t.getLargeIntValue();
}

juce::File fileFromArgument (const juce::String& path)
{
    // A relative path such as "out.wav" lands in the current working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

juce::File RenderOptions::defaultPluginLocation()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".vst3")
        .getChildFile ("Quorin47 Channel.vst3");
}

juce::String RenderOptions::usage()
{
    return "usage: quorin47-render [--plugin BUNDLE] [--input IN.wav] [--output OUT.wav]\n"
           "                       [--set IDENTIFIER=VALUE]... [--rate HZ] [--block SAMPLES] [--double]\n"
           "       quorin47-render [--plugin BUNDLE] [--demo-folder FOLDER] [--rate HZ] [--block SAMPLES] [--double]\n"
           "Renders a WAV file (or built-in material) through the plug-in and prints what the host sees.\n"
           "Without --input and --output it runs the demo: built-in material through two channels at\n"
           "several drive settings, WAV files, a table of levels and distortion, and a PNG plot.\n"
           "  --plugin   the .vst3 bundle (default: ~/.vst3/Quorin47 Channel.vst3)\n"
           "  --input    a mono or stereo WAV file; without it, built-in test material is used\n"
           "  --output   where to write the processed WAV file (never the input)\n"
           "  --set      a parameter's plain value, e.g. drive=6 or referenceLevel=\"-16 dBFS\";\n"
           "             Bypass=1 renders the host's bypass (the input, delayed by the latency)\n"
           "  --rate     sample rate of the built-in material (a file keeps its own rate)\n"
           "  --block    host block size, 1 to 8192 (default 512)\n"
           "  --double   process in double precision\n"
           "  --demo-folder  where the demo writes its files (default ./quorin47-demo)\n";
}

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& arguments, juce::String& error)
{
    RenderOptions options;
    // These defaults hold unless a later flag replaces them; a repeated flag keeps its last value.
    options.plugin = defaultPluginLocation();
    options.demoFolder = juce::File::getCurrentWorkingDirectory().getChildFile ("quorin47-demo");

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto takesValue = argument == "--plugin" || argument == "--input" || argument == "--output" ||
                                argument == "--set" || argument == "--rate" || argument == "--block";
        // Checked before the dispatch below, so the ++i in each of these branches never reads past
        // the last argument.
        if (takesValue && i + 1 >= arguments.size())
        {
            error = argument + " needs a value";
            return std::nullopt;
        }

        // --help only sets a flag; parsing goes on, so a bad argument after it still fails.
        if (argument == "--help" || argument == "-h")
            options.showHelp = true;
        else if (argument == "--double")
            options.doublePrecision = true;
        else if (argument == "--plugin")
            options.plugin = fileFromArgument (arguments[++i]);
        else if (argument == "--input")
            options.input = fileFromArgument (arguments[++i]);
        else if (argument == "--output")
            options.output = fileFromArgument (arguments[++i]);
        else if (argument == "--demo-folder")
            options.demoFolder = fileFromArgument (arguments[++i]);
        else if (argument == "--set")
        {
            const auto assignment = arguments[++i];
            // The identifier is the trimmed text before the first '='; the value is everything
            // after it, untrimmed, so "referenceLevel=-16 dBFS" gives ("referenceLevel", "-16
            // dBFS") and a value may itself contain '='.
            const auto identifier = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
            if (! assignment.contains ("=") || identifier.isEmpty())
            {
                error = "--set takes IDENTIFIER=VALUE, not '" + assignment + "'";
                return std::nullopt;
            }
            // Each --set is appended in order, duplicates included, so whoever applies the list
            // sees the last one last.
            options.parameterValues.emplace_back (identifier, assignment.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (argument == "--rate")
        {
            const auto rate = parseWholeNumber (arguments[++i]);
            // The range check runs on the parsed number, so "0" and "500000" both fail here with
            // the same message.
            if (! rate || *rate < 8000 || *rate > 384000)
            {
                error = "sample rate '" + arguments[i] + "' is not a whole number of hertz from 8000 to 384000";
                return std::nullopt;
            }
            // Stored as an optional: left empty, each caller picks its own rate (a file's own or a
            // default).
            options.sampleRate = static_cast<double> (*rate);
        }
        else if (argument == "--block")
        {
            const auto block = parseWholeNumber (arguments[++i]);
            if (! block || *block < 1 || *block > 8192)
            {
                error = "block size '" + arguments[i] + "' is not a whole number from 1 to 8192";
                return std::nullopt;
            }
            // The cast is exact because the value was just bounded to 8192.
            options.blockSize = static_cast<int> (*block);
        }
        else
        {
            error = "unknown argument '" + argument + "' (see --help)";
            return std::nullopt;
        }
    }
    return options;
}
} // namespace brint::quorin47::render
