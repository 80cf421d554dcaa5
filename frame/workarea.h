#pragma once

#include <QRect>

// The main window's work area and toolbar band, which the record and query windows read when they
// place themselves. All values in twips. The main window keeps it current on load and resize;
// tests may set it directly.
struct WorkArea
{
    int left = 0;               // Picture1.Left
    int top = 0;                // Picture1.Top
    int width = 15360;          // Picture1.Width
    int height = 9000;          // Picture1.Height
    int toolbarBandHeight = 540; // Band7.Height
    int screenWidth = 15360;    // the screen's width

    static WorkArea current();
    static void setCurrent(const WorkArea &area);

    // The placement of the settings windows: width = Picture1.Width - 30,
    // top = Band7.Height * 2.5 - 50, height = Picture1.Height - 300, left = Picture1.Left + 15.
    QRect settingsWindowRect() const;
    // The placement of the full-width windows: left 0, top = Picture1.Top + topOffset,
    // width = the screen's width, height = Picture1.Height.
    QRect fullWidthWindowRect(int topOffset = 300) const;
};
