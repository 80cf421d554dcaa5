#pragma once

// Registers the document sheet window with the window registry under its class name (YY_DZ_MXB),
// so that the main window's tool Tool114 shows it by name as a single instance, and installs the
// editor of the document-mailing certificate that its print "寄单证明" opens.
void registerDocsheetWindows();
