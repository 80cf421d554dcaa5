#include "bench/reportbenchfixture.h"
#include "tests/platform/report/reportcasefixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The fixture that --write-fixture writes is fed to other tools (the golden-case reader among
// them): read back, it must hold exactly the rows the benchmark reports on.
class TestReportBenchFixture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenRowsReadBackExactly();
};

void TestReportBenchFixture::writtenRowsReadBackExactly()
{
    // Enough rows for amounts of five digits and cents (10,199.51 among them).
    constexpr int count = 3000;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString error;
    QVERIFY2(ReportBenchFixture::write(folder.path(), count, &error), qPrintable(error));

    ListReportDataSource written = readReportCsv(folder.filePath(u"data.csv"_s));
    ListReportDataSource generated = ReportBenchFixture::rows(count);
    QVERIFY(written.open());
    QVERIFY(generated.open());
    QCOMPARE(written.columnNames(), generated.columnNames());
    QVariantList expected;
    QVariantList actual;
    int row = 0;
    while (generated.next(&expected)) {
        QVERIFY2(written.next(&actual), qPrintable(u"row %1 missing"_s.arg(row)));
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype c = 0; c < expected.size(); ++c) {
            const QVariant &want = expected.at(c);
            const QVariant &got = actual.at(c);
            if (want.typeId() == QMetaType::Double) {
                QVERIFY2(got.toDouble() == want.toDouble(),
                    qPrintable(u"row %1, %2: %3 read back as %4"_s.arg(row)
                                   .arg(generated.columnNames().at(c))
                                   .arg(want.toDouble(), 0, 'g', 17)
                                   .arg(got.toDouble(), 0, 'g', 17)));
            } else {
                QCOMPARE(got, want);
            }
        }
        ++row;
    }
    QVERIFY(!written.next(&actual));
    QCOMPARE(row, count);
}

QTEST_GUILESS_MAIN(TestReportBenchFixture)
#include "tst_reportbenchfixture.moc"
