#pragma once

// Registers the booking windows with the window registry under their class names (CY_Dcd_Rpt,
// YY_DcD_CxTj), so that the main window's tools Tool101 and Tool130 show them by name as single
// instances.
void registerBookingWindows();
