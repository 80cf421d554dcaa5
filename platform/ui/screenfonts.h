#pragma once

#include <QFont>
#include <QString>

// The faces the windows are drawn in. The windows name the faces they were designed with (宋体,
// Arial, PMingLiU, 华文中宋…), which a Linux desktop may or may not have, and which fontconfig would
// replace by whatever it prefers among the fonts installed: the same window would look different
// on every desktop. On screen every design face is drawn in one of the Noto CJK faces that the
// program's setup installs (fonts-noto-cjk), which hold the Latin, Greek, Cyrillic and Chinese
// characters the windows show: the same face and the same widths whatever else is installed.
namespace ScreenFonts {

// The screen face for a design face: Noto Sans CJK SC for the sans-serif and the Chinese faces,
// Noto Serif CJK SC for the serif ones, Noto Sans Mono CJK SC for the fixed-pitch ones. An empty
// face gives the program's own (Noto Sans CJK SC).
QString family(const QString &designFace);

// font with its family replaced by the screen face for it (size and style kept).
QFont font(QFont font, const QString &designFace);

// The program's application font, set on QApplication at start (the programs and the tests).
void applyApplicationFont();

} // namespace ScreenFonts
