// Any file given to the offline host as its input: read as mono or stereo audio of the length it
// holds, or refused with a reason; never a crash, a hang or an allocation the file cannot justify.
#include "FuzzEntry.h"
#include "WavFiles.h"

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace
{
juce::File* input = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    input = new juce::File (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("quorin47-wav-fuzz-" + juce::String (getpid()) + ".wav"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! input->replaceWithData (data, size))
        std::abort();
    juce::String error;
    const auto audio = brint::quorin47::hosting::readAudioFile (*input, error);
    if (audio)
    {
        const auto channels = audio->samples.getNumChannels();
        if (channels < 1 || channels > 2 || audio->samples.getNumSamples() <= 0 || ! (audio->sampleRate > 0.0) ||
            error.isNotEmpty())
            std::abort();
    }
    else if (error.isEmpty())
        std::abort();
    return 0;
}
