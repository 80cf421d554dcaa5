#pragma once

// Registers the master-data windows with the window registry under their class names
// (yy_GYszl, YY_GWKH_ZL), so that the main window's tools Tool98 and Tool84 show them by name as
// single instances.
void registerMasterdataWindows();
