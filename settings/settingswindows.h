#pragma once

// Registers the code-table windows of the settings subsystem with the window registry under their
// class names (sys_JLDW, sys_bzsz, sys_fkfs, sys_zffs, Sys_GKSZ, sys_QXSZ, sys_bmsz, sys_gzry,
// sys_qysz, sys_SSDZ, sys_gssz, Sys_CwGs_ZL, Sys_TcGs_Set), so that the main window's tools can
// show them by name as single instances.
void registerSettingsWindows();
