#pragma once

#include "core/ChannelProcessor.h"
#include "support/WaitUntil.h"
#include "ui/ChannelEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce::detail
{
// The framework's own step of its message loop (Linux and Windows), declared here because the
// plug-in is built without modal loops, which hides the public loop functions.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace brint::quorin47::testing
{
// A channel and its editor, the editor's children found as a user (or a screen reader) finds
// them: by their accessible title, or for captions by their text.
struct EditorFixture
{
    ChannelProcessor processor;
    std::unique_ptr<ChannelEditor> editor{ static_cast<ChannelEditor*> (processor.createEditor()) };

    juce::Component& titled (const juce::String& title) const
    {
        for (auto* child : editor->getChildren())
            if (child->getTitle() == title)
                return *child;
        throw std::runtime_error ("no child titled " + title.toStdString());
    }

    juce::Label& caption (const juce::String& text) const
    {
        for (auto* child : editor->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
                return *label;
        throw std::runtime_error ("no caption " + text.toStdString());
    }

    template <typename Type>
    Type& titledAs (const juce::String& title) const
    {
        return dynamic_cast<Type&> (titled (title));
    }

    // Delivers every message already posted to the message thread.
    static void deliverPendingMessages()
    {
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    // Runs due timers on this (the message) thread until the condition holds.
    template <typename Condition>
    static bool letTimersFireUntil (Condition condition)
    {
        return waitUntil ("timers", condition,
                          []
                          {
                              juce::Thread::sleep (25);
                              juce::Timer::callPendingTimersSynchronously();
                          });
    }

    // Runs the message loop, as an open window's message thread does, until the condition holds.
    template <typename Condition>
    static bool runMessagesUntil (Condition condition)
    {
        return waitUntil ("messages", condition,
                          []
                          {
                              if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
                                  juce::Thread::sleep (2);
                          });
    }

    // Waits, then runs the timers that are due on this (the message) thread.
    static void letTimersFire (int milliseconds)
    {
        juce::Thread::sleep (milliseconds);
        juce::Timer::callPendingTimersSynchronously();
    }
};
} // namespace brint::quorin47::testing
