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
        // 7 and 120 share no factor: every code once, none in order.
        for (int i = 0; i < s_rows; ++i) {
            const int n = (i * 7) % s_rows;
            QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values (?, ?)"_s, { code(n), unit(n) }));
        }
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
        QTest::newRow("ties, no key among the columns") << u" order by jldw"_s << u"jldw, jlbh"_s;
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
        QVERIFY(rs.moveFirst()); // written, read again in its place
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

    void writesKeepTheirRecordCurrent()
    {
        Recordset rs;
        openSet(rs);
        // An edit that moves the record in the order: it stays current where it now stands.
        QVERIFY(rs.moveTo(30));
        QVERIFY(rs.setValue(u"jlbh"_s, u"J0095A"_s));
        QVERIFY2(rs.update(), qPrintable(rs.lastError()));
        QCOMPARE(rs.position(), 95);
        QCOMPARE(rs.value(u"jlbh"_s).toString(), u"J0095A"_s);
        QCOMPARE(rs.editMode(), Recordset::EditMode::None);
        // A new record joins the order.
        QVERIFY(rs.addNew());
        QCOMPARE(rs.position(), s_rows);
        QVERIFY(rs.setValue(u"jlbh"_s, u"J0010A"_s));
        QVERIFY(rs.setValue(u"jldw"_s, u"BOX"_s));
        QVERIFY2(rs.update(), qPrintable(rs.lastError()));
        QCOMPARE(rs.recordCount(), s_rows + 1);
        QCOMPARE(rs.position(), 11);
        QCOMPARE(stored(u"J0010A"_s), u"BOX"_s);
        // A delete shows the record after it.
        QVERIFY2(rs.deleteCurrent(), qPrintable(rs.lastError()));
        QCOMPARE(rs.recordCount(), s_rows);
        QCOMPARE(rs.position(), 11);
        QCOMPARE(rs.value(u"jlbh"_s).toString(), code(11));
        // Moving off an edit writes it and goes on to the record that was next.
        QVERIFY(rs.moveTo(40));
        QVERIFY(rs.setValue(u"jlbh"_s, u"J0001A"_s));
        QVERIFY(rs.moveNext());
        QCOMPARE(rs.value(u"jlbh"_s).toString(), code(42));
        QCOMPARE(rs.valueAt(2, rs.columnIndex(u"jlbh"_s)).toString(), u"J0001A"_s);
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
    }
};

QTEST_GUILESS_MAIN(tst_RecordsetPaging)
#include "tst_recordsetpaging.moc"
