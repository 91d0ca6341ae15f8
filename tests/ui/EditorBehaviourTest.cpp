#include "EditorFixture.h"
#include "registry/ConsoleRegistry.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

using namespace brint::quorin47;
using brint::quorin47::testing::EditorFixture;

TEST (EditorBehaviour, StatusLineText)
{
    EXPECT_EQ (ChannelEditor::statusText ({ 3, 0, 0, 0.0f, true }),
               "CURRENT SUMMING ENGINE  |  3 channel(s) on console  |  registry shared");
    EXPECT_EQ (ChannelEditor::statusText ({ 1, 2, 5, 0.5f, false }),
               "CURRENT SUMMING ENGINE  |  1 channel(s) on console  |  registry local");
    EXPECT_EQ (ChannelEditor::statusText ({ 0, 0, 0, 0.0f, true }),
               "CURRENT SUMMING ENGINE  |  0 channel(s) on console  |  registry shared");
}

TEST (EditorBehaviour, StatusLineFollowsTheRegistryOnTheTimer)
{
    EditorFixture f;
    f.processor.setConsoleId ("StatusTicks");
    auto& status = f.titledAs<juce::Label> ("Console status");
    EXPECT_EQ (status.getText(), ""); // empty until the first tick

    // Not prepared: no live slot, so the channel does not count itself.
    const juce::String none = "CURRENT SUMMING ENGINE  |  0 channel(s) on console  |  registry shared";
    EXPECT_TRUE (EditorFixture::letTimersFireUntil ([&] { return status.getText() == none; })) << status.getText();

    f.processor.prepareToPlay (48000.0, 256);
    const juce::String one = "CURRENT SUMMING ENGINE  |  1 channel(s) on console  |  registry shared";
    EXPECT_TRUE (EditorFixture::letTimersFireUntil ([&] { return status.getText() == one; })) << status.getText();
}

// A tick repaints the lamp only when its colour changes, and the status line only when its text
// changes; an idle window with a steady signal asks for no painting at all.
TEST (EditorBehaviour, TicksRepaintOnlyWhatChanged)
{
    EditorFixture f;
    f.processor.prepareToPlay (48000.0, 256);
    juce::Image image (juce::Image::ARGB, f.editor->getWidth(), f.editor->getHeight(), true);
    const auto paint = [&]
    {
        juce::Graphics g (image);
        f.editor->paintEntireComponent (g, true);
    };
    const auto tone = [&] (float amplitude)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, amplitude * std::sin (0.05f * static_cast<float> (i)));
        juce::MidiBuffer midi;
        f.processor.processBlock (buffer, midi);
    };

    paint();
    EXPECT_TRUE (f.editor->refresh().isEmpty()); // silence, as painted
    tone (0.5f);
    EXPECT_EQ (f.editor->refresh(), f.editor->lampArea()); // the lamp lights up
    paint();
    tone (0.6f);
    EXPECT_TRUE (f.editor->refresh().isEmpty()); // still lit: nothing to paint
    tone (1.5f);
    EXPECT_EQ (f.editor->refresh(), f.editor->lampArea()); // over full scale
    paint();
    EXPECT_EQ (ChannelEditor::lampColour (1.5f), juce::Colour (0xffd84930));
    EXPECT_EQ (ChannelEditor::lampColour (0.5f), juce::Colour (0xff6fc45f));
    EXPECT_EQ (ChannelEditor::lampColour (0.0f), juce::Colour (0xff323d2d));
    EXPECT_EQ (ChannelEditor::lampColour (std::numeric_limits<float>::quiet_NaN()), juce::Colour (0xff323d2d));

    // The lamp area holds the whole lamp: painting outside it changes nothing when the colour does.
    const auto before = image.createCopy();
    tone (0.0f);
    f.editor->refresh();
    paint();
    int lampPixelsChanged = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (f.editor->lampArea().contains (x, y))
            {
                lampPixelsChanged += image.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
                continue;
            }
            ASSERT_EQ (image.getPixelAt (x, y), before.getPixelAt (x, y)) << x << " " << y;
        }
    EXPECT_GT (lampPixelsChanged, 50);
}

