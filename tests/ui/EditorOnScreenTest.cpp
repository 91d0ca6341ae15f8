// The window on an X display (Xvfb in the tests), as a host shows it: what it leaves asleep while
// nobody touches it.
#include "EditorFixture.h"
#include "WindowManagerAtoms.h"

#include <gtest/gtest.h>

using brint::quorin47::plugin::ConsoleIdField;
using brint::quorin47::testing::EditorFixture;

namespace
{
// Before JUCE opens its display connection in main().
const bool windowManagerAtomsAnnounced = brint::quorin47::hosting::announceWindowManagerAtoms();

// The editor in a top-level window of its own, as a host's plug-in window holds it.
struct OnScreen : EditorFixture
{
    OnScreen()
    {
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
    }
    ~OnScreen() { editor->removeFromDesktop(); }
};

// Every text field in the window: a live one keeps the desktop polling the mouse.
int countTextFields (juce::Component& parent)
{
    int count = 0;
    for (auto* child : parent.getChildren())
        count += (dynamic_cast<juce::TextEditor*> (child) != nullptr ? 1 : 0) + countTextFields (*child);
    return count;
}
} // namespace

// The idle window holds no text field. Opening the console field makes one that has the focus,
// with the text selected for typing over, and closing it leaves none behind.
TEST (EditorOnScreen, ConsoleFieldHoldsATextFieldOnlyWhileEditing)
{
    if (! windowManagerAtomsAnnounced)
        GTEST_SKIP() << "no display (the test command starts Xvfb)";

    OnScreen f;
    auto& field = f.titledAs<ConsoleIdField> ("Console ID");
    EXPECT_TRUE (EditorFixture::runMessagesUntil ([&] { return f.editor->isShowing(); }));
    EXPECT_EQ (countTextFields (*f.editor), 0);

    // Opened as a screen reader or a click opens it; the window takes the focus once it is mapped.
    const auto open = [&]
    {
        auto* accessibility = field.getAccessibilityHandler();
        EXPECT_TRUE (accessibility != nullptr &&
                     accessibility->getActions().invoke (juce::AccessibilityActionType::press));
        EXPECT_EQ (countTextFields (*f.editor), 1);
        auto* editor = field.getCurrentTextEditor();
        if (editor == nullptr)
            return editor;
        EXPECT_TRUE (EditorFixture::runMessagesUntil (
            [&]
            {
                editor->grabKeyboardFocus();
                return editor->hasKeyboardFocus (false);
            }));
        EXPECT_EQ (editor->getHighlightedText(), field.getText());
        return editor;
    };

    auto* editor = open();
    ASSERT_NE (editor, nullptr);
    editor->insertTextAtCaret ("Room 2"); // typed over the selection
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (EditorFixture::runMessagesUntil ([&] { return ! field.isBeingEdited(); }));
    EXPECT_EQ (f.processor.getConsoleId(), "Room 2");
    EXPECT_EQ (countTextFields (*f.editor), 0);

    editor = open();
    ASSERT_NE (editor, nullptr);
    editor->insertTextAtCaret ("Never");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (EditorFixture::runMessagesUntil ([&] { return ! field.isBeingEdited(); }));
    EXPECT_EQ (field.getText(), "Room 2");
    EXPECT_EQ (f.processor.getConsoleId(), "Room 2");
    EXPECT_EQ (countTextFields (*f.editor), 0);

    // A screen reader meets an editable text under the field's title, and may set it directly.
    auto* accessibility = field.getAccessibilityHandler();
    ASSERT_NE (accessibility, nullptr);
    EXPECT_EQ (accessibility->getRole(), juce::AccessibilityRole::editableText);
    EXPECT_EQ (accessibility->getTitle(), "Console ID");
    auto* value = accessibility->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_EQ (value->getCurrentValueAsString(), "Room 2");
    value->setValueAsString ("  Strings ");
    EXPECT_EQ (field.getText(), "Strings");
    EXPECT_EQ (f.processor.getConsoleId(), "Strings");
    EXPECT_EQ (countTextFields (*f.editor), 0);
}
