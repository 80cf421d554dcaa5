/*
 * Checks the amount helpers against fixed rows of input and expected output. AmountInEnglishWords
 * turns amount text into upper-case English words and rewrites the text it was given to the amount
 * it read, rounded to cents. AmountInChineseCapitals does the same for a double it rounds in
 * place. LeadingNumber reads the number at the start of a text, and NumberText writes a double the
 * way captions show it. A ScriptedPrompter alive around each call records any message the helpers
 * show, so a test can require none, or exactly one.
 */
#include "frame/amountwords.h"
#include "tests/support/scriptedprompter.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The exact double as its shortest text, so a write-back of 12.340000000000002 does not pass for 12.34.
QString shortest(double value)
{
    // The 'f' format keeps the text out of exponent form, so a large amount such as
    // 1000000000000000 is compared digit for digit.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

class TestAmountWords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void englishWords_data();
    void englishWords();
    void englishOverflow_data();
    void englishOverflow();

    void chineseCapitals_data();
    void chineseCapitals();
    void chineseCapitalsOutOfRange();

    void leadingNumber_data();
    void leadingNumber();
    void numberText_data();
    void numberText();
    void captionTextReadsBack();
};

// Runs once before every test function, so each row reads and writes its amounts under a German
// default locale.
void TestAmountWords::initTestCase()
{
    // A comma-decimal locale must change nothing: amounts are read and written with a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Each row gives the text passed in, the words expected back, and the text the call must leave in
// its argument. Rounding to cents works on the decimal text and ties go to the even cent: "12.345"
// becomes 12.34, and "0.375" becomes 0.38.
void TestAmountWords::englishWords_data()
{
    QTest::addColumn<QString>("amountText");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("writtenBack");

    QTest::newRow("thousands with cents")
        << u"1234.5"_s << u"ONE THOUSAND TWO HUNDRED AND THIRTY FOUR AND CENTS FIFTY ONLY"_s << u"1234.5"_s;
    QTest::newRow("trailing zero dropped")
        << u"1234.50"_s << u"ONE THOUSAND TWO HUNDRED AND THIRTY FOUR AND CENTS FIFTY ONLY"_s << u"1234.5"_s;
    QTest::newRow("teen with single cents") << u"10.05"_s << u"TEN AND CENTS FIVE ONLY"_s << u"10.05"_s;
    QTest::newRow("tens and units") << u"21"_s << u"TWENTY ONE ONLY"_s << u"21"_s;
    QTest::newRow("hundred and teen") << u"115"_s << u"ONE HUNDRED AND FIFTEEN ONLY"_s << u"115"_s;
    QTest::newRow("ones in every group")
        << u"1001001.01"_s << u"ONE MILLION ONE THOUSAND ONE AND CENTS ONE ONLY"_s << u"1001001.01"_s;
    // When the lowest group of three digits is zero, its empty words leave two blanks before what
    // follows; a zero group in the middle, as in 5000200, leaves none.
    QTest::newRow("whole million") << u"1000000"_s << u"ONE MILLION  ONLY"_s << u"1000000"_s;
    QTest::newRow("whole thousand with cents")
        << u"1000.5"_s << u"ONE THOUSAND  AND CENTS FIFTY ONLY"_s << u"1000.5"_s;
    // With no whole part the words begin with a blank, and the written-back text drops the leading
    // zero.
    QTest::newRow("below one") << u"0.5"_s << u" CENTS FIFTY ONLY"_s << u".5"_s;
    QTest::newRow("below one, teen cents") << u"0.15"_s << u" CENTS FIFTEEN ONLY"_s << u".15"_s;
    QTest::newRow("zero") << u"0"_s << u" ONLY"_s << u"0"_s;
    // An empty or non-numeric text reads as zero and is written back as "0".
    QTest::newRow("empty text") << QString() << u" ONLY"_s << u"0"_s;
    QTest::newRow("no number") << u"USD"_s << u" ONLY"_s << u"0"_s;
    QTest::newRow("third decimal, tie to even")
        << u"12.345"_s << u"TWELVE AND CENTS THIRTY FOUR ONLY"_s << u"12.34"_s;
    QTest::newRow("largest amount")
        << u"999999999999.99"_s
        << u"NINE HUNDRED AND NINETY NINE BILLION NINE HUNDRED AND NINETY NINE MILLION NINE HUNDRED AND "
           "NINETY NINE THOUSAND NINE HUNDRED AND NINETY NINE AND CENTS NINETY NINE ONLY"_s
        << u"999999999999.99"_s;

    QTest::newRow("whole thousand") << u"1000"_s << u"ONE THOUSAND  ONLY"_s << u"1000"_s;
    QTest::newRow("whole billion") << u"1000000000"_s << u"ONE BILLION  ONLY"_s << u"1000000000"_s;
    QTest::newRow("zero group in the middle")
        << u"5000200"_s << u"FIVE MILLION TWO HUNDRED ONLY"_s << u"5000200"_s;
    QTest::newRow("zero groups under billion")
        << u"2000000003"_s << u"TWO BILLION THREE ONLY"_s << u"2000000003"_s;
    QTest::newRow("whole hundreds") << u"900"_s << u"NINE HUNDRED ONLY"_s << u"900"_s;
    QTest::newRow("hundred and ten") << u"110"_s << u"ONE HUNDRED AND TEN ONLY"_s << u"110"_s;
    QTest::newRow("ten cents") << u"20.1"_s << u"TWENTY AND CENTS TEN ONLY"_s << u"20.1"_s;
    QTest::newRow("below one, single cents") << u"0.05"_s << u" CENTS FIVE ONLY"_s << u".05"_s;
    QTest::newRow("below a half cent") << u"0.004"_s << u" ONLY"_s << u"0"_s;

    QTest::newRow("tie down to even") << u"0.125"_s << u" CENTS TWELVE ONLY"_s << u".12"_s;
    QTest::newRow("tie up to even") << u"0.375"_s << u" CENTS THIRTY EIGHT ONLY"_s << u".38"_s;
    // The double nearest 2.675 lies just below it, yet the result is 2.68: the tie is judged on
    // the written digits, not on the binary value.
    QTest::newRow("decimal tie beside binary")
        << u"2.675"_s << u"TWO AND CENTS SIXTY EIGHT ONLY"_s << u"2.68"_s;
    QTest::newRow("decimal tie to even below")
        << u"2.665"_s << u"TWO AND CENTS SIXTY SIX ONLY"_s << u"2.66"_s;
    QTest::newRow("just above a tie") << u"2.66500001"_s << u"TWO AND CENTS SIXTY SEVEN ONLY"_s << u"2.67"_s;
    // 99.5 cents rounds to the even 100, which carries into the whole part: 0.995 becomes ONE and
    // is written back as "1".
    QTest::newRow("tie carries to a whole") << u"0.995"_s << u"ONE ONLY"_s << u"1"_s;

    QTest::newRow("caption text with its blank")
        << u" 1234.5"_s << u"ONE THOUSAND TWO HUNDRED AND THIRTY FOUR AND CENTS FIFTY ONLY"_s << u"1234.5"_s;
    // Reading stops at the comma, so only the leading 1 is taken.
    QTest::newRow("grouping comma stops the number") << u"1,200.00"_s << u"ONE ONLY"_s << u"1"_s;
    QTest::newRow("exponent") << u"1.5E3"_s << u"ONE THOUSAND FIVE HUNDRED ONLY"_s << u"1500"_s;
    QTest::newRow("negative") << u"-5"_s << u"MINUS FIVE ONLY"_s << u"-5"_s;
    QTest::newRow("negative below one") << u"-0.5"_s << u"MINUS CENTS FIFTY ONLY"_s << u"-.5"_s;
    // Rounding -0.001 to zero leaves no MINUS, and it is written back as "0", not "-0".
    QTest::newRow("negative rounding to zero") << u"-0.001"_s << u" ONLY"_s << u"0"_s;
}

// The same QString is compared after the call, which checks the write-back into the argument.
// Amounts in this table must raise no prompt.
void TestAmountWords::englishWords()
{
    QFETCH(QString, amountText);
    QFETCH(QString, words);
    QFETCH(QString, writtenBack);

    ScriptedPrompter prompter;
    QCOMPARE(AmountInEnglishWords(amountText), words);
    QCOMPARE(amountText, writtenBack);
    QCOMPARE(prompter.messages().size(), 0);
}

// From one trillion up, a prompt is raised, yet words are still produced below 10^15. At 10^15 the
// call returns an empty string but still writes the amount back.
void TestAmountWords::englishOverflow_data()
{
    QTest::addColumn<QString>("amountText");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("writtenBack");

    QTest::newRow("one trillion") << u"1000000000000"_s << u"ONE TRILLION  ONLY"_s << u"1000000000000"_s;
    // 999999999999.995 is a tie that rounds up to a whole trillion, so the limit is checked on the
    // rounded amount.
    QTest::newRow("rounds up to a trillion")
        << u"999999999999.995"_s << u"ONE TRILLION  ONLY"_s << u"1000000000000"_s;
    QTest::newRow("sixteen characters")
        << u"1234567890123.45"_s
        << u"ONE TRILLION TWO HUNDRED AND THIRTY FOUR BILLION FIVE HUNDRED AND SIXTY SEVEN MILLION EIGHT "
           "HUNDRED AND NINETY THOUSAND ONE HUNDRED AND TWENTY THREE AND CENTS FORTY FIVE ONLY"_s
        << u"1234567890123.45"_s;
    // Fifteen significant digits are all the amount keeps; the words follow the written-back amount.
    QTest::newRow("beyond fifteen digits")
        << u"12345678901234.56"_s
        << u"TWELVE TRILLION THREE HUNDRED AND FORTY FIVE BILLION SIX HUNDRED AND SEVENTY EIGHT MILLION "
           "NINE HUNDRED AND ONE THOUSAND TWO HUNDRED AND THIRTY FOUR AND CENTS SIXTY ONLY"_s
        << u"12345678901234.6"_s;
    QTest::newRow("no words from 10^15") << u"1E15"_s << QString() << u"1000000000000000"_s;
    QTest::newRow("negative trillion")
        << u"-1000000000000"_s << u"MINUS ONE TRILLION  ONLY"_s << u"-1000000000000"_s;
}

// Every overflow row must show exactly one message, with style 16 and the fixed text and title
// compared below.
void TestAmountWords::englishOverflow()
{
    QFETCH(QString, amountText);
    QFETCH(QString, words);
    QFETCH(QString, writtenBack);

    ScriptedPrompter prompter;
    QCOMPARE(AmountInEnglishWords(amountText), words);
    QCOMPARE(amountText, writtenBack);
    const QList<PromptRequest> shown = prompter.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, u"位数超过16位，计算溢出！"_s);
    QCOMPARE(shown.first().style, 16);
    QCOMPARE(shown.first().title, u"系统提示"_s);
}

