/*
 * Exercises Recordset against each backend that TestDatabase offers, with a fresh database for
 * every test row. Each test fills sys_jldw or sys_bzsz with plain SQL and opens a recordset over a
 * select, where setUpdateTable names the table it writes. It then drives the recordset through
 * moves and edits and reads the table back through Sql helpers to see what was really stored. Two
 * recordsets opened on the same rows act as two users: a write by one leaves the other's read
 * values stale, and its update or delete must then be refused. Held mode, commit steps, columns
 * left out of writes and RecordsetModel are checked in the same way.
 */
#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/db/sql.h"
#include "tests/support/testdatabase.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Scenarios run a list of operations on a recordset over sys_jldw and compare what each returned,
// where the position ends, and what the table holds afterwards.
//   first last next prev      moves
//   goto:N                    moveTo(N)
//   add                       addNew()
//   set:column=value          setValue (value "~" is NULL)
//   update cancel delete      update(), cancelUpdate(), deleteCurrent()
class tst_Recordset : public QObject
{
    Q_OBJECT

private:
    // Built anew by init for every test function and data row and reset in cleanup, so rows
    // written by one test never reach the next.
    std::unique_ptr<TestDatabase> m_db;

    static QString tableCodes(const Database &db)
    {
        // NULL codes show as '~' and, as the expected strings require, sort after the J codes, so
        // a nulled record appears last.
        return Sql::column(db, u"select coalesce(jlbh, '~') from sys_jldw order by coalesce(jlbh, '~')"_s).join(u',');
    }

    // Maps one scenario word to a Recordset call and returns its success. Cancel has no result and
    // always counts as success. An unknown word aborts the whole test run through qFatal instead
    // of failing one row.
    static bool run(Recordset &rs, const QString &op)
    {
        if (op == u"first")
            return rs.moveFirst();
        if (op == u"last")
            return rs.moveLast();
        if (op == u"next")
            return rs.moveNext();
        if (op == u"prev")
            return rs.movePrevious();
        if (op.startsWith(u"goto:"_s))
            return rs.moveTo(op.mid(5).toInt());
        if (op == u"add")
            return rs.addNew();
        if (op.startsWith(u"set:"_s)) {
            // For "set:jlbh=J0004", mid(4) gives "jlbh=J0004" and the text before its first '=' is
            // the column "jlbh". The value is everything after the first '=' of the whole op,
            // "J0004", so a value may itself contain '='.
            const QString column = op.mid(4).section(u'=', 0, 0);
            const QString value = op.section(u'=', 1);
            return rs.setValue(column, value == u"~" ? QVariant() : QVariant(value));
        }
        if (op == u"update")
            return rs.update();
        if (op == u"cancel") {
            rs.cancelUpdate();
            return true;
        }
        if (op == u"delete")
            return rs.deleteCurrent();
        qFatal("unknown operation %s", qPrintable(op));
    }

    // "p" = position as a number, "B"/"E" for BOF/EOF, followed by the current code.
    static QString where(const Recordset &rs)
    {
        // BOF and EOF together means there is no record at all; this is tested first so an empty
        // set is not reported as plain BOF.
        if (rs.isBof() && rs.isEof())
            return u"empty"_s;
        if (rs.isBof())
            return u"BOF"_s;
        if (rs.isEof())
            return u"EOF"_s;
        // A current record whose code is NULL prints as "0:", as the edit-to-NULL row expects.
        return QString::number(rs.position()) + u':' + Sql::text(rs.value(u"jlbh"_s));
    }

    // Opens rs on the units table of the test database.
    void openSet(Recordset &rs, const QString &source = u"select * from sys_jldw order by jlbh"_s)
    {
        rs.setDatabase(m_db->database());
        rs.setSource(source);
        rs.setUpdateTable(u"sys_jldw"_s);
        // A failed QVERIFY here returns from openSet only; the calling test goes on, already
        // marked as failed.
        QVERIFY(rs.open());
    }

private Q_SLOTS:
    // Adds one global data row per backend, so every test function below runs once for each
    // backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void init()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        m_db = std::make_unique<TestDatabase>(backend);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanup() { m_db.reset(); }