// What is typed into the console field is stored as the processor keeps it, shown back as stored,
// when Return is pressed and when the field loses the focus; Escape drops it.
TEST (EditorBehaviour, ConsoleIdCommitShowsTheStoredIdentifier)
{
    EditorFixture f;
    auto& field = f.titledAs<plugin::ConsoleIdField> ("Console ID");
    EXPECT_EQ (field.getText(), "A");

    enum class Ending
    {
        returnKey,
        focusLost,
        escapeKey
    };
    const auto type = [&] (const juce::String& text, Ending ending)
    {
        field.showEditor();
        auto* editor = field.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getTitle(), "Console ID");
        editor->setText (text, false);
        if (ending == Ending::focusLost)
            editor->focusLost (juce::Component::focusChangedDirectly);
        else
            editor->keyPressed (
                juce::KeyPress (ending == Ending::returnKey ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        EditorFixture::deliverPendingMessages();
        EXPECT_FALSE (field.isBeingEdited());
    };

    const struct
    {
        const char* typed;
        Ending ending;
        const char* stored;
    } cases[] = {
        { "   Mix Bus   ", Ending::returnKey, "Mix Bus" },
        { "", Ending::focusLost, "A" }, // refused: the default
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ", Ending::returnKey, "ABCDEFGHIJKLMNOP" },
        { "Drums", Ending::focusLost, "Drums" },
        { "Never", Ending::escapeKey, "Drums" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        type (c.typed, c.ending);
        EXPECT_EQ (field.getText(), c.stored);
        EXPECT_EQ (f.processor.getConsoleId(), c.stored);
    }
}

TEST (EditorBehaviour, ChannelSliderAndAutoAssign)
{
    // Channels 1, 2 and 4 hold slots on this console; the edited channel sits on 9.
    ChannelProcessor one, two, four;
    for (auto [channel, number] : { std::pair{ &one, 1u }, { &two, 2u }, { &four, 4u } })
    {
        channel->setConsoleId ("SliderConsole");
        channel->setLogicalId (number);
        channel->prepareToPlay (48000.0, 64);
    }
    EditorFixture f;
    f.processor.setConsoleId ("SliderConsole");
    f.processor.prepareToPlay (48000.0, 64);
    auto& slider = f.titledAs<juce::Slider> ("Channel Number");
    EXPECT_EQ (slider.getValue(), 1.0);
    EXPECT_EQ (slider.getMinimum(), 1.0);
    EXPECT_EQ (slider.getMaximum(), 64.0);
    EXPECT_EQ (slider.getInterval(), 1.0);

    slider.setValue (9.0, juce::sendNotificationSync); // as a user drags it: the processor follows
    EXPECT_EQ (f.processor.getLogicalId(), 9u);

    // AUTO ASSIGN picks 3 and sets the slider without its callback running setLogicalId again.
    int valueChanges = 0;
    const auto original = slider.onValueChange;
    slider.onValueChange = [&]
    {
        ++valueChanges;
        original();
    };
    auto& button = f.titledAs<juce::TextButton> ("Auto Assign Channel");
    ASSERT_TRUE (button.onClick != nullptr);
    button.onClick();
    EXPECT_EQ (f.processor.getLogicalId(), 3u);
    EXPECT_EQ (slider.getValue(), 3.0);
    EXPECT_EQ (valueChanges, 0);
}

TEST (EditorBehaviour, AttachmentsFollowTheHost)
{
    EditorFixture f;
    auto& drive = f.titledAs<juce::Slider> ("Amplifier B Drive");
    auto& dna = f.titledAs<juce::Slider> ("Channel DNA");
    auto& level = f.titledAs<juce::ComboBox> ("Operating Level");
    EXPECT_EQ (drive.getTextFromValue (drive.getValue()), "0.00 dB");
    EXPECT_EQ (dna.getTextFromValue (dna.getValue()), "35.0 %");
    EXPECT_EQ (level.getText(), "-18 dBFS");

    f.processor.parameters.getParameter ("drive")->setValueNotifyingHost (0.75f);
    f.processor.parameters.getParameter ("dnaAmount")->setValueNotifyingHost (0.6f);
    f.processor.parameters.getParameter ("referenceLevel")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (drive.getValue(), 6.0);
    EXPECT_DOUBLE_EQ (dna.getValue(), 60.0);
    EXPECT_EQ (level.getText(), "-16 dBFS");

    // And the other way round.
    drive.setValue (-3.5, juce::sendNotificationSync);
    EXPECT_EQ (f.processor.parameters.getRawParameterValue ("drive")->load(), -3.5f);
    EXPECT_TRUE (drive.isDoubleClickReturnEnabled());
    EXPECT_EQ (drive.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (dna.getDoubleClickReturnValue(), 35.0);
}

TEST (EditorBehaviour, TitlesAndDescriptions)
{
    EditorFixture f;
    EXPECT_EQ (f.editor->getTitle(), "Quorin47 Channel editor");
    EXPECT_EQ (f.editor->getDescription(), "Channel current-driver controls and console routing status");
    const std::pair<const char*, const char*> expected[] = {
        { "Amplifier B Drive", "Amplifier B operating-point drive in decibels" },
        { "Channel DNA", "Deterministic component-tolerance amount in percent" },
        { "Operating Level", "Nominal digital operating-level selector" },
        { "Console ID", "Shared logical console identifier, up to sixteen characters" },
        { "Channel Number", "Logical channel number from one to sixty-four" },
        { "Auto Assign Channel", "Choose the first unused channel number on this console" },
        { "Console status", "Shared registry connection and active-channel status" },
    };
    for (const auto& [title, description] : expected)
        EXPECT_EQ (f.titled (title).getDescription(), description) << title;

    // Every interactive control is among them; captions carry none.
    int interactive = 0;
    for (auto* child : f.editor->getChildren())
        if (dynamic_cast<juce::Slider*> (child) || dynamic_cast<juce::ComboBox*> (child) ||
            dynamic_cast<plugin::ConsoleIdField*> (child) || dynamic_cast<juce::Button*> (child))
        {
            ++interactive;
            EXPECT_FALSE (child->getTitle().isEmpty());
        }
    EXPECT_EQ (interactive, 6);
    EXPECT_EQ (f.caption ("CHANNEL DNA").getTitle(), "");
}

TEST (EditorBehaviour, OpeningAndClosingLeavesNothingBehind)
{
    // A hundred windows opened and closed on a running channel give back every allocation they
    // made (the first few warm the framework's font and image caches), and no timer fires into a
    // closed window.
    ChannelProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const auto cycle = [&processor] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            auto image = editor->createComponentSnapshot (editor->getLocalBounds());
            juce::ignoreUnused (image);
        }
    };
    cycle (5);
    EditorFixture::deliverPendingMessages();
    brint::quorin47::testing::RealtimeProbe probe;
    cycle (100);
    EditorFixture::deliverPendingMessages(); // messages the windows posted hold allocations until delivered
    EXPECT_GT (probe.allocations(), 1000u);
    EXPECT_EQ (probe.allocations(), probe.deallocations());
    EditorFixture::letTimersFire (100);
}