// The third column is the shortest text of the double after the call, since the call rounds the
// amount to cents in place. Zero, and anything that rounds to zero, gives an empty string.
void TestAmountWords::chineseCapitals_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("capitals");
    QTest::addColumn<QString>("writtenBack");

    QTest::newRow("jiao without fen") << 1234.5 << u"壹仟贰佰叁拾肆圆伍角"_s << u"1234.5"_s;
    QTest::newRow("whole yuan") << 1234.0 << u"壹仟贰佰叁拾肆圆整"_s << u"1234"_s;
    // A zero jiao digit between yuan and fen is written as 零.
    QTest::newRow("zero jiao before fen") << 10.05 << u"壹拾圆零伍分"_s << u"10.05"_s;
    QTest::newRow("one million") << 1000000.0 << u"壹佰万圆整"_s << u"1000000"_s;
    QTest::newRow("jiao only") << 0.5 << u"伍角"_s << u"0.5"_s;
    QTest::newRow("fen only") << 0.05 << u"伍分"_s << u"0.05"_s;
    QTest::newRow("jiao and fen") << 0.55 << u"伍角伍分"_s << u"0.55"_s;
    QTest::newRow("zero") << 0.0 << QString() << u"0"_s;
    QTest::newRow("one") << 1.0 << u"壹圆整"_s << u"1"_s;
    QTest::newRow("one yuan five fen") << 1.05 << u"壹圆零伍分"_s << u"1.05"_s;
    QTest::newRow("zero tens") << 105.0 << u"壹佰零伍圆整"_s << u"105"_s;
    QTest::newRow("zero hundreds") << 1010.0 << u"壹仟零壹拾圆整"_s << u"1010"_s;
    QTest::newRow("zeros under wan") << 10001.0 << u"壹万零壹圆整"_s << u"10001"_s;
    QTest::newRow("zero thousands") << 10100.0 << u"壹万零壹佰圆整"_s << u"10100"_s;
    QTest::newRow("ten wan") << 100000.0 << u"壹拾万圆整"_s << u"100000"_s;
    // After 万, a 零 appears only when the lower group's thousands digit is zero: compare 1000500
    // with 1001000. Rows 233 and 243 show the same rule after 亿.
    QTest::newRow("wan then hundreds") << 1000500.0 << u"壹佰万零伍佰圆整"_s << u"1000500"_s;
    QTest::newRow("wan then thousands") << 1001000.0 << u"壹佰万壹仟圆整"_s << u"1001000"_s;
    QTest::newRow("zero inside wan group") << 10050000.0 << u"壹仟零伍万圆整"_s << u"10050000"_s;
    QTest::newRow("yi then one") << 100000001.0 << u"壹亿零壹圆整"_s << u"100000001"_s;
    QTest::newRow("yi then wan") << 100010000.0 << u"壹亿零壹万圆整"_s << u"100010000"_s;
    QTest::newRow("yi then thousands") << 100001000.0 << u"壹亿零壹仟圆整"_s << u"100001000"_s;
    QTest::newRow("ten yi") << 1000000000.0 << u"壹拾亿圆整"_s << u"1000000000"_s;
    QTest::newRow("zero tens of yi") << 10100000000.0 << u"壹佰零壹亿圆整"_s << u"10100000000"_s;
    QTest::newRow("largest amount") << 999999999999.99
                                    << u"玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分"_s
                                    << u"999999999999.99"_s;
    QTest::newRow("third decimal, tie to even") << 12.345 << u"壹拾贰圆叁角肆分"_s << u"12.34"_s;

    QTest::newRow("yi then hundreds") << 100000100.0 << u"壹亿零壹佰圆整"_s << u"100000100"_s;
    QTest::newRow("yi then thousands of wan") << 110000000.0 << u"壹亿壹仟万圆整"_s << u"110000000"_s;
    QTest::newRow("thousand yi") << 100000000000.0 << u"壹仟亿圆整"_s << u"100000000000"_s;
    QTest::newRow("yuan and jiao") << 1.5 << u"壹圆伍角"_s << u"1.5"_s;
    QTest::newRow("tie down to even") << 0.125 << u"壹角贰分"_s << u"0.12"_s;
    QTest::newRow("tie up to even") << 0.375 << u"叁角捌分"_s << u"0.38"_s;
    QTest::newRow("decimal tie beside binary") << 2.675 << u"贰圆陆角捌分"_s << u"2.68"_s;
    // 0.1 + 0.2 is not exactly 0.3 in binary, but rounding to cents makes it exactly the double
    // 0.3.
    QTest::newRow("binary sum noise") << 0.1 + 0.2 << u"叁角"_s << u"0.3"_s;
    QTest::newRow("below half a fen") << 0.004 << QString() << u"0"_s;
    QTest::newRow("negative") << -100.5 << u"负壹佰圆伍角"_s << u"-100.5"_s;
    // The rounded amount must also lose its sign, since shortest would show a negative zero as
    // "-0".
    QTest::newRow("negative rounding to zero") << -0.001 << QString() << u"0"_s;
}

