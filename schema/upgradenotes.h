#pragma once

#include "platform/db/database.h"

#include <QStringList>

class SchemaInstaller;

// What an upgrade could not place, told in plain words and kept in the table corvane_upgrade_notes
// (window, document, what is the matter), so that nothing is changed or hidden without a word. A
// note is kept once: the same finding at a later start is not noted again, and one found again with
// other figures (more lines under a number, more dates on the hour in a column) has its one note
// brought up to date and shown again.
namespace UpgradeNotes {

// Notes, after an install, what stands in the way of the operator: unique keys left out because
// stored codes differ only in case or blanks (with the codes as stored), and lines whose document
// is gone (in every table of lines: which window, which document number, how many lines; one
// statement a table, however many documents). Register lines under a number that registers hold
// (several sharing the empty number) name those registers and the lines' contracts.
//
// Once per database, whichever releases it came through (the table corvane_upgrade_checks marks
// what has been looked for), it also notes what an earlier release may have changed without a
// word: on the server the dates that may have been written shifted (noteShiftedDates over every
// module), and the bills whose booking note was given up to an earlier bill naming the same note,
// found by their lines and told as the data show them (where this start's own upgrade step clears
// such bills, it names them and this is not looked for). On the server, the tables whose dates a
// workstation of the release before the last may still write shifted are looked at again at every
// start, the rows written since the last (watchDates).
//
// In a transaction of its own; false with *error when it cannot be read or written.
bool record(const Database &database, const SchemaInstaller &installer, QString *error = nullptr);

// Notes one finding unless it is noted already; for upgrade steps, inside their transaction.
bool note(const Database &database, const QString &window, const QString &document, const QString &detail,
    QString *error = nullptr);

// Notes, on the server, the values of date columns that hold a whole hour other than midnight:
// what the previous release wrote from a workstation in another zone than the server's, shifted by
// the difference (nothing tells them apart from a date-time typed on the hour, so they are left as
// they are and named). Nothing to do on the embedded database. For the date upgrade step, which runs
// again when an older workstation wrote its module's version back, and for record().
bool noteShiftedDates(
    const Database &database, const QString &table, const QStringList &columns, QString *error = nullptr);

// On the server, watches a table's dates from here on: each start looks at its rows written since
// (row_id beyond the greatest now stored) and counts its dates on the hour again when one is among
// them. For the date upgrade step, which runs when a workstation of the release before the last has
// started (it writes its module's version back), and for record() where it finds shifted dates.
// Nothing to do on the embedded database.
bool watchDates(const Database &database, const QString &table, QString *error = nullptr);

// The operator's word that no workstation of the release before the last writes any more: no table
// is watched until a start of one is seen again.
bool stopWatchingDates(const Database &database, QString *error = nullptr);
// Whether any table is watched; false with *error also when that cannot be read.
bool isWatchingDates(const Database &database, QString *error = nullptr);

// The notes not shown yet, one line each ("window, document: detail"), marked shown. Empty when
// there are none.
QStringList takeUnshown(const Database &database, QString *error = nullptr);

} // namespace UpgradeNotes
