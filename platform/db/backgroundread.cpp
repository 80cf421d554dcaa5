#include "platform/db/backgroundread.h"

#include "platform/db/sql.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QSqlDatabase>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcBackgroundRead, "corvane.backgroundread")

// Reads started and not yet delivered; touched on the UI thread only.
int s_pending = 0;

// The threads still reading. None may outlive the application (a connection and the SQL driver
// go with it): the application's end waits for them.
QMutex s_threadsMutex;
QList<QThread *> s_threads;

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
        if (s_threads.removeOne(thread))
            thread->deleteLater();
    });
}

} // namespace

namespace BackgroundRead {

void column(const Database &database, const QString &statement, const QVariantList &values, QObject *context,
    Done done)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QString error;
        const QStringList read = Sql::column(database, statement, values, &error);
        done(read, error);
        return;
    }
    ++s_pending;
    const QPointer<QObject> guard(context);
    QThread *thread = QThread::create([database, statement, values, guard, done = std::move(done)]() mutable {
        QString error;
        QStringList read;
        Database own = database.openAnother(&error);
        const bool separate = own.isValid();
        if (separate) {
            read = Sql::column(own, statement, values, &error);
            // Closed here, by name: Database::close() also looks at the shared connection, which
            // belongs to the UI thread.
            const QString name = own.connectionName();
            own = Database();
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(),
            [database, statement, values, guard, done = std::move(done), read, error, separate]() mutable {
                --s_pending;
                if (!guard)
                    return;
                if (!separate) {
                    // Only this connection sees the data: read on it, now.
                    qCDebug(lcBackgroundRead) << "read on the window's connection:" << error;
                    error.clear();
                    read = Sql::column(database, statement, values, &error);
                }
                done(read, error);
            },
            Qt::QueuedConnection);
    });
    track(thread);
    thread->start(QThread::LowPriority);
}

bool idle()
{
    return s_pending == 0;
}

void waitForAll()
{
    while (s_pending > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (s_pending > 0)
            QThread::msleep(2);
    }
}

} // namespace BackgroundRead
