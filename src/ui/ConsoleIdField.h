#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brint::quorin47::plugin
{
// The console identifier's field: drawn and edited as the framework's text field, which it holds
// only while it is being edited. A live text field listens to the desktop for every mouse click,
// and while anything does, the desktop asks the display server where the mouse is ten times a
// second: in an idle window, that round trip cost more than everything else the window does.
// A click, the Tab key or a screen reader's press opens the text field; Return or a click
// elsewhere hands the text on through onTextChange, Escape drops it.
class ConsoleIdField final : public juce::Label
{
public:
    ConsoleIdField();

    void paint (juce::Graphics& g) override;

private:
    juce::TextEditor* createEditorComponent() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // A text field set up as this one shows it, sized to it and holding its text.
    std::unique_ptr<juce::TextEditor> makeTextField();
};
} // namespace brint::quorin47::plugin
