/*
 * Checks, on each backend that TestDatabase::addBackendRows adds, what NextCodeNumber proposes as
 * the next "J" code after sys_jldw.jlbh is filled with each row's codes. The expected values show
 * the rule: the digits that follow the prefix in the greatest code by sort order are read, one is
 * added, and the result is padded to at least four digits. A table that cannot be read returns an
 * empty string and a non-empty error.
 */
#include "platform/db/codenumber.h"
#include "tests/support/testdatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_CodeNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void proposals_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty table") << QStringList{} << u"J0001"_s;
        QTest::newRow("after J0009") << QStringList{u"J0001"_s, u"J0009"_s} << u"J0010"_s;
        QTest::newRow("after J0999") << QStringList{u"J0999"_s} << u"J1000"_s;
        QTest::newRow("after J1000") << QStringList{u"J0999"_s, u"J1000"_s} << u"J1001"_s;
        // J0005 sorts above J0002, so its number gives the proposal even though it was inserted
        // first.
        QTest::newRow("greatest in sort order, not last added") << QStringList{u"J0005"_s, u"J0002"_s} << u"J0006"_s;
        // Only the leading digits are read: "12ab" gives 12, plus one is 13, padded to J0013.
        QTest::newRow("leading digits count") << QStringList{u"J12ab"_s} << u"J0013"_s;
        QTest::newRow("no digits read as zero") << QStringList{u"JX"_s} << u"J0001"_s;
        // JX sorts above J0001 and reads as zero, which would propose J0001; that code exists, so
        // the expected result moves on to J0002.
        QTest::newRow("never an existing code") << QStringList{u"J0001"_s, u"JX"_s} << u"J0002"_s;
        // Four digits is a minimum width, not a limit: 9999 + 1 gives J10000.
        QTest::newRow("past four digits") << QStringList{u"J9999"_s} << u"J10000"_s;
        QTest::newRow("nulls are passed over") << QStringList{QString()} << u"J0001"_s;
    }

    void proposals()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        QFETCH(QStringList, codes);
        QFETCH(QString, expected);
        TestDatabase test(backend);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        for (const QString &code : codes)
            QVERIFY(test.exec(u"insert into sys_jldw (jlbh) values (?)"_s, {code.isNull() ? QVariant() : QVariant(code)}));
        QString error;
        QCOMPARE(NextCodeNumber(u"sys_jldw"_s, u"jlbh"_s, u"J"_s, test.database(), &error), expected);
        // On success the error out-parameter stays empty.
        QVERIFY(error.isEmpty());
    }

    void unreadableTableGivesAnError()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend);
        QString error;
        QCOMPARE(NextCodeNumber(u"no_such_table"_s, u"code"_s, u"J"_s, test.database(), &error), QString());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CodeNumber)
#include "tst_codenumber.moc"
