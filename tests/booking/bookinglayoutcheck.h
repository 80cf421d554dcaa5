#pragma once

#include "platform/db/database.h"
#include "platform/report/reportdocument.h"
#include "platform/report/reportlayout.h"

#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <optional>

// The check every booking layout must pass, for the generic and APL orders and the shipping lines'
// own forms alike. It runs the layout over a marker note (every column of the note holds a value
// of its own) as the booking print does and reports, one text per fault:
// - a column a control or a group names that the print view cy_dcddj_rpt lacks on this database;
// - a text outside the printable area (the paper less its margins);
// - two texts of one page that overlap;
// - a fixed caption that does not fit its box even as the engine fits it (condensed down to 70 %,
//   wrapped where the box has room, set smaller; captions that wrap are exempt);
// - a note of three lines, each with marks of three lines, that does not print on one page;
// - a text that stands on a rule or out of the cell its rules close (ruleFaults(), cellFaults():
//   a rule that stops beside a growing row, a table left open), a text set below 7 points that
//   was designed larger.
namespace BookingLayoutCheck {

// The layout of that name under the source tree's layouts folder; nothing (and *error) when it
// does not load.
std::optional<ReportLayout> load(const QString &name, QString *error);

// Stores the marker note under dcdh with the given number of lines: every text column of the
// header holds its own name in capitals ("SHR_DZ"), the date and the charges a value, each line
// its column names with the line number ("CPMC 2") and distinct numbers (packages 10 + n, weight
// 100.5 + n, volume 1.25 + n). The lines are stored in the reverse of their numbers' order. A
// note stored earlier under that key is replaced. values replaces the value of a header column
// or, on every line, of a line column (by lower-case name): real-length values for the paper.
bool storeMarkerNote(
    const Database &db, const QString &dcdh, int lines, QString *error, const QVariantHash &values = {});

// Runs the layout over the stored note by the booking print's own statement; an empty document
// and *error on failure.
ReportDocument run(const ReportLayout &layout, const Database &db, const QString &dcdh, QString *error);

// The column names of a table or view, in lower case; nothing (and *error) when it cannot be read.
QStringList columnsOf(const Database &db, const QString &relation, QString *error);

// The texts that the controls of that name (without regard to case) print, page after page; only
// on the given page (from 0) unless it is negative.
QStringList texts(const ReportDocument &document, const QString &name, int page = -1);

// The faults of the layout (empty: it passes). Stores its own marker note of three lines, each
// with marks of three lines, with values in place of the markers where given.
QStringList faults(const QString &layoutName, const Database &db, const QVariantHash &values = {});

} // namespace BookingLayoutCheck
