#pragma once

#include <Qt>

// A window's border as the designs state it: its style and which caption-bar boxes it has.
// A fixed border cannot be resized by the operator; the window manager offers no maximise or
// minimise where the design has none (the window flags say so explicitly, since Qt otherwise
// adds the boxes of a plain window, and a window manager offers them all when a window names no
// box at all).
struct WindowBorder
{
    enum class Style {
        None, // no border and no caption bar (the splash window)
        FixedSingle,
        Sizable,
        FixedDialog
    };

    Style style = Style::FixedSingle;
    bool minimiseBox = false;
    bool maximiseBox = false;
    bool closeBox = true; // with the system menu

    // A fixed border: the window keeps the size the program gives it (setFixedSize()).
    bool isFixed() const { return style == Style::FixedSingle || style == Style::FixedDialog; }
    // The window flags for a window of that type (Qt::Window or Qt::Dialog).
    Qt::WindowFlags flags(Qt::WindowType type) const;

    static WindowBorder fixedSingle() { return {}; }
    static WindowBorder fixedDialog() { return { Style::FixedDialog }; }
};
