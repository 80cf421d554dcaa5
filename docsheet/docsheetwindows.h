#pragma once

// Registers the document sheet window with the window registry under its class name (YY_DZ_MXB),
// so that the main window's tool Tool114 shows it by name as a single instance.
void registerDocsheetWindows();
