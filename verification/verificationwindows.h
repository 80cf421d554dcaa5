#pragma once

// Registers the verification windows with the window registry under their class names
// (CY_HXD_Djb), so that the main window's tool Tool107 shows it by name as a single instance.
void registerVerificationWindows();
