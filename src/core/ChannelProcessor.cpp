/*
 * Builds the channel: a stereo input and output bus pair, the parameter tree, and raw pointers to
 * three parameter values that the audio path reads. The constructor stamps the state version and
 * gives each identity property a default if it is missing. It then lets applyIdentity normalise
 * those properties and calls census once with the resulting console key, ignoring its result. The
 * destructor hands back the registry slot.
 */
#include "core/ChannelProcessor.h"
#include "core/DnaSeed.h"

#include "core/ParameterLayout.h"
#include "core/StateKeys.h"
#include "registry/ConsoleRegistry.h"
#include "ui/ChannelEditor.h"

namespace brint::quorin47
{
namespace
{
std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    // JUCE returns null for an unknown id; the assertion only catches that in debug builds.
    auto* value = tree.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}
} // namespace

ChannelProcessor::ChannelProcessor()
    : juce::AudioProcessor (BusesProperties{}
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, stateKeys::stateType, createParameterLayout())
{
    // These are looked up once because the tree owns the atomics for the processor's lifetime, so
    // makeDspSettings can load them with no lookup.
    driveValue = rawValue (parameters, parameterTable::drive.id);
    operatingLevelValue = rawValue (parameters, parameterTable::operatingLevel.id);
    dnaAmountValue = rawValue (parameters, parameterTable::dnaAmount.id);

    auto& state = parameters.state;
    state.setProperty (stateKeys::stateVersion, stateKeys::currentStateVersion, nullptr);

    // The identity: defaults where absent (a fresh seed of its own), normalised, and the
    // module's registry brought into being by a first census.
    if (! state.hasProperty (stateKeys::consoleId))
        state.setProperty (stateKeys::consoleId, defaultConsoleId, nullptr);
    if (! state.hasProperty (stateKeys::logicalId))
        state.setProperty (stateKeys::logicalId, 1, nullptr);
    if (! state.hasProperty (stateKeys::dnaSeed))
        state.setProperty (stateKeys::dnaSeed, static_cast<juce::int64> (nextDnaSeed()), nullptr);
    // This must run after the defaults are set, because it reads them back, clamps the channel
    // number and replaces an out-of-range seed.
    applyIdentity();
    juce::ignoreUnused (census (getConsoleKey()));
}

ChannelProcessor::~ChannelProcessor()
{
    releaseSlot (slotHandle);
}

const juce::String ChannelProcessor::getName() const
{
    return "Quorin47 Channel";
}

juce::AudioProcessorEditor* ChannelProcessor::createEditor()
{
    return new ChannelEditor (*this);
}

const juce::String ChannelProcessor::getProgramName (int index)
{
    // getNumPrograms reports one program, so only index 0 has a name.
    return index == 0 ? "Default" : juce::String();
}

bool ChannelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    // Both sides must match: mono in with stereo out is refused, as is any set other than mono or
    // stereo.
    return input == output && (input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo());
}
} // namespace brint::quorin47
