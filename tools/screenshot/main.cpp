// quorin47-screenshot: PNG pictures of the channel window at its default and largest sizes, and at
// its default size on a screen at 150 %, with a signal running through the channel and two more
// channels on its console, drawn with JUCE's software renderer (no display needed).
#include "core/ChannelProcessor.h"
#include "ui/ChannelEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

using brint::quorin47::ChannelEditor;
using brint::quorin47::ChannelProcessor;

namespace
{
void playSignal (ChannelProcessor& channel, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, amplitude * static_cast<float> (std::sin (0.06 * (block * 512 + i) + c)));
        channel.processBlock (buffer, midi);
    }
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::File folder =
        juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "quorin47-screenshots");
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "quorin47-screenshot: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juce;

    ChannelProcessor shown, second, third;
    for (auto* channel : { &shown, &second, &third })
        channel->prepareToPlay (48000.0, 512);
    second.autoAssign();
    third.autoAssign();
    shown.parameters.getParameter ("drive")->setValueNotifyingHost (0.625f);
    playSignal (shown, 0.4f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (shown.createEditor());
    struct Picture
    {
        int width, height;
        float scale; // a host's content scale factor: the window drawn at 1.5 is 1.5 times as large
        const char* name;
    };
    for (const auto& [width, height, scale, name] :
         { Picture{ 720, 410, 1.0f, "editor-720x410.png" }, Picture{ 1440, 820, 1.0f, "editor-1440x820.png" },
           Picture{ 720, 410, 1.5f, "editor-at-150-percent.png" } })
    {
        editor->setSize (width, height);
        // A few ticks of the status timer, as a running window would have had (the timer thread
        // needs a moment to start before the first).
        for (int tick = 0; tick < 3; ++tick)
        {
            juce::Thread::sleep (ChannelEditor::timerIntervalMs + 10);
            juce::Timer::callPendingTimersSynchronously();
        }

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::fprintf (stderr, "quorin47-screenshot: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("screenshot %s\n", file.getFullPathName().toRawUTF8());
    }
    return 0;
}
