#pragma once

namespace brint::quorin47::hosting
{
// A bare X server (Xvfb) runs no window manager, so the window-manager atoms that JUCE only looks
// up (never creates) do not exist, and JUCE then sends requests naming atom 0, which Xlib's default
// handler answers by ending the process. Any window manager creates them; so does this, which must
// run before JUCE opens its display connection, and keeps a connection open for the rest of the
// process (a bare X server forgets its atoms when its last client leaves). Returns false without
// a display.
bool announceWindowManagerAtoms();
} // namespace brint::quorin47::hosting
