#pragma once

// Registers the shipping windows with the window registry under their class names (CY_Pcd_Djb,
// CY_Pcd_CxTj), so that the main window's tools Tool105 and Tool131 show them as single instances.
void registerShippingWindows();
