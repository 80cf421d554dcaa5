/*
 * Checks the form ledger's recount and its overlap and duplicate-return checks by calling them
 * directly on a test database, once for each backend row. Each data row gets a fresh TestDatabase
 * in init, and cleanup drops it. The recount rows fill the batch, issued-range and return tables,
 * run FormLedger::recount and compare the text from batchCounts. The concurrency rows run two
 * saves through saveLikeTheWindow on separate connections. The second save starts inside the first
 * one's transaction, which shows that the verification lock makes the later check see the earlier
 * row.
 */
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "tests/support/testdatabase.h"
#include "tests/verification/batchcounts.h"
#include "verification/formledger.h"
#include "verification/formnumber.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Saves one row the way the verification window does: held, in one transaction that takes the
// verification lock, runs the check, writes and recounts the prefixes of the row.
bool saveLikeTheWindow(const Database &database, const QString &table, const QVariantHash &values,
    const std::function<bool(const Database &, QString *)> &check, const QStringList &prefixes,
    QString *error, const std::function<void()> &whileHolding = {})
{
    // The row is filled here but is committed only through commitHeld, which also receives the
    // lock-and-check callback and the recount callback.
    Recordset rs;
    rs.setDatabase(database);
    rs.setSource(u"select * from "_s + table);
    rs.setUpdateTable(table);
    rs.setHeld(true);
    // If open or addNew fails, the recordset's own error is passed out and nothing is saved.
    if (!rs.open() || !rs.addNew()) {
        *error = rs.lastError();
        return false;
    }
    for (auto it = values.begin(); it != values.end(); ++it)
        rs.setValue(it.key(), it.value());
    // The lock is taken before the check. A second save therefore blocks until the first one
    // commits, and its check then sees the first row. The && skips the check when the lock fails.
    auto before = [&check](const Database &db, QString *message) {
        return FormLedger::lock(db, message) && check(db, message);
    };
    // whileHolding runs after the lock is already held and before the recount. The concurrency
    // test needs this window to start its second save.
    auto after = [&prefixes, &whileHolding](const Database &db, QString *message) {
        if (whileHolding)
            whileHolding();
        return FormLedger::recount(db, prefixes, message);
    };
    return Recordset::commitHeld({ &rs }, error, before, after);
}

// Accepts every row. The first save of the concurrency test has nothing before it to clash with.
bool noCheck(const Database &, QString *)
{
    return true;
}

} // namespace

