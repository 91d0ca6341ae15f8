/*
 * Builds one console channel's window and keeps it in step with the channel processor. The
 * constructor ties the drive, DNA and operating-level controls to the processor's parameters
 * through attachments. It ties the console ID and channel number through callbacks that call the
 * processor directly. A timer calls refresh every 83 ms, which rewrites the status line from a
 * census of the channel's console. It also repaints the lamp's area, but only when the lamp's
 * colour differs from paintedLamp, which paint records each time it draws.
 */
#include "ui/ChannelEditor.h"

#include "core/ChannelProcessor.h"
#include "core/ParameterTable.h"
#include "registry/ConsoleRegistry.h"
#include "ui/ConsoleStyling.h"

#include <cmath>

namespace brint::quorin47
{
namespace
{
void describe (juce::Component& component, const juce::String& title, const juce::String& description)
{
    component.setTitle (title);
    component.setDescription (description);
}
} // namespace

ChannelEditor::ChannelEditor (ChannelProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , channel (owner)
{
    setLookAndFeel (&consoleLookAndFeel);
    setOpaque (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    describe (*this, "Quorin47 Channel editor", "Channel current-driver controls and console routing status");

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    // Keeps the default 720 by 410 proportions, about 1.76 to 1, while the window is resized.
    getConstrainer()->setFixedAspectRatio (static_cast<double> (defaultWidth) / static_cast<double> (defaultHeight));
    setSize (defaultWidth, defaultHeight);

    plugin::styleKnob (driveSlider, juce::String (" ") + parameterTable::drive.unit);
    describe (driveSlider, "Amplifier B Drive", "Amplifier B operating-point drive in decibels");
    plugin::styleKnob (dnaSlider, juce::String (" ") + parameterTable::dnaAmount.unit);
    describe (dnaSlider, "Channel DNA", "Deterministic component-tolerance amount in percent");
    addAndMakeVisible (driveSlider);
    addAndMakeVisible (dnaSlider);

    for (const auto* label : parameterTable::operatingLevel.labels)
        operatingLevelBox.addItem (label, operatingLevelBox.getNumItems() + 1);
    describe (operatingLevelBox, "Operating Level", "Nominal digital operating-level selector");
    addAndMakeVisible (operatingLevelBox);

    // No notification is sent here, so filling in the field does not call commitConsoleId.
    consoleIdEditor.setText (channel.getConsoleId(), juce::dontSendNotification);
    describe (consoleIdEditor, "Console ID", "Shared logical console identifier, up to sixteen characters");
    consoleIdEditor.onTextChange = [this] { commitConsoleId(); };
    addAndMakeVisible (consoleIdEditor);

    channelSlider.setRange (1.0, static_cast<double> (kMaximumChannel), 1.0);
    channelSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    channelSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 48, 24);
    channelSlider.setValue (static_cast<double> (channel.getLogicalId()), juce::dontSendNotification);
    describe (channelSlider, "Channel Number", "Logical channel number from one to sixty-four");
    channelSlider.onValueChange = [this]
    { channel.setLogicalId (static_cast<std::uint32_t> (std::max (0.0, std::round (channelSlider.getValue())))); };
    addAndMakeVisible (channelSlider);

    autoAssignButton.onClick = [this]
    {
        channel.autoAssign();
        // Shows the number autoAssign chose without notifying, so onValueChange does not set it a
        // second time.
        channelSlider.setValue (static_cast<double> (channel.getLogicalId()), juce::dontSendNotification);
    };
    describe (autoAssignButton, "Auto Assign Channel", "Choose the first unused channel number on this console");
    addAndMakeVisible (autoAssignButton);

    plugin::styleCaption (driveCaption, "AMPLIFIER B DRIVE");
    plugin::styleCaption (dnaCaption, "CHANNEL DNA");
    plugin::styleCaption (operatingLevelCaption, "OPERATING LEVEL");
    plugin::styleCaption (consoleIdCaption, "CONSOLE ID");
    plugin::styleCaption (channelCaption, "CHANNEL");
    for (auto* label :
         { &driveCaption, &dnaCaption, &operatingLevelCaption, &consoleIdCaption, &channelCaption, &statusLabel })
        addAndMakeVisible (label);

    statusLabel.setJustificationType (juce::Justification::centredLeft);
    describe (statusLabel, "Console status", "Shared registry connection and active-channel status");
    statusLabel.setFont (juce::FontOptions{}.withHeight (12.0f));

    // Each attachment sets its control from the parameter and writes user changes back. They are
    // declared after the controls, so they are destroyed first.
    driveAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        channel.parameters, parameterTable::drive.id, driveSlider);
    dnaAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        channel.parameters, parameterTable::dnaAmount.id, dnaSlider);
    operatingLevelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        channel.parameters, parameterTable::operatingLevel.id, operatingLevelBox);

    // The controls keep their pictures until they change, which keeps every repaint cheap.
    for (juce::Component* control :
         { static_cast<juce::Component*> (&driveSlider), static_cast<juce::Component*> (&dnaSlider),
           static_cast<juce::Component*> (&operatingLevelBox), static_cast<juce::Component*> (&consoleIdEditor),
           static_cast<juce::Component*> (&channelSlider), static_cast<juce::Component*> (&autoAssignButton) })
        control->setBufferedToImage (true);

    // Started last, once every control that refresh touches exists.
    startTimer (timerIntervalMs);
}

