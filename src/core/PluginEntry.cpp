#include "core/ChannelProcessor.h"

// The plug-in client's factory: the only place a processor is created.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new brint::quorin47::ChannelProcessor();
}