// The second check reads the double after the call, so it tests the rounding done in place, not
// only the returned text.
void TestAmountWords::chineseCapitals()
{
    QFETCH(double, amount);
    QFETCH(QString, capitals);
    QFETCH(QString, writtenBack);

    QCOMPARE(AmountInChineseCapitals(amount), capitals);
    QCOMPARE(shortest(amount), writtenBack);
}

// Unlike the English words, no prompt is shown here. An amount past the highest position still
// gets rounded to cents, as the written-back text shows.
void TestAmountWords::chineseCapitalsOutOfRange()
{
    // The positions end at 仟亿: no text rather than one that drops the highest digits.
    ScriptedPrompter prompter;
    double amount = 1234567890123.456;
    QCOMPARE(AmountInChineseCapitals(amount), QString());
    QCOMPARE(shortest(amount), u"1234567890123.46"_s);

    double infinite = std::numeric_limits<double>::infinity();
    QCOMPARE(AmountInChineseCapitals(infinite), QString());
    QCOMPARE(prompter.messages().size(), 0);
}

// Blanks, tabs and line feeds are skipped anywhere in the number. Reading stops at the first
// character that cannot continue it: a comma, a second point, or a unit. A sign with no digits
// reads as zero, and a value beyond a double's range reads as infinity.
void TestAmountWords::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("no number") << u"kg"_s << 0.0;
    QTest::newRow("unit after the number") << u"12 kg"_s << 12.0;
    QTest::newRow("grouping comma stops") << u"1,200"_s << 1.0;
    QTest::newRow("blanks, tabs and line feeds anywhere") << u" \t1 2\n3.4 5"_s << 123.45;
    QTest::newRow("negative") << u"-7.5"_s << -7.5;
    QTest::newRow("sign after blanks") << u" - 7"_s << -7.0;
    QTest::newRow("plus sign") << u"+3"_s << 3.0;
    QTest::newRow("second point stops") << u"1.2.3"_s << 1.2;
    QTest::newRow("point first") << u".5"_s << 0.5;
    QTest::newRow("exponent") << u"2.5E-2"_s << 0.025;
    QTest::newRow("lower-case exponent") << u"3e2"_s << 300.0;
    QTest::newRow("exponent without digits") << u"12E"_s << 12.0;
    QTest::newRow("sign alone") << u"-"_s << 0.0;
    QTest::newRow("serial with leading zeros") << u"00012"_s << 12.0;
    QTest::newRow("full-width digits are not digits") << u"１２"_s << 0.0;
    QTest::newRow("beyond a double") << u"1e999"_s << std::numeric_limits<double>::infinity();
}

