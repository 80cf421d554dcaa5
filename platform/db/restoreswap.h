#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Putting a restored copy of an embedded database in the place of the live one so that the live
// name names a whole database at every moment, and settling a swap that a killed process left
// half done. Used by the backup tool's restore and by both programs' start.
//
// A restore writes a plan "<live>.<pid>.swap" beside the live database before it touches any
// name: the names of the copy ("<live>.<pid>.restore") and of the file that will keep the replaced
// database, and the identities (device and inode, which renames keep) of the two databases. The
// swap itself is one atomic exchange of the two names where the file system has one; else the
// replaced database is first given its kept name as a second (hard) link and the copy is then
// renamed over the live name. Whatever moment a kill comes, the live name holds the old database
// or the new one, and the plan tells which: a start finishes the swap when the live name holds the
// new one and undoes it when it holds the old one.
namespace RestoreSwap {

// The moments of a restore, in order; the swap's own depend on the way it goes (exchange, or
// link and rename).
enum class Step {
    CopyWritten, // the copy is written and its checksum checked
    CopyChecked, // the copy passed the database's checks
    LiveLocked, // the live database is taken for the restore
    PlanWritten,
    Exchanged, // the names are exchanged: the live name holds the new database
    KeptLinked, // the old database has its kept name as a second link
    Replaced, // the copy is renamed over the live name
    KeptNamed, // the old database has its kept name (and no other)
    PlanRemoved,
};

// Swaps copyPath (a closed, checked database in the live database's folder, named
// "<live>.<pid>.restore" by this process) in for livePath, keeping the replaced database as
// keptPath (which must not exist). False with the reason in *error when nothing was changed.
bool swap(const QString &copyPath, const QString &livePath, const QString &keptPath, QString *error);

// The name under which a restore keeps the database it replaces: "<live>.<yyyyMMdd-HHmmss>.bak",
// with "-2", "-3"… when a file of that name exists. Nothing is ever written over.
QString keptPathFor(const QString &livePath);

// What a start found of a restore that a killed process left behind.
struct Outcome
{
    enum class Kind {
        Nothing, // no leftovers
        Finished, // the live name holds the restored database; the replaced one is kept
        Undone, // the live name holds the database as it was before the restore
        InPieces, // the live name holds no database; the data is in the files listed
    };
    Kind kind = Kind::Nothing;
    QString livePath;
    QString keptPath; // Finished: where the replaced database is
    QStringList pieces; // InPieces: the files that hold the data

    // What the operator is told, in plain words; empty for Nothing.
    QString message() const;
};

// Settles the leftovers of ended processes' restores of the database at livePath: a plan is
// finished or undone, a copy that never reached the swap is removed while the live database is
// there. Files that hold the only copy of a database are never removed.
Outcome settle(const QString &livePath);
// settle() for every database in folder that has leftovers; those with Nothing are left out.
QList<Outcome> settleFolder(const QString &folder);

// When no database is at livePath: the files beside it that a restore left and that hold a
// database of that name (copies, kept databases, plans). Empty when the live file exists.
QStringList piecesOf(const QString &livePath);

// Whether a restore copy ("<name>.db.<pid>.restore") may hold data that is nowhere else: a plan
// names it, or its live database is missing. Such a copy is never removed as a leftover.
bool holdsData(const QString &copyPath);

// Whether the process of that id has ended (a leftover's owner).
bool processEnded(qint64 pid);

// Tests: called at every step of a restore (to interrupt it there), and whether the swap may use
// the atomic exchange (off: the link and rename way is taken).
void setStepHook(std::function<void(Step)> hook);
void reached(Step step);
void setExchangeAllowed(bool allowed);

} // namespace RestoreSwap
