#pragma once

// Registers the shipping windows with the window registry under their class names (CY_Pcd_Djb,
// CY_Pcd_CxTj, cy_HYtD_DjB), so that the main window's tools Tool105, Tool131 and Tool8 show them
// as single instances, and the format code of their layouts.
void registerShippingWindows();
