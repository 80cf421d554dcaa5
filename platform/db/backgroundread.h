#pragma once

#include "platform/db/database.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>

// Reads that a window can wait for without stopping: the values of a drop-down list, read on a
// connection of their own in a thread of their own while the window answers the operator. done
// runs on the thread that asked (the UI thread), once the values are read, unless context was
// destroyed meanwhile. A database that cannot have a second connection (SQLite in memory) is read
// at once, on the caller's connection, with done run before column() returns.
namespace BackgroundRead {

using Done = std::function<void(const QStringList &values, const QString &error)>;

// Every value of the statement's first column, as Sql::column() reads them.
void column(const Database &database, const QString &statement, const QVariantList &values, QObject *context,
    Done done);

// Several reads one after the other on one connection of their own (a window's lists: one
// connection to the server, not one per list), each delivered as it is read.
struct Read
{
    QString statement;
    QVariantList values;
    QPointer<QObject> context;
    Done done;
};
void columns(const Database &database, QList<Read> reads);

// Any work on a connection of its own, in a thread of its own: work gets that connection (an
// invalid one when the database cannot have a second connection: then the caller reads on its own),
// and done runs on the thread that asked once work has returned, unless context was destroyed.
void run(const Database &database, QObject *context, std::function<void(const Database &own)> work,
    std::function<void()> done);

// Runs work on a connection of its own in a thread of its own and waits for it, while the calling
// (UI) thread goes on with its events: waiting() is called on the calling thread every few tens of
// milliseconds (and once at the start), and returning false abandons the work, which is left to
// end on its own (it must own what it touches; poll, which work calls now and then, then answers
// false so that it can stop early). Where the database cannot have a second connection, or the
// caller's connection is inside a transaction (whose writes only it sees), work runs at once on the
// calling thread and connection, and poll calls waiting(). Returns false when abandoned.
using Poll = std::function<bool()>;
bool runAndWait(const Database &database,
    const std::function<void(const Database &db, const Poll &poll)> &work,
    const std::function<bool()> &waiting);

// Whether no read is under way or waiting to deliver its values.
bool idle();
// Waits until every read has finished, delivering what they read (events are processed meanwhile).
// For shutting down and for tests, which look at what the lists hold.
void waitForAll();

} // namespace BackgroundRead
