#include "ui/ConsoleIdField.h"

namespace brint::quorin47::plugin
{
namespace
{
// What a screen reader meets: an editable text with the field's own title (a label would announce
// its text as its title), whose value it can read and set directly.
class FieldAccessibility final : public juce::AccessibilityHandler
{
public:
    explicit FieldAccessibility (juce::Label& field)
        : juce::AccessibilityHandler (field, juce::AccessibilityRole::editableText,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&field] { field.showEditor(); }),
                                      { std::make_unique<Value> (field) })
        , label (field)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // While editing, the focus belongs to the text field inside.
        return label.isBeingEdited() ? juce::AccessibleState{} : juce::AccessibilityHandler::getCurrentState();
    }

private:
    struct Value final : juce::AccessibilityTextValueInterface
    {
        explicit Value (juce::Label& l)
            : label (l)
        {
        }
        bool isReadOnly() const override { return false; }
        juce::String getCurrentValueAsString() const override { return label.getText(); }
        void setValueAsString (const juce::String& newValue) override
        {
            label.setText (newValue, juce::sendNotificationSync);
        }
        juce::Label& label;
    };

    juce::Label& label;
};
} // namespace

ConsoleIdField::ConsoleIdField()
{
    setEditable (true, false, false);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
}

std::unique_ptr<juce::TextEditor> ConsoleIdField::makeTextField()
{
    auto field = std::make_unique<juce::TextEditor>();
    field->setLookAndFeel (&getLookAndFeel());
    field->setBounds (getLocalBounds());
    field->setText (getText(), false);
    field->setTitle (getTitle());
    field->setDescription (getDescription());
    field->setSelectAllWhenFocused (true);
    return field;
}

void ConsoleIdField::paint (juce::Graphics& g)
{
    // The text field paints itself while editing. Otherwise one made for this picture paints it,
    // which keeps every pixel the framework's own.
    if (! isBeingEdited())
        makeTextField()->paintEntireComponent (g, false);
}

juce::TextEditor* ConsoleIdField::createEditorComponent()
{
    return makeTextField().release();
}

std::unique_ptr<juce::AccessibilityHandler> ConsoleIdField::createAccessibilityHandler()
{
    return std::make_unique<FieldAccessibility> (*this);
}
} // namespace brint::quorin47::plugin
