/*
 * Table-driven checks that NameAndCode reads a "name|code" entry by position. The rows expect the
 * code to be the last five characters and the name to be everything before the sixth character
 * from the end. An entry counts as an item only when that sixth-from-last character is the bar.
 * The last test checks that join builds text which the readers take apart again.
 */
#include "settings/nameandcode.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Reading a department or a person back from its name-and-code entry.
class tst_NameAndCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("trimmed");
        QTest::addColumn<bool>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");

        QTest::newRow("department") << u"出口一科|B0003"_s << false << true << u"出口一科"_s << u"B0003"_s;
        QTest::newRow("a name holding a bar") << u"A|B|Z0001"_s << false << true << u"A|B"_s << u"Z0001"_s;
        QTest::newRow("empty name") << u"|B0001"_s << false << true << QString() << u"B0001"_s;
        // Read as typed, the outer blanks shift every position: the sixth character from the end
        // is B, so the entry is no item, the bar falls into the name and the code ends in a blank.
        QTest::newRow("blanks kept as typed")
            << u" 出口部|B0001 "_s << false << false << u" 出口部|"_s << u"0001 "_s;
        QTest::newRow("blanks trimmed first")
            << u" 出口部|B0001 "_s << true << true << u"出口部"_s << u"B0001"_s;
        // Shorter than six characters, the text has no name part, and the whole of it comes back
        // as the code.
        QTest::newRow("a name alone is no item") << u"出口部"_s << false << false << QString() << u"出口部"_s;
        // ABCDEFG has seven characters, so the sixth from the end is B rather than the bar: it is
        // no item, yet name still returns the single character before B and code the last five.
        QTest::newRow("six characters without the bar")
            << u"ABCDEFG"_s << false << false << u"A"_s << u"CDEFG"_s;
        // With a three-character code the bar is not sixth from the end, so the positional reading
        // cuts the name after the first character and the code takes the bar with it.
        QTest::newRow("a short code") << u"出口部|B01"_s << false << false << u"出"_s << u"部|B01"_s;
        QTest::newRow("empty") << QString() << false << false << QString() << QString();
        QTest::newRow("blanks only, trimmed") << u"      "_s << true << false << QString() << QString();
    }

    void read()
    {
        QFETCH(QString, text);
        QFETCH(bool, trimmed);
        // The bool column picks which reading all three calls use, so each row checks one mode
        // only.
        const auto reading = trimmed ? NameAndCode::Reading::Trimmed : NameAndCode::Reading::AsTyped;
        QTEST(NameAndCode::isItem(text, reading), "item");
        QTEST(NameAndCode::name(text, reading), "name");
        QTEST(NameAndCode::code(text, reading), "code");
    }

    void joinReadsBack()
    {
        const QString item = NameAndCode::join(u"进口部"_s, u"B0002"_s);
        QCOMPARE(item, u"进口部|B0002"_s);
        QVERIFY(NameAndCode::isItem(item));
        QCOMPARE(NameAndCode::name(item), u"进口部"_s);
        QCOMPARE(NameAndCode::code(item), u"B0002"_s);
    }
};

// Only string functions run here, so no application object is created.
QTEST_APPLESS_MAIN(tst_NameAndCode)
#include "tst_nameandcode.moc"
