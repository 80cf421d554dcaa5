/*
 * Checks ReportValueFormatter::format against a table of value, format and expected text, and
 * checks that rounded() strips binary noise from sums. format_data() adds one row per case and
 * format() runs each row through a single call and compares the result. The rows cover four
 * groups: values with no format, where numbers come out with at most 15 significant digits;
 * date-like text; number patterns with thousands separators, percent and optional decimals; and
 * date patterns. roundedSums() checks the numeric value that rounded() returns rather than printed
 * text.
 */
#include "platform/report/reportvalueformatter.h"

#include <QDateTime>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ReportValueFormatter : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void roundedSums();
};

void tst_ReportValueFormatter::format_data()
{
    // Each newRow below streams its three values in this column order, so adding a column means
    // extending every row.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // A null value yields empty text even when a number format is given.
    QTest::newRow("null prints nothing") << QVariant() << u"0.00"_s << u""_s;
    QTest::newRow("whole double unformatted") << QVariant(1500.0) << u""_s << u"1500"_s;
    // In binary 0.1 + 0.2 is 0.30000000000000004; the 17th digit is dropped, so the unformatted
    // text is "0.3".
    QTest::newRow("fraction unformatted") << QVariant(0.1 + 0.2) << u""_s << u"0.3"_s;
    // Binary noise never shows as a dangling point or a 17th digit.
    QTest::newRow("product just above a whole") << QVariant(100 * 1.1) << u""_s << u"110"_s;
    QTest::newRow("product just below a whole") << QVariant(3.9999999999999996) << u""_s << u"4"_s;
    QTest::newRow("three decimals kept") << QVariant(1.005) << u""_s << u"1.005"_s;
    QTest::newRow("negative fraction") << QVariant(-0.05) << u""_s << u"-0.05"_s;
    // The value has 16 significant digits; kept to 15, the last kept 6 is followed by a 7 and
    // rounds up, giving 1234567.89123457.
    QTest::newRow("fifteen significant digits") << QVariant(1234567.891234567) << u""_s << u"1234567.89123457"_s;
    // A large whole number prints all its digits, not in exponent form.
    QTest::newRow("large whole") << QVariant(1e16) << u""_s << u"10000000000000000"_s;
    QTest::newRow("small fraction") << QVariant(0.000125) << u""_s << u"0.000125"_s;
    // A date stored as text prints as the date, the time only when it is not midnight.
    QTest::newRow("date-time text unformatted") << QVariant(u"2026-12-14T00:00:00.000"_s) << u""_s << u"2026-12-14"_s;
    QTest::newRow("date-time text with a blank") << QVariant(u"2026-12-14 09:30:05"_s) << u""_s << u"2026-12-14 09:30:05"_s;
    QTest::newRow("date text unchanged") << QVariant(u"2026-12-14"_s) << u""_s << u"2026-12-14"_s;
    // Hour 25 and the trailing word make it no date-time, so the text passes through untouched.
    QTest::newRow("text like a date unchanged") << QVariant(u"2026-12-14T25:00 REF"_s) << u""_s << u"2026-12-14T25:00 REF"_s;
    QTest::newRow("two decimals") << QVariant(1237.5) << u"0.00"_s << u"1237.50"_s;
    // 2.675 is held in binary slightly below 2.675, yet the expected text is 2.68, so rounding
    // follows the decimal as written.
    QTest::newRow("half rounds up as written") << QVariant(2.675) << u"0.00"_s << u"2.68"_s;
    QTest::newRow("half of a cent, negative") << QVariant(-1.005) << u"0.00"_s << u"-1.01"_s;
    // A negative value that rounds to zero prints without a minus sign.
    QTest::newRow("negative rounding to zero") << QVariant(-0.004) << u"0.00"_s << u"0.00"_s;
    QTest::newRow("thousands") << QVariant(1234567.891) << u"#,##0.00"_s << u"1,234,567.89"_s;
    // 999.999 rounds to 1000.00 first, and only then gains its thousands separator.
    QTest::newRow("thousands below one thousand") << QVariant(999.999) << u"#,##0.00"_s << u"1,000.00"_s;
    QTest::newRow("zero with #,##0.00") << QVariant(0.0) << u"#,##0.00"_s << u"0.00"_s;
    // Under "0", 12.5 becomes 13; with -1.005 giving -1.01 above, halves round away from zero.
    QTest::newRow("whole") << QVariant(12.5) << u"0"_s << u"13"_s;
    QTest::newRow("optional decimals") << QVariant(3.1) << u"#.##"_s << u"3.1"_s;
    // The percent sign multiplies by 100 (0.125 gives 12.5), and text before the pattern is copied
    // as is.
    QTest::newRow("prefix and percent") << QVariant(0.125) << u"Rate 0.0%"_s << u"Rate 12.5%"_s;
    // Text that reads as a number once blanks are trimmed is formatted as that number; other text,
    // as in the next row, is returned unchanged.
    QTest::newRow("number held as text") << QVariant(u" 42.1 "_s) << u"0.00"_s << u"42.10"_s;
    QTest::newRow("text under a number format") << QVariant(u"n/a"_s) << u"0.00"_s << u"n/a"_s;
    // In date patterns "m" is the month: mmmm gives the full name, mmm the short name, and m has
    // no leading zero.
    QTest::newRow("long english date") << QVariant(QDate(2024, 3, 5)) << u"mmmm d, yyyy"_s << u"March 5, 2024"_s;
    QTest::newRow("iso date") << QVariant(QDate(2024, 3, 5)) << u"yyyy-mm-dd"_s << u"2024-03-05"_s;
    QTest::newRow("date held as text") << QVariant(u"2024-11-30"_s) << u"mmm dd, yy"_s << u"Nov 30, 24"_s;
    QTest::newRow("chinese date") << QVariant(QDate(2024, 3, 5)) << u"yyyy年m月d日"_s << u"2024年3月5日"_s;
    // Right after hh, mm is read as minutes, so 07 here is the minute and not the month.
    QTest::newRow("minutes after hours") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)))
                                         << u"yyyy-mm-dd hh:mm:ss"_s << u"2024-03-05 08:07:09"_s;
    // dddd gives the weekday name; text inside double quotes is copied without the quotes.
    QTest::newRow("weekday and quoted text") << QVariant(QDate(2024, 3, 5)) << u"dddd \"the\" d"_s << u"Tuesday the 5"_s;
    QTest::newRow("date unformatted") << QVariant(QDate(2024, 3, 5)) << u""_s << u"2024-03-05"_s;
    QTest::newRow("text not a date") << QVariant(u"soon"_s) << u"yyyy-mm-dd"_s << u"soon"_s;
}

void tst_ReportValueFormatter::format()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // QFETCH takes the current row's columns by name; each row runs as its own case in the test
    // output.
    QCOMPARE(ReportValueFormatter::format(value, format), expected);
}

// A sum is kept as the decimal it prints: the noise of binary addition is gone from the value.
void tst_ReportValueFormatter::roundedSums()
{
    // 100 * 1.1 is 110.00000000000001 in binary; rounded() returns the value of the printed
    // decimal, 110.
    QCOMPARE(ReportValueFormatter::rounded(100 * 1.1), 110.0);
    QCOMPARE(ReportValueFormatter::rounded(0.1 + 0.2), 0.3);
    // The minus sign carries through rounding.
    QCOMPARE(ReportValueFormatter::rounded(-(0.1 + 0.7)), -0.8);
    QCOMPARE(ReportValueFormatter::rounded(1234567.891234567), 1234567.89123457);
    QCOMPARE(ReportValueFormatter::rounded(0.0), 0.0);
}

// QTEST_MAIN creates the application and runs every private slot in declaration order; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_ReportValueFormatter)
#include "tst_reportvalueformatter.moc"
