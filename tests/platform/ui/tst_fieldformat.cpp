/*
 * Tests FieldFormat's conversions between stored values and shown text, then FieldBinder's use of
 * them on a live record. display and read share one choice of FieldFormat per row: "date" and
 * "datetime" use the pattern yyyy.MM.dd, and any other word gives the general number format. Table
 * rows check each direction separately, and toDate checks the static reading of database values.
 * The binder tests open a Recordset on a TestDatabase table and bind line edits, an editable combo
 * box and a DatePicker. Text reaches the record only when it reads back, and refused text is
 * reported by hasInvalidInput.
 */
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/fieldbinder.h"
#include "platform/ui/fieldformat.h"
#include "tests/support/testdatabase.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

// Formatted binding: dates and numbers shown in a format and read back as values, and what is not
// a date or a number refused rather than stored as text.
class tst_FieldFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The C locale fixes the point and the comma grouping, so rows such as "1,234.5" and "7,25"
    // read the same on any machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void display_data()
    {
        QTest::addColumn<QString>("format"); // "date" or "number"
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << u"date"_s << QVariant(QDate(2026, 3, 5)) << u"2026.03.05"_s;
        // The date format drops the time part: 23:59 on that day still shows as 2026.03.05.
        QTest::newRow("date and time") << u"date"_s << QVariant(QDateTime(QDate(2026, 3, 5), QTime(23, 59)))
                                       << u"2026.03.05"_s;
        // Text from the database is read as a date first and then shown in the pattern.
        QTest::newRow("ISO text of the embedded database")
            << u"date"_s << QVariant(u"2026-03-05T00:00:00.000"_s) << u"2026.03.05"_s;
        QTest::newRow("text with a blank before the time")
            << u"date"_s << QVariant(u"2026-03-05 10:11:12"_s) << u"2026.03.05"_s;
        // A null value of date type shows as empty text.
        QTest::newRow("null date") << u"date"_s << QVariant(QMetaType(QMetaType::QDate)) << QString();
        QTest::newRow("plain number") << u"number"_s << QVariant(7.8) << u"7.8"_s;
        // A whole value shows with no fraction and no grouping: 1000.0 gives "1000".
        QTest::newRow("whole number") << u"number"_s << QVariant(1000.0) << u"1000"_s;
        // Four decimals are kept, so the general format does not round to a fixed number of
        // places.
        QTest::newRow("many digits") << u"number"_s << QVariant(7.1234) << u"7.1234"_s;
        QTest::newRow("null number") << u"number"_s << QVariant(QMetaType(QMetaType::Double)) << QString();
        // Time shows as hours and minutes, with seconds only when they are not zero (14:30:15
        // below), and not at all at midnight.
        QTest::newRow("date with its time") << u"datetime"_s << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 30)))
                                            << u"2026.03.05 14:30"_s;
        QTest::newRow("date at midnight") << u"datetime"_s << QVariant(QDateTime(QDate(2026, 3, 5), QTime(0, 0)))
                                          << u"2026.03.05"_s;
        QTest::newRow("time with seconds as text")
            << u"datetime"_s << QVariant(u"2026-03-05T14:30:15"_s) << u"2026.03.05 14:30:15"_s;
    }

    void display()
    {
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        // Each row names its format by a word; read() repeats the same three-way choice.
        const FieldFormat f = format == u"date" ? FieldFormat::date(u"yyyy.MM.dd"_s)
            : format == u"datetime"            ? FieldFormat::dateTime(u"yyyy.MM.dd"_s)
                                               : FieldFormat::generalNumber();
        QCOMPARE(f.display(value), shown);
    }

    void read_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("value"); // invalid: refused
        QTest::newRow("date in the pattern") << u"date"_s << u"2026.03.05"_s << QVariant(QDate(2026, 3, 5));
        // Reading is looser than display: a single-digit month or day is accepted.
        QTest::newRow("date without leading zeros") << u"date"_s << u"2026.3.5"_s << QVariant(QDate(2026, 3, 5));
        // Surrounding blanks are trimmed, and dashes are accepted as separators.
        QTest::newRow("date with dashes") << u"date"_s << u" 2026-03-05 "_s << QVariant(QDate(2026, 3, 5));
        // 30 February does not exist, so the text is refused rather than moved into March.
        QTest::newRow("no such day") << u"date"_s << u"2026.02.30"_s << QVariant();
        QTest::newRow("words") << u"date"_s << u"today"_s << QVariant();
        // Day-first order is refused even though each part is in range, because only year-first is
        // read.
        QTest::newRow("day first") << u"date"_s << u"05.03.2026"_s << QVariant();
        // Blank text reads as a null date, not as a refusal.
        QTest::newRow("empty date is null") << u"date"_s << u" "_s << QVariant(QMetaType(QMetaType::QDate));
        QTest::newRow("number") << u"number"_s << u"7.25"_s << QVariant(7.25);
        QTest::newRow("negative") << u"number"_s << u"-1.5"_s << QVariant(-1.5);
        // Exponent notation is refused.
        QTest::newRow("exponent refused") << u"number"_s << u"1.5e2"_s << QVariant();
        QTest::newRow("thousands separators") << u"number"_s << u"1,234.5"_s << QVariant(1234.5);
        // In the C locale the comma groups thousands, so "1,200" is 1200.0, not 1.2.
        QTest::newRow("1,200 is twelve hundred") << u"number"_s << u"1,200"_s << QVariant(1200.0);
        // A group after the first must have three digits, and "12,00" does not.
        QTest::newRow("separator out of place") << u"number"_s << u"12,00"_s << QVariant();
        // Full-width digits, comma and point read as their plain forms, giving 1200.5.
        QTest::newRow("full-width digits") << u"number"_s << u"１，２００．５"_s << QVariant(1200.5);
        QTest::newRow("two points") << u"number"_s << u"1.2.3"_s << QVariant();
        QTest::newRow("decimal comma") << u"number"_s << u"7,25"_s << QVariant();
        QTest::newRow("trailing letters") << u"number"_s << u"7.25 USD"_s << QVariant();
        // NaN and infinity are refused even though they are double values.
        QTest::newRow("not a number") << u"number"_s << u"NaN"_s << QVariant();
        QTest::newRow("infinite") << u"number"_s << u"-inf"_s << QVariant();
        QTest::newRow("empty number is null") << u"number"_s << QString() << QVariant(QMetaType(QMetaType::Double));
        // As a line grid refuses it: beyond what a money column holds (15 digits before the point).
        QTest::newRow("23 digits") << u"number"_s << u"99999999999999999999999"_s << QVariant();
        // 10^15 has 16 digits before the point and is refused, and its negative likewise;
        // 999,999,999,999,999 is the largest whole value with 15 digits and is accepted.
        QTest::newRow("10^15") << u"number"_s << u"1,000,000,000,000,000"_s << QVariant();
        QTest::newRow("-10^15") << u"number"_s << u"-1000000000000000"_s << QVariant();
        QTest::newRow("15 digits") << u"number"_s << u"999,999,999,999,999"_s << QVariant(999999999999999.0);
        // The datetime format reads a date alone as a QDate, not as a QDateTime at midnight.
        QTest::newRow("date without a time") << u"datetime"_s << u"2026-3-5"_s << QVariant(QDate(2026, 3, 5));
        // An hour without a leading zero is accepted: 9:05.
        QTest::newRow("date with a time")
            << u"datetime"_s << u"2026.03.05 9:05"_s << QVariant(QDateTime(QDate(2026, 3, 5), QTime(9, 5)));
        QTest::newRow("no such hour") << u"datetime"_s << u"2026.03.05 25:00"_s << QVariant();
        // The date format refuses a trailing time rather than dropping it.
        QTest::newRow("a time where only a date goes") << u"date"_s << u"2026.03.05 9:05"_s << QVariant();
    }

    void read()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        const FieldFormat f = format == u"date" ? FieldFormat::date(u"yyyy.MM.dd"_s)
            : format == u"datetime"            ? FieldFormat::dateTime(u"yyyy.MM.dd"_s)
                                               : FieldFormat::generalNumber();
        QVariant read;
        QString message;
        // read reports success and fills the value and the message through the pointers.
        const bool ok = f.read(typed, &read, &message);
        QCOMPARE(ok, value.isValid());
        if (!ok) {
            // A refusal must quote what was typed, without its surrounding blanks.
            QVERIFY(message.contains(typed.trimmed()));
            return;
        }
        QVERIFY(message.isEmpty());
        // Checked on its own, so empty text must come back as a null value, not only as one that
        // compares equal.
        QCOMPARE(read.isNull(), value.isNull());
        QCOMPARE(read, value);
    }

    // Dates as the databases hand them back: values of a date type, or ISO text with or without a
    // time; anything else is no date.
    void toDate_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDate>("date");
        QTest::newRow("date") << QVariant(QDate(2025, 1, 2)) << QDate(2025, 1, 2);
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2025, 1, 2), QTime(23, 59))) << QDate(2025, 1, 2);
        QTest::newRow("text") << QVariant(u"2025-01-02"_s) << QDate(2025, 1, 2);
        // A blank before the time is accepted as well as the ISO "T".
        QTest::newRow("text with a time") << QVariant(u"2025-01-02 10:11:12"_s) << QDate(2025, 1, 2);
        QTest::newRow("ISO date and time") << QVariant(u"2025-12-31T23:59:59.999"_s) << QDate(2025, 12, 31);
        QTest::newRow("blanks around") << QVariant(u" 2025-01-02 "_s) << QDate(2025, 1, 2);
        QTest::newRow("no such day") << QVariant(u"2025-02-30"_s) << QDate();
        QTest::newRow("month 13") << QVariant(u"2025-13-01"_s) << QDate();
        // Month and day need two digits here, unlike reading typed text in the datetime format.
        QTest::newRow("short") << QVariant(u"2025-1-2"_s) << QDate();
        QTest::newRow("a name") << QVariant(u"甲进出口公司"_s) << QDate();
        // Digits without separators are not read as a date.
        QTest::newRow("digits only") << QVariant(u"20250102"_s) << QDate();
        QTest::newRow("empty") << QVariant(u""_s) << QDate();
        QTest::newRow("null") << QVariant() << QDate();
    }

    void toDate()
    {
        QFETCH(QVariant, value);
        QFETCH(QDate, date);
        QCOMPARE(FieldFormat::toDate(value), date);
    }

    void binderRefusesWhatItCannotRead()
    {
        TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // Two rows give moveNext a second record, and ordering by gfbh makes "A" the first one
        // shown.
        QVERIFY(db.exec(u"insert into yy_gyszl (gfbh, hl, djrq) values (?, ?, ?), (?, ?, ?)"_s,
            { u"A"_s, 7.5, QDate(2025, 1, 2), u"B"_s, 1.0, QDate(2025, 6, 7) }));
        Recordset rs;
        rs.setDatabase(db.database());
        rs.setSource(u"select * from yy_gyszl order by gfbh"_s);
        rs.setUpdateTable(u"yy_gyszl"_s);
        QVERIFY(rs.open());
        QLineEdit rate;
        QLineEdit date;
        DatePicker picker(u"yyyy-MM-dd"_s, nullptr);
        FieldBinder binder(&rs);
        binder.bind(&rate, u"hl"_s, FieldFormat::generalNumber());
        binder.bind(&date, u"djrq"_s, FieldFormat::date(u"yyyy.MM.dd"_s));
        // The picker as another window's control on the same record.
        FieldBinder pickerBinder(&rs);
        // A second binder on the same recordset, with no format given, stands for another window's
        // control.
        pickerBinder.bind(&picker, u"djrq"_s);
        // Binding fills each control from the current record at once: 7.5 shows as "7.5", and the
        // date through the pattern.
        QCOMPARE(rate.text(), u"7.5"_s);
        QCOMPARE(date.text(), u"2025.01.02"_s);
        QCOMPARE(picker.date(), QDate(2025, 1, 2));

        // Refused text stays in the box, never in the record, and is reported.
        date.setText(u"2025.13.01"_s);
        // toDate is used because the stored value may come back as text rather than as a QDate.
        QCOMPARE(FieldFormat::toDate(rs.value(u"djrq"_s)), QDate(2025, 1, 2));
        QString message;
        QWidget *where = nullptr;
        // hasInvalidInput gives the control that holds refused text, and a message that quotes it.
        QVERIFY(binder.hasInvalidInput(&message, &where));
        QCOMPARE(where, &date);
        QVERIFY(message.contains(u"2025.13.01"_s));
        rate.setText(u"abc"_s);
        // The refused rate also leaves the record's value as it was.
        QCOMPARE(rs.value(u"hl"_s).toDouble(), 7.5);

        // Valid text is stored as a value; the picker follows.
        date.setText(u"2025.2.3"_s);
        // Readable text is stored as a value with no further call, and the picker, bound through
        // the other binder, shows it.
        QCOMPARE(rs.value(u"djrq"_s).toDate(), QDate(2025, 2, 3));
        QCOMPARE(picker.date(), QDate(2025, 2, 3));
        QVERIFY(binder.hasInvalidInput(&message, &where));
        // The date box now reads, so the rate box is the one still reported.
        QCOMPARE(where, &rate);
        rate.setText(u"6.25"_s);
        QVERIFY(!binder.hasInvalidInput());
        QCOMPARE(rs.value(u"hl"_s), QVariant(6.25));
        // A change in the picker goes back through the record to the date box, shown in the box's
        // own pattern.
        picker.setDate(QDate(2024, 12, 31));
        QCOMPARE(date.text(), u"2024.12.31"_s);
        // update() writes the record, and reading the database checks that it holds the picker's
        // date.
        QVERIFY(rs.update());
        QCOMPARE(FieldFormat::toDate(Sql::scalar(db.database(), u"select djrq from yy_gyszl where gfbh = 'A'"_s)),
            QDate(2024, 12, 31));

        // Showing another record forgets a refused text.
        rate.setText(u"x"_s);
        QVERIFY(binder.hasInvalidInput());
        // cancelUpdate drops the pending edit before the move, so the next record's 1.0 shows as
        // "1" and nothing is left refused.
        rs.cancelUpdate();
        QVERIFY(rs.moveNext());
        QVERIFY(!binder.hasInvalidInput());
        QCOMPARE(rate.text(), u"1"_s);
    }

    // A line box shows a stored text whole however long (it used to cut it at 32,767 characters,
    // and an edit saved the cut text), and refuses a longer text pasted into it, with a message.
    void aLineBoxHoldsLongTextsOrSaysSo()
    {
        TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // 40,000 characters is more than the 32,767 a QLineEdit accepts by default.
        const QString stored = QString(40000, u'长');
        QVERIFY(db.exec(u"insert into yy_gyszl (gfbh, zwmc, zwdz) values (?, ?, ?)"_s, { u"A"_s, stored, u"x"_s }));
        Recordset rs;
        rs.setDatabase(db.database());
        rs.setSource(u"select * from yy_gyszl order by gfbh"_s);
        rs.setUpdateTable(u"yy_gyszl"_s);
        QVERIFY(rs.open());
        QLineEdit name;
        QComboBox address;
        address.setEditable(true);
        FieldBinder binder(&rs);
        binder.bind(&name, u"zwmc"_s);
        binder.bind(&address, u"zwdz"_s);
        // The stored text still comes through whole beyond that length.
        QCOMPARE(name.text(), stored);
        QVERIFY(!binder.hasInvalidInput());

        // One past the limit, so inserting it into either box must be refused.
        const QString pasted = QString(32768, u'a');
        // The same checks run on a line edit and on an editable combo box.
        for (QWidget *box : { static_cast<QWidget *>(&name), static_cast<QWidget *>(&address) }) {
            const QString column = binder.columnOf(box);
            // Kept to show that the refused paste leaves the record's value unchanged.
            const QVariant before = rs.value(column);
            if (auto *edit = qobject_cast<QLineEdit *>(box))
                edit->insert(pasted);
            else
                address.setEditText(pasted);
            QString message;
            QWidget *where = nullptr;
            QVERIFY(binder.hasInvalidInput(&message, &where));
            QCOMPARE(where, box);
            // The message must name the 32767 limit, and it is printed if the check fails.
            QVERIFY2(message.contains(u"32767"_s), qPrintable(message));
            QCOMPARE(rs.value(column), before);
            if (auto *edit = qobject_cast<QLineEdit *>(box))
                edit->setText(u"short"_s);
            else
                address.setEditText(u"short"_s);
            QVERIFY(!binder.hasInvalidInput());
            QCOMPARE(rs.value(column).toString(), u"short"_s);
        }
        // A text the box holds is taken whole.
        name.setText(QString(32767, u'b'));
        // Text at exactly the limit is accepted, and it is saved with length 32767.
        QVERIFY(!binder.hasInvalidInput());
        QVERIFY(rs.update());
        QCOMPARE(Sql::scalar(db.database(), u"select length(zwmc) from yy_gyszl"_s).toInt(), 32767);
    }
};

QTEST_MAIN(tst_FieldFormat)
#include "tst_fieldformat.moc"
