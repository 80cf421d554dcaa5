#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The rows a report runs over, read once from the first to the last. An adapter over a query or
// over a window's in-memory recordset implements it; the engine matches column names without
// regard to case.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    // Starts at the first row (running the query if there is one). False on failure, with
    // errorString() saying why.
    virtual bool open() = 0;
    // The column names, valid after a successful open().
    virtual QStringList columnNames() const = 0;
    // Fills row with the next row's values, one per column; false after the last row or on a
    // failure (errorString() is then not empty).
    virtual bool next(QVariantList *row) = 0;
    virtual QString errorString() const = 0;
    // How many rows there are, once open, where that is known without reading them (rows held
    // in memory); -1 otherwise.
    virtual qsizetype rowCount() const { return -1; }
};
