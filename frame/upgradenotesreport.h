#pragma once

#include "platform/db/database.h"

#include <QString>

class QWidget;

// Every note the upgrades left in corvane_upgrade_notes (when, which window, which document,
// what is the matter), in the order they were noted, printed through the report preview, where
// the operator prints it or turns it into an Excel file. The start shows only the new notes, and
// only the first of them; this is where all of them stay in sight.
namespace UpgradeNotesReport {

// The layout the notes print on.
QString layout();

// Opens the preview of every note of database (the shared connection when not set) and returns
// when the operator has closed it. With no notes at all the operator is told so and nothing
// opens; a table that cannot be read is told too. True when the preview opened. While the server's
// dates are watched for old workstations (UpgradeNotes::watchDates), the operator is then asked
// whether every workstation runs this release; a yes stops the watch.
bool show(QWidget *parent, const Database &database = {});

} // namespace UpgradeNotesReport
