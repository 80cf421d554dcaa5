/*
 * Exercises document numbering against each test backend. NextDocumentNumber proposes a key from
 * the keys already stored, and takeDocumentNumber steps over taken numbers inside a transaction.
 * saveWithDocumentNumber runs a caller's write callback and renumbers when the database refuses a
 * duplicate key. Alongside these, SchemaInstaller declares unique keys and reports rows that
 * already break them, and Sql::refusalOf and Sql::keyTaken read refused writes and look up taken
 * keys. Every test and data row gets a fresh database with schema version 1 from init. The
 * concurrency tests open one connection per thread against the same database.
 */
#include "platform/db/documentnumber.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "tests/support/testdatabase.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// Numbered documents on a table of our own with the key declared unique through the schema
// installer, as the document tables declare theirs.
class tst_DocumentNumber : public QObject
{
    Q_OBJECT

private:
    // Recreated in init before each test function and each of its data rows, and reset in cleanup,
    // so tests do not share a connection.
    std::unique_ptr<TestDatabase> m_db;
    // One temporary directory for the whole test object; init rewrites docs.sql under the same
    // name each time.
    QTemporaryDir m_dir;

    // Numbers t_docs by htbh. When byDate is set, djrq is the date column that limits which stored
    // keys count, as the "by date" rows of numbers show. The lines table and column make a number
    // held only by rows in t_doc_lines count as taken when a number is taken.
    static DocumentNumbering contracts(const QString &prefix = u"X"_s, bool byDate = false)
    {
        // An empty date column means every stored key with the stem counts, whatever its
        // registration time.
        DocumentNumbering numbering { prefix, u"t_docs"_s, u"htbh"_s, byDate ? u"djrq"_s : QString() };
        numbering.linesTable = u"t_doc_lines"_s;
        numbering.linesColumn = u"htbh"_s;
        return numbering;
    }

    // Writes a header and its lines (xc 1 .. lines, each with the mark) under the number, inside
    // the caller's transaction.
    static bool writeDocument(
        const Database &db, const QString &number, QString *error, int lines = 2, const QString &mark = {})
    {
        // djrq is set to now, so a save lands in the current month for date-limited numbering.
        if (!Sql::execute(db, u"insert into t_docs (htbh, djrq) values (?, ?)"_s,
                { number, QDateTime::currentDateTime() }, error))
            return false;
        // Lines are numbered from 1 in xc; with lines of 0 only the header is written.
        for (int line = 1; line <= lines; ++line) {
            // Returns at the first failure, leaving the rows already written to the caller's
            // transaction; the duplicate test checks that a refused attempt leaves no line behind.
            if (!Sql::execute(db, u"insert into t_doc_lines (htbh, xc, mark) values (?, ?, ?)"_s,
                    { number, line, mark }, error))
                return false;
        }
        return true;
    }

