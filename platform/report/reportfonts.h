#pragma once

#include "platform/report/reportfontstyle.h"

#include <QFont>
#include <QString>

// Maps the faces that layouts name (Windows faces such as "宋体", "細明體", "Arial", "Times New
// Roman") to faces installed here, and builds the QFont that the engine measures with and the
// painter draws with. Needs a QGuiApplication.
class ReportFonts
{
public:
    // The installed family used for face: the face itself when installed, else the first
    // installed of its stand-ins (Song and Ming faces: Noto Serif CJK SC; Hei faces: Noto Sans CJK
    // SC; Arial and system faces: Liberation Sans, DejaVu Sans; Times New Roman: Liberation Serif,
    // DejaVu Serif; Bookman Old Style: URW Bookman; Book Antiqua, Palatino: P052; Courier: Liberation
    // Mono, DejaVu Sans Mono), else Noto Sans CJK SC.
    static QString family(const QString &face);

    // The font for wanted with the layout's defaults filled in. Its size is a pixel size in twips
    // (points x 20), so a painter drawing in twips needs no DPI conversion. Shaping is off:
    // Qt's PDF output loses the text of glyphs that shaping substitutes (digits in Noto CJK).
    static QFont font(const ReportFontStyle &wanted, const ReportFontStyle &defaults = {});
};
