/*
 * Checks how Database::open chooses and opens a database. Empty settings open or create the
 * embedded SQLite file corvane.db in the given folder, and a database name opens "<name>.db"
 * there. The tests also check that the file and its -wal and -shm files are readable by the owner
 * only. Names that are absent or are not plain file names fail without creating anything, and
 * Create::Never stops the default file from being made. Server settings are tested so that a value
 * cannot add connection keywords, and a failed connection's error must not contain the password.
 */
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_Connection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void embeddedDefaultOpensInProgramFolder()
    {
        QTemporaryDir dir;
        QString error;
        Database db = Database::open({}, dir.path(), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        QCOMPARE(db.kind(), Database::Kind::Sqlite);
        // With no settings, the database is created as corvane.db directly in the folder passed as
        // the second argument.
        QVERIFY(QFileInfo::exists(dir.filePath(u"corvane.db"_s)));
        db.close();
        // A named database that exists opens; the test's own file stands in for it.
        QVERIFY(QFile::copy(dir.filePath(u"corvane.db"_s), dir.filePath(u"trade.db"_s)));
        ConnectionSettings named;
        // The name is given without the extension; it opens trade.db in the same folder.
        named.database = u"trade"_s;
        db = Database::open(named, dir.path(), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        db.close();
    }

    void embeddedDatabaseIsOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"corvane.db"_s);
        Database db = Database::open({}, dir.path());
        QVERIFY(db.isOpen());
        QVERIFY(Sql::execute(db, u"create table t (a integer)"_s)); // brings the -wal and -shm files
        // These are the group and other bits; the comparison below requires all of them to be
        // clear, leaving owner access only.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther;
        for (const QString &file : {path, path + u"-wal"_s, path + u"-shm"_s}) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            // Each file's permissions masked by the group and other bits must equal an empty set.
            QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
        }
        db.close();
        // A file an earlier start left readable by everyone is tightened when it is opened.
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther));
        db = Database::open({}, dir.path());
        QVERIFY(db.isOpen());
        // Reopening must remove the ReadOther bit that was added just above.
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        db.close();
    }

    void embeddedNameThatIsNotThereOrNotAFileNameFails_data()
    {
        QTest::addColumn<QString>("name");
        // The fragment is the part of the error text each row expects. The first row differs from
        // the rest because "trade" is a plain file name that is simply absent.
        QTest::addColumn<QString>("fragment");
        QTest::newRow("mistyped name") << u"trade"_s << u"数据库文件不存在"_s;
        QTest::newRow("parent folder") << u"../trade"_s << u"只能是文件名"_s;
        QTest::newRow("sub folder") << u"sub/trade"_s << u"只能是文件名"_s;
        QTest::newRow("absolute path") << u"/tmp/trade"_s << u"只能是文件名"_s;
        QTest::newRow("backslash") << u"..\\trade"_s << u"只能是文件名"_s;
        QTest::newRow("dot dot") << u".."_s << u"只能是文件名"_s;
    }

    void embeddedNameThatIsNotThereOrNotAFileNameFails()
    {
        QFETCH(QString, name);
        QFETCH(QString, fragment);
        QTemporaryDir dir;
        // The sub folder exists, so "sub/trade" is refused for its form rather than for a missing
        // folder.
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        // This listing is compared after the failed open to show that nothing was created in the
        // folder.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        ConnectionSettings settings;
        settings.database = name;
        QString error;
        Database db = Database::open(settings, dir.path(), &error);
        QVERIFY(!db.isValid());
        QVERIFY2(error.contains(fragment), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // "../trade" must not have made a file one level above the folder.
        QVERIFY(!QFileInfo::exists(dir.filePath(u"../trade.db"_s)));
        // Nor is the default created when the caller says never.
        db = Database::open({}, dir.path(), &error, Database::Create::Never);
        QVERIFY(!db.isValid());
        QVERIFY(!QFileInfo::exists(dir.filePath(u"corvane.db"_s)));
    }

    void serverSettingsAreNeverReparsed()
    {
        // Needs a server reachable through the CORVANE_TEST_PG connection string.
        if (!TestDatabase::postgresAvailable())
            QSKIP("needs the PostgreSQL test server that scripts/test.sh starts");
        // A value that would add a keyword if it were pasted into a connection string stays one value.
        TestDatabase test(TestDatabase::Backend::Postgres, false);
        QVERIFY(test.isValid());
        const QString server = qEnvironmentVariable("CORVANE_TEST_PG");
        ConnectionSettings s;
        // Builds "host:port" from the keyword string, taking the text after each keyword up to the
        // next space; "host=localhost port=5432" gives "localhost:5432".
        s.dataSource = server.section(u"host="_s, 1).section(u' ', 0, 0) + u':' + server.section(u"port="_s, 1).section(u' ', 0, 0);
        s.userId = server.section(u"user="_s, 1).section(u' ', 0, 0);
        // If this were pasted into a connection string, the quote would end dbname and add
        // dbname='template1'. The "does not exist" error shows the whole text was taken as one
        // database name.
        s.database = u"postgres' dbname='template1"_s;
        QString error;
        Database db = Database::open(s, QString(), &error);
        QVERIFY(!db.isValid());
        QVERIFY(error.contains(u"does not exist"_s));
    }

    void unreachableServerFailsClearly()
    {
        // Port 1 on the loopback address is not expected to answer.
        ConnectionSettings s{u"127.0.0.1:1"_s, u"trade"_s, u"sa"_s, u"TopSecret"_s};
        QString error;
        Database db = Database::open(s, QString(), &error);
        QVERIFY(!db.isValid());
        QVERIFY(!error.isEmpty());
        // The fourth setting must not leak into the error text.
        QVERIFY(!error.contains(u"TopSecret"_s));
    }
};

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
