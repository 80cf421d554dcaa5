#pragma once

#include "tests/support/freexlreader.h"

#include <QStringList>
#include <QTest>

// Every cell text of an exported workbook's first sheet; empty when it cannot be read.
inline QStringList workbookCells(const QString &path)
{
    QStringList cells;
    FreeXlReader reader(path);
    if (!reader.isOpen() || !reader.select(0))
        return cells;
    for (const QVariantList &row : reader.rowsOfCells()) {
        for (const QVariant &cell : row)
            cells << cell.toString();
    }
    return cells;
}
