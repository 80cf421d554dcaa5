#pragma once

#include "platform/report/reportfontstyle.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
struct ReportItem;

// How a report sets its texts, in one place for the engine (which measures and fits them), the
// page painter (preview, printer, PDF) and the checks of the layouts.
//
// Faces: the layouts name Windows faces ("宋体", "Arial", "Times New Roman"); each prints in an
// installed stand-in whose advances match the design face's: the Chinese Windows faces (宋体,
// 新宋体, 仿宋, 楷体, 黑体, 隶书, 幼圆, 細明體, whose Latin letters advance half an em and whose
// Chinese characters a full em) in Noto Sans Mono CJK SC; Arial, Times New Roman and Courier New
// in their metric twins of the URW base fonts (Nimbus Sans, Nimbus Roman, Nimbus Mono PS), which
// the setup installs with the Noto CJK faces; Arial Narrow in its twin Nimbus Sans Narrow. Other
// metric twins a desktop may have (Liberation) serve only where those are missing, so paper looks
// the same on every machine. Lines are spaced by the design face's line height (one em for
// the Chinese faces), not by the stand-in's (1.45 em for the Noto CJK faces), and the baseline
// sits where the design face puts it.
//
// Fitting: a text that does not fit its box at its size is first condensed horizontally
// (stretch) down to 70 %, then broken into lines where the box has room for more than one, then
// set smaller (down to half its size, not below 6 points); a text designed to wrap is broken into
// lines first. The blanks a text of one line starts or ends with place it but print nothing: they
// are not counted, and where the box has no room for them they give way (the letters stay in the
// box, as near to where the blanks would set them as it allows). Needs a QGuiApplication.
class ReportFonts
{
public:
    static constexpr int s_minimumStretch = 70;
    // The smallest size fitting sets a text at (a text designed smaller keeps its size).
    static constexpr qreal s_smallestPoints = 6;

    // The installed family used for face: the first installed of its stand-ins (see above; Hei
    // and other faces: Noto Sans CJK SC; Bookman Old Style: URW Bookman; Book Antiqua, Palatino:
    // P052), even where the face itself is installed, so that paper does not depend on what else
    // a desktop has; a face without stand-ins is used as it is when installed, else Noto Sans CJK SC.
    // Chinese characters in a Latin face are set in the Noto CJK face of its style.
    static QString family(const QString &face);

    // The font for wanted with the layout's defaults filled in. Its size is a pixel size in twips
    // (points x 20), so a painter drawing in twips needs no DPI conversion. Shaping is off:
    // Qt's PDF output loses the text of glyphs that shaping substitutes (digits in Noto CJK).
    // The stretch is not part of the font: drawText() applies it.
    static QFont font(const ReportFontStyle &wanted, const ReportFontStyle &defaults = {});

    // The design face's line height and the distance from a line's top to its baseline, in
    // twips, for a complete style.
    static qreal lineHeight(const ReportFontStyle &style);
    static qreal ascent(const ReportFontStyle &style);

    // The lines a box of that height has room for in style (at least one).
    static int lineRoom(const ReportFontStyle &style, qreal height);

    // The width of the widest line (stretch applied) and the number of lines of text in style:
    // its own line breaks, and with wrap also breaks between words to stay within width.
    static qreal textWidth(const QString &text, const ReportFontStyle &style, bool wrap, qreal width, int *lines = nullptr);

    // Fits item's text into the part of its box it is set in (ReportItem::textBox()) by the rule
    // above, setting item->font (stretch, size) and item->wrap. designedToWrap: the control wraps
    // in its design. grow: the box grows downwards to hold the lines (item->rect's height is set
    // to them). False when even the smallest setting does not fit (the text is then set at it
    // and overflows; the painter clips a text marked cut at its box).
    static bool fit(ReportItem *item, bool designedToWrap, bool grow);

    // The part of the page that item's text covers as drawText() sets it in its textBox(): the
    // lines it draws, each as wide as its advances (a line of one text without the blanks around
    // its letters), placed by the item's alignment. Empty for an empty text.
    static QRectF textRect(const ReportItem &item);

    // Whether item's text fits its box as set: no line wider than the box, no more lines than it
    // has room for.
    static bool fits(const ReportItem &item);

    // Draws item's text (font, stretch, alignment, line breaks, colour as the painter's pen).
    static void drawText(QPainter *painter, const ReportItem &item);
};
