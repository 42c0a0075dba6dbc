/*
 * Reads the Caps, Num and Scroll Lock indicators from the X11 server through XKB, and lets a test
 * replace that source for the whole process.
 */
#include "lockkeys.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace {

class X11LockKeys : public LockKeySource
{
public:
    std::optional<LockKeyState> query() override
    {
        // Without an application or an X11 connection there is no state at all, rather than every
        // key off.
        auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        Display *display = x11 ? x11->display() : nullptr;
        if (!display)
            return std::nullopt;
        // By name: which indicator bit is which depends on the keymap.
        auto on = [display](const char *name) {
            Bool state = False;
            // Only an atom the server already knows is used; an unknown name gives None and reads
            // as off.
            const Atom atom = XInternAtom(display, name, True);
            return atom != None && XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr) && state;
        };
        return LockKeyState{on("Caps Lock"), on("Num Lock"), on("Scroll Lock")};
    }
};

LockKeySource *g_testing = nullptr;

}  // namespace

LockKeySource &LockKeySource::current()
{
    static X11LockKeys desktop;
    return g_testing ? *g_testing : desktop;
}

void LockKeySource::setForTesting(LockKeySource *source)
{
    g_testing = source;
}
