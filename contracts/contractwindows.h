#pragma once

// Registers the contract windows with the window registry under their class names (YY_WXHT), so
// that the main window's tool Tool96 shows it by name as a single instance.
void registerContractWindows();