// QCOMPARE on doubles tolerates small differences, so comparing the shortest texts demands the
// exact double instead.
void TestAmountWords::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);

    QCOMPARE(shortest(LeadingNumber(text)), shortest(number));
}

// A non-negative number gets a leading blank where a negative one gets "-". There is no leading
// zero before the point, no grouping and no exponent, and at most fifteen significant digits. A
// negative zero is written as " 0".
void TestAmountWords::numberText_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << u" 0"_s;
    QTest::newRow("negative zero") << -0.0 << u" 0"_s;
    QTest::newRow("below one") << 0.5 << u" .5"_s;
    QTest::newRow("negative below one") << -0.5 << u"-.5"_s;
    QTest::newRow("whole, no grouping") << 1000.0 << u" 1000"_s;
    QTest::newRow("fraction") << 1234.5 << u" 1234.5"_s;
    QTest::newRow("negative fraction") << -12.25 << u"-12.25"_s;
    QTest::newRow("binary sum noise") << 0.1 + 0.2 << u" .3"_s;
    QTest::newRow("small, no exponent") << 0.0001 << u" .0001"_s;
    QTest::newRow("large, no exponent") << 1e20 << u" 100000000000000000000"_s;
    QTest::newRow("fifteen significant digits") << 123456789012345678.0 << u" 123456789012346000"_s;
}

void TestAmountWords::numberText()
{
    QFETCH(double, number);
    QFETCH(QString, text);

    QCOMPARE(NumberText(number), text);
}

// NumberText's fifteen significant digits remove any binary noise in the sum. AmountInEnglishWords
// then skips the leading blank and rewrites total without it. The last check shows that "-.25"
// reads back as exactly -0.25.
void TestAmountWords::captionTextReadsBack()
{
    // The print routines hand NumberText of a sum to AmountInEnglishWords.
    QString total = NumberText(1999.6 + 0.3 + 0.1);
    QCOMPARE(total, u" 2000"_s);
    QCOMPARE(AmountInEnglishWords(total), u"TWO THOUSAND  ONLY"_s);
    QCOMPARE(total, u"2000"_s);
    QCOMPARE(LeadingNumber(NumberText(-0.25)), -0.25);
}

// The tests need no windows, so the test runner is built on a core application.
QTEST_GUILESS_MAIN(TestAmountWords)
#include "tst_amountwords.moc"
