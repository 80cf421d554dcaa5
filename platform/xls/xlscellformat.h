#pragma once

#include <QString>

#include <optional>

// Horizontal placement of a cell's contents. General is Excel's own choice: text to the left,
// numbers to the right.
enum class XlsHorizontalAlignment { General, Left, Center, Right };

enum class XlsVerticalAlignment { Top, Center, Bottom };

// The look of a cell, registered once with XlsWorkbook::addFormat() and then referred to by the
// index that call returns. Two equal formats share one index.
struct XlsCellFormat
{
    // Font family as Excel shows it (for example "Arial", "宋体"); height in points (10.5 is fine,
    // it is stored in twentieths of a point).
    QString fontName = QStringLiteral("Arial");
    double fontHeightPoints = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Font colour as 0xRRGGBB; none means Excel's automatic colour (normally black).
    std::optional<quint32> fontColour;

    XlsHorizontalAlignment horizontalAlignment = XlsHorizontalAlignment::General;
    XlsVerticalAlignment verticalAlignment = XlsVerticalAlignment::Bottom;
    bool wrap = false;

    // Excel number format code, for example "0.00", "#,##0.00", "0%", "yyyy-mm-dd". Empty means
    // "General". Codes Excel knows by number are stored as such; others become custom formats.
    QString numberFormat;

    // Thin black lines on the chosen sides of the cell.
    bool borderLeft = false;
    bool borderRight = false;
    bool borderTop = false;
    bool borderBottom = false;

    // Solid background colour as 0xRRGGBB; none leaves the cell unfilled.
    std::optional<quint32> fillColour;

    bool operator==(const XlsCellFormat &other) const = default;
};