    // The same in a transaction of its own, as a save that takes no number.
    static bool saveDocument(const Database &db, const QString &number, QString *error)
    {
        // On a failed write this returns false without committing.
        Transaction transaction(db);
        if (!writeDocument(db, number, error))
            return false;
        // A failed commit reports the transaction's own error text through the same out parameter.
        if (!transaction.commit()) {
            *error = transaction.error();
            return false;
        }
        return true;
    }

private Q_SLOTS:
    // Adds one global row per backend, so every test runs once on each; init reads the row with
    // QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void init()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        m_db = std::make_unique<TestDatabase>(backend, false);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        const QString path = m_dir.filePath(u"docs.sql"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The module and version header lines are what the installer records, as
        // installedVersion("numbering") reading 2 after the second install shows. Only t_docs gets
        // a unique key here; t_doc_lines has none until installerDeclaresUniqueKeys adds one.
        file.write("-- module: numbering\n-- version: 1\n"
                   "create table t_docs (\n    row_id ID,\n    htbh TEXT,\n    djrq DATETIME\n);\n"
                   "create unique index t_docs_htbh on t_docs (htbh);\n"
                   "create table t_doc_lines (\n    row_id ID,\n    htbh TEXT,\n    xc INT,\n    mark TEXT\n);\n");
        file.close();
        QString error;
        // A failed install fails init, and the test function body is then not run for that row.
        QVERIFY2(SchemaInstaller(m_db->database()).install({ path }, &error), qPrintable(error));
    }
    void cleanup() { m_db.reset(); }

    void installerDeclaresUniqueKeys()
    {
        // The second insert of the same key must fail with a non-empty error and leave a single
        // row.
        QVERIFY(m_db->exec(u"insert into t_docs (htbh) values ('X240300001')"_s));
        QString error;
        QVERIFY(!Sql::execute(
            m_db->database(), u"insert into t_docs (htbh) values ('X240300001')"_s, {}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from t_docs"_s).toInt(), 1);

        // A unique key on rows that already break it is left out and reported, with the colliding
        // values; the rest of the install goes on and the rows stay as they were.
        QVERIFY(m_db->exec(
            u"insert into t_doc_lines (htbh, xc) values ('X240300001', 1), ('x240300001 ', 2), ('X2', 3)"_s));
        const QString path = m_dir.filePath(u"docs2.sql"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Version 2 re-declares t_docs with an added note column and asks for two folding unique
        // indexes. The one on t_doc_lines meets 'X240300001' and 'x240300001 ', which fold to the
        // same value. The partial one on t_docs can be built over its single row.
        file.write(
            "-- module: numbering\n-- version: 2\n"
            "create table t_docs (\n    row_id ID,\n    htbh TEXT,\n    djrq DATETIME,\n    note TEXT\n);\n"
            "create unique index t_doc_lines_htbh_ci on t_doc_lines (lower(trim(htbh)));\n"
            "create unique index t_docs_htbh_ci on t_docs (lower(trim(htbh))) where trim(htbh) <> '';\n");
        file.close();
        SchemaInstaller installer(m_db->database());
        QVERIFY2(installer.install({ path }, &error), qPrintable(error));
        // The colliding values as they are stored, not as the key folds them.
        QCOMPARE(installer.collisions().size(), 1);
        const SchemaInstaller::Collision collision = installer.collisions().constFirst();
        QCOMPARE(collision.index, u"t_doc_lines_htbh_ci"_s);
        QCOMPARE(collision.table, u"t_doc_lines"_s);
        QCOMPARE(collision.column, u"htbh"_s);
        QCOMPARE(
            collision.groups, QList<QStringList> { (QStringList { u"X240300001"_s, u"x240300001 "_s }) });
        // A report is the index name, a colon, then each colliding value quoted and joined by " =
        // ".
        QCOMPARE(installer.reports(), QStringList { u"t_doc_lines_htbh_ci: 'X240300001' = 'x240300001 '"_s });
        // The version still advances to 2 although one index was left out.
        QCOMPARE(installer.installedVersion(u"numbering"_s), 2);
        QVERIFY(m_db->database().sql().record(u"t_docs"_s).indexOf(u"note"_s) >= 0);
        // All three line rows are kept; the installer deletes nothing to make the key fit.
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from t_doc_lines"_s).toInt(), 3);

        // The key that could be created refuses a look-alike of a stored key.
        for (const QString &lookAlike : { u"x240300001"_s, u" X240300001 "_s })
            QVERIFY(!Sql::execute(m_db->database(), u"insert into t_docs (htbh) values (?)"_s, { lookAlike }));
        // A key that differs after folding is still accepted.
        QVERIFY(Sql::execute(m_db->database(), u"insert into t_docs (htbh) values ('X240300002')"_s));
        // A second install finds nothing new to report beyond the same collision.
        QVERIFY2(installer.install({ path }, &error), qPrintable(error));
        // The same installer object keeps its report list at one entry after installing the same
        // file again.
        QCOMPARE(installer.reports().size(), 1);
    }

    // A write the database refuses is read for the key it names, on either database, so that a
    // window can say which value is taken; a key typed again with other case or blanks is found.
    void refusalsNameTheirKey()
    {
        const Database db = m_db->database();
        QVERIFY(m_db->exec(u"insert into t_docs (htbh) values ('X1')"_s));
        QString error;
        QVERIFY(!Sql::execute(db, u"insert into t_docs (htbh) values ('X1')"_s, {}, &error));
        // The refusal is read from the error text alone. names matches the constrained table and
        // column and rejects another column of the same table.
        Sql::Refusal refusal = Sql::refusalOf(error);
        QVERIFY2(refusal.kind == Sql::Refusal::Kind::Unique, qPrintable(error));
        QVERIFY2(refusal.names(u"t_docs"_s, u"htbh"_s), qPrintable(refusal.name));
        QVERIFY(!refusal.names(u"t_docs"_s, u"djrq"_s));
        // An error text that is not a constraint refusal yields Kind::None.
        QVERIFY(Sql::refusalOf(u"连接已断开"_s).kind == Sql::Refusal::Kind::None);

        // With the folding index in place, ' x1' is refused through the expression index, and
        // names still maps that index back to t_docs.htbh.
        QVERIFY(Sql::execute(db, u"create unique index t_docs_htbh_ci on t_docs (lower(trim(htbh)))"_s));
        QVERIFY(!Sql::execute(db, u"insert into t_docs (htbh) values (' x1')"_s, {}, &error));
        refusal = Sql::refusalOf(error);
        QVERIFY2(refusal.kind == Sql::Refusal::Kind::Unique, qPrintable(error));
        QVERIFY2(refusal.names(u"t_docs"_s, u"htbh"_s), qPrintable(refusal.name));

        // The insert omits code, so the refusal must be classed as NotNull rather than Unique.
        QVERIFY(Sql::execute(db, u"create table t_required (row_id integer, code text not null)"_s));
        QVERIFY(!Sql::execute(db, u"insert into t_required (row_id) values (1)"_s, {}, &error));
        QVERIFY2(Sql::refusalOf(error).kind == Sql::Refusal::Kind::NotNull, qPrintable(error));

        // keyTaken compares folded values, so ' x1 ' finds the stored 'X1'. The last argument is a
        // row_id to leave out, and an empty QVariant leaves out none.
        QVERIFY(Sql::keyTaken(db, u"t_docs"_s, u"htbh"_s, u" x1 "_s, u"row_id"_s, QVariant()));
        QVERIFY(!Sql::keyTaken(db, u"t_docs"_s, u"htbh"_s, u"X2"_s, u"row_id"_s, QVariant()));
        const QVariant own = Sql::scalar(db, u"select row_id from t_docs where htbh = 'X1'"_s);
        // Passing the row's own row_id means the key it already holds does not count as taken, as
        // when a document is saved again.
        QVERIFY(!Sql::keyTaken(db, u"t_docs"_s, u"htbh"_s, u"x1"_s, u"row_id"_s, own));
    }

    // A key is the prefix, two-digit year, two-digit month and a serial of at least five digits.
    // For 2024-03-15 and prefix X the stem is X2403, so an empty table gives X240300001.
    void numbers_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("stored"); // key@registration date-time
        QTest::addColumn<QString>("expected");

        const QDate march(2024, 3, 15);
        QTest::newRow("first of a month") << u"X"_s << false << march << QStringList {} << u"X240300001"_s;
        // The serial is one above the highest stored serial of the stem, not the last one
        // inserted: 00009 and 00003 give 00010.
        QTest::newRow("00009 -> 00010")
            << u"X"_s << false << march
            << QStringList { u"X240300009@2024-03-02T10:00:00"_s, u"X240300003@2024-03-05T10:00:00"_s }
            << u"X240300010"_s;
        // With byDate on, the December key has another stem, so only X240100004 counts and the
        // result is 00005.
        QTest::newRow("January") << u"X"_s << true << QDate(2024, 1, 10)
                                 << QStringList { u"X240100004@2024-01-03T09:00:00"_s,
                                        u"X231200099@2023-12-20T09:00:00"_s }
                                 << u"X240100005"_s;
        // Only an all-digit serial counts; ABCDE, 0000Z and -0009 are skipped, leaving 00002 as
        // the highest.
        QTest::newRow("a typed key with letters is ignored")
            << u"X"_s << false << march
            << QStringList { u"X2403ABCDE@2024-03-01T08:00:00"_s, u"X240300002@2024-03-01T08:00:00"_s,
                   u"X24030000Z@2024-03-01T08:00:00"_s, u"X2403-0009@2024-03-01T08:00:00"_s }
            << u"X240300003"_s;
        // Past 99999 the serial grows to six digits, so the key gets one character longer.
        QTest::newRow("99999 -> 100000")
            << u"X"_s << false << march << QStringList { u"X240399999@2024-03-09T08:00:00"_s }
            << u"X2403100000"_s;
        // Serials compare as numbers: X2403100000 sorts below X240399999 as text, yet the next
        // serial is 100001.
        QTest::newRow("after 100000")
            << u"X"_s << false << march
            << QStringList { u"X240399999@2024-03-09T08:00:00"_s, u"X2403100000@2024-03-10T08:00:00"_s }
            << u"X2403100001"_s;
        // The stem must match exactly and case-sensitively: another month, another prefix, a
        // longer prefix and a lower-case x all leave March at 00001.
        QTest::newRow("other months, prefixes and letter case do not count")
            << u"X"_s << false << march
            << QStringList { u"X240200050@2024-02-10T08:00:00"_s, u"C240300070@2024-03-10T08:00:00"_s,
                   u"XY240300080@2024-03-10T08:00:00"_s, u"x240300090@2024-03-10T08:00:00"_s }
            << u"X240300001"_s;
        // Keys of the shorter prefix X do not count for XY.
        QTest::newRow("two-letter prefix")
            << u"XY"_s << false << march
            << QStringList { u"XY240300002@2024-03-10T08:00:00"_s, u"X240300040@2024-03-10T08:00:00"_s }
            << u"XY240300003"_s;
        // Both ends of the month are inclusive: midnight on the 1st and 23:59:59 on the 31st both
        // count, giving 00007.
        QTest::newRow("by date: the month's first midnight and last second count")
            << u"FP"_s << true << march
            << QStringList { u"FP240300002@2024-03-01T00:00:00"_s, u"FP240300006@2024-03-31T23:59:59"_s }
            << u"FP240300007"_s;
        // Under byDate, keys that carry the March stem but were registered in February or April
        // are not seen. In takenNumbersAreSteppedOver the same kind of key is still stepped over
        // when a number is taken.
        QTest::newRow("by date: a key of the month registered in another month does not count")
            << u"TD"_s << true << march
            << QStringList { u"TD240300007@2024-02-28T12:00:00"_s, u"TD240300003@2024-04-01T00:00:00"_s }
            << u"TD240300001"_s;
    }

    void numbers()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, byDate);
        QFETCH(QDate, today);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        for (const QString &entry : stored) {
            // Each entry is split at '@': the ISO date-time after it becomes djrq and the text
            // before it the key.
            const QDateTime registered = QDateTime::fromString(entry.section(u'@', 1), Qt::ISODate);
            QVERIFY(m_db->exec(u"insert into t_docs (htbh, djrq) values (?, ?)"_s,
                { entry.section(u'@', 0, 0), registered }));
        }
        QString error;
        QCOMPARE(NextDocumentNumber(contracts(prefix, byDate), today, m_db->database(), &error), expected);
        // A successful proposal must leave the error text empty.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // One sequence for all years, "PC" and four digits (the truck dispatch orders).
    void oneSequenceForAllYears_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        // With the month turned off the stem is the prefix alone, and four serial digits give
        // PC0001.
        QTest::newRow("none") << QStringList() << u"PC0001"_s;
        QTest::newRow("PC0041") << QStringList { u"PC0041"_s, u"PC0003"_s } << u"PC0042"_s;
        QTest::newRow("PC0999") << QStringList { u"PC0999"_s } << u"PC1000"_s;
        // Past 9999 the serial widens to five digits.
        QTest::newRow("PC9999") << QStringList { u"PC9999"_s } << u"PC10000"_s;
        // PC10000 sorts below PC9999 as text, yet it counts as the highest serial.
        QTest::newRow("past PC9999, also in text order") << QStringList { u"PC9999"_s, u"PC10000"_s } << u"PC10001"_s;
        QTest::newRow("a typed PC12AB is ignored") << QStringList { u"PC0041"_s, u"PC12AB"_s } << u"PC0042"_s;
        // PX keys and the monthly X keys share no stem with PC, so the result is PC0001.
        QTest::newRow("other prefixes do not count") << QStringList { u"PX0500"_s, u"X240300001"_s } << u"PC0001"_s;
    }

    void oneSequenceForAllYears()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        for (const QString &key : stored)
            QVERIFY(m_db->exec(u"insert into t_docs (htbh, djrq) values (?, ?)"_s, { key, QDateTime::currentDateTime() }));
        DocumentNumbering numbering = contracts(u"PC"_s);
        // contracts() builds the usual monthly numbering; turning the month off and setting four
        // digits makes the year-free sequence, so the 2031 date has no part in the result.
        numbering.monthly = false;
        numbering.serialDigits = 4;
        QString error;
        QCOMPARE(NextDocumentNumber(numbering, QDate(2031, 1, 1), m_db->database(), &error), expected);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void aFailedQueryIsAnErrorNeverTheFirstNumber()
    {
        QString error;
        const DocumentNumbering missing { u"X"_s, u"no_such_table"_s, u"htbh"_s, {} };
        // A failed lookup returns an empty QString with an error set, so a caller must test for
        // the empty result rather than use it as a number.
        QCOMPARE(NextDocumentNumber(missing, QDate(2024, 3, 1), m_db->database(), &error), QString());
        QVERIFY(!error.isEmpty());
    }

    void aDuplicateAtSaveTakesTheNextNumber()
    {
        const Database db = m_db->database();
        // The table starts empty, so the proposal ends in 00001; this overload takes no error
        // pointer.
        const QString proposed = NextDocumentNumber(contracts(), QDate::currentDate(), db);
        QVERIFY(proposed.endsWith(u"00001"_s));
        // Another operator saves the same number first.
        QString error;
        // The same number is committed first in a separate transaction, standing in for the other
        // operator.
        QVERIFY2(saveDocument(db, proposed, &error), qPrintable(error));

        int attempts = 0;
        // The callback gets the number to write and a message slot, and returns whether its writes
        // succeeded. The save expects renumbered set and one more than the proposal.
        const NumberedSave result = saveWithDocumentNumber(
            contracts(), proposed,
            [&](const QString &number, QString *message) {
                ++attempts;
                return writeDocument(db, number, message);
            },
            db);
        QVERIFY2(result.saved, qPrintable(result.error));
        QVERIFY(result.renumbered);
        // The number is taken inside the transaction before anything is written: one attempt.
        QCOMPARE(attempts, 1);
        // The stem stays and only the last five digits change, from 00001 to 00002.
        QCOMPARE(result.number, proposed.left(proposed.size() - 5) + u"00002"_s);
        QCOMPARE(
            Sql::scalar(db, u"select count(*) from t_doc_lines where htbh = ?"_s, { result.number }).toInt(),
            2);
        // The refused attempt left no line behind.
        QCOMPARE(Sql::scalar(db, u"select count(*) from t_doc_lines"_s).toInt(), 4);
    }

    void anotherFailureIsReportedNotRetried()
    {
        int attempts = 0;
        // A failure that is not a duplicate key is returned as it is: not saved, one attempt, the
        // callback's message, and the number unchanged.
        const NumberedSave result = saveWithDocumentNumber(
            contracts(), u"X240300001"_s,
            [&](const QString &, QString *message) {
                ++attempts;
                *message = u"refused"_s;
                return false;
            },
            m_db->database());
        QVERIFY(!result.saved);
        QCOMPARE(attempts, 1);
        QCOMPARE(result.error, u"refused"_s);
        QCOMPARE(result.number, u"X240300001"_s);
    }

    void twoConnectionsAddingAtOnceGetDistinctNumbers()
    {
        // SQLite is reopened by file name; other backends reconnect from the host, port, database
        // name, user and password of the existing QSqlDatabase.
        const bool embedded = m_db->database().kind() == Database::Kind::Sqlite;
        const QSqlDatabase sql = m_db->database().sql();
        ConnectionSettings settings;
        settings.dataSource = sql.hostName() + u':' + QString::number(sql.port());
        settings.database = sql.databaseName();
        settings.userId = sql.userName();
        settings.password = sql.password();

        // A thread whose connection fails still counts down once, so the other thread's
        // arrive_and_wait is not left waiting.
        std::latch numbered(2);
        QString numbers[2];
        QString errors[2];
        bool saved[2] = { false, false };
        bool renumbered[2] = { false, false };
        auto operatorAdds = [&](int i) {
            QString error;
            Database db = embedded ? Database::openSqlite(sql.databaseName(), &error)
                                   : Database::open(settings, QString(), &error);
            if (!db.isValid()) {
                errors[i] = error;
                numbered.count_down();
                return;
            }
            // Both take the number when they press Add, before either saves.
            const QString proposed = NextDocumentNumber(contracts(), QDate::currentDate(), db, &error);
            // Each thread holds here after taking its proposal until both have one, so both
            // propose the same number before either saves.
            numbered.arrive_and_wait();
            const NumberedSave result = saveWithDocumentNumber(
                contracts(), proposed,
                [&](const QString &number, QString *message) { return writeDocument(db, number, message); },
                db);
            // Each thread writes only its own array slot, and the slots are read after both joins.
            numbers[i] = result.number;
            errors[i] = result.error;
            saved[i] = result.saved;
            renumbered[i] = result.renumbered;
            db.close();
        };
        std::thread first(operatorAdds, 0);
        std::thread second(operatorAdds, 1);
        first.join();
        second.join();
        QVERIFY2(saved[0], qPrintable(errors[0]));
        QVERIFY2(saved[1], qPrintable(errors[1]));
        QVERIFY(numbers[0] != numbers[1]);
        // Both were given the same number at Add; the database refused the second save of it.
        QVERIFY(renumbered[0] != renumbered[1]);
        const Database db = m_db->database();
        QCOMPARE(Sql::column(db, u"select htbh from t_docs order by htbh"_s).size(), 2);
        for (const QString &number : numbers)
            QCOMPARE(
                Sql::scalar(db, u"select count(*) from t_doc_lines where htbh = ?"_s, { number }).toInt(), 2);
    }

    // Inside the save's transaction: the proposal while it is free, else the next number that holds
    // neither a document nor lines.
    void takenNumbersAreSteppedOver_data()
    {
        QTest::addColumn<bool>("byDate");
        // An entry is a serial and how many months before today its document was registered; lines
        // lists serials that have line rows and no header.
        QTest::addColumn<QStringList>("documents"); // serial@months back of the registration date
        QTest::addColumn<QList<int>>("lines"); // serials with lines and no document
        QTest::addColumn<int>("proposed");
        QTest::addColumn<int>("expected");
        // Serial 2 is free, so the proposal is kept.
        QTest::newRow("the proposal is free") << false << QStringList { u"1@0"_s } << QList<int>() << 2 << 2;
        QTest::newRow("the proposal was saved meanwhile")
            << false << QStringList { u"1@0"_s, u"2@0"_s } << QList<int>() << 2 << 3;
        // Serials 2 and 3 are held only by lines, so the first free number is 4.
        QTest::newRow("lines without a document keep their number")
            << false << QStringList { u"1@0"_s } << QList<int> { 2, 3 } << 2 << 4;
        // Keys 2 and 3 carry today's stem but were registered a month back, so the date-limited
        // proposal does not see them; they are still taken, so 2 becomes 4.
        QTest::newRow("a key the month's query does not see is stepped over")
            << true << QStringList { u"1@0"_s, u"2@1"_s, u"3@1"_s } << QList<int>() << 2 << 4;
        // The highest key the month sees is 1, but the result never goes below the proposal of 7;
        // 7 is taken, so 8.
        QTest::newRow("never below the proposal")
            << true << QStringList { u"1@0"_s, u"7@1"_s } << QList<int>() << 7 << 8;
    }

    void takenNumbersAreSteppedOver()
    {
        QFETCH(bool, byDate);
        QFETCH(QStringList, documents);
        QFETCH(QList<int>, lines);
        QFETCH(int, proposed);
        QFETCH(int, expected);
        const DocumentNumbering numbering = contracts(u"X"_s, byDate);
        // stem gives today's prefix and month part, and documentKey appends a serial to it, so
        // stored keys and expected results share one stem.
        const QString stem = numbering.stem(QDate::currentDate());
        for (const QString &document : documents) {
            // Registration is at the start of the day that many months before today.
            const QDateTime registered = QDate::currentDate().addMonths(-document.section(u'@', 1).toInt()).startOfDay();
            QVERIFY(m_db->exec(u"insert into t_docs (htbh, djrq) values (?, ?)"_s,
                { documentKey(stem, document.section(u'@', 0, 0).toInt()), registered }));
        }
        for (const int serial : lines)
            QVERIFY(m_db->exec(u"insert into t_doc_lines (htbh, xc) values (?, 1)"_s, { documentKey(stem, serial) }));
        const Database db = m_db->database();
        // The number is taken inside an open transaction, as the save takes it.
        Transaction transaction(db);
        QVERIFY(transaction.isActive());
        QString error;
        QCOMPARE(takeDocumentNumber(numbering, documentKey(stem, proposed), db, &error), documentKey(stem, expected));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(transaction.commit());
    }

    // Eight operators save documents with lines at once, each from the number proposed to it: every
    // save succeeds, every number is distinct, and every document has exactly the lines its operator
    // gave it.
    void eightOperatorsSaveAtOnce()
    {
        constexpr int Operators = 8;
        constexpr int Documents = 12;
        // Every thread arrives before it checks its connection, so a failed open is recorded
        // without stranding the others at the latch.
        std::latch ready(Operators);
        struct Saved
        {
            QString number;
            QString mark;
            int lines = 0;
        };
        // Per-operator arrays, each written only by its own thread and read after all joins.
        QList<Saved> saved[Operators];
        QStringList failures[Operators];
        // A connection belongs to the thread that opens it: each operator opens its own.
        const QString name = m_db->database().sql().databaseName();
        // The backend is taken from the TestDatabase here; the server connection uses
        // TestDatabase::postgresSettings with the same database name.
        const bool embedded = m_db->backend() == TestDatabase::Backend::Sqlite;
        auto operatorSaves = [&](int who) {
            QString error;
            Database db = embedded ? Database::openSqlite(name, &error)
                                   : Database::open(TestDatabase::postgresSettings(name), QString(), &error);
            ready.arrive_and_wait();
            if (!db.isValid()) {
                failures[who] << error;
                return;
            }
            for (int k = 0; k < Documents; ++k) {
                const QString mark = u"op%1-%2"_s.arg(who).arg(k);
                // Each document gets between 1 and 3 lines and a mark unique to it: operator 2's
                // fifth document (k = 4) gets 1 + 6 % 3 = 1 line marked op2-4.
                const int lines = 1 + (who + k) % 3;
                // A fresh proposal for each document; under concurrent saves many proposals are
                // taken by the time of the save and must be renumbered.
                const QString proposed = NextDocumentNumber(contracts(), QDate::currentDate(), db, &error);
                const NumberedSave result = saveWithDocumentNumber(
                    contracts(), proposed,
                    [&](const QString &number, QString *message) {
                        return writeDocument(db, number, message, lines, mark);
                    },
                    db);
                if (result.saved)
                    saved[who].append({ result.number, mark, lines });
                else
                    failures[who] << result.error;
            }
            db.close();
        };
        std::vector<std::thread> threads;
        for (int who = 0; who < Operators; ++who)
            threads.emplace_back(operatorSaves, who);
        for (std::thread &thread : threads)
            thread.join();

        QSet<QString> numbers;
        const Database db = m_db->database();
        for (int who = 0; who < Operators; ++who) {
            QVERIFY2(failures[who].isEmpty(), qPrintable(failures[who].join(u"; "_s)));
            // Each saved number must hold exactly its own line count, all with its own mark, so no
            // line from a refused attempt or another operator is attached to it.
            for (const Saved &document : std::as_const(saved[who])) {
                numbers.insert(document.number);
                const QStringList marks
                    = Sql::column(db, u"select mark from t_doc_lines where htbh = ?"_s, { document.number });
                QCOMPARE(marks.size(), document.lines);
                QCOMPARE(QSet<QString>(marks.cbegin(), marks.cend()), QSet<QString> { document.mark });
            }
        }
        // 8 operators times 12 documents gives 96 distinct numbers and 96 headers.
        QCOMPARE(numbers.size(), Operators * Documents);
        QCOMPARE(Sql::scalar(db, u"select count(*) from t_docs"_s).toInt(), Operators * Documents);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_DocumentNumber)
#include "tst_documentnumber.moc"
