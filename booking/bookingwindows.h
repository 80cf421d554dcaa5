#pragma once

// Registers the booking windows with the window registry under their class names (CY_Dcd_Rpt), so
// that the main window's tool Tool101 shows it by name as a single instance.
void registerBookingWindows();
