#include "platform/db/codenumber.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A damaged database page met while rows are being read must fail the read, not end it early as
// if the table had no more rows.
class tst_ReadErrors : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void initTestCase()
    {
        m_path = m_dir.filePath(u"damaged.db"_s);
        {
            Database db = Database::openSqlite(m_path);
            QVERIFY(db.isOpen());
            QVERIFY(Sql::execute(db, u"create table units (row_id integer primary key, code text, filler text)"_s));
            Transaction transaction(db);
            for (int i = 1; i <= 1000; ++i) {
                QVERIFY(Sql::execute(db, u"insert into units (code, filler) values (?, ?)"_s,
                                     {u"J%1"_s.arg(i, 4, 10, QLatin1Char('0')), QString(200, u'x')}));
            }
            QVERIFY(transaction.commit());
            db.close();
        }
        // Rows go to pages in order and the root stays the second page, so the last page of the
        // file is a leaf that holds the last rows: spoil it.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 pageSize = 4096;
        QVERIFY(file.size() > 20 * pageSize);
        QVERIFY(file.seek(file.size() - pageSize));
        QCOMPARE(file.write(QByteArray(int(pageSize), char(0xff))), pageSize);
    }

    void readingLoopsFailOnADamagedPage()
    {
        Database db = Database::openSqlite(m_path);
        QVERIFY(db.isOpen());

        // Read whole, the read fails and the recordset stays closed.
        Recordset rs;
        rs.setDatabase(db);
        rs.setPageSize(0);
        rs.setSource(u"select * from units order by row_id"_s);
        rs.setUpdateTable(u"units"_s);
        QVERIFY(!rs.open());
        QVERIFY(!rs.lastError().isEmpty());
        QCOMPARE(rs.recordCount(), 0);
        QVERIFY(!rs.isOpen());

        // Read page by page, the first page shows; counting the rows meets the damage and says
        // so, and the list holds only the rows that were read.
        Recordset paged;
        paged.setDatabase(db);
        paged.setPageSize(100);
        paged.setSource(u"select * from units order by row_id"_s);
        paged.setUpdateTable(u"units"_s);
        QVERIFY2(paged.open(), qPrintable(paged.lastError()));
        QCOMPARE(paged.recordCount(), 101);
        QVERIFY(!paged.lastError().isEmpty());

        QString error;
        const QStringList codes = Sql::column(db, u"select code from units order by row_id"_s, {}, &error);
        QVERIFY(!error.isEmpty());
        QVERIFY(codes.isEmpty());

        error.clear();
        QCOMPARE(NextCodeNumber(u"units"_s, u"code"_s, u"J"_s, db, &error), QString());
        QVERIFY(!error.isEmpty());
        db.close();
    }
};

QTEST_GUILESS_MAIN(tst_ReadErrors)
#include "tst_readerrors.moc"
