#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace brint::quorin47::render
{
// What the command line asked for.
struct RenderOptions
{
    juce::File plugin;
    juce::File input;      // none: the built-in material
    juce::File output;     // none: nothing is written (with no input either: the demo)
    juce::File demoFolder; // where the demo writes
    std::vector<std::pair<juce::String, juce::String>> parameterValues; // identifier, value text
    std::optional<double> sampleRate;
    int blockSize = 512;
    bool doublePrecision = false;
    bool showHelp = false;

    // Reads the arguments after the program name; on failure returns nothing and says why.
    static std::optional<RenderOptions> parse (const juce::StringArray& arguments, juce::String& error);

    static juce::File defaultPluginLocation();
    static juce::String usage();
};
} // namespace brint::quorin47::render
