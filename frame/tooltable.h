#pragma once

#include <QList>
#include <QString>

// Every tool of the main window's bar: where it sits, what it shows, which permission column of
// qv_pass governs it and what a click does.
struct ToolEntry
{
    enum class Action {
        OpenWindow, // show the single instance of window
        Exit,       // the exit question
        Nothing,    // caption or tooltip only
        Menu,       // opens its drop-down band
        Field,      // a text field (clock, status)
        Print,      // the preview of the report whose layout window names (frame's own reports)
    };

    QString band;
    QString tool;
    QString caption;
    int permission = 0; // t1..t23 as 1..23; 0 for none
    Action action = Action::Nothing;
    QString window;     // OpenWindow: the window's name; Menu: the band it opens; Print: the layout
    bool tooltipOnly = false; // toolbar buttons show their caption as a tooltip
};

// In the order the bands show them.
const QList<ToolEntry> &mainWindowTools();
// The tool governed by permission column tN, or an empty string.
QString toolForPermission(int column);
