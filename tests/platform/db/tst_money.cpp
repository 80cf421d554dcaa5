/*
 * Checks Money::roundToCents and Money::roundTo. Results must equal the double of the rounded
 * decimal amount, bit for bit. Halves round away from zero, including amounts whose binary double
 * falls just below the half. Noise from sums and products is removed. Infinity and NaN pass
 * through unchanged.
 */
#include "platform/db/money.h"

#include <QTest>

#include <cmath>
#include <limits>

class tst_Money : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundsToCents_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("expected");
        QTest::newRow("already cents") << 12.34 << 12.34;
        QTest::newRow("half goes up") << 2.665 << 2.67;
        // As a double, 2.675 is slightly less than 2.675, so scaling by 100 and rounding would
        // give 2.67; this row requires the decimal half to win.
        QTest::newRow("binary 2.675 below the half still rounds up") << 2.675 << 2.68;
        QTest::newRow("binary 1.005 rounds up") << 1.005 << 1.01;
        QTest::newRow("negative half away from zero") << -1.665 << -1.67;
        QTest::newRow("below the half") << 1.6649 << 1.66;
        QTest::newRow("product noise") << 3 * 1.1 << 3.3;
        QTest::newRow("sum noise") << 0.1 + 0.2 << 0.3;
        QTest::newRow("carry into the units") << 9.995 << 10.0;
        QTest::newRow("large amount keeps its cents") << 123456789012.345 << 123456789012.35;
        // Compared as text, this row requires the result to print exactly as 0.0 prints.
        QTest::newRow("tiny negative is zero") << -0.004 << 0.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("whole amount") << 1000000.0 << 1000000.0;
    }

    void roundsToCents()
    {
        QFETCH(double, amount);
        QFETCH(double, expected);
        const double rounded = Money::roundToCents(amount);
        // Exactly the double of the decimal amount, so a stored total and its words agree.
        QCOMPARE(QString::number(rounded, 'g', 17), QString::number(expected, 'g', 17));
    }

    void otherPlacesAndNonNumbers()
    {
        // With zero places, halves also round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        QCOMPARE(Money::roundTo(2.5, 0), 3.0);
        QCOMPARE(Money::roundTo(-2.5, 0), -3.0);
        QCOMPARE(Money::roundTo(1.23456, 4), 1.2346);
        QVERIFY(std::isinf(Money::roundToCents(std::numeric_limits<double>::infinity())));
        QVERIFY(std::isnan(Money::roundToCents(std::numeric_limits<double>::quiet_NaN())));
    }
};

QTEST_GUILESS_MAIN(tst_Money)
#include "tst_money.moc"
