#pragma once

// Registers the verification windows with the window registry under their class names
// (CY_HXD_Djb and the others), so that the main window's tools show them by name as single instances.
void registerVerificationWindows();