// The recount and the checks of the verification forms, on the statements themselves.
class tst_FormLedger : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init for every data row, so each row starts from empty tables.
    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    // Adds one global row per backend, so every test runs on each backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void init()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        m_db = std::make_unique<TestDatabase>(backend);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanup() { m_db.reset(); }

    void formNumbers()
    {
        // Surrounding spaces are trimmed and leading zeros carry no value: " ABC000120 " gives
        // prefix ABC and serial 120.
        const FormNumber n = FormNumber::parse(u" ABC000120 "_s);
        QCOMPARE(n.prefix, u"ABC"_s);
        QCOMPARE(n.serial, 120);
        // A non-digit in the serial makes the number not comparable, and eight characters fail the
        // nine-character rule.
        QVERIFY(!FormNumber::parse(u"ABC00012X"_s).isComparable());
        QVERIFY(!FormNumber::parse(u"ABC00012"_s).hasNineCharacters());
    }

    void recount_data()
    {
        QTest::addColumn<QStringList>("batches"); // "start end"
        QTest::addColumn<QStringList>("ranges"); // "start end"
        QTest::addColumn<QStringList>("returns");
        QTest::addColumn<QString>("expected");
        // The expected text lists each batch in start order, read from these rows as
        // size/issued/size minus issued/returns inside it. One untouched 1-10 batch therefore
        // reads 10/0/10/0.
        QTest::newRow("nothing issued")
            << QStringList { u"ABC000001 ABC000010"_s } << QStringList {} << QStringList {} << u"10/0/10/0"_s;
        // Range 9-12 straddles both batches. Numbers 9 and 10 go to the first batch and 11 and 12
        // to the second, and range 1-1 adds one more to the first, giving 3 and 2.
        QTest::newRow("ranges across two batches")
            << QStringList { u"ABC000001 ABC000010"_s, u"ABC000011 ABC000020"_s }
            << QStringList { u"ABC000009 ABC000012"_s, u"ABC000001 ABC000001"_s } << QStringList {}
            << u"10/3/7/0 10/2/8/0"_s;
        // Batch 99-101 crosses a change in digit count yet holds 3 numbers. Range 100-100 issues
        // one and 101 is returned, giving 3/1/2/1.
        QTest::newRow("leading zeros carry no value")
            << QStringList { u"ABC000099 ABC000101"_s } << QStringList { u"ABC000100 ABC000100"_s }
            << QStringList { u"ABC000101"_s } << u"3/1/2/1"_s;
        // A batch whose ends differ in prefix counts as empty, so neither the range nor the return
        // inside it is counted.
        QTest::newRow("two prefixes count nothing")
            << QStringList { u"ABC000001 ABD000010"_s } << QStringList { u"ABC000001 ABC000003"_s }
            << QStringList { u"ABC000002"_s } << u"0/0/0/0"_s;
        // A range whose ends differ in prefix issues nothing. A return outside every batch, or an
        // empty one, leaves the counts alone.
        QTest::newRow("range with two prefixes, number in no batch")
            << QStringList { u"ABC000001 ABC000010"_s } << QStringList { u"ABC000001 ABD000003"_s }
            << QStringList { u"XYZ000002"_s, u""_s } << u"10/0/10/0"_s;
        // A non-numeric serial at either end drops the range, and a return like that is not
        // counted.
        QTest::newRow("serial that is not a number")
            << QStringList { u"ABC000001 ABC000010"_s } << QStringList { u"ABC00000X ABC000003"_s }
            << QStringList { u"ABC00000Y"_s } << u"10/0/10/0"_s;
    }
    void recount()
    {
        QFETCH(QStringList, batches);
        QFETCH(QStringList, ranges);
        QFETCH(QStringList, returns);
        QFETCH(QString, expected);
        // Each batch starts with stored counts of 99, a value that appears in no expected row.
        for (const QString &batch : batches)
            QVERIFY(m_db->exec(
                u"insert into cy_hxd_wgj_ld (start, endh, gl_fenshu, yy_fenshu) values (?, ?, 99, 99)"_s,
                { batch.section(u' ', 0, 0), batch.section(u' ', 1, 1) }));
        for (const QString &range : ranges)
            QVERIFY(m_db->exec(u"insert into cy_hxd_gshs (hxdh_st, hxdh_en) values (?, ?)"_s,
                { range.section(u' ', 0, 0), range.section(u' ', 1, 1) }));
        for (const QString &number : returns)
            QVERIFY(m_db->exec(u"insert into cy_hxd_gsly (hxdh, fpbh) values (?, ?)"_s, { number, number }));
        QString error;
        // Only prefixes ABC and XYZ are recounted, and every batch in the rows uses them.
        QVERIFY2(FormLedger::recount(m_db->database(), { u"ABC"_s, u"XYZ"_s }, &error), qPrintable(error));
        QCOMPARE(batchCounts(m_db->database()), expected);
    }

    // Two operators at once: the second save waits for the first one's lock and then sees its row.
    void concurrentSaves_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("expected");
        // Ranges 1-3 and 2-4 share 2 and 3, so the second save is refused.
        QTest::newRow("overlapping ranges") << u"ranges"_s << u"refused"_s;
        // Under prefix QQQ no batch exists, so the overlap check is shown not to depend on
        // batches.
        QTest::newRow("overlapping ranges without a batch") << u"ranges elsewhere"_s << u"refused"_s;
        // A range 1-3 and a return of 5 do not clash. Both save, and the batch shows 3 issued and
        // 1 returned.
        QTest::newRow("a range and a return") << u"range and return"_s << u"10/3/7/1"_s;
        // The same number returned against two invoices: the second return is refused.
        QTest::newRow("one number returned twice") << u"returns"_s << u"refused"_s;
    }
    void concurrentSaves()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, expected);
        // Two live connections are needed, so only the Postgres backend runs this test.
        if (m_db->backend() != TestDatabase::Backend::Postgres)
            QSKIP("issue 32: two connections at once are a server case; SQLite takes one writer at a time");
        // The single batch ABC 1-10 gives the scenario that saves both rows something to count.
        QVERIFY(m_db->exec(u"insert into cy_hxd_wgj_ld (start, endh) values ('ABC000001', 'ABC000010')"_s));
        const QString prefix = scenario == u"ranges elsewhere"_s ? u"QQQ"_s : u"ABC"_s;

        // A refusal sets the message to the literal "refused", which the end of the test compares
        // against the second save's error.
        auto rangeCheck = [prefix](const Database &db, QString *message) {
            const int found
                = FormLedger::overlappingRanges(db, prefix + u"000002"_s, prefix + u"000004"_s, {}, message);
            if (found > 0)
                *message = u"refused"_s;
            return found == 0;
        };
        auto returnCheck = [](const Database &db, QString *message) {
            const int found = FormLedger::returnsHolding(db, u"ABC000005"_s, {}, message);
            if (found > 0)
                *message = u"refused"_s;
            return found == 0;
        };
        // Only the returns scenario saves a return first. The second save is a return in both
        // return scenarios and a range in the two range scenarios.
        const bool returnsFirst = scenario == u"returns"_s;
        const bool returnsSecond = scenario != u"ranges"_s && scenario != u"ranges elsewhere"_s;
        const QVariantHash range { { u"hxdh_st"_s, prefix + u"000001"_s },
            { u"hxdh_en"_s, prefix + u"000003"_s } };
        const QVariantHash secondRange { { u"hxdh_st"_s, prefix + u"000002"_s },
            { u"hxdh_en"_s, prefix + u"000004"_s } };
        const QVariantHash firstReturn { { u"hxdh"_s, u"ABC000005"_s }, { u"fpbh"_s, u"F1"_s } };
        const QVariantHash secondReturn { { u"hxdh"_s, u"ABC000005"_s }, { u"fpbh"_s, u"F2"_s } };

        // The second thread opens its own connection to the same database by name, so it does not
        // use the test's connection from another thread.
        const QString name = m_db->database().sql().databaseName();
        QString secondError;
        bool secondSaved = false;
        // The lambda captures locals by reference, so the thread is waited on before they go out
        // of scope.
        QThread *second = QThread::create([&] {
            QString error;
            Database other = Database::open(TestDatabase::postgresSettings(name), QString(), &error);
            if (!other.isValid()) {
                secondError = error;
                return;
            }
            if (returnsSecond)
                secondSaved = saveLikeTheWindow(
                    other, u"cy_hxd_gsly"_s, secondReturn, returnCheck, { u"ABC"_s }, &secondError);
            else
                secondSaved = saveLikeTheWindow(
                    other, u"cy_hxd_gshs"_s, secondRange, rangeCheck, { prefix }, &secondError);
            other.close();
        });
        // The first save starts the second one while it holds the lock and lets go only once the
        // second one waits for it.
        bool waited = false;
        // Polls pg_locks every 10 ms, for up to 20 s, for an advisory lock that is not yet
        // granted. That lock appears once the second save blocks on the verification lock, and
        // only then does the first save go on to recount and commit.
        auto whileHolding = [&] {
            second->start();
            QDeadlineTimer deadline(20000);
            while (!deadline.hasExpired()) {
                const int waiting = Sql::scalar(m_db->database(),
                    u"select count(*) from pg_locks where locktype = 'advisory' and not granted"_s)
                                        .toInt();
                if (waiting > 0) {
                    waited = true;
                    break;
                }
                QThread::msleep(10);
            }
        };
        QString error;
        bool firstSaved = false;
        if (returnsFirst)
            firstSaved = saveLikeTheWindow(
                m_db->database(), u"cy_hxd_gsly"_s, firstReturn, noCheck, { u"ABC"_s }, &error, whileHolding);
        else
            firstSaved = saveLikeTheWindow(
                m_db->database(), u"cy_hxd_gshs"_s, range, noCheck, { prefix }, &error, whileHolding);
        // The first save must succeed, otherwise the second save's result says nothing about the
        // lock.
        QVERIFY2(firstSaved, qPrintable(error));
        // The 30 s wait is longer than the 20 s poll, so a blocked second save has time to finish
        // after the first commits.
        QVERIFY(second->wait(30000));
        delete second;
        // Fails if the second save never blocked, because then the scenario never exercised the
        // lock.
        QVERIFY(waited);
        if (expected == u"refused"_s) {
            QVERIFY(!secondSaved);
            QCOMPARE(secondError, u"refused"_s);
        } else {
            QVERIFY2(secondSaved, qPrintable(secondError));
            QCOMPARE(batchCounts(m_db->database()), expected);
        }
    }
};

QTEST_MAIN(tst_FormLedger)
#include "tst_formledger.moc"