juce::String ChannelEditor::statusText (const ConsoleCensus& census)
{
    return "CURRENT SUMMING ENGINE  |  " + juce::String (census.channels) + " channel(s) on console  |  registry " +
           (census.shared ? "shared" : "local");
}

ChannelEditor::~ChannelEditor()
{
    // Stops the timer before any member goes, so no tick runs against a half-destroyed window.
    stopTimer();
    // Detaches the look-and-feel before the member that holds it is destroyed.
    setLookAndFeel (nullptr);
}

void ChannelEditor::commitConsoleId()
{
    channel.setConsoleId (consoleIdEditor.getText());
    // Resets the field to what the channel reports keeping. No notification is sent, so
    // onTextChange does not fire again.
    consoleIdEditor.setText (channel.getConsoleId(), juce::dontSendNotification);
}

juce::Colour ChannelEditor::lampColour (float peak)
{
    // The thresholds are strict, so 1.0 itself is green and 0.01 itself is dark; a NaN fails both
    // tests and is dark.
    return peak > 1.0f ? juce::Colour (0xffd84930)
                       : (peak > 0.01f ? juce::Colour (0xff6fc45f) : juce::Colour (0xff323d2d));
}

juce::Rectangle<int> ChannelEditor::lampArea() const
{
    // Covers the halo, which is drawn 12 pixels wide from x = width - 50 and y = 52, with one
    // pixel more on every side.
    return { getWidth() - 51, 51, 14, 14 };
}

juce::Rectangle<int> ChannelEditor::refresh()
{
    statusLabel.setText (statusText (census (channel.getConsoleKey())), juce::dontSendNotification);
    // There is nothing to repaint when the colour matches what paint last drew.
    if (lampColour (channel.getLastOutputPeak()) == paintedLamp)
        return {};
    // Only the lamp is redrawn. Paint then records the new colour in paintedLamp, so later ticks
    // return empty until the colour changes again.
    repaint (lampArea());
    return lampArea();
}

void ChannelEditor::timerCallback()
{
    refresh();
}

void ChannelEditor::paint (juce::Graphics& g)
{
    plugin::drawConsoleHeader (g, getLocalBounds(), "CHANNEL / B CURRENT DRIVER");

    const int w = getWidth(), h = getHeight();
    const int innerHeight = std::max (0, h - 56);
    const int headerPart = std::min (72, innerHeight);
    // For the default 720 by 410 window, innerHeight is 354 and headerPart is 72, so the panel
    // starts at 28, 100 and is 664 by 282. The max calls keep tiny windows from giving negative
    // sizes.
    const juce::Rectangle<float> inner (28.0f, static_cast<float> (28 + headerPart),
                                        static_cast<float> (std::max (0, w - 56)),
                                        static_cast<float> (innerHeight - headerPart));
    g.setColour (juce::Colour (0xff1b1d19));
    g.fillRoundedRectangle (inner, 7.0f);
    g.setColour (juce::Colour (0xff535649));
    g.drawRoundedRectangle (inner, 7.0f, 1.0f);

    const juce::Colour lamp = lampColour (channel.getLastOutputPeak());
    paintedLamp = lamp;
    g.setColour (lamp.withAlpha (static_cast<juce::uint8> (0x59)));
    g.fillEllipse (static_cast<float> (w - 50), 52.0f, 12.0f, 12.0f);
    g.setColour (lamp);
    g.fillEllipse (static_cast<float> (w - 48), 54.0f, 8.0f, 8.0f);
}

void ChannelEditor::resized()
{
    auto area = getLocalBounds().reduced (38);
    area.removeFromTop (78);
    statusLabel.setBounds (area.removeFromBottom (42).reduced (8, 9));

    // The right column is 238 pixels wide and stacks the console ID and channel controls.
    auto right = area.removeFromRight (238).reduced (10, 8);
    consoleIdCaption.setBounds (right.removeFromTop (22));
    consoleIdEditor.setBounds (right.removeFromTop (32));
    right.removeFromTop (10);
    channelCaption.setBounds (right.removeFromTop (22));
    channelSlider.setBounds (right.removeFromTop (34));
    right.removeFromTop (12);
    autoAssignButton.setBounds (right.removeFromTop (31).reduced (16, 0));

    auto left = area.reduced (6, 8);
    // For a 720-pixel window the left area is 394 wide, which gives drive and DNA 131 pixels each
    // and the level column the remaining 132.
    const int columnWidth = left.getWidth() / 3;
    auto driveColumn = left.removeFromLeft (columnWidth);
    auto dnaColumn = left.removeFromLeft (columnWidth);
    auto levelColumn = left;
    driveCaption.setBounds (driveColumn.removeFromTop (24));
    dnaCaption.setBounds (dnaColumn.removeFromTop (24));
    operatingLevelCaption.setBounds (levelColumn.removeFromTop (24));
    driveSlider.setBounds (driveColumn.reduced (8, 0));
    dnaSlider.setBounds (dnaColumn.reduced (8, 0));
    operatingLevelBox.setBounds (levelColumn.removeFromTop (32).reduced (12, 0));
}
} // namespace brint::quorin47
