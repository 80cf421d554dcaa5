#include "platform/db/documentnumber.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/sqldate.h"
#include "tests/support/testdatabase.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace Qt::StringLiterals;

// Dates and date-times written and read back through every path of the database layer, with the
// workstation in zones east and west of UTC and in one with summer time, while the test server
// runs in a zone of its own: what a window writes is what it reads, finds and deletes.
// The table is the dispatch orders' (djrq a date, zhsj a date-time).
class tst_SqlDate : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    QByteArray m_zone;

    static void useZone(const QByteArray &zone)
    {
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }

    // What the table holds: the embedded database's text as it is; the server's value as its
    // clock time, in the one text form, read on the server (never through the driver).
    QString stored(const QString &column, const QString &key) const
    {
        const Database db = m_db->database();
        if (db.kind() == Database::Kind::Sqlite)
            return Sql::text(Sql::scalar(db, u"select "_s + column + u" from cy_pcd_rpt where pcdh = ?"_s, { key }));
        const QString text = Sql::text(Sql::scalar(db,
            u"select to_char("_s + column + u", 'YYYY-MM-DD HH24:MI:SS') from cy_pcd_rpt where pcdh = ?"_s, { key }));
        return text.endsWith(u" 00:00:00"_s) ? text.left(10) : text;
    }

    int count(const QString &condition, const QVariantList &values) const
    {
        return Sql::scalar(m_db->database(), u"select count(*) from cy_pcd_rpt where "_s + condition, values).toInt();
    }

    void openOrders(Recordset &rs, bool held = false) const
    {
        rs.setDatabase(m_db->database());
        rs.setSource(u"select row_id, pcdh, djrq, zhsj, beizhu from cy_pcd_rpt order by pcdh"_s);
        rs.setUpdateTable(u"cy_pcd_rpt"_s);
        rs.setHeld(held);
        QVERIFY2(rs.open(), qPrintable(rs.lastError()));
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase() { m_zone = qgetenv("TZ"); }
    void init()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        m_db = std::make_unique<TestDatabase>(backend);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanup()
    {
        m_db.reset();
        useZone(m_zone.isEmpty() ? QByteArray() : m_zone);
    }

    void textForms_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("bound"); // as a statement binds it; "~" for NULL
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time"); // as dateTime() reads it

        QTest::newRow("date") << QVariant(QDate(2026, 12, 14)) << u"2026-12-14"_s << QDate(2026, 12, 14) << QTime(0, 0);
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7, 250)))
                                   << u"2026-12-14 09:05:07"_s << QDate(2026, 12, 14) << QTime(9, 5, 7, 250);
        QTest::newRow("midnight is a date") << QVariant(QDate(2026, 12, 14).startOfDay()) << u"2026-12-14"_s
                                            << QDate(2026, 12, 14) << QTime(0, 0);
        QTest::newRow("UTC date-time keeps its clock time")
            << QVariant(QDateTime(QDate(2026, 1, 2), QTime(0, 0), Qt::UTC)) << u"2026-01-02"_s
            << QDate(2026, 1, 2) << QTime(0, 0);
        QTest::newRow("invalid date is NULL") << QVariant(QDate()) << u"~"_s << QDate() << QTime();
        QTest::newRow("text of the one form") << QVariant(u"2026-12-14 10:30:00"_s) << u"2026-12-14 10:30:00"_s
                                              << QDate(2026, 12, 14) << QTime(10, 30);
        QTest::newRow("earlier text form, midnight") << QVariant(u"2026-12-14T00:00:00.000"_s)
                                                     << u"2026-12-14T00:00:00.000"_s << QDate(2026, 12, 14) << QTime(0, 0);
        QTest::newRow("earlier text form with a zone")
            << QVariant(u"2026-12-14T10:30:15.5Z"_s) << u"2026-12-14T10:30:15.5Z"_s << QDate(2026, 12, 14)
            << QTime(10, 30, 15, 500);
        QTest::newRow("not a date") << QVariant(u"2026-13-01"_s) << u"2026-13-01"_s << QDate() << QTime();
        QTest::newRow("a number is no date") << QVariant(20261214) << u"20261214"_s << QDate() << QTime();
    }

    void textForms()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, bound);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        const QVariant b = SqlDate::bindable(value);
        QCOMPARE(b.isNull() ? u"~"_s : b.toString(), bound);
        QCOMPARE(SqlDate::date(value), date);
        const QDateTime dateTime = SqlDate::dateTime(value);
        QCOMPARE(dateTime.date(), date);
        QCOMPARE(dateTime.time(), time);
        if (value.typeId() == QMetaType::QString && date.isValid()) {
            const QString one = SqlDate::normalized(value.toString());
            QCOMPARE(one, SqlDate::dateTimeText(QDateTime(date, time)));
            QCOMPARE(SqlDate::normalized(one), one);
        }
    }

    void everyPathInEveryZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDateTime>("dateTime");

        // East of UTC: midnight is the evening before in UTC.
        QTest::newRow("Asia/Shanghai") << QByteArray("Asia/Shanghai") << QDate(2026, 1, 2)
                                       << QDateTime(QDate(2026, 9, 30), QTime(7, 45, 10));
        // West: an evening is the next day in UTC; 01:30 of the autumn switch comes twice.
        QTest::newRow("America/Los_Angeles") << QByteArray("America/Los_Angeles") << QDate(2026, 12, 31)
                                             << QDateTime(QDate(2026, 11, 1), QTime(1, 30));
        QTest::newRow("America/Los_Angeles, evening") << QByteArray("America/Los_Angeles") << QDate(2026, 3, 8)
                                                      << QDateTime(QDate(2026, 6, 30), QTime(23, 30, 15));
        // Summer time: the days of the switches, a time just before the spring gap and one that
        // the autumn switch repeats.
        QTest::newRow("Europe/Berlin, spring") << QByteArray("Europe/Berlin") << QDate(2026, 3, 29)
                                               << QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59));
        QTest::newRow("Europe/Berlin, autumn") << QByteArray("Europe/Berlin") << QDate(2026, 10, 25)
                                               << QDateTime(QDate(2026, 10, 25), QTime(2, 30));
    }

    void everyPathInEveryZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, date);
        QFETCH(QDateTime, dateTime);
        useZone(zone);
        QCOMPARE(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(),
            QTimeZone(zone).offsetFromUtc(QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC)));
        const Database db = m_db->database();
        const QString dateText = SqlDate::dateText(date);
        const QString dateTimeText = SqlDate::dateTimeText(dateTime);
        const DocumentNumbering numbering { u"PC"_s, u"cy_pcd_rpt"_s, u"pcdh"_s, u"djrq"_s };
        const QString stem = numbering.stem(date);

        // A record written (the window's values: a QDate and a typed QDateTime) and read back.
        Recordset rs;
        openOrders(rs);
        QVERIFY(rs.addNew());
        QVERIFY(rs.setValue(u"pcdh"_s, stem + u"00001"_s));
        QVERIFY(rs.setValue(u"djrq"_s, date));
        QVERIFY(rs.setValue(u"zhsj"_s, dateTime));
        QVERIFY2(rs.update(), qPrintable(rs.lastError()));
        QCOMPARE(stored(u"djrq"_s, stem + u"00001"_s), dateText);
        QCOMPARE(stored(u"zhsj"_s, stem + u"00001"_s), dateTimeText);
        QCOMPARE(SqlDate::date(rs.value(u"djrq"_s)), date);
        QCOMPARE(SqlDate::dateTime(rs.value(u"zhsj"_s)).time(), dateTime.time());
        QCOMPARE(SqlDate::dateTime(rs.value(u"zhsj"_s)).date(), dateTime.date());

        // Held lines committed together, one of them filled from the values the first reads
        // (as a sheet is filled from its contract), one saved as a copy dated by a bound date.
        Recordset held;
        openOrders(held, true);
        QVERIFY(held.addNew());
        QVERIFY(held.setValue(u"pcdh"_s, stem + u"00002"_s));
        QVERIFY(held.setValue(u"djrq"_s, rs.value(u"djrq"_s)));
        QVERIFY(held.setValue(u"zhsj"_s, rs.value(u"zhsj"_s)));
        QVERIFY2(held.commitHeld(), qPrintable(held.lastError()));
        QCOMPARE(stored(u"djrq"_s, stem + u"00002"_s), dateText);
        QCOMPARE(stored(u"zhsj"_s, stem + u"00002"_s), dateTimeText);
        QVERIFY(Sql::execute(db,
            u"insert into cy_pcd_rpt (pcdh, djrq, zhsj) select ?, ?, zhsj from cy_pcd_rpt where pcdh = ?"_s,
            { stem + u"00003"_s, date.addDays(1), stem + u"00001"_s }));
        QCOMPARE(stored(u"djrq"_s, stem + u"00003"_s), SqlDate::dateText(date.addDays(1)));
        QCOMPARE(stored(u"zhsj"_s, stem + u"00003"_s), dateTimeText);

        // Conditions: the day whole, the date itself, the date-time itself, the numbering's month.
        QCOMPARE(count(u"djrq >= ? and djrq < ?"_s, { date, date.addDays(1) }), 2);
        QCOMPARE(count(u"djrq = ?"_s, { date }), 2);
        QCOMPARE(count(u"djrq = ?"_s, { date.startOfDay() }), 2);
        QCOMPARE(count(u"zhsj >= ? and zhsj < ?"_s, { dateTime.date(), dateTime.date().addDays(1) }), 3);
        QCOMPARE(count(u"zhsj = ?"_s, { dateTime }), 3);
        QCOMPARE(count(db.dialect().dateOf(u"djrq"_s) + u" = ?"_s, { date }), 2);
        QCOMPARE(count(db.dialect().dayOf(u"djrq"_s) + u" = ?"_s, { date.day() }), 2);
        const bool sameMonth = date.addDays(1).month() == date.month();
        QCOMPARE(NextDocumentNumber(numbering, date, db), stem + (sameMonth ? u"00004"_s : u"00003"_s));

        // Edits checked against what was read: a changed date, then a changed date-time, then
        // another column while the dates stay as read.
        Recordset edit;
        openOrders(edit);
        QVERIFY(edit.find(u"pcdh"_s, stem + u"00001"_s));
        QVERIFY(edit.setValue(u"djrq"_s, date.addDays(-1)));
        QVERIFY2(edit.update(), qPrintable(edit.lastError()));
        QVERIFY(edit.setValue(u"zhsj"_s, dateTime.addSecs(3600)));
        QVERIFY2(edit.update(), qPrintable(edit.lastError()));
        QVERIFY(edit.setValue(u"beizhu"_s, u"改"_s));
        QVERIFY(edit.setValue(u"djrq"_s, date.addDays(-1)));
        QVERIFY2(edit.update(), qPrintable(edit.lastError()));
        QCOMPARE(stored(u"djrq"_s, stem + u"00001"_s), SqlDate::dateText(date.addDays(-1)));
        QCOMPARE(stored(u"zhsj"_s, stem + u"00001"_s), SqlDate::dateTimeText(dateTime.addSecs(3600)));

        // Deletes check every column against what was read: each one goes, in a new list and in
        // held mode.
        Recordset gone;
        openOrders(gone);
        QCOMPARE(gone.recordCount(), 3);
        QVERIFY2(gone.deleteCurrent(), qPrintable(gone.lastError()));
        Recordset heldGone;
        openOrders(heldGone, true);
        while (heldGone.recordCount() > 0)
            QVERIFY(heldGone.deleteCurrent());
        QVERIFY2(heldGone.commitHeld(), qPrintable(heldGone.lastError()));
        QCOMPARE(count(u"1 = 1"_s, {}), 0);
    }

    void earlierTextsAreReadAndRewritten()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        if (backend != TestDatabase::Backend::Sqlite)
            QSKIP("issue 40: the server's date columns hold typed values, never texts of another form");
        useZone("Asia/Shanghai");
        const Database db = m_db->database();
        QVERIFY(m_db->exec(u"insert into cy_pcd_rpt (pcdh, djrq, zhsj) values "
                           "('PC0001', '2026-12-14T00:00:00.000', '2026-12-14T10:30:00.000'), "
                           "('PC0002', '2026-12-15', '2026-12-15 08:00:00')"_s));
        // Found by the bounds of their day, edited and deleted against what was read.
        QCOMPARE(count(u"djrq >= ? and djrq < ?"_s, { QDate(2026, 12, 14), QDate(2026, 12, 15) }), 1);
        QCOMPARE(count(u"zhsj >= ? and zhsj < ?"_s, { QDate(2026, 12, 14), QDate(2026, 12, 15) }), 1);
        Recordset rs;
        openOrders(rs);
        QCOMPARE(SqlDate::date(rs.value(u"djrq"_s)), QDate(2026, 12, 14));
        QCOMPARE(SqlDate::dateTime(rs.value(u"zhsj"_s)), QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
        QVERIFY(rs.setValue(u"beizhu"_s, u"x"_s));
        QVERIFY2(rs.update(), qPrintable(rs.lastError()));
        // Setting the same day as a date writes it in the one form.
        QVERIFY(rs.setValue(u"djrq"_s, QDate(2026, 12, 14)));
        QVERIFY2(rs.update(), qPrintable(rs.lastError()));
        QCOMPARE(stored(u"djrq"_s, u"PC0001"_s), u"2026-12-14"_s);

        QVERIFY(m_db->exec(u"update cy_pcd_rpt set djrq = '2026-12-14T00:00:00.000' where pcdh = 'PC0001'"_s));
        QString error;
        QVERIFY2(SqlDate::rewriteTexts(db, u"cy_pcd_rpt"_s, { u"djrq"_s, u"zhsj"_s }, &error), qPrintable(error));
        QCOMPARE(stored(u"djrq"_s, u"PC0001"_s), u"2026-12-14"_s);
        QCOMPARE(stored(u"zhsj"_s, u"PC0001"_s), u"2026-12-14 10:30:00"_s);
        QCOMPARE(stored(u"djrq"_s, u"PC0002"_s), u"2026-12-15"_s);
        QCOMPARE(stored(u"zhsj"_s, u"PC0002"_s), u"2026-12-15 08:00:00"_s);
        Recordset again;
        openOrders(again);
        while (again.recordCount() > 0)
            QVERIFY2(again.deleteCurrent(), qPrintable(again.lastError()));
    }

    // The rewrite of a whole column in one statement stores what normalized() gives each text, the
    // odd ones (no seconds, blanks, impossible days and hours, a zone) included; a second run changes
    // nothing.
    void columnRewriteMatchesNormalized()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        if (backend != TestDatabase::Backend::Sqlite)
            QSKIP("issue 40: the server's date columns hold typed values, never texts of another form");
        const QStringList texts { u"2026-12-14T00:00:00.000"_s, u"2026-12-14T10:30:00.000"_s,
            u"2026-12-14T10:30:05.123+08:00"_s, u"2026-12-14T10:30"_s, u" 2026-12-14T10:30:00.000"_s,
            u"2026-02-30T10:00:00.000"_s, u"2026-12-14T24:00:00.000"_s, u"2026-12-14T10:61:00"_s,
            u"2026-12-14Z"_s, u"2026-12-14 00:00:00"_s, u"2026-12-14 10:30:00"_s,
            u"2026-12-14 10:30:00.500"_s, u"0000-01-01T10:00:00"_s, u"2024-02-29T23:59:59.999"_s,
            u"not a date at all"_s, u"2026-12-14"_s };
        for (qsizetype i = 0; i < texts.size(); ++i)
            QVERIFY(m_db->exec(
                u"insert into cy_pcd_rpt (pcdh, djrq) values (?, ?)"_s, { u"PC%1"_s.arg(i), texts.at(i) }));
        QString error;
        for (int run = 0; run < 2; ++run) {
            QVERIFY2(SqlDate::rewriteTexts(m_db->database(), u"cy_pcd_rpt"_s, { u"djrq"_s }, &error),
                qPrintable(error));
            for (qsizetype i = 0; i < texts.size(); ++i)
                QCOMPARE(stored(u"djrq"_s, u"PC%1"_s.arg(i)), SqlDate::normalized(texts.at(i)));
        }
        QVERIFY(m_db->exec(u"delete from cy_pcd_rpt"_s));
    }
};

QTEST_GUILESS_MAIN(tst_SqlDate)
#include "tst_sqldate.moc"
