#pragma once

#include <QString>

// A font as a layout names it: the face as written (it may be a Windows face such as "宋体" that
// ReportFonts maps to an installed one), the size in points and the style flags. An empty family
// or a size of 0 means "the layout's default". stretch condenses the text horizontally, in percent
// of the face's advances (100: as designed); the engine sets it where a text would not fit its box.
struct ReportFontStyle
{
    QString family;
    qreal pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int stretch = 100;

    bool operator==(const ReportFontStyle &other) const = default;
};
