#include "platform/db/backgroundread.h"
#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/db/sql.h"
#include "platform/report/recordsetreportdatasource.h"
#include "tests/support/testdatabase.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// A recordset over more rows than a page: 120 units in pages of 10, inserted out of order, with
// three unit names shared by many rows so that an order by them has ties.
class tst_RecordsetPaging : public QObject
{
    Q_OBJECT

private:
    static constexpr int s_rows = 120;
    std::unique_ptr<TestDatabase> m_db;

    static QString code(int n) { return u"J%1"_s.arg(n, 4, 10, QChar(u'0')); }
    static QString unit(int n) { return QStringList { u"PCS"_s, u"KG"_s, u"SET"_s }.at(n % 3); }

    void openSet(Recordset &rs, const QString &order = u" order by jlbh"_s, const QString &columns = u"*"_s)
    {
        rs.setDatabase(m_db->database());
        rs.setPageSize(10);
        rs.setSource(u"select "_s + columns + u" from sys_jldw"_s + order);
        rs.setUpdateTable(u"sys_jldw"_s);
        QVERIFY2(rs.open(), qPrintable(rs.lastError()));
        QVERIFY(rs.isPaged());
    }

    void fill()
    {
        // 7 and 120 share no factor: every code once, none in order.
        for (int i = 0; i < s_rows; ++i) {
            const int n = (i * 7) % s_rows;
            QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw, beizhu) values (?, ?, ?)"_s,
                { code(n), unit(n), n % 10 == 3 ? QVariant() : QVariant(n % 10 == 6 ? QString() : u"备注 %1"_s.arg(n)) }));
        }
    }

    // What a row is in a transcript: the code its key had before the scenario ("added" for a row
    // the scenario added), marked once a colleague deleted it.
    QString shown(const Recordset &rs, int row, const Database &other, const QHash<QString, QString> &codes) const
    {
        const QVariant key = rs.keyAt(row);
        const bool gone = !Sql::scalar(other, u"select count(*) from sys_jldw where row_id = ?"_s, { key }).toInt();
        return codes.value(key.toString(), u"added"_s) + (gone ? u" gone"_s : QString());
    }

    // The scenario run on the list in pages of pageSize (0: read whole), as lines to compare.
    QStringList transcript(const QString &scenario, int pageSize)
    {
        QStringList lines;
        QString error;
        const Database other = m_db->openAnother(&error);
        if (!other.isValid()) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        QHash<QString, QString> codes;
        {
            QList<QVariantMap> rows;
            Sql::rows(other, u"select row_id, jlbh from sys_jldw"_s, {}, &rows);
            for (const QVariantMap &row : std::as_const(rows))
                codes.insert(row.value(u"row_id"_s).toString(), row.value(u"jlbh"_s).toString());
        }
        const auto colleague = [&other](const QString &statement, const QVariantList &values = {}) {
            QString failure;
            if (!Sql::execute(other, statement, values, &failure))
                qWarning("colleague: %s", qPrintable(failure));
        };
        Recordset rs;
        rs.setDatabase(m_db->database());
        rs.setPageSize(pageSize);
        rs.setSource(scenario == u"filteredOut" ? u"select * from sys_jldw where jlbh < 'J0100' order by jlbh"_s
                                                : u"select * from sys_jldw order by jlbh"_s);
        rs.setUpdateTable(u"sys_jldw"_s);
        if (!rs.open() || rs.isPaged() != (pageSize > 0))
            return {};
        const bool late = scenario.startsWith(u"lateKeys"_s);
        if (!late)
            BackgroundRead::waitForAll(); // the keys come while the operator looks at the first page
        const auto current = [&] {
            lines << u"current "_s
                    + (rs.hasCurrent() ? shown(rs, rs.position(), other, codes) : u"none"_s);
        };
        if (scenario == u"walk" || scenario == u"walkBack") {
            const bool back = scenario == u"walkBack";
            if (back)
                rs.moveLast();
            QStringList seen;
            for (int step = 0; rs.hasCurrent() && step < 3 * s_rows; ++step) {
                seen << shown(rs, rs.position(), other, codes);
                if (step % 3 == 0) // a row inserted at the top
                    colleague(u"insert into sys_jldw (jlbh, jldw) values (?, 'BOX')"_s, { u"J0000-%1"_s.arg(step) });
                if (step % 3 == 1) // a row ahead deleted
                    colleague(u"delete from sys_jldw where jlbh = ?"_s, { code(back ? (s_rows - step) / 2 : step * 2 + 20) });
                if (step % 3 == 2) // a row sorted elsewhere
                    colleague(u"update sys_jldw set jlbh = ? where jlbh = ?"_s,
                        { u"J9%1"_s.arg(step, 3, 10, QChar(u'0')), code(back ? step : s_rows - step) });
                back ? rs.movePrevious() : rs.moveNext();
            }
            lines << seen;
            QStringList unique = seen;
            unique.removeDuplicates();
            lines << u"steps %1, rows %2, distinct %3"_s.arg(seen.size()).arg(rs.recordCount()).arg(unique.size());
        } else if (scenario == u"find") {
            colleague(u"insert into sys_jldw (jlbh, jldw) values ('J0000A', 'BOX'), ('J0000B', 'BOX'), ('J0050A', 'BOX')"_s);
            colleague(u"delete from sys_jldw where jlbh in (?, ?)"_s, { code(3), code(60) });
            for (const int target : { 77, 1, 119 }) {
                lines << u"find %1: %2"_s.arg(target).arg(rs.find(u"jlbh"_s, code(target)));
                current();
            }
            lines << u"find after: %1"_s.arg(rs.find(u"jlbh"_s, code(77), rs.position() + 1));
            lines << u"find new: %1"_s.arg(rs.find(u"jlbh"_s, u"J0050A"_s));
            current();
        } else if (scenario == u"findEmpty") {
            colleague(u"delete from sys_jldw where jlbh = ?"_s, { code(3) });
            int from = 0;
            for (int i = 0; i < 6 && rs.find(u"beizhu"_s, QString(), from); ++i) {
                current();
                from = rs.position() + 1;
            }
            lines << u"null only: %1"_s.arg(rs.find(u"beizhu"_s, QVariant()));
            current();
        } else if (scenario == u"saveMoved" || scenario == u"filteredOut") {
            const bool out = scenario == u"filteredOut";
            rs.moveTo(out ? 16 : 30);
            colleague(u"insert into sys_jldw (jlbh, jldw) values ('J0000A', 'BOX')"_s);
            rs.setValue(u"jlbh"_s, out ? u"X0016"_s : u"J0095A"_s);
            lines << u"update %1 %2"_s.arg(rs.update()).arg(rs.lastError());
            current();
            lines << u"shows "_s + Sql::text(rs.value(u"jlbh"_s));
            lines << u"position %1 of %2"_s.arg(rs.position()).arg(rs.recordCount());
            rs.moveNext();
            current();
            rs.movePrevious();
            current();
        } else if (scenario == u"saveNew") {
            rs.moveTo(50);
            rs.addNew();
            colleague(u"delete from sys_jldw where jlbh = ?"_s, { code(10) });
            rs.setValue(u"jlbh"_s, u"J0010A"_s);
            rs.setValue(u"jldw"_s, u"BOX"_s);
            lines << u"update %1 %2"_s.arg(rs.update()).arg(rs.lastError());
            lines << u"current "_s + Sql::text(rs.value(u"jlbh"_s)) + u" at the end: "_s
                    + QString::number(rs.position() == rs.recordCount() - 1);
            rs.moveFirst();
            current();
        } else if (scenario == u"print") {
            colleague(u"insert into sys_jldw (jlbh, jldw) values ('J0000A', 'BOX'), ('J0200', 'KG')"_s);
            colleague(u"update sys_jldw set jldw = 'SET' where jlbh = ?"_s, { code(40) });
            RecordsetReportDataSource source(&rs, { u"jldw"_s });
            if (!source.open())
                return {};
            QVariantList row;
            QStringList printed;
            while (source.next(&row))
                printed << row.value(0).toString();
            printed.sort();
            lines << u"printed %1 of %2"_s.arg(printed.size()).arg(rs.recordCount());
            lines << printed;
        } else if (late) {
            const bool itself = scenario == u"lateKeysCurrentGone";
            // The row after the first page, shown before the keys come.
            rs.moveTo(pageSize > 0 ? pageSize : 5);
            const QVariant key = rs.keyAt(rs.position());
            const QString code = Sql::text(rs.value(u"jlbh"_s));
            colleague(u"delete from sys_jldw where jlbh in (?, ?, ?)"_s,
                { tst_RecordsetPaging::code(0), tst_RecordsetPaging::code(1), itself ? code : tst_RecordsetPaging::code(2) });
            BackgroundRead::waitForAll();
            lines << u"same record %1"_s.arg(rs.keyAt(rs.position()) == key && rs.hasCurrent());
            rs.setValue(u"jldw"_s, u"CASE"_s);
            const bool written = rs.update();
            lines << u"written %1, refused %2, stored %3"_s.arg(written).arg(!rs.lastError().isEmpty())
                    .arg(stored(code));
        }
        return lines;
    }

    QString stored(const QString &code) const
    {
        return Sql::text(Sql::scalar(m_db->database(), u"select jldw from sys_jldw where jlbh = ?"_s, { code }));
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void init()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        m_db = std::make_unique<TestDatabase>(backend);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        fill();
    }
    void cleanup() { m_db.reset(); }

    void everyRowOnceInTheStatementsOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("columns");
        QTest::newRow("unique column") << u" order by jlbh"_s << u"*"_s;
        QTest::newRow("column with ties") << u" order by jldw"_s << u"*"_s;
        QTest::newRow("descending, ties") << u" order by jldw desc"_s << u"*"_s;
        QTest::newRow("no order") << QString() << u"*"_s;
    }

    void everyRowOnceInTheStatementsOrder()
    {
        QFETCH(QString, order);
        QFETCH(QString, columns);
        Recordset rs;
        openSet(rs, order, columns);
        QCOMPARE(rs.recordCount(), s_rows);
        // Read from the end first, then forwards: pages read out of turn, more than are kept.
        QSet<QString> codes;
        QStringList units;
        for (int row = s_rows - 1; row >= 0; --row)
            codes.insert(Sql::text(rs.valueAt(row, rs.columnIndex(u"jlbh"_s))));
        for (int row = 0; row < s_rows; ++row)
            units << Sql::text(rs.valueAt(row, rs.columnIndex(u"jldw"_s)));
        QCOMPARE(codes.size(), s_rows);
        if (columns == u"*") {
            QSet<qlonglong> keys;
            for (int row = 0; row < s_rows; ++row)
                keys.insert(rs.keyAt(row).toLongLong());
            QCOMPARE(keys.size(), s_rows);
        }
        if (order.contains(u"jldw"_s)) {
            QStringList sorted = units;
            std::sort(sorted.begin(), sorted.end());
            if (order.contains(u"desc"_s))
                std::reverse(sorted.begin(), sorted.end());
            QCOMPARE(units, sorted);
        }
        QVERIFY(rs.valueAt(s_rows, 0).isNull());
    }

    void movesReadOnlyWhereTheyLand()
    {
        Recordset rs;
        openSet(rs);
        QCOMPARE(rs.value(u"jlbh"_s).toString(), code(0));
        QVERIFY(rs.moveLast());
        QCOMPARE(rs.position(), s_rows - 1);
        QCOMPARE(rs.value(u"jlbh"_s).toString(), code(s_rows - 1));
        QVERIFY(rs.moveNext());
        QVERIFY(rs.isEof());
        QVERIFY(!rs.moveNext());
        QVERIFY(rs.moveTo(57));
        QVERIFY(rs.movePrevious());
        QCOMPARE(rs.value(u"jlbh"_s).toString(), code(56));
        QVERIFY(rs.moveFirst());
        QVERIFY(rs.movePrevious());
        QVERIFY(rs.isBof());

        RecordsetModel model(&rs);
        model.setColumns({ { u"jlbh"_s, u"计量编号"_s, 0 } });
        QCOMPARE(model.rowCount(), s_rows);
        QCOMPARE(model.index(s_rows - 1, 0).data().toString(), code(s_rows - 1));
        QCOMPARE(model.index(33, 0).data().toString(), code(33));
    }

    // Next from the last row read with the first page, before the keys are in, when a colleague
    // wrote between the first page and the keys: the list the keys make is walked on from the
    // current record, every row once. (A table of the list's own connection cannot be read apart,
    // so its keys are read on that connection when first needed, after the colleague's row.)
    void nextPastTheFirstPageTakesTheKeysFirst()
    {
        const Database db = m_db->database();
        QVERIFY(Sql::execute(db, u"create temporary table own_codes (row_id integer primary key, code text)"_s));
        for (int i = 1; i <= 8; ++i)
            QVERIFY(Sql::execute(db, u"insert into own_codes (row_id, code) values (?, ?)"_s, { i, u"C%1"_s.arg(i) }));
        Recordset rs;
        rs.setDatabase(db);
        rs.setPageSize(3);
        rs.setSource(u"select * from own_codes order by code"_s);
        QVERIFY2(rs.open(), qPrintable(rs.lastError()));
        QVERIFY(rs.isPaged());
        QVERIFY(Sql::execute(db, u"insert into own_codes (row_id, code) values (9, 'C0')"_s));
        QStringList walked;
        for (bool more = rs.moveFirst(); more && !rs.isEof(); more = rs.moveNext())
            walked << rs.value(u"code"_s).toString();
        QCOMPARE(walked, (QStringList { u"C1"_s, u"C2"_s, u"C3"_s, u"C4"_s, u"C5"_s, u"C6"_s, u"C7"_s, u"C8"_s }));
        QCOMPARE(rs.recordCount(), 9);
        BackgroundRead::waitForAll();
    }

    void findSearchesRowsNotRead()
    {
        Recordset rs;
        openSet(rs);
        QVERIFY(rs.find(u"jlbh"_s, code(77)));
        QCOMPARE(rs.position(), 77);
        // Nothing after it: the position stays.
        QVERIFY(!rs.find(u"jlbh"_s, code(77), 78));
        QCOMPARE(rs.position(), 77);
        // The first match after a row, in the list's order.
        QVERIFY(rs.find(u"jldw"_s, unit(80), 79));
        QCOMPARE(rs.position(), 80);
        QVERIFY(!rs.find(u"jlbh"_s, u"J9999"_s));
        // A new record, written by moving off it, is found in its place.
        QVERIFY(rs.addNew());
        QVERIFY(rs.setValue(u"jlbh"_s, u"J0500"_s));
        QVERIFY(rs.moveFirst()); // written, and last as it was added
        QVERIFY(rs.find(u"jlbh"_s, u"J0500"_s));
        QCOMPARE(rs.position(), s_rows);
    }

    void requerySeesAnotherOperatorsRows()
    {
        Recordset rs;
        openSet(rs);
        QVERIFY(rs.moveTo(60));
        QString error;
        const Database other = m_db->openAnother(&error);
        QVERIFY2(other.isValid(), qPrintable(error));
        QVERIFY(Sql::execute(other, u"insert into sys_jldw (jlbh, jldw) values ('J0050A', 'BOX')"_s));
        QVERIFY(Sql::execute(other, u"delete from sys_jldw where jlbh = ?"_s, { code(119) }));
        QVERIFY(rs.requery());
        QCOMPARE(rs.recordCount(), s_rows);
        QCOMPARE(rs.position(), 60);
        QCOMPARE(rs.valueAt(51, rs.columnIndex(u"jlbh"_s)).toString(), u"J0050A"_s);
        QCOMPARE(rs.valueAt(s_rows - 1, rs.columnIndex(u"jlbh"_s)).toString(), code(118));
    }

    // As in a list read whole, a written record stays where it was shown and stays current, a new
    // one comes last, a deleted one gives its place to the next; nothing is read again for it.
    void writesKeepTheirRecordCurrent()
    {
        Recordset rs;
        openSet(rs);
        BackgroundRead::waitForAll();
        QSignalSpy resets(&rs, &Recordset::reset);
        QVERIFY(rs.moveTo(30));
        QVERIFY(rs.setValue(u"jlbh"_s, u"J0095A"_s));
        QVERIFY2(rs.update(), qPrintable(rs.lastError()));
        QCOMPARE(rs.position(), 30);
        QCOMPARE(rs.value(u"jlbh"_s).toString(), u"J0095A"_s);
        QCOMPARE(rs.editMode(), Recordset::EditMode::None);
        QCOMPARE(stored(u"J0095A"_s), unit(30));
        // A new record comes after the others.
        QVERIFY(rs.addNew());
        QCOMPARE(rs.position(), s_rows);
        QVERIFY(rs.setValue(u"jlbh"_s, u"J0010A"_s));
        QVERIFY(rs.setValue(u"jldw"_s, u"BOX"_s));
        QVERIFY2(rs.update(), qPrintable(rs.lastError()));
        QCOMPARE(rs.recordCount(), s_rows + 1);
        QCOMPARE(rs.position(), s_rows);
        QCOMPARE(rs.value(u"jlbh"_s).toString(), u"J0010A"_s);
        QCOMPARE(stored(u"J0010A"_s), u"BOX"_s);
        // A delete shows the record after it.
        QVERIFY(rs.moveTo(11));
        QVERIFY2(rs.deleteCurrent(), qPrintable(rs.lastError()));
        QCOMPARE(rs.recordCount(), s_rows);
        QCOMPARE(rs.position(), 11);
        QCOMPARE(rs.value(u"jlbh"_s).toString(), code(12));
        QCOMPARE(rs.valueAt(29, rs.columnIndex(u"jlbh"_s)).toString(), u"J0095A"_s);
        // Moving off an edit writes it and goes on to the record that was next.
        QVERIFY(rs.moveTo(40));
        QVERIFY(rs.setValue(u"jlbh"_s, u"J0001A"_s));
        QVERIFY(rs.moveNext());
        QCOMPARE(rs.value(u"jlbh"_s).toString(), code(42));
        QCOMPARE(rs.valueAt(40, rs.columnIndex(u"jlbh"_s)).toString(), u"J0001A"_s);
        QCOMPARE(resets.size(), 0);
        // A requery puts them where the order puts them now.
        QVERIFY(rs.requery());
        QVERIFY(rs.find(u"jlbh"_s, u"J0001A"_s));
        QCOMPARE(rs.position(), 2);
    }

    void anotherOperatorsChangeIsNotOverwritten()
    {
        Recordset rs;
        openSet(rs);
        // The record as it was when it became current is what the change is checked against,
        // even once the pages around it have been read and dropped.
        QVERIFY(rs.moveTo(50));
        for (int row = 0; row < s_rows; ++row)
            rs.valueAt(row, 0);
        QString error;
        const Database other = m_db->openAnother(&error);
        QVERIFY2(other.isValid(), qPrintable(error));
        QVERIFY(Sql::execute(other, u"update sys_jldw set jldw = 'BOX' where jlbh = ?"_s, { code(50) }));
        QVERIFY(rs.setValue(u"jldw"_s, u"CASE"_s));
        QVERIFY(!rs.update());
        QVERIFY(!rs.lastError().isEmpty());
        QCOMPARE(rs.editMode(), Recordset::EditMode::Editing);
        QCOMPARE(rs.position(), 50);
        QCOMPARE(stored(code(50)), u"BOX"_s);
        rs.cancelUpdate();
        QCOMPARE(rs.value(u"jldw"_s).toString(), unit(50));
    }

    void recordAndLinesWrittenAsOne()
    {
        Recordset rs;
        openSet(rs);
        Recordset lines;
        lines.setDatabase(m_db->database());
        lines.setSource(u"select * from sys_bzsz where 1 = 0"_s);
        lines.setUpdateTable(u"sys_bzsz"_s);
        lines.setHeld(true);
        QVERIFY(lines.open());
        QVERIFY(rs.moveTo(70));
        QVERIFY(rs.setValue(u"jldw"_s, u"BOX"_s));
        QVERIFY(lines.addNew());
        QVERIFY(lines.setValue(u"bzbh"_s, u"B01"_s));
        QString error;
        QVERIFY2(rs.updateWith({ &lines }, &error), qPrintable(error));
        QVERIFY(rs.isPaged());
        QCOMPARE(rs.position(), 70);
        QCOMPARE(rs.value(u"jldw"_s).toString(), u"BOX"_s);
        QCOMPARE(stored(code(70)), u"BOX"_s);
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from sys_bzsz"_s).toInt(), 1);
        // Deleted with the lines: the record after it shows.
        QVERIFY2(rs.deleteCurrentWith({}, &error), qPrintable(error));
        QCOMPARE(rs.recordCount(), s_rows - 1);
        QCOMPARE(rs.value(u"jlbh"_s).toString(), code(71));
    }

    void figuresAndStreamsComeFromTheStatement()
    {
        Recordset rs;
        rs.setDatabase(m_db->database());
        rs.setPageSize(10);
        rs.setSource(u"select * from sys_jldw where jlbh >= ? order by jlbh desc"_s, { code(100) });
        QVERIFY(rs.open());
        QVERIFY(rs.isPaged());
        QString error;
        const QVariantList figures = rs.aggregate({ u"count(*)"_s, u"min(jlbh)"_s, u"max(jlbh)"_s }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(figures.value(0).toInt(), 20);
        QCOMPARE(figures.value(1).toString(), code(100));
        QCOMPARE(figures.value(2).toString(), code(119));
        // Sorted by the unit first, in the list's own order within.
        const QStringList streamed = Sql::column(m_db->database(),
            u"select jlbh from ("_s + rs.orderedStatement({ u"jldw"_s }) + u") s"_s, rs.sourceValues());
        QCOMPARE(streamed.size(), 20);
        QCOMPARE(streamed.first(), code(118)); // the KG rows are 100, 103, ... 118, listed from the top
    }

    // A print reads every row once, in the list's order, with the list's columns.
    void printsReadTheRowsAsAStream()
    {
        Recordset rs;
        openSet(rs, u" order by jldw, jlbh"_s);
        RecordsetReportDataSource source(&rs);
        QVERIFY2(source.open(), qPrintable(source.errorString()));
        QCOMPARE(source.columnNames(), (QStringList { u"jlbh"_s, u"jldw"_s, u"beizhu"_s }));
        QStringList printed;
        QVariantList row;
        while (source.next(&row))
            printed << row.value(0).toString();
        QVERIFY2(source.errorString().isEmpty(), qPrintable(source.errorString()));
        QCOMPARE(printed.size(), s_rows);
        for (int i = 0; i < s_rows; ++i)
            QCOMPARE(printed.at(i), rs.valueAt(i, 0).toString());
        // A change not yet written prints as the window shows it.
        QVERIFY(rs.moveTo(5));
        QVERIFY(rs.setValue(u"jlbh"_s, u"NEW"_s));
        QVERIFY(source.open());
        printed.clear();
        while (source.next(&row))
            printed << row.value(0).toString();
        QCOMPARE(printed.size(), s_rows);
        QCOMPARE(printed.at(5), u"NEW"_s);
    }

    // A long result shows its first page at once and is counted apart: until then it has the
    // rows known (a page and one), which views show and moves within them use without waiting.
    // Asked for sooner, the count is taken at once and a late one changes nothing; inside a
    // transaction only this connection sees the rows, so it counts them itself.
    void countedApartWhileTheFirstPageShows()
    {
        Recordset rs;
        RecordsetModel model(&rs);
        QSignalSpy counted(&rs, &Recordset::counted);
        openSet(rs);
        QVERIFY(!rs.isCounted());
        QCOMPARE(rs.shownCount(), 11);
        QCOMPARE(model.rowCount(), 11);
        QVERIFY(!rs.isBof() && !rs.isEof());
        QCOMPARE(Sql::text(rs.value(u"jlbh"_s)), code(0));
        QVERIFY(rs.moveTo(10));
        QVERIFY(!rs.isCounted());
        BackgroundRead::waitForAll();
        QVERIFY(rs.isCounted());
        QCOMPARE(counted.size(), 1);
        QCOMPARE(counted.at(0), (QVariantList { 11, s_rows }));
        QCOMPARE(model.rowCount(), s_rows);
        QCOMPARE(rs.position(), 10);
        QCOMPARE(Sql::text(model.data(model.index(s_rows - 1, 0))), code(s_rows - 1));

        counted.clear();
        QVERIFY(rs.requery());
        QVERIFY(!rs.isCounted());
        QCOMPARE(rs.recordCount(), s_rows);
        QCOMPARE(counted.size(), 1);
        BackgroundRead::waitForAll();
        QCOMPARE(counted.size(), 1);
        QVERIFY(rs.moveLast());
        QCOMPARE(Sql::text(rs.value(u"jlbh"_s)), code(s_rows - 1));

        Transaction transaction(m_db->database());
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values ('J9999', 'BOX')"_s));
        Recordset inside;
        openSet(inside);
        QVERIFY(inside.isCounted());
        QCOMPARE(inside.recordCount(), s_rows + 1);
        transaction.rollback();
    }

    // The same window's moves on the list read whole and read in pages of 5, a colleague writing on
    // a connection of their own in between: inserting rows ahead, deleting others, sorting rows
    // elsewhere by changing their codes. What the window shows and does must be the same either
    // way; rows are told by their keys (a row a colleague deleted shows its old values when read
    // whole and empty when paged, so only its key is compared; "gone" marks it).
    void asWholeWhileColleaguesWrite_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("walk with Next, no row twice or skipped") << u"walk"_s;
        QTest::newRow("walk back from the end") << u"walkBack"_s;
        QTest::newRow("find after rows inserted and deleted ahead") << u"find"_s;
        QTest::newRow("find of an empty text finds NULL and empty") << u"findEmpty"_s;
        QTest::newRow("saved record moved in the order stays current") << u"saveMoved"_s;
        QTest::newRow("new record sorting inside the list stays current") << u"saveNew"_s;
        QTest::newRow("record edited out of a filtered list stays current") << u"filteredOut"_s;
        QTest::newRow("print and count of the list shown") << u"print"_s;
        QTest::newRow("keys late, rows deleted ahead of the current record") << u"lateKeys"_s;
        QTest::newRow("keys late, the current record deleted") << u"lateKeysCurrentGone"_s;
    }

    void asWholeWhileColleaguesWrite()
    {
        QFETCH(QString, scenario);
        const QStringList paged = transcript(scenario, 5);
        QVERIFY(!paged.isEmpty());
        // The same data again for the list read whole.
        QVERIFY(m_db->exec(u"delete from sys_jldw"_s));
        fill();
        const QStringList whole = transcript(scenario, 0);
        QCOMPARE(paged, whole);
    }

    // The keys of a long list are read by its statement with the key alone where the statement is
    // a plain select * whose order names columns; otherwise by the whole statement. Either way
    // they are the keys of the statement's rows, in its order made total by the key.
    void keysReadByTheKeyAlone_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("keyAlone");
        QTest::newRow("select * ordered by a column with ties")
            << u"select * from sys_jldw order by jldw"_s << QVariantList() << true;
        QTest::newRow("conditions with a bound value, descending")
            << u"SELECT * FROM sys_jldw WHERE jlbh >= ? ORDER BY jldw DESC, beizhu"_s
            << QVariantList { code(20) } << true;
        QTest::newRow("no order of its own") << u"select * from sys_jldw"_s << QVariantList() << true;
        QTest::newRow("a select * in brackets and order by in quotes")
            << u"select * from sys_jldw where jlbh in (select jlbh from sys_jldw where jldw <> 'x') "
               "and coalesce(beizhu, '') <> 'order by 1' order by jldw"_s
            << QVariantList() << true;
        QTest::newRow("ordered by places in the result")
            << u"select * from sys_jldw order by 3, 2"_s << QVariantList() << false;
        QTest::newRow("columns named")
            << u"select jldw, row_id, jlbh from sys_jldw order by jldw"_s << QVariantList() << false;
        QTest::newRow("a union") << u"select * from sys_jldw where jlbh < ? union all "
                                    "select * from sys_jldw where jlbh > ? order by jldw"_s
                                 << QVariantList { code(40), code(80) } << false;
    }

    void keysReadByTheKeyAlone()
    {
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        QFETCH(bool, keyAlone);
        Recordset rs;
        rs.setDatabase(m_db->database());
        rs.setPageSize(10);
        rs.setSource(statement, values);
        QVERIFY2(rs.open(), qPrintable(rs.lastError()));
        QVERIFY(rs.isPaged());
        const QString keys = rs.keysStatement();
        QCOMPARE(keys.startsWith(u"select row_id "_s, Qt::CaseInsensitive), keyAlone);
        // The keys the whole statement gives, in its order made total by the key.
        QString error;
        const QStringList wanted = Sql::column(
            m_db->database(), u"select q.row_id from ("_s + rs.orderedStatement() + u") q"_s, values, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rs.recordCount(), int(wanted.size()));
        QStringList listed;
        for (int row = 0; row < rs.recordCount(); ++row)
            listed << rs.keyAt(row).toString();
        QCOMPARE(listed, wanted);
    }

    // A print of a long list prints the rows of its keys (those colleagues added since are not the
    // list's), with the values the database holds when it prints them (a change not yet written
    // as the window shows it), rows deleted since left out; sorted by the values printed, each
    // group once, the list's order within a group. The same read apart with progress; a read
    // cancelled there fails without an error.
    void printsTheListAsOneSet_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("sortColumn");
        QTest::newRow("pages of 5, by unit") << 5 << u"jldw"_s;
        QTest::newRow("pages of 50, by unit") << 50 << u"jldw"_s;
        QTest::newRow("pages of 5, by remark, NULL and empty texts among them") << 5 << u"beizhu"_s;
    }

    void printsTheListAsOneSet()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, sortColumn);
        QString error;
        const Database other = m_db->openAnother(&error);
        QVERIFY2(other.isValid(), qPrintable(error));
        Recordset rs;
        rs.setDatabase(m_db->database());
        rs.setPageSize(pageSize);
        rs.setSource(u"select * from sys_jldw where jlbh < ? order by jlbh"_s, { code(100) });
        rs.setUpdateTable(u"sys_jldw"_s);
        QVERIFY(rs.open());
        QVERIFY(rs.isPaged());
        BackgroundRead::waitForAll();
        for (int row = 0; row < rs.recordCount(); ++row)
            rs.valueAt(row, 0); // every page visited, as a grid scrolled to the end
        const auto colleague = [&other](const QString &statement, const QVariantList &values = {}) {
            QString failure;
            QVERIFY2(Sql::execute(other, statement, values, &failure), qPrintable(failure));
        };
        // Rows moved to another group (shown ones and others), rows deleted, a row added that
        // meets the list's conditions, a row changed so that it leaves them.
        colleague(u"update sys_jldw set jldw = 'BOX', beizhu = 'moved' where jlbh in (?, ?, ?)"_s,
            { code(1), code(47), code(98) });
        colleague(u"delete from sys_jldw where jlbh in (?, ?, ?)"_s, { code(2), code(50), code(97) });
        colleague(u"insert into sys_jldw (jlbh, jldw) values ('J0000A', 'BOX')"_s);
        colleague(u"update sys_jldw set jlbh = 'X0030' where jlbh = ?"_s, { code(30) });
        // A change the window has not written yet.
        QVERIFY(rs.moveTo(10));
        QVERIFY(rs.setValue(sortColumn, u"AAA pending"_s));

        QHash<QString, QString> stored; // code -> its sort value now
        {
            QList<QVariantMap> rows;
            QVERIFY(Sql::rows(other, u"select jlbh, "_s + sortColumn + u" from sys_jldw where jlbh < ?"_s,
                { code(100) }, &rows));
            for (const QVariantMap &row : std::as_const(rows))
                stored.insert(row.value(u"jlbh"_s).toString(), Sql::text(row.value(sortColumn)));
        }
        stored.insert(code(10), u"AAA pending"_s);
        stored.remove(u"J0000A"_s); // not the list's

        const int column = rs.columnIndex(sortColumn);
        for (const bool apart : { false, true }) {
            RecordsetReportDataSource source(&rs, { sortColumn });
            int calls = 0;
            if (apart)
                source.setProgress([&calls](int, int) { return ++calls > 0; });
            QVERIFY2(source.open(), qPrintable(source.errorString()));
            QVERIFY(!apart || calls > 0);
            QStringList codes;
            QStringList groups;
            QVariantList row;
            QVariant previous;
            while (source.next(&row)) {
                const QString code = row.value(0).toString();
                QVERIFY2(stored.contains(code), qPrintable(code));
                QCOMPARE(Sql::text(row.value(column)), stored.value(code));
                if (codes.isEmpty() || row.value(column) != previous) {
                    QVERIFY2(!groups.contains(Sql::text(row.value(column))),
                        qPrintable(Sql::text(row.value(column))));
                    groups << Sql::text(row.value(column));
                    if (!codes.isEmpty())
                        QVERIFY(previous.isNull()
                            || (!row.value(column).isNull()
                                && previous.toString() < row.value(column).toString()));
                } else {
                    QVERIFY2(codes.last() < code, qPrintable(code)); // the list's order within a group
                }
                previous = row.value(column);
                codes << code;
            }
            QVERIFY(source.errorString().isEmpty());
            QCOMPARE(codes.size(), stored.size());
            if (sortColumn == u"beizhu") {
                QVERIFY(source.rows().first().value(column).isNull()); // NULL first
                QCOMPARE(source.rows().at(1).value(column), QVariant(QString())); // ...then the empty texts
            }
        }
        // Nothing prints of a read cancelled; the recordset is as it was.
        RecordsetReportDataSource cancelled(&rs, { sortColumn });
        cancelled.setProgress([](int, int) { return false; });
        QVERIFY(!cancelled.open());
        QVERIFY(cancelled.wasCancelled());
        QVERIFY(cancelled.errorString().isEmpty());
        QVERIFY(!cancelled.next(nullptr));
        QCOMPARE(rs.position(), 10);
        QCOMPARE(rs.editMode(), Recordset::EditMode::Editing);
    }

    void smallAndLimitedResultsAreReadWhole()
    {
        Recordset rs;
        rs.setDatabase(m_db->database());
        rs.setPageSize(10);
        rs.setSource(u"select * from sys_jldw where jlbh < ? order by jlbh"_s, { code(10) });
        QVERIFY(rs.open());
        QVERIFY(!rs.isPaged());
        QCOMPARE(rs.recordCount(), 10);
        rs.setSource(u"select * from sys_jldw order by jlbh limit 50"_s);
        QVERIFY(rs.open());
        QVERIFY(!rs.isPaged());
        QCOMPARE(rs.recordCount(), 50);
        rs.setHeld(true);
        rs.setSource(u"select * from sys_jldw"_s);
        QVERIFY(rs.open());
        QVERIFY(!rs.isPaged());
        QCOMPARE(rs.recordCount(), s_rows);
        // Without the key there is nothing to read a page's rows by.
        rs.setHeld(false);
        rs.setSource(u"select jldw, jlbh from sys_jldw order by jldw"_s);
        QVERIFY(rs.open());
        QVERIFY(!rs.isPaged());
        QCOMPARE(rs.recordCount(), s_rows);
    }
};

QTEST_GUILESS_MAIN(tst_RecordsetPaging)
#include "tst_recordsetpaging.moc"
