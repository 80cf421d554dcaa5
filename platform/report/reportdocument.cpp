/*
 * Builds a text listing of a page model. It starts with a line for the layout name and page count
 * and a line for paper, margins and print width, then gives each page a numbered line with one
 * indented line per item. itemLine writes the section, kind, optional name and geometry, then the
 * kind's own attributes and colours. It leaves out stretch, pen width and colours when they hold
 * their defaults.
 */
#include "platform/report/reportdocument.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &text)
{
    QString out = text;
    // The backslash is escaped first; otherwise the backslashes added for quotes and control
    // characters would be doubled again. For example, a"b becomes "a\"b".
    out.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s).replace(u"\n"_s, u"\\n"_s).replace(u"\t"_s, u"\\t"_s);
    return u'"' + out + u'"';
}

QString rectText(const QRect &r)
{
    return u"%1,%2 %3x%4"_s.arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

QString colorText(const QColor &color)
{
    // Opaque colours print as #rrggbb and others with their alpha first, as #aarrggbb.
    return color.alpha() == 255 ? color.name() : color.name(QColor::HexArgb);
}

QString alignmentText(Qt::Alignment alignment)
{
    QStringList parts;
    // At most one horizontal and one vertical word is written, tested in this order. Left and top
    // alignment write nothing, so the default alignment gives an empty string that the caller
    // skips.
    if (alignment & Qt::AlignHCenter)
        parts << u"align=center"_s;
    else if (alignment & Qt::AlignRight)
        parts << u"align=right"_s;
    else if (alignment & Qt::AlignJustify)
        parts << u"align=justify"_s;
    if (alignment & Qt::AlignVCenter)
        parts << u"valign=middle"_s;
    else if (alignment & Qt::AlignBottom)
        parts << u"valign=bottom"_s;
    return parts.join(u' ');
}

QString itemLine(const ReportItem &item)
{
    QStringList parts { item.section };
    switch (item.kind) {
    case ReportItemKind::Text:
        parts << u"text"_s;
        break;
    case ReportItemKind::Line:
        parts << u"line"_s;
        break;
    case ReportItemKind::Box:
        parts << u"box"_s;
        break;
    case ReportItemKind::Picture:
        parts << u"picture"_s;
        break;
    }
    if (!item.name.isEmpty())
        parts << item.name;
    // A line is written as its two end points and every other kind as its rectangle.
    if (item.kind == ReportItemKind::Line) {
        parts << u"%1,%2 %3,%4"_s.arg(item.line.x1()).arg(item.line.y1()).arg(item.line.x2()).arg(item.line.y2());
    } else {
        parts << rectText(item.rect);
    }
    switch (item.kind) {
    case ReportItemKind::Text: {
        parts << quoted(item.text);
        parts << u"font=%1 %2"_s.arg(quoted(item.font.family)).arg(item.font.pointSize);
        if (item.font.bold)
            parts << u"bold"_s;
        if (item.font.italic)
            parts << u"italic"_s;
        if (item.font.underline)
            parts << u"underline"_s;
        if (item.font.strikeOut)
            parts << u"strikeout"_s;
        if (item.font.stretch != 100)
            parts << u"stretch=%1"_s.arg(item.font.stretch);
        if (const QString a = alignmentText(item.alignment); !a.isEmpty())
            parts << a;
        if (item.wrap)
            parts << u"wrap"_s;
        // clear= gives the left, top, right and bottom distances between the box and the part its
        // text is set in, written only when one is non-zero.
        if (!item.clearance.isNull())
            parts << u"clear=%1,%2,%3,%4"_s.arg(item.clearance.left()).arg(item.clearance.top())
                         .arg(item.clearance.right()).arg(item.clearance.bottom());
        if (item.cut)
            parts << u"cut"_s;
        break;
    }
    case ReportItemKind::Line:
    case ReportItemKind::Box:
        if (item.penWidth != 15)
            parts << u"pen=%1"_s.arg(item.penWidth);
        break;
    case ReportItemKind::Picture:
        // Only the file name is written, so the listing does not depend on the folder the picture
        // came from. image gives the pixel size of the image the item holds.
        parts << u"file=%1"_s.arg(quoted(QFileInfo(item.source).fileName()));
        parts << u"image=%1x%2"_s.arg(item.image.width()).arg(item.image.height());
        break;
    }
    if (item.foreground.isValid())
        parts << u"color="_s + colorText(item.foreground);
    if (item.background.isValid())
        parts << u"background="_s + colorText(item.background);
    return parts.join(u' ');
}

} // namespace

QString ReportDocument::dump() const
{
    QString out;
    out += u"layout %1 pages %2\n"_s.arg(layoutName).arg(pages.size());
    out += u"paper %1x%2 margins %3 %4 %5 %6 printWidth %7\n"_s.arg(pageSize.width())
               .arg(pageSize.height())
               .arg(margins.left())
               .arg(margins.top())
               .arg(margins.right())
               .arg(margins.bottom())
               .arg(printWidth);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        out += u"page %1\n"_s.arg(p + 1);
        for (const ReportItem &item : pages.at(p).items)
            out += u"  "_s + itemLine(item) + u'\n';
    }
    return out;
}
