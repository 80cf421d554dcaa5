#pragma once

// Registers the contract windows with the window registry under their class names (YY_WXHT, YY_CGHT),
// so that the main window's tools Tool96 and Tool95 show them by name as a single instance.
void registerContractWindows();
