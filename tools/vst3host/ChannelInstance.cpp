/*
 * Hosts one VST3 audio effect taken from a module's factory as a component, its audio processor
 * and its edit controller, connected to each other, for offline rendering. The constructor stops
 * at the first failing step and records it in failure, so callers check failure before any other
 * call; the destructor undoes whatever was reached, in reverse. prepare sets a mono or stereo
 * layout, the sample size and an offline set-up and starts processing; process then pushes
 * interleaved doubles through in blocks of at most the prepared size. State moves as bytes through
 * a MemoryStream, read first by the component and then by the controller.
 */
#include "ChannelInstance.h"

#include "MemoryStream.h"

#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>

namespace brint::quorin47::vst3host
{
namespace
{
using namespace Steinberg;

// Keeps UTF-16 code units below 0x80 and replaces each other one with '?', so "Drive µ" becomes
// "Drive ?".
std::string narrow (const Vst::TChar* text)
{
    std::string out;
    for (; *text != 0; ++text)
        out.push_back (*text < 0x80 ? static_cast<char> (*text) : '?');
    return out;
}

// A successful queryInterface adds a reference, so every non-null result must be released by the
// caller.
template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* found = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &found) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (found);
}

// Connects or disconnects in both directions, then releases the references queryFrom took, whether
// or not both sides were found.
void connect (FUnknown* a, FUnknown* b, bool join)
{
    auto* first = queryFrom<Vst::IConnectionPoint> (a);
    auto* second = queryFrom<Vst::IConnectionPoint> (b);
    if (first != nullptr && second != nullptr)
    {
        if (join)
            first->connect (second), second->connect (first);
        else
            first->disconnect (second), second->disconnect (first);
    }
    if (first != nullptr)
        first->release();
    if (second != nullptr)
        second->release();
}
} // namespace

ChannelInstance::ChannelInstance (IPluginFactory& factory)
{
    PClassInfo info{};
    bool found = false;
    // The loop stops at the first class whose category is an audio effect; info keeps that class's
    // id for createInstance.
    for (int32 i = 0; i < factory.countClasses() && ! found; ++i)
        found = factory.getClassInfo (i, &info) == kResultOk && std::string (info.category) == kVstAudioEffectClass;
    void* object = nullptr;
    if (! found || factory.createInstance (info.cid, Vst::IComponent::iid, &object) != kResultOk)
    {
        failure = "the module makes no audio effect component";
        return;
    }
    component = static_cast<Vst::IComponent*> (object);
    // Initialised with no host context.
    if (component->initialize (nullptr) != kResultOk)
    {
        failure = "the component does not initialise";
        return;
    }
    // May be null; that is reported only at the end, after the controller exists, so the
    // destructor still has both halves to tear down.
    processor = queryFrom<Vst::IAudioProcessor> (component);

    TUID controllerId;
    object = nullptr;
    if (component->getControllerClassId (controllerId) != kResultOk ||
        factory.createInstance (controllerId, Vst::IEditController::iid, &object) != kResultOk)
    {
        failure = "the module makes no edit controller";
        return;
    }
    controller = static_cast<Vst::IEditController*> (object);
    if (controller->initialize (nullptr) != kResultOk)
    {
        failure = "the controller does not initialise";
        return;
    }
    // Connected even when the processor is missing, so the destructor's disconnect always pairs
    // with this connect.
    connect (component, controller, true);
    if (processor == nullptr)
        failure = "the component has no audio processor";
}

ChannelInstance::~ChannelInstance()
{
    // Processing stops first, then the pair disconnects, then each object is terminated before its
    // last release.
    stop();
    if (component != nullptr && controller != nullptr)
        connect (component, controller, false);
    if (controller != nullptr)
        controller->terminate(), controller->release();
    // Releases the extra reference queryFrom took on the component.
    if (processor != nullptr)
        processor->release();
    if (component != nullptr)
        component->terminate(), component->release();
}

void ChannelInstance::stop()
{
    // Returns at once when not active, so the destructor and prepare can both call it
    // unconditionally.
    if (! active)
        return;
    processor->setProcessing (false);
    component->setActive (false);
    active = false;
}

std::vector<ParameterDescription> ChannelInstance::parameters() const
{
    std::vector<ParameterDescription> list;
    // Entries the controller refuses to describe are skipped, so the list can be shorter than the
    // parameter count.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        if (controller->getParameterInfo (i, info) != kResultOk)
            continue;
        Vst::String128 text{};
        // The return value is ignored; on refusal the text stays empty.
        controller->getParamStringByValue (info.id, info.defaultNormalizedValue, text);
        list.push_back ({ info.id, narrow (info.title), narrow (info.units), narrow (text), info.defaultNormalizedValue,
                          info.flags });
    }
    return list;
}