    void scenarios_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("results"); // one t/f per operation
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("stored");

        const QStringList three{u"J0001"_s, u"J0002"_s, u"J0003"_s};
        // With no operations, a freshly opened set sits at position 0 on the lowest code.
        QTest::newRow("opens on the first record") << three << QStringList{} << u""_s << u"0:J0001"_s << u"J0001,J0002,J0003"_s;
        // On an empty set moveFirst and moveLast still report success.
        QTest::newRow("empty table is BOF and EOF") << QStringList{} << QStringList{u"first"_s, u"last"_s} << u"tt"_s
                                                    << u"empty"_s << u""_s;
        // The first prev from position 0 succeeds and lands on BOF; a second prev from BOF fails.
        QTest::newRow("previous from first reaches BOF") << three << QStringList{u"prev"_s, u"prev"_s} << u"tf"_s
                                                         << u"BOF"_s << u"J0001,J0002,J0003"_s;
        QTest::newRow("next from last reaches EOF") << three << QStringList{u"last"_s, u"next"_s, u"next"_s} << u"ttf"_s
                                                    << u"EOF"_s << u"J0001,J0002,J0003"_s;
        // moveLast from EOF returns to index 2.
        QTest::newRow("last from EOF") << three << QStringList{u"last"_s, u"next"_s, u"last"_s} << u"ttt"_s
                                       << u"2:J0003"_s << u"J0001,J0002,J0003"_s;
        // An added record that is cancelled is never written, and the set is left at EOF rather
        // than back on an earlier record.
        QTest::newRow("add then cancel leaves nothing")
            << three << QStringList{u"add"_s, u"set:jlbh=J0004"_s, u"cancel"_s} << u"ttt"_s << u"EOF"_s
            << u"J0001,J0002,J0003"_s;
        // The written record takes index 3, after the three rows read at open.
        QTest::newRow("add then update writes")
            << three << QStringList{u"add"_s, u"set:jlbh=J0004"_s, u"set:jldw=KG"_s, u"update"_s} << u"tttt"_s
            << u"3:J0004"_s << u"J0001,J0002,J0003,J0004"_s;
        // Moving away from an added record writes it without an explicit update.
        QTest::newRow("add then move off writes")
            << three << QStringList{u"add"_s, u"set:jlbh=J0009"_s, u"first"_s} << u"ttt"_s << u"0:J0001"_s
            << u"J0001,J0002,J0003,J0009"_s;
        // J0002 becomes J0022 and is written when the set moves on. The set keeps its read order
        // and shows J0003 at index 2, while the table lists J0001, J0003, J0022.
        QTest::newRow("edit then move off writes")
            << three << QStringList{u"next"_s, u"set:jlbh=J0022"_s, u"next"_s} << u"ttt"_s << u"2:J0003"_s
            << u"J0001,J0003,J0022"_s;
        // cancel restores the read value, so the later moves have nothing to write.
        QTest::newRow("edit then cancel restores")
            << three << QStringList{u"set:jlbh=JXXXX"_s, u"cancel"_s, u"last"_s, u"first"_s} << u"tttt"_s
            << u"0:J0001"_s << u"J0001,J0002,J0003"_s;
        QTest::newRow("edit to NULL is written")
            << three << QStringList{u"set:jlbh=~"_s, u"update"_s} << u"tt"_s << u"0:"_s << u"J0002,J0003,~"_s;
        // After index 1 is deleted, the record that followed it moves into index 1.
        QTest::newRow("delete the middle shows the next")
            << three << QStringList{u"next"_s, u"delete"_s} << u"tt"_s << u"1:J0003"_s << u"J0001,J0003"_s;
        QTest::newRow("delete the last reaches EOF")
            << three << QStringList{u"last"_s, u"delete"_s} << u"tt"_s << u"EOF"_s << u"J0001,J0002"_s;
        // The second delete, on a set that is now empty, fails.
        QTest::newRow("delete the only record empties")
            << QStringList{u"J0001"_s} << QStringList{u"delete"_s, u"delete"_s} << u"tf"_s << u"empty"_s << u""_s;
        // Deleting an added record that was never written only drops it and reports success.
        QTest::newRow("delete an added record never stored")
            << three << QStringList{u"add"_s, u"set:jlbh=J0004"_s, u"delete"_s} << u"ttt"_s << u"EOF"_s
            << u"J0001,J0002,J0003"_s;
        // moveTo(7) on three records is refused; moveTo(2) then succeeds.
        QTest::newRow("goto out of range refused") << three << QStringList{u"goto:7"_s, u"goto:2"_s} << u"ft"_s
                                                   << u"2:J0003"_s << u"J0001,J0002,J0003"_s;
    }

    void scenarios()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, operations);
        QFETCH(QString, results);
        QFETCH(QString, position);
        QFETCH(QString, stored);
        // Every row gets jldw 'PCS' through plain SQL before the recordset opens.
        for (const QString &code : rows)
            QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values (?, 'PCS')"_s, {code}));

        Recordset rs;
        rs.setDatabase(m_db->database());
        rs.setSource(u"select * from sys_jldw order by jlbh"_s);
        rs.setUpdateTable(u"sys_jldw"_s);
        QVERIFY2(rs.open(), qPrintable(rs.lastError()));
        // The set must show no column named row_id; columnIndex answers -1 for a name it lacks.
        QCOMPARE(rs.columnIndex(u"row_id"_s), -1);
        QString got;
        for (const QString &op : operations)
            got += run(rs, op) ? u't' : u'f';
        QCOMPARE(got, results);
        QCOMPARE(where(rs), position);
        QCOMPARE(tableCodes(m_db->database()), stored);
    }

    void concurrentChangesAreDetected()
    {
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values ('J0001', 'PCS'), ('J0002', 'KG')"_s));
        Recordset mine;
        Recordset theirs;
        openSet(mine);
        openSet(theirs);

        // They change the unit first; my change of the same column no longer matches what I read.
        QVERIFY(theirs.setValue(u"jldw"_s, u"SET"_s) && theirs.update());
        QVERIFY(mine.setValue(u"jldw"_s, u"BOX"_s));
        // mine read PCS for jldw, but the table now holds SET, so the update is refused.
        QVERIFY(!mine.update());
        QVERIFY(!mine.lastError().isEmpty());
        QCOMPARE(mine.editMode(), Recordset::EditMode::Editing); // still pending, nothing lost
        QCOMPARE(Sql::scalar(m_db->database(), u"select jldw from sys_jldw where jlbh = 'J0001'"_s).toString(), u"SET"_s);
        QVERIFY(!mine.moveNext()); // moving off does not drop the failed change either
        // The refused write keeps mine on position 0, still holding BOX.
        QCOMPARE(mine.position(), 0);

        // They delete the second record; my delete of it reports the conflict.
        QVERIFY(theirs.moveTo(1) && theirs.deleteCurrent());
        // The pending BOX edit is dropped first; otherwise moving off would try to write it again
        // and fail, as shown above.
        mine.cancelUpdate();
        QVERIFY(mine.moveTo(1));
        // theirs already removed J0002, so no row matches what mine read, and the delete fails.
        QVERIFY(!mine.deleteCurrent());
        // The refused delete keeps the record in mine, so the count stays 2.
        QCOMPARE(mine.recordCount(), 2);
    }

    // A delete, like an update, is refused when the row no longer holds what was read: at once and
    // in held mode. Unchanged rows of every column type delete, also through a source that adds a
    // column the table lacks.
    void deletesCheckTheValuesRead()
    {
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values ('J0001', 'PCS'), ('J0002', 'KG')"_s));
        Recordset mine;
        Recordset theirs;
        openSet(mine);
        openSet(theirs);
        QVERIFY(theirs.setValue(u"jldw"_s, u"SET"_s) && theirs.update());
        // theirs changed J0001 to SET, so the values mine read no longer match and the immediate
        // delete is refused.
        QVERIFY(!mine.deleteCurrent());
        QVERIFY(!mine.lastError().isEmpty());
        QCOMPARE(mine.recordCount(), 2);
        QCOMPARE(tableCodes(m_db->database()), u"J0001,J0002"_s);

        mine.setHeld(true);
        QVERIFY(mine.deleteCurrent()); // marked only
        // In held mode the stale values are met at commit time, so the commit fails and both rows
        // stay.
        QVERIFY(!mine.commitHeld());
        QCOMPARE(tableCodes(m_db->database()), u"J0001,J0002"_s);
        mine.discardHeld();

        // Read again, the row deletes; so does one read through a source with a column of its own.
        mine.setHeld(false);
        // Rereading picks up SET, so the values mine compares against match the table again.
        QVERIFY(mine.requery());
        QVERIFY(mine.deleteCurrent());
        QVERIFY(mine.lastError().isEmpty());
        Recordset joined;
        // The source adds "shown", which sys_jldw lacks; the delete must still succeed.
        openSet(joined, u"select j.*, upper(j.jldw) as shown from sys_jldw j order by jlbh"_s);
        QVERIFY2(joined.deleteCurrent(), qPrintable(joined.lastError()));
        QCOMPARE(tableCodes(m_db->database()), QString());

        // Numbers with many digits and NULLs compare as read.
        QVERIFY(m_db->exec(u"insert into sys_bzsz (bzbh, bizh, hl) values ('$0001', 'USD', ?), ('$0002', null, null)"_s,
                           {7.123456789012}));
        Recordset rates;
        rates.setDatabase(m_db->database());
        rates.setSource(u"select * from sys_bzsz order by bzbh"_s);
        rates.setUpdateTable(u"sys_bzsz"_s);
        QVERIFY(rates.open());
        QVERIFY2(rates.deleteCurrent(), qPrintable(rates.lastError()));
        // After the first delete the next row becomes current, so this call deletes $0002.
        QVERIFY2(rates.deleteCurrent(), qPrintable(rates.lastError()));
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from sys_bzsz"_s).toInt(), 0);
    }

    // lastError() speaks of the latest operation only.
    void lastErrorIsClearedByTheNextOperation()
    {
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values ('J0001', 'PCS'), ('J0002', 'KG')"_s));
        Recordset rs;
        rs.setDatabase(m_db->database());
        rs.setSource(u"select * from sys_jldw order by jlbh"_s);
        rs.setUpdateTable(u"sys_jldw"_s);
        QVERIFY(rs.open());
        // Fails for a column the source does not have, which sets an error.
        QVERIFY(!rs.setValue(u"nosuchcolumn"_s, 1));
        QVERIFY(!rs.lastError().isEmpty());
        QVERIFY(rs.moveNext());
        QCOMPARE(rs.lastError(), QString());
        // moveTo(5) on two records fails and sets a fresh error.
        QVERIFY(!rs.moveTo(5));
        QVERIFY(!rs.lastError().isEmpty());
        QVERIFY(rs.setValue(u"jldw"_s, u"BOX"_s) && rs.update());
        QCOMPARE(rs.lastError(), QString());
    }

    void writeCheckGuardsEveryWrite()
    {
        Recordset rs;
        rs.setDatabase(m_db->database());
        rs.setSource(u"select * from sys_jldw"_s);
        rs.setUpdateTable(u"sys_jldw"_s);
        // The check runs before each write and receives the recordset itself. Returning false with
        // a message stops the write, and the message becomes lastError.
        rs.setWriteCheck([](Recordset &r, QString *message) {
            if (Sql::text(r.value(u"jlbh"_s)).isEmpty()) {
                *message = u"code required"_s;
                return false;
            }
            return true;
        });
        QVERIFY(rs.open());
        QVERIFY(rs.addNew());
        // The added record has no jlbh yet, so the check refuses the update.
        QVERIFY(!rs.update());
        QCOMPARE(rs.lastError(), u"code required"_s);
        QVERIFY(rs.setValue(u"jlbh"_s, u"J0001"_s));
        QVERIFY(rs.addNew()); // writes the first, then adds another
        // The second added record is still empty, so moving off tries to write it, the check
        // refuses it, and the move fails.
        QVERIFY(!rs.moveFirst());
        QCOMPARE(tableCodes(m_db->database()), u"J0001"_s);
    }

    void heldChangesCommitTogetherOrNotAtAll()
    {
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values ('J0001', 'PCS'), ('J0002', 'KG')"_s));
        QVERIFY(m_db->exec(u"insert into sys_bzsz (bzbh, bizh, hl) values ('$0001', 'USD', 7.1)"_s));
        Recordset units;
        units.setDatabase(m_db->database());
        units.setSource(u"select * from sys_jldw order by jlbh"_s);
        units.setUpdateTable(u"sys_jldw"_s);
        // A held recordset keeps its edits, deletes and additions pending until commitHeld.
        units.setHeld(true);
        QVERIFY(units.open());
        Recordset currencies;
        currencies.setDatabase(m_db->database());
        currencies.setSource(u"select * from sys_bzsz"_s);
        currencies.setUpdateTable(u"sys_bzsz"_s);
        currencies.setHeld(true);
        QVERIFY(currencies.open());

        // This edit on J0001 is not written when the set moves next, because the set is held.
        QVERIFY(units.setValue(u"jldw"_s, u"SET"_s));
        QVERIFY(units.moveNext() && units.deleteCurrent());
        QVERIFY(units.addNew() && units.setValue(u"jlbh"_s, u"J0003"_s));
        QVERIFY(currencies.setValue(u"hl"_s, 7.25));
        QCOMPARE(tableCodes(m_db->database()), u"J0001,J0002"_s); // nothing written yet
        QVERIFY(units.hasHeldChanges());

        // A failure in the second set rolls back the first set's writes and keeps both pending.
        QVERIFY(m_db->exec(u"drop table sys_bzsz"_s));
        QString error;
        QVERIFY(!Recordset::commitHeld({&units, &currencies}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(tableCodes(m_db->database()), u"J0001,J0002"_s);
        QVERIFY(units.hasHeldChanges());

        // Committing units alone applies all three pending changes: J0001 gets SET, J0002 is
        // deleted and J0003 is added.
        QVERIFY(Recordset::commitHeld({&units}, &error));
        QCOMPARE(tableCodes(m_db->database()), u"J0001,J0003"_s);
        QCOMPARE(Sql::scalar(m_db->database(), u"select jldw from sys_jldw where jlbh = 'J0001'"_s).toString(), u"SET"_s);
        QVERIFY(!units.hasHeldChanges());

        QVERIFY(units.moveFirst());
        // The result is not checked; this value stays pending only until discardHeld.
        units.setValue(u"jldw"_s, u"DROPPED"_s);
        units.discardHeld();
        // discardHeld restores the value last read for J0001, SET.
        QCOMPARE(Sql::text(units.value(u"jldw"_s)), u"SET"_s);
    }

    // Steps run inside the commit's transaction: before the writes and after them; a failing step
    // rolls back the writes and keeps the changes pending. A column left out of writes is never
    // written, and a change made to it by a statement elsewhere is no conflict for an update or a
    // delete.
    void commitStepsAndColumnsLeftOutOfWrites()
    {
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw, beizhu) values ('J0001', 'PCS', 'kept')"_s));
        Recordset units;
        openSet(units);
        units.setHeld(true);
        // The name is given in upper case yet still keeps beizhu out of writes, as the later
        // checks show, so the match ignores case.
        units.setWriteExcludedColumns({u"BEIZHU"_s});
        QVERIFY(units.addNew() && units.setValue(u"jlbh"_s, u"J0002"_s) && units.setValue(u"beizhu"_s, u"typed"_s));

        QStringList ran;
        // A step receives the commit's database and an error slot; returning true lets the commit
        // go on.
        auto before = [&ran](const Database &, QString *) {
            ran.append(u"before"_s);
            return true;
        };
        auto failing = [&ran](const Database &database, QString *error) {
            // Inside the transaction the count is 2, the existing J0001 plus the just-written
            // J0002, before the failure rolls J0002 back.
            ran.append(u"after:"_s + Sql::scalar(database, u"select count(*) from sys_jldw"_s).toString());
            *error = u"step failed"_s;
            return false;
        };
        QString error;
        QVERIFY(!Recordset::commitHeld({&units}, &error, before, failing));
        QCOMPARE(error, u"step failed"_s);
        QCOMPARE(ran, QStringList({u"before"_s, u"after:2"_s})); // the step sees the writes
        QCOMPARE(tableCodes(m_db->database()), u"J0001"_s);
        QVERIFY(units.hasHeldChanges());

        auto marking = [](const Database &database, QString *error) {
            // Sets beizhu on every row inside the commit's transaction, including the J0002 just
            // written.
            return Sql::execute(database, u"update sys_jldw set beizhu = 'counted'"_s, {}, error);
        };
        // {} passes no before step, so only this after step runs.
        QVERIFY2(Recordset::commitHeld({&units}, &error, {}, marking), qPrintable(error));
        QCOMPARE(tableCodes(m_db->database()), u"J0001,J0002"_s);

        // The typed value never reached the table; the statement's value is no conflict later.
        QVERIFY(units.requery());
        // A statement elsewhere changes beizhu after the requery, so the beizhu values units read
        // are now stale.
        QVERIFY(m_db->exec(u"update sys_jldw set beizhu = 'recounted'"_s));
        // beizhu is edited too, but as an excluded column it is neither written nor compared, so
        // the commit succeeds and both rows keep "recounted".
        QVERIFY(units.moveFirst() && units.setValue(u"jldw"_s, u"SET"_s) && units.setValue(u"beizhu"_s, u"stale"_s));
        QVERIFY2(units.commitHeld(), qPrintable(units.lastError()));
        QCOMPARE(Sql::column(m_db->database(), u"select beizhu from sys_jldw order by jlbh"_s),
                 QStringList({u"recounted"_s, u"recounted"_s}));
        // The delete of J0002 likewise ignores the stale beizhu.
        QVERIFY(units.moveLast() && units.deleteCurrent());
        QVERIFY2(units.commitHeld(), qPrintable(units.lastError()));
        QCOMPARE(tableCodes(m_db->database()), u"J0001"_s);
    }

    // A record and its held lines are written, and deleted, as one: when any part fails nothing
    // is written and the record's pending change stays as it was.
    void recordAndLinesAsOne()
    {
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values ('J0001', 'PCS')"_s));
        QVERIFY(m_db->exec(u"insert into sys_bzsz (bzbh, bizh, hl) values ('$0001', 'USD', 7.1)"_s));
        Recordset record;
        openSet(record);
        Recordset lines;
        lines.setDatabase(m_db->database());
        lines.setSource(u"select * from sys_bzsz order by bzbh"_s);
        lines.setUpdateTable(u"sys_bzsz"_s);
        lines.setHeld(true);
        QVERIFY(lines.open());
        const auto currencies = [this] {
            return Sql::column(m_db->database(), u"select bizh from sys_bzsz order by bzbh"_s).join(u',');
        };

        QVERIFY(record.addNew() && record.setValue(u"jlbh"_s, u"J0002"_s));
        QVERIFY(lines.setValue(u"bizh"_s, u"EUR"_s));
        QVERIFY(m_db->exec(u"update sys_bzsz set bizh = 'GBP'"_s)); // someone else's change: a conflict
        QString error;
        // updateWith writes the added record together with the held lines' changes; the stale line
        // makes the whole call fail.
        QVERIFY(!record.updateWith({ &lines }, &error));
        QVERIFY(!error.isEmpty());
        // The same message goes to the error argument and to record.lastError().
        QCOMPARE(record.lastError(), error);
        // The record is still being added with its typed code, so the call can be tried again.
        QCOMPARE(record.editMode(), Recordset::EditMode::Adding);
        QCOMPARE(Sql::text(record.value(u"jlbh"_s)), u"J0002"_s);
        QCOMPARE(tableCodes(m_db->database()), u"J0001"_s);
        QCOMPARE(currencies(), u"GBP"_s);

        lines.discardHeld();
        QVERIFY(lines.setValue(u"bizh"_s, u"EUR"_s));
        // After discardHeld the same line edit goes through, even though the table now holds GBP.
        QVERIFY2(record.updateWith({ &lines }, &error), qPrintable(error));
        QCOMPARE(record.editMode(), Recordset::EditMode::None);
        QVERIFY(!record.isHeld());
        QCOMPARE(tableCodes(m_db->database()), u"J0001,J0002"_s);
        QCOMPARE(currencies(), u"EUR"_s);

        // Deleting: the lines are marked, the record goes with them or not at all.
        QCOMPARE(record.position(), 1);
        // Only marks the currency line for deletion; lines is held, so nothing is written yet.
        QVERIFY(lines.deleteCurrent());
        // Changing J0002's jldw with a statement elsewhere leaves the record's read values stale,
        // so the joint delete below fails and the marked line survives.
        QVERIFY(m_db->exec(u"update sys_jldw set jldw = 'KG' where jlbh = 'J0002'"_s));
        QVERIFY(!record.deleteCurrentWith({ &lines }, &error));
        QCOMPARE(record.recordCount(), 2);
        QCOMPARE(record.position(), 1);
        QCOMPARE(tableCodes(m_db->database()), u"J0001,J0002"_s);
        QCOMPARE(currencies(), u"EUR"_s);

        QVERIFY(record.requery() && record.moveTo(1));
        // After requery the record holds the current KG, so the joint delete removes both J0002
        // and the marked line.
        QVERIFY2(record.deleteCurrentWith({ &lines }, &error), qPrintable(error));
        QCOMPARE(record.recordCount(), 1);
        // The deleted record was the last, so the set is left at EOF.
        QVERIFY(record.isEof());
        QCOMPARE(tableCodes(m_db->database()), u"J0001"_s);
        QCOMPARE(currencies(), QString());
    }

    void modelFollowsTheRecordset()
    {
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values ('J0001', 'PCS')"_s));
        Recordset rs;
        rs.setDatabase(m_db->database());
        rs.setSource(u"select * from sys_jldw"_s);
        rs.setUpdateTable(u"sys_jldw"_s);
        QVERIFY(rs.open());
        // The model is built over rs and must follow its adds, values and cancels without the test
        // resetting it.
        RecordsetModel model(&rs);
        // "JLDW" in upper case still finds the jldw column, as the KG value read from column 1
        // shows.
        model.setColumns({{u"jlbh"_s, u"计量编号"_s, 2514}, {u"JLDW"_s, u"计量单位"_s, 767}});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"计量单位"_s);
        QVERIFY(rs.addNew());
        // addNew on the recordset shows up as an extra model row at once.
        QCOMPARE(model.rowCount(), 2);
        rs.setValue(u"jldw"_s, u"KG"_s);
        QCOMPARE(model.index(1, 1).data().toString(), u"KG"_s);
        // Cells are not editable through the model, even on a stored row.
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        rs.cancelUpdate();
        // cancelUpdate removes the added row from the model again.
        QCOMPARE(model.rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_Recordset)
#include "tst_recordset.moc"
