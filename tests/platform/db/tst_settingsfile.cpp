/*
 * Tests how SettingsFile reads and writes connection settings kept in an SQLite file with a
 * data_link table, and how ConnectionSettings builds its connection string. writeRaw creates such
 * files through plain SQLite inserts, the way another tool would. The data-driven test builds
 * missing, broken, empty and odd files. For each one it checks the state and error that read
 * reports. It then checks that write replaces any file it could not read, except when a folder
 * stands at that path. The last tests check that a written file is readable by its owner only,
 * that a second write edits the one record, and that writing into a missing folder fails.
 */
#include "platform/db/connectionsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers the State enum so that a QTest data column and QFETCH can carry it.
Q_DECLARE_METATYPE(SettingsFile::State)

class tst_SettingsFile : public QObject
{
    Q_OBJECT

private:
    // Writes a data_link table with the given rows straight through SQLite, as another tool might.
    static void writeRaw(const QString &path, const QString &create, const QList<QVariantList> &rows)
    {
        {
            // The connection lives in an inner scope so that db and q are destroyed before
            // removeDatabase runs, which needs the "raw" connection to be out of use.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(create));
            for (const QVariantList &row : rows) {
                // Every row has to supply four values, matching the four columns that the create
                // statement declares.
                QVERIFY(q.prepare(u"insert into data_link values (?, ?, ?, ?)"_s));
                for (const QVariant &v : row)
                    q.addBindValue(v);
                QVERIFY(q.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(u"raw"_s);
    }

private Q_SLOTS:
    void connectionStringKeepsItsForm()
    {
        // The expected string puts the fields in the order password, User ID, Initial Catalog,
        // Data Source, the reverse of the constructor's order, and shows the password's semicolon
        // as it is.
        const ConnectionSettings s{u"srv"_s, u"trade"_s, u"sa"_s, u"p;w"_s};
        QCOMPARE(s.connectionString(),
                 u"Provider=SQLOLEDB.1;Persist Security Info=True;password=p;w;User ID=sa;Initial Catalog=trade;Data Source=srv"_s);
        // A default ConnectionSettings still gives every key, each with an empty value.
        QCOMPARE(ConnectionSettings().connectionString(),
                 u"Provider=SQLOLEDB.1;Persist Security Info=True;password=;User ID=;Initial Catalog=;Data Source="_s);
    }

    void readsFirstRecordTrimmedWithNullsEmpty()
    {
        QTemporaryDir dir;
        const QString path = SettingsFile::pathIn(dir.path());
        // The column names here differ in case from the table in the data-driven test, so read
        // must find its columns whatever their case; only the first of the two rows may be taken.
        writeRaw(path, u"create table data_link (DATASOURCE text, database text, userid text, PASSWORD text)"_s,
                 {{u"  db.example  "_s, u" my trade "_s, QVariant(), QVariant()}, {u"second"_s, u"x"_s, u"y"_s, u"z"_s}});
        const ConnectionSettings s = SettingsFile::read(path);
        QCOMPARE(s.dataSource, u"db.example"_s);
        QCOMPARE(s.database, u"my trade"_s);
        // The NULL user and password come back as empty strings.
        QCOMPARE(s.userId, QString());
        QCOMPARE(s.password, QString());
    }

    void badFilesGiveEmptySettings_data()
    {
        // content holds raw bytes or one of the markers "-", "/" and "truncated"; an empty create
        // means content is written to the file as bytes.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("create");
        QTest::addColumn<SettingsFile::State>("state");
        const QString table = u"create table data_link (datasource text, Database text, UserID text, Password text)"_s;
        // "-" leaves the path without any file.
        QTest::newRow("missing file") << QByteArray("-") << QString() << SettingsFile::State::Missing;
        QTest::newRow("not a database") << QByteArray("this is not sqlite at all, just text") << QString()
                                        << SettingsFile::State::Unreadable;
        QTest::newRow("zero length") << QByteArray("") << QString() << SettingsFile::State::Unreadable;
        // "/" makes a folder carrying the settings file's name.
        QTest::newRow("a folder") << QByteArray("/") << QString() << SettingsFile::State::Unreadable;
        // "truncated" writes a valid row and then cuts the file to 2048 bytes.
        QTest::newRow("truncated") << QByteArray("truncated") << table << SettingsFile::State::Unreadable;
        // The table exists but holds no row, which still counts as unreadable.
        QTest::newRow("empty table") << QByteArray() << table << SettingsFile::State::Unreadable;
        QTest::newRow("no such table") << QByteArray() << u"create table other (a text)"_s
                                       << SettingsFile::State::Unreadable;
        // With the password column missing, the file still reads; the row comes from the
        // three-value insert below.
        QTest::newRow("column missing") << QByteArray()
                                        << u"create table data_link (datasource text, Database text, UserID text)"_s
                                        << SettingsFile::State::Read;
    }

    void badFilesGiveEmptySettings()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, create);
        QFETCH(SettingsFile::State, state);
        QTemporaryDir dir;
        const QString path = SettingsFile::pathIn(dir.path());
        if (!create.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec(create);
            // Only the three-column schema ends in "UserID text)", so this insert runs for that
            // case alone.
            if (create.contains(u"UserID text)"_s))
                QSqlQuery(db).exec(u"insert into data_link values ('h', 'd', 'u')"_s);
            if (content == "truncated")
                QSqlQuery(db).exec(u"insert into data_link values ('h', 'd', 'u', 'p')"_s);
            db.close();
            // Dropping this last handle before removeDatabase keeps the connection from still
            // being in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"raw"_s);
            if (content == "truncated")
                QVERIFY(QFile::resize(path, 2048)); // half of the first page: the schema is cut off
        } else if (content == "/") {
            QVERIFY(QDir(dir.path()).mkdir(SettingsFile::fileName()));
        } else if (content != "-") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // read starts as Read, so the failing rows show that read() overwrote it.
        SettingsFile::State read = SettingsFile::State::Read;
        QString error;
        const ConnectionSettings s = SettingsFile::read(path, &error, &read);
        QCOMPARE(read, state);
        // An error text is set exactly when the state is not Read.
        QCOMPARE(error.isEmpty(), state == SettingsFile::State::Read);
        // The password is empty in every row, including the one whose table has no password
        // column.
        QCOMPARE(s.password, QString());
        if (state != SettingsFile::State::Read)
            QCOMPARE(s, ConnectionSettings());
        else
            QCOMPARE(s.dataSource, u"h"_s);

        // New settings replace a file that cannot be read (a folder in the way stays an error).
        if (state == SettingsFile::State::Read)
            return;
        const ConnectionSettings fresh{u"srv"_s, u"trade"_s, u"sa"_s, u"pw"_s};
        // write replaces a missing or unreadable file, but fails when a folder is in the way.
        const bool written = SettingsFile::write(path, fresh, &error);
        QCOMPARE(written, content != "/");
        if (written) {
            // Passes nullptr where no error text is wanted.
            QCOMPARE(SettingsFile::read(path, nullptr, &read), fresh);
            QCOMPARE(read, SettingsFile::State::Read);
        }
    }

    void writeCreatesOwnerOnlyFileAndEditsFirstRecord()
    {
        QTemporaryDir dir;
        const QString path = SettingsFile::pathIn(dir.path());
        ConnectionSettings s{u"host:5433"_s, u"trade"_s, u"clerk"_s, u"secret"_s};
        QString error;
        QVERIFY2(SettingsFile::write(path, s, &error), qPrintable(error));
        // After a write, every group and other read and write bit must be clear.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                             | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(SettingsFile::read(path), s);

        s.password = u"changed"_s;
        // A second write to the same file; the count below shows that it changed the existing
        // record rather than adding one.
        QVERIFY(SettingsFile::write(path, s));
        QCOMPARE(SettingsFile::read(path), s);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"count"_s);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(u"select count(*) from data_link"_s) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"count"_s);
    }

    void writeIntoMissingFolderFails()
    {
        QString error;
        // The parent folder does not exist, so write must fail and fill in an error.
        QVERIFY(!SettingsFile::write(u"/nonexistent-folder-xyz/data_link.mdb"_s, {}, &error));
        QVERIFY(!error.isEmpty());
    }
};

// Runs with a QCoreApplication, since no widgets are used.
QTEST_GUILESS_MAIN(tst_SettingsFile)
#include "tst_settingsfile.moc"
