#include "platform/db/database.h"
#include "tests/support/testdatabase.h"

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
        QVERIFY(QFileInfo::exists(dir.filePath(u"corvane.db"_s)));
        db.close();
        ConnectionSettings named;
        named.database = u"trade"_s;
        db = Database::open(named, dir.path(), &error);
        QVERIFY(db.isOpen());
        QVERIFY(QFileInfo::exists(dir.filePath(u"trade.db"_s)));
        db.close();
    }

    void serverSettingsAreNeverReparsed()
    {
        if (!TestDatabase::postgresAvailable())
            QSKIP("needs the PostgreSQL test server that scripts/test.sh starts");
        // A value that would add a keyword if it were pasted into a connection string stays one value.
        TestDatabase test(TestDatabase::Backend::Postgres, false);
        QVERIFY(test.isValid());
        const QString server = qEnvironmentVariable("CORVANE_TEST_PG");
        ConnectionSettings s;
        s.dataSource = server.section(u"host="_s, 1).section(u' ', 0, 0) + u':' + server.section(u"port="_s, 1).section(u' ', 0, 0);
        s.userId = server.section(u"user="_s, 1).section(u' ', 0, 0);
        s.database = u"postgres' dbname='template1"_s;
        QString error;
        Database db = Database::open(s, QString(), &error);
        QVERIFY(!db.isValid());
        QVERIFY(error.contains(u"does not exist"_s));
    }

    void unreachableServerFailsClearly()
    {
        ConnectionSettings s{u"127.0.0.1:1"_s, u"trade"_s, u"sa"_s, u"TopSecret"_s};
        QString error;
        Database db = Database::open(s, QString(), &error);
        QVERIFY(!db.isValid());
        QVERIFY(!error.isEmpty());
        QVERIFY(!error.contains(u"TopSecret"_s));
    }
};

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
