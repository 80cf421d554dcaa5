/*
 * Runs database work off the UI thread. Each call starts a QThread that opens its own connection
 * with openAnother() and posts each result back to the application object with a queued call, so
 * done runs on the UI thread. s_pending counts work from start to delivery, for idle() and
 * waitForAll(). track() keeps each thread in s_threads until it finishes, and a post routine joins
 * the rest when the application ends. Called off the UI thread, or with no application, the work
 * runs at once on the caller's thread. runAndWait() builds on run() with a local event loop and a
 * timer that polls waiting().
 */
#include "platform/db/backgroundread.h"

#include "platform/db/sql.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcBackgroundRead, "corvane.backgroundread")

// Reads started and not yet delivered; touched on the UI thread only.
int s_pending = 0;

// The threads still reading. None may outlive the application (a connection and the SQL driver
// go with it): the application's end waits for them.
QMutex s_threadsMutex;
QList<QThread *> s_threads;

// The list is taken under the lock and the threads are waited for outside it, so the mutex is not
// held during the waits.
void joinAll()
{
    QList<QThread *> threads;
    {
        const QMutexLocker lock(&s_threadsMutex);
        threads.swap(s_threads);
    }
    for (QThread *thread : std::as_const(threads)) {
        thread->wait();
        delete thread;
    }
}

void track(QThread *thread)
{
    // The static initialiser registers joinAll once, when the first thread is tracked.
    static const bool joinedAtEnd = [] {
        qAddPostRoutine(joinAll);
        return true;
    }();
    Q_UNUSED(joinedAtEnd);
    {
        const QMutexLocker lock(&s_threadsMutex);
        s_threads.append(thread);
    }
    QObject::connect(thread, &QThread::finished, QCoreApplication::instance(), [thread] {
        const QMutexLocker lock(&s_threadsMutex);
        // removeOne() succeeds only while joinAll() has not taken the thread, so each thread is
        // deleted exactly once, either here or by joinAll().
        if (s_threads.removeOne(thread))
            thread->deleteLater();
    });
}

} // namespace

namespace BackgroundRead {

void columns(const Database &database, QList<Read> reads)
{
    if (reads.isEmpty())
        return;
    // Off the UI thread there is no event loop to deliver to, so each read runs at once on the
    // caller's connection.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        for (Read &read : reads) {
            QString error;
            const QStringList values = Sql::column(database, read.statement, read.values, &error);
            if (read.context)
                read.done(values, error);
        }
        return;
    }
    // Counted before the thread starts, so idle() is false at once; each read's delivery takes one
    // off.
    s_pending += int(reads.size());
    QThread *thread = QThread::create([database, reads = std::move(reads)]() mutable {
        QString failure;
        Database own = database.openAnother(&failure);
        const bool separate = own.isValid();
        for (Read &read : reads) {
            QString error;
            QStringList values;
            // Without a separate connection nothing is read here; the delivery reads on the UI
            // thread instead.
            if (separate && read.context) // a window closed meanwhile needs no more reads
                values = Sql::column(own, read.statement, read.values, &error);
            QMetaObject::invokeMethod(QCoreApplication::instance(),
                [database, separate, read = std::move(read), values, error]() mutable {
                    // Decremented even when the context is gone, so waitForAll() still ends.
                    --s_pending;
                    if (!read.context)
                        return;
                    if (!separate) {
                        // Only this connection sees the data: read on it, now.
                        error.clear();
                        values = Sql::column(database, read.statement, read.values, &error);
                    }
                    read.done(values, error);
                },
                Qt::QueuedConnection);
        }
        if (separate) {
            // Closed here, by name: Database::close() also looks at the shared connection, which
            // belongs to the UI thread.
            const QString name = own.connectionName();
            // The handle is released before removeDatabase(), so no Database still refers to the
            // connection being removed.
            own = Database();
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        } else {
            qCDebug(lcBackgroundRead) << "read on the window's connection:" << failure;
        }
    });
    track(thread);
    thread->start(QThread::LowPriority);
}

void run(const Database &database, QObject *context, std::function<void(const Database &own)> work,
    std::function<void()> done)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // An invalid Database tells work that the caller must read on its own connection.
        work(Database());
        done();
        return;
    }
    ++s_pending;
    // The QPointer turns null if context is destroyed, and is checked on the UI thread before done
    // runs.
    QPointer<QObject> guard(context);
    QThread *thread = QThread::create([database, guard, work = std::move(work), done = std::move(done)]() mutable {
        QString failure;
        Database own = database.openAnother(&failure);
        work(own);
        if (own.isValid()) {
            const QString name = own.connectionName();
            own = Database();
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(),
            [guard, done = std::move(done)] {
                --s_pending;
                if (guard)
                    done();
            },
            Qt::QueuedConnection);
    });
    track(thread);
    thread->start();
}

void column(const Database &database, const QString &statement, const QVariantList &values, QObject *context,
    Done done)
{
    columns(database, { Read { statement, values, context, std::move(done) } });
}

bool runAndWait(const Database &database,
    const std::function<void(const Database &db, const Poll &poll)> &work,
    const std::function<bool()> &waiting)
{
    // Runs work on the calling thread; once waiting() answers false, poll stays false without
    // calling it again.
    const auto here = [&database, &work, &waiting] {
        bool going = true;
        work(database, [&going, &waiting] { return going = going && waiting(); });
        return going;
    };
    if (!waiting())
        return false;
    // Inside a transaction, only the caller's connection sees its uncommitted writes, so another
    // connection would read stale data.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()
        || Transaction::isOpenOn(database))
        return here();
    struct State
    {
        // abandoned is atomic because the worker's poll reads it while the timer sets it; ended
        // and separate are read only after the queued done has run.
        std::atomic_bool abandoned = false;
        bool ended = false;
        bool separate = true;
    };
    const auto state = std::make_shared<State>();
    QEventLoop loop;
    // The local loop is the context: once this function returns, the loop is destroyed, the guard
    // is null, and a late done touches neither state->ended nor the loop.
    run(
        database, &loop,
        [state, work](const Database &own) {
            state->separate = own.isValid();
            if (state->separate)
                work(own, [state] { return !state->abandoned.load(); });
        },
        [state, &loop] {
            state->ended = true;
            loop.quit();
        });
    QTimer tick;
    tick.setInterval(40);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&state, &waiting, &loop] {
        if (!waiting()) {
            state->abandoned = true;
            loop.quit();
        }
    });
    tick.start();
    if (!state->ended)
        loop.exec();
    if (!state->ended)
        return false; // abandoned: the work ends on its own, its end delivered to no one
    // Without a separate connection the worker did nothing, so the work runs here on the caller's
    // connection.
    return state->separate || here();
}

bool idle()
{
    return s_pending == 0;
}

void waitForAll()
{
    while (s_pending > 0) {
        // Processing events lets the queued deliveries run; the short sleep keeps the loop from
        // spinning while threads still read.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (s_pending > 0)
            QThread::msleep(2);
    }
}

} // namespace BackgroundRead
