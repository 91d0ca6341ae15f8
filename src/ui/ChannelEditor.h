#pragma once

#include "registry/ConsoleCensus.h"
#include "ui/ConsoleIdField.h"
#include "ui/ConsoleLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace brint::quorin47
{
class ChannelProcessor;

// The window of one console channel: the three parameters, the console identity, a signal lamp
// and the console registry's status line, refreshed about twelve times a second.
class ChannelEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit ChannelEditor (ChannelProcessor& owner);
    ~ChannelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int defaultWidth = 720, defaultHeight = 410;
    static constexpr int minimumWidth = 576, minimumHeight = 328;
    static constexpr int maximumWidth = 1440, maximumHeight = 820;
    static constexpr int timerIntervalMs = 83;

    // The status line for a census of the channel's console.
    static juce::String statusText (const ConsoleCensus& census);

    // The lamp: red above full scale, green for signal, dark for silence (and for a non-number).
    static juce::Colour lampColour (float peak);
    // Where the lamp and its halo are drawn, with a pixel of room for the edges' smoothing.
    juce::Rectangle<int> lampArea() const;

    // One tick of the window's timer: a census for the status line, which repaints itself only
    // when its text changes, and a repaint of the lamp alone when its colour changes. Returns the
    // area it asked to repaint for the lamp, empty when the lamp has not changed.
    juce::Rectangle<int> refresh();

private:
    void timerCallback() override;
    void commitConsoleId();

    ChannelProcessor& channel;
    plugin::ConsoleLookAndFeel consoleLookAndFeel;
    juce::Colour paintedLamp; // the lamp's colour when the window was last painted
    juce::Slider driveSlider, dnaSlider;
    juce::ComboBox operatingLevelBox;
    plugin::ConsoleIdField consoleIdEditor; // a text field only while it is edited
    juce::Slider channelSlider;
    juce::TextButton autoAssignButton{ "AUTO ASSIGN" };
    juce::Label driveCaption, dnaCaption, operatingLevelCaption, consoleIdCaption, channelCaption, statusLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> driveAttachment, dnaAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> operatingLevelAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelEditor)
};
} // namespace brint::quorin47
