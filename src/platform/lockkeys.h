#pragma once

#include <optional>

// The state of the three lock keys, for the status bar's indicator panes.
struct LockKeyState
{
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

// Where the state comes from. The desktop's source asks X11 for its keyboard
// indicators; elsewhere there is no state and the panes stay empty.
class LockKeySource
{
public:
    virtual ~LockKeySource() = default;
    virtual std::optional<LockKeyState> query() = 0;

    // The desktop's source, or one a test put in its place.
    static LockKeySource &current();
    // Null puts the desktop's back.
    static void setForTesting(LockKeySource *source);
};
