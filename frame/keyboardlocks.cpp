#include "frame/keyboardlocks.h"

#include <QGuiApplication>

#if defined(CORVANE_HAVE_X11)
#include <X11/XKBlib.h>
// Xlib's macros clash with Qt names further down any file that includes it.
#undef Bool
#undef None
#undef Status
#endif

namespace KeyboardLocks {

std::optional<bool> numLock()
{
#if defined(CORVANE_HAVE_X11)
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const Atom name = XInternAtom(display, "Num Lock", 1);
    int on = 0;
    if (name == 0 || !XkbGetNamedIndicator(display, name, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on != 0;
#else
    return std::nullopt;
#endif
}

} // namespace KeyboardLocks
