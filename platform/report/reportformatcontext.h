#pragma once

#include "platform/report/reportsection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// What a format handler sees and may change while one section is about to be formatted.
// Texts a handler gives a label stay for the rest of this run (never into the next run); texts
// given to a field, and hiding the section, apply to this one formatting only. A picture's text
// is its file path.
class ReportFormatContext
{
public:
    virtual ~ReportFormatContext() = default;

    virtual QString layoutName() const = 0;
    virtual ReportSectionKind sectionKind() const = 0;
    virtual int groupLevel() const = 0;           // group sections: 1 = outermost; else 0

    virtual bool hasRow() const = 0;              // false before the first row of an empty report
    virtual QVariant value(const QString &column) const = 0; // current row, column without regard to case
    virtual int pageNumber() const = 0;           // from 1
    virtual QDateTime printTime() const = 0;      // the run's "now", for date and time labels

    virtual QString text(const QString &control) const = 0;
    virtual void setText(const QString &control, const QString &text) = 0;
    virtual void setControlVisible(const QString &control, bool visible) = 0;
    virtual void setSectionVisible(bool visible) = 0;
};
