#pragma once

#include "platform/db/database.h"

#include <QString>

class QWidget;

namespace Booking {

// Previews one booking note in a booking layout (modal; returns when the operator closes the
// preview): the rows of the print view cy_dcddj_rpt whose dcdh is the given internal key (bound
// as given, never joined into the statement), in line order: by xh, a line without a number
// after the numbered ones, then in the order the lines were stored. The group footers of the
// layouts read the last row, so the package unit beside the totals is the last line's on every
// database. No caption is set: every printed value comes from the view.
//
// What is stored prints: a key without rows (no current note, a note without lines, a new note
// not yet saved) opens the layout without data. A layout that is missing or does not load, or a
// view that cannot be read, is told to the operator in a message naming the layout, and no preview
// opens: false. The database is the shared connection unless one is given.
bool printBookingNote(
    const QString &layout, const QString &dcdh, QWidget *parent, const Database &database = {});

// The statement printBookingNote() runs, with one placeholder for the note's dcdh.
QString bookingNoteStatement();

} // namespace Booking
