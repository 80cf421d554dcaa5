#include "platform/ui/windowborder.h"

Qt::WindowFlags WindowBorder::flags(Qt::WindowType type) const
{
    if (style == Style::None)
        return type | Qt::FramelessWindowHint;
    // CustomizeWindowHint: exactly the boxes named here, none that Qt or the window manager adds.
    Qt::WindowFlags result = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        result |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimiseBox)
        result |= Qt::WindowMinimizeButtonHint;
    if (maximiseBox)
        result |= Qt::WindowMaximizeButtonHint;
    if (isFixed())
        result |= Qt::MSWindowsFixedSizeDialogHint;
    return result;
}