std::vector<char> ChannelInstance::getState() const
{
    MemoryStream stream;
    // A refusal gives an empty vector, the same as a component with no state bytes.
    if (component->getState (&stream) != kResultOk)
        return {};
    return stream.data();
}

bool ChannelInstance::setState (const std::vector<char>& state, bool streamTellsSize)
{
    // streamTellsSize chooses between MemoryStream's two size modes.
    MemoryStream stream (state, streamTellsSize ? MemoryStream::Size::told : MemoryStream::Size::untold);
    if (component->setState (&stream) != kResultOk)
        return false;
    // Rewound so the controller reads the same bytes from the start that the component just read.
    stream.rewind();
    return controller->setComponentState (&stream) == kResultOk;
}

bool ChannelInstance::prepare (double sampleRate, int maximumBlock, int channels, bool doublePrecision)
{
    // The bus layout and set-up below are changed only while inactive, so a second prepare first
    // stops processing.
    stop();
    // Any count other than one is treated as stereo; input and output get the same arrangement.
    Vst::SpeakerArrangement arrangement = channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
    const auto sampleSize = doublePrecision ? Vst::kSample64 : Vst::kSample32;
    if (processor->setBusArrangements (&arrangement, 1, &arrangement, 1) != kResultOk ||
        processor->canProcessSampleSize (sampleSize) != kResultOk)
    {
        failure = "the processor refuses the layout or the sample size";
        return false;
    }
    // Fields in order: offline mode, sample size, largest block, sample rate.
    Vst::ProcessSetup setup{ Vst::kOffline, sampleSize, maximumBlock, sampleRate };
    if (processor->setupProcessing (setup) != kResultOk)
    {
        failure = "the processor refuses the set-up";
        return false;
    }
    // Bus 0 in each direction is activated before the component itself.
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    component->setActive (true);
    processor->setProcessing (true);
    active = true;
    // process relies on these three values, so it may only be called after prepare returned true.
    blockSize = maximumBlock;
    channelCount = channels;
    wide = doublePrecision;
    return true;
}

bool ChannelInstance::process (std::vector<double>& interleaved)
{
    const auto channels = static_cast<size_t> (channelCount);
    const auto block = static_cast<size_t> (blockSize);
    // Both sample widths are allocated; the wide flag decides which set the plug-in sees.
    std::vector<std::vector<double>> in64 (channels, std::vector<double> (block)), out64 = in64;
    std::vector<std::vector<float>> in32 (channels, std::vector<float> (block)), out32 = in32;
    std::vector<void*> inPointers (channels), outPointers (channels);
    for (size_t c = 0; c < channels; ++c)
    {
        inPointers[c] = wide ? static_cast<void*> (in64[c].data()) : static_cast<void*> (in32[c].data());
        outPointers[c] = wide ? static_cast<void*> (out64[c].data()) : static_cast<void*> (out32[c].data());
    }
    Vst::AudioBusBuffers input{}, output{};
    input.numChannels = output.numChannels = channelCount;
    // In AudioBusBuffers the 32-bit and 64-bit channel pointers share storage, so this assignment
    // also serves double precision.
    input.channelBuffers32 = reinterpret_cast<Vst::Sample32**> (inPointers.data());
    output.channelBuffers32 = reinterpret_cast<Vst::Sample32**> (outPointers.data());

    // A trailing partial frame is ignored; 1000 frames with block 512 go through as blocks of 512
    // and 488 samples.
    const size_t frames = interleaved.size() / channels;
    for (size_t start = 0; start < frames; start += block)
    {
        const size_t length = std::min (block, frames - start);
        for (size_t i = 0; i < length; ++i)
            for (size_t c = 0; c < channels; ++c)
            {
                const double x = interleaved[(start + i) * channels + c];
                in64[c][i] = x;
                // Both widths are filled, so whichever one the plug-in reads holds the input.
                in32[c][i] = static_cast<float> (x);
            }
        Vst::ProcessData data;
        data.processMode = Vst::kOffline;
        data.symbolicSampleSize = wide ? Vst::kSample64 : Vst::kSample32;
        data.numSamples = static_cast<int32> (length);
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        // On failure the blocks already processed stay overwritten in interleaved, and the rest
        // keep the input.
        if (processor->process (data) != kResultOk)
        {
            failure = "process failed";
            return false;
        }
        for (size_t i = 0; i < length; ++i)
            for (size_t c = 0; c < channels; ++c)
                interleaved[(start + i) * channels + c] = wide ? out64[c][i] : static_cast<double> (out32[c][i]);
    }
    return true;
}
} // namespace brint::quorin47::vst3host
