#pragma once

// Registers the master-data windows with the window registry under their class names
// (yy_GYszl, YY_GWKH_ZL, yy_cpbj, YY_spZl_CXTjB), so that the main window's tools Tool98, Tool84,
// Tool94 and Tool109 show them by name as single instances.
void registerMasterdataWindows();
