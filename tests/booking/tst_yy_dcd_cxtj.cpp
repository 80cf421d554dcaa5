/*
 * Seeds a database (one run per backend row) with 48 generated booking notes and their lines,
 * opens the booking-note query window on them and checks its behaviour against values computed
 * from the generated data or from SQL. The window's behaviour covered is its list, header boxes,
 * line grid, filter boxes, period check, both statistics reports, Excel export and single-note
 * print. Each test calls open() first and must then check window(), because a failed QVERIFY
 * inside open() returns only from open(). expected() recomputes in C++ what a search should list,
 * and tablesDump() snapshots both tables before and after so a test can show the window wrote
 * nothing. printStatistics() queues the answer to the yes/no question before clicking, since the
 * click asks it.
 */
#include "booking/bookingwindows.h"
#include "booking/cy_dcd_rpt.h"
#include "booking/yy_dcd_cxtj.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/ui/windowregistry.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One generated note header plus the invoice numbers of its lines, written to cy_dcd_djb_h and
// cy_dcd_djb_b by open().
struct Note
{
    QString number; // dcdh
    QString shown; // cw_dcdh
    QDate date;
    QString shipper;
    QString carrier;
    QString contract; // empty: NULL
    QString consignee;
    // Stored as fyzj and summed by the statistics; the test formats it with money().
    double charges = 0;
    QStringList invoices; // of its lines, in line order ("" for a line typed by hand)
};

const QStringList s_shippers { u"东方公司"_s, u"西方公司"_s, u"南方公司"_s };
const QStringList s_carriers { u"中远"_s, u"APL"_s, u"马士基"_s };
// The consignees include a quote and an ampersand, which the "a quote" and "all together" filter
// rows then search for.
const QStringList s_consignees { u"O'NEIL LTD"_s, u"HANS GMBH"_s, u"ACME INC"_s, u"SMITH & CO"_s };

// 48 notes, one every 15 days over two years from 2025-01-05: the shippers take turns, so each
// shipper's contracts alternate by date; every seventh note has no contract; each note has one to
// three lines from different invoices, every fifth note a line typed by hand; some shown numbers
// were changed.
QList<Note> generatedNotes()
{
    QList<Note> notes;
    const QDate first(2025, 1, 5);
    for (int i = 0; i < 48; ++i) {
        Note note;
        note.date = first.addDays(i * 15);
        // Two-digit year and month, then the 1-based index padded to five digits: index 0, dated
        // 2025-01-05, gives DC250100001. Dates rise with the index, so numbers are unique and sort
        // in date order.
        note.number = u"DC"_s + note.date.toString(u"yyMM"_s) + u"%1"_s.arg(i + 1, 5, 10, QChar(u'0'));
        // Indexes 0, 6, 12 … get a shown number such as SO-30 instead of dcdh.
        note.shown = i % 6 == 0 ? u"SO-%1"_s.arg(i) : note.number;
        note.shipper = s_shippers.at(i % 3);
        // Notes of the first shipper (i%3==0) cycle through all three carriers by (i/3)%3, e.g.
        // i=3 gives APL. The others pick 中远 or APL by i%2, e.g. i=4 gives 中远.
        note.carrier = s_carriers.at(i % 3 == 0 ? (i / 3) % 3 : i % 2);
        // Contract is H0–H4 by i%5, and none when i%7==0. For the first shipper this gives NULL,
        // H3, H1, H4, H2, H0 … for i=0, 3, 6, 9, 12, 15, so one contract's notes are not
        // consecutive by date.
        note.contract = i % 7 == 0 ? QString() : u"H%1"_s.arg(i % 5);
        note.consignee = s_consignees.at(i % 4);
        // E.g. index 1 costs 1012.60.
        note.charges = 1000.25 + i * 12.35;
        // One to three lines (k runs to i%3), with invoice (i+7k)%20. Index 1 gives FP01 then
        // FP08, and the offsets 0, 7, 14 keep a note's invoices distinct.
        for (int k = 0; k <= i % 3; ++k)
            note.invoices << u"FP%1"_s.arg((i + k * 7) % 20, 2, 10, QChar(u'0'));
        // Indexes divisible by five get an extra line with an empty invoice, standing for a line
        // typed by hand.
        if (i % 5 == 0)
            note.invoices << QString(u""_s);
        notes.append(note);
    }
    return notes;
}

// A typed null QVariant, bound for htbh when a note has no contract so that the column holds NULL
// rather than an empty string.
const QVariant s_nullText = QVariant(QMetaType(QMetaType::QString));

QString money(double value)
{
    // Rounds to cents, then formats with two decimals in English notation, so 1012.6 becomes
    // 1,012.60, matching the report's totals.
    return QLocale(QLocale::English).toString(Money::roundToCents(value), 'f', 2);
}

} // namespace

// The booking-note query over generated notes, on a real database: the list and its filters, the
// current note's header and lines, both statistics and the tables left as they were.
class tst_YY_DcD_CxTj : public QObject
{
    Q_OBJECT

private:
    // Opened afresh for each test by open() and released by cleanup().
    std::unique_ptr<TestDatabase> m_db;
    // Records the messages shown and gives queued answers, as used through answer(), messages()
    // and last().
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Guarded, so it reads as null once the window is gone.
    QPointer<QWidget> m_window;
    // The notes as generated; open() refills it for each test.
    QList<Note> m_notes;

    // Null when no window is open or it is of another class, which is what the QVERIFY(window())
    // checks catch.
    YY_DcD_CxTj *window() const { return qobject_cast<YY_DcD_CxTj *>(m_window.data()); }
    QComboBox *box(const QString &name) const { return WindowDriver::get<QComboBox>(m_window, name); }

    // Companies go into sys_gsmc and sys_cwgs, then notes and lines, and only then is the window
    // opened, so that its lists and first load see the seeded rows.
    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        // Stops before seeding when openDatabase has already failed the test.
        if (QTest::currentTestFailed())
            return;
        for (const QString &name : s_shippers)
            QVERIFY(m_db->exec(u"insert into sys_gsmc (gsmc) values (?)"_s, { name }));
        for (const QString &name : s_carriers)
            QVERIFY(m_db->exec(u"insert into sys_cwgs (gsmc) values (?)"_s, { name }));
        m_notes = generatedNotes();
        for (const Note &n : std::as_const(m_notes)) {
            // The header's fpbh column is not written, so the header shows no invoice; the ship
            // name ends in the number's last two digits.
            QVERIFY(m_db->exec(u"insert into cy_dcd_djb_h (dcdh, cw_dcdh, djrq, tygs, cygs, htbh, shr, ship_name, "
                               "mdgk, fyzj, tzr, beizhu, gxgs, sfzt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                { n.number, n.shown, n.date, n.shipper, n.carrier, n.contract.isEmpty() ? s_nullText : n.contract,
                    n.consignee, u"MV SEA V.%1"_s.arg(n.number.right(2)), u"HAMBURG"_s, n.charges,
                    u"NOTIFY\nLINE 2"_s, u"快运拖车"_s, u"2X40HQ"_s, u"是"_s }));
            for (qsizetype k = 0; k < n.invoices.size(); ++k) {
                // xh numbers the lines from 1 in invoice order; jianshu is 10 plus the line index.
                QVERIFY(m_db->exec(u"insert into cy_dcd_djb_b (dcdh, xh, fpbh, madol, cpmc, cpgg, jianshu, zmz, "
                                   "hjtj) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    { n.number, k + 1, n.invoices.at(k), u"N/M %1"_s.arg(k), u"画框"_s, u"30X40"_s, 10 + k,
                        100.5, 1.25 }));
            }
        }
        SettingsTestSupport::openWindow(m_window, u"YY_DcD_CxTj"_s);
        QVERIFY(window());
    }

    // The five filter texts, in the order setFilters() types them into Combo2 to Combo6.
    struct Filters
    {
        QString contract;
        QString invoice;
        QString shipper;
        QString carrier;
        QString consignee;
    };

    // Only types the texts; nothing is searched until CmdFIND is clicked.
    void setFilters(const Filters &f)
    {
        box(u"Combo2"_s)->setEditText(f.contract);
        box(u"Combo3"_s)->setEditText(f.invoice);
        box(u"Combo4"_s)->setEditText(f.shipper);
        box(u"Combo5"_s)->setEditText(f.carrier);
        box(u"Combo6"_s)->setEditText(f.consignee);
    }

    // The notes Find should list: the period (both days), shipper and carrier as typed, the
    // others trimmed, the invoice on any line; a box of blanks adds nothing.
    QStringList expected(const Filters &f, const QDate &from, const QDate &to) const
    {
        // A blank box matches every note. Otherwise the comparison is exact equality, trimmed or
        // not, so "AP" never matches APL and "西方公司 " with its trailing blank matches nothing.
        const auto matches = [](const QString &typed, const QString &value, bool trim) {
            return typed.trimmed().isEmpty() || (trim ? typed.trimmed() : typed) == value;
        };
        QStringList numbers;
        for (const Note &n : m_notes) {
            // The typed invoice is trimmed and looked up among all of the note's lines, so " FP08"
            // finds note index 1, whose second line is FP08.
            const bool invoice = f.invoice.trimmed().isEmpty() || n.invoices.contains(f.invoice.trimmed());
            // Both period ends are inclusive. A note without a contract holds an empty string, so
            // any typed contract excludes it.
            if (n.date >= from && n.date <= to && invoice && matches(f.contract, n.contract, true)
                && matches(f.shipper, n.shipper, false) && matches(f.carrier, n.carrier, false)
                && matches(f.consignee, n.consignee, true))
                numbers << n.number;
        }
        // Sorted because the window orders by shipper and date; find() sorts its own copy before
        // comparing.
        numbers.sort();
        return numbers;
    }

    // The dcdh of every row in the window's list order.
    QStringList listed() const
    {
        QStringList numbers;
        Recordset *rs = window()->list();
        for (int row = 0; row < rs->recordCount(); ++row)
            numbers << Sql::text(rs->valueAt(row, rs->columnIndex(u"dcdh"_s)));
        return numbers;
    }

    // One "number|invoice" string per line in the grid's recordset, in the same form as linesOf()
    // builds from a Note. A hand-typed line ends with the bar.
    QStringList shownLines() const
    {
        QStringList lines;
        Recordset *rs = window()->lineRecordset();
        for (int row = 0; row < rs->recordCount(); ++row)
            lines << Sql::text(rs->valueAt(row, rs->columnIndex(u"dcdh"_s))) + u'|'
                    + Sql::text(rs->valueAt(row, rs->columnIndex(u"fpbh"_s)));
        return lines;
    }

    static QStringList linesOf(const Note &note)
    {
        QStringList lines;
        for (const QString &invoice : note.invoices)
            lines << note.number + u'|' + invoice;
        return lines;
    }

    // The number must be one of the generated ones; the result of find_if is dereferenced
    // unchecked.
    const Note &noteOf(const QString &number) const
    {
        return *std::find_if(m_notes.cbegin(), m_notes.cend(), [&](const Note &n) { return n.number == number; });
    }

    // Every value of both tables, to show that the window wrote nothing.
    QString tablesDump() const
    {
        // Both tables as text, one row per line with values joined by bars, in a fixed order so
        // that equal contents give equal strings.
        QStringList rows;
        for (const QString &statement :
            { u"select dcdh, cw_dcdh, djrq, tygs, cygs, htbh, shr, fpbh, fyzj from cy_dcd_djb_h order by dcdh"_s,
                u"select dcdh, xh, fpbh, madol, jianshu, zmz, hjtj from cy_dcd_djb_b order by dcdh, xh, fpbh"_s }) {
            QSqlQuery q(m_db->database().sql());
            Sql::exec(q, statement);
            while (q.next()) {
                QStringList values;
                for (int c = 0; c < q.record().count(); ++c)
                    values << Sql::text(q.value(c));
                rows << values.join(u'|');
            }
        }
        return rows.join(u'\n');
    }

    // The answer is queued before the click because Cmdprint asks its question first: Yes groups
    // by shipper, No by carrier. more, when given, is run on the preview window.
    ReportDocument printStatistics(bool byShipper, const std::function<void(ReportWindow *)> &more = {})
    {
        m_prompter->answer(byShipper ? PromptAnswer::Yes : PromptAnswer::No);
        return ReportCapture::clicked(m_window, u"Cmdprint"_s, more);
    }

private Q_SLOTS:
    // Makes every test run once per database backend row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerBookingWindows();
        // Report layouts are read from the layouts folder under the source directory named by the
        // environment.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    void init() { SettingsTestSupport::init(m_prompter); }

    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // The list at load holds all 48 notes, although the period boxes default to the last 30 days.
    void loadShowsEveryNote()
    {
        open();
        QVERIFY(window());
        QCOMPARE(m_window->windowTitle(), u"订舱单查询统计表"_s);
        Recordset *rs = window()->list();
        QCOMPARE(rs->recordCount(), int(m_notes.size()));
        // The newest note is current; its header and lines are shown.
        const Note &last = m_notes.last();
        QCOMPARE(Sql::text(rs->value(u"dcdh"_s)), last.number);
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), last.number);
        QCOMPARE(WindowDriver::text(m_window, u"Text(1)"_s), last.date.toString(u"yyyy.MM.dd"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), last.shipper);
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(2)"_s), last.carrier);
        // Empty because open() never writes the header's fpbh.
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(1)"_s), QString()); // the header's invoice
        QCOMPARE(WindowDriver::text(m_window, u"Text(9)"_s), u"快运拖车"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text(16)"_s), u"2X40HQ"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(3)"_s), u"是"_s);
        // Charges are shown in the C locale with up to 15 significant digits: index 47 costs
        // 1000.25 + 47 × 12.35 = 1580.7.
        QCOMPARE(WindowDriver::text(m_window, u"Text(21)"_s), QLocale::c().toString(last.charges, 'g', 15));
        QCOMPARE(shownLines(), linesOf(last));
        QCOMPARE(window()->lines()->footerText(YY_DcD_CxTj::Madol), u"总计"_s);
        // Locked boxes; 查询列印 waits for the first 查询.
        QVERIFY(WindowDriver::get<QLineEdit>(m_window, u"Text(0)"_s)->isReadOnly());
        QVERIFY(WindowDriver::get<QPlainTextEdit>(m_window, u"Text(5)"_s)->isReadOnly());
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Combo1(0)"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
        QCOMPARE(window()->periodFrom(), QDate::currentDate().addDays(-30));
        QCOMPARE(window()->periodTo(), QDate::currentDate());
        // The lists: the lines' invoices (not the header's, which is never written), the companies.
        QStringList invoices;
        for (const Note &n : std::as_const(m_notes)) {
            for (const QString &invoice : n.invoices) {
                // Hand-typed empty invoices are left out and duplicates dropped, then the list is
                // sorted as the box lists it.
                if (!invoice.isEmpty() && !invoices.contains(invoice))
                    invoices << invoice;
            }
        }
        invoices.sort();
        QStringList items;
        for (int i = 0; i < box(u"Combo3"_s)->count(); ++i)
            items << box(u"Combo3"_s)->itemText(i);
        QCOMPARE(items, invoices);
        // 3 shippers and 3 carriers as seeded, 5 contracts H0–H4 (NULL not listed) and 4
        // consignees.
        QCOMPARE(box(u"Combo4"_s)->count(), 3);
        QCOMPARE(box(u"Combo5"_s)->count(), 3);
        QCOMPARE(box(u"Combo2"_s)->count(), 5);
        QCOMPARE(box(u"Combo6"_s)->count(), 4);
    }

    void toolOpensTheWindow()
    {
        SettingsTestSupport::openThroughTool(m_db, m_window, u"Tool130"_s, u"YY_DcD_CxTj"_s);
        QVERIFY(window());
    }

    void find_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("shipper");
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<QString>("consignee");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate from(2025, 1, 1);
        const QDate to(2026, 12, 31);
        QTest::newRow("no filter, two years") << QString() << QString() << QString() << QString() << QString() << from
                                              << to;
        // Boxes holding only blanks filter nothing; only the one-year period narrows the list.
        QTest::newRow("blanks only") << u"  "_s << u" "_s << u"  "_s << u" "_s << u"   "_s << from << QDate(2025, 12, 31);
        QTest::newRow("shipper") << QString() << QString() << u"西方公司"_s << QString() << QString() << from << to;
        QTest::newRow("shipper with a trailing blank")
            << QString() << QString() << u"西方公司 "_s << QString() << QString() << from << to;
        QTest::newRow("carrier") << QString() << QString() << QString() << u"APL"_s << QString() << from << to;
        QTest::newRow("carrier is no part") << QString() << QString() << QString() << u"AP"_s << QString() << from
                                            << to;
        QTest::newRow("contract, trimmed") << u" H3 "_s << QString() << QString() << QString() << QString() << from
                                           << to;
        QTest::newRow("a quote") << QString() << QString() << QString() << QString() << u"O'NEIL LTD"_s << from << to;
        // FP08 is the second line of note 2 (index 1) and the first of others.
        QTest::newRow("invoice on a second line")
            << QString() << u" FP08"_s << QString() << QString() << QString() << from << to;
        // Only note index 27 matches: 27%3==0 gives 东方公司 and (27/3)%3==0 gives 中远, 27%4==3 gives
        // SMITH & CO and 27%5==2 gives H2.
        QTest::newRow("all together") << u"H2"_s << QString() << u"东方公司"_s << u"中远"_s << u"SMITH & CO"_s
                                      << from << to;
        // Note index 1 falls on 2025-01-20, fifteen days after the first.
        QTest::newRow("one day") << QString() << QString() << QString() << QString() << QString()
                                 << QDate(2025, 1, 20) << QDate(2025, 1, 20);
        // Ends before the first note, so nothing is listed.
        QTest::newRow("empty period") << QString() << QString() << QString() << QString() << QString()
                                      << QDate(2020, 1, 1) << QDate(2020, 2, 1);
    }

    void find()
    {
        QFETCH(QString, contract);
        QFETCH(QString, invoice);
        QFETCH(QString, shipper);
        QFETCH(QString, carrier);
        QFETCH(QString, consignee);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        open();
        QVERIFY(window());
        // Taken before searching, to compare after.
        const QString before = tablesDump();
        const Filters filters { contract, invoice, shipper, carrier, consignee };
        setFilters(filters);
        window()->setPeriod(from, to);
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        // A valid search shows no message and enables the statistics button.
        QCOMPARE(m_prompter->messages().size(), 0);
        QVERIFY(WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
        QStringList numbers = listed();
        numbers.sort();
        QCOMPARE(numbers, expected(filters, from, to));
        Recordset *rs = window()->list();
        if (rs->recordCount() > 0) {
            // Each shipper's notes together, by date; the first note current, its lines shown.
            const QStringList order = listed();
            QStringList shippers;
            for (int row = 0; row < order.size(); ++row) {
                const Note &note = noteOf(order.at(row));
                // A row with the same shipper as the previous one must not be older; a new shipper
                // must not have appeared before, so each shipper's rows are contiguous.
                if (row > 0 && noteOf(order.at(row - 1)).shipper == note.shipper) {
                    QVERIFY(noteOf(order.at(row - 1)).date <= note.date);
                } else {
                    QVERIFY(!shippers.contains(note.shipper));
                    shippers << note.shipper;
                }
            }
            QCOMPARE(rs->position(), 0);
            QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), listed().first());
            QCOMPARE(shownLines(), linesOf(noteOf(listed().first())));
        } else {
            // With no rows the header and the grid are cleared.
            QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), QString());
            QCOMPARE(shownLines(), QStringList());
        }
        QCOMPARE(tablesDump(), before);
    }

    void periodRefused()
    {
        open();
        QVERIFY(window());
        window()->setPeriod(QDate(2025, 2, 1), QDate(2025, 1, 31));
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        QCOMPARE(m_prompter->lastMessage(), u"起始日期不能晚于截止日期，请核对。"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        // The refused search leaves the loaded list untouched.
        QCOMPARE(window()->list()->recordCount(), int(m_notes.size()));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
        // The statistics refuse the same period, before any question.
        window()->setPeriod(QDate(2025, 1, 1), QDate(2025, 1, 31));
        // A valid search first, so that Cmdprint is enabled and its own check can be reached.
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        window()->setPeriod(QDate(2025, 2, 1), QDate(2025, 1, 31));
        const qsizetype shown = m_prompter->messages().size();
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        // Exactly one new message, the period error, so no yes/no question came before it.
        QCOMPARE(m_prompter->messages().size(), shown + 1);
        QCOMPARE(m_prompter->lastMessage(), u"起始日期不能晚于截止日期，请核对。"_s);
    }

    void clearEmptiesTheFiveBoxes()
    {
        open();
        QVERIFY(window());
        setFilters({ u"H1"_s, u"FP01"_s, u"东方公司"_s, u"中远"_s, u"HANS GMBH"_s });
        window()->setPeriod(QDate(2025, 3, 1), QDate(2025, 4, 1));
        // Command1 empties the five boxes but keeps the period.
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        for (const QString &name : { u"Combo2"_s, u"Combo3"_s, u"Combo4"_s, u"Combo5"_s, u"Combo6"_s })
            QCOMPARE(box(name)->currentText(), QString());
        QCOMPARE(window()->periodFrom(), QDate(2025, 3, 1));
        QCOMPARE(window()->periodTo(), QDate(2025, 4, 1));
    }

    // The lines follow the current note; the keys move between the locked boxes.
    void linesFollowAndKeys()
    {
        open();
        QVERIFY(window());
        const QString before = tablesDump();
        Recordset *rs = window()->list();
        // At load, row i is note i, so a row index picks the matching Note.
        for (const int row : { 1, 2, 10 }) {
            QVERIFY(rs->moveTo(row));
            QCOMPARE(shownLines(), linesOf(m_notes.at(row)));
            QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), m_notes.at(row).number);
        }
        // Note index 10 has 3 lines: 10%3==1 gives two invoices, and 10%5==0 adds a hand-typed
        // line.
        QCOMPARE(window()->lineRecordset()->recordCount(), int(m_notes.at(10).invoices.size()));
        // Typing in the grid adds no line.
        window()->lines()->setFocus();
        QTest::keyClicks(window()->lines(), u"X"_s);
        QTest::keyClick(window()->lines(), Qt::Key_Return);
        QCOMPARE(window()->lineRecordset()->recordCount(), int(m_notes.at(10).invoices.size()));

        auto *text0 = WindowDriver::get<QLineEdit>(m_window, u"Text(0)"_s);
        auto *tabs = WindowDriver::get<QTabWidget>(m_window, u"SSTab1"_s);
        text0->setFocus();
        QTest::keyClick(text0, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"Text(1)"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // over the locked lists
        QCOMPARE(QApplication::focusWidget()->objectName(), u"Text(3)"_s);
        text0->setFocus();
        // Up from the first box wraps to the last one, Text(21), which lives on the second tab, so
        // that tab is shown.
        QTest::keyClick(text0, Qt::Key_Up); // round to the last box, on the second page
        QCOMPARE(QApplication::focusWidget()->objectName(), u"Text(21)"_s);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(tablesDump(), before);
    }

    void statistics_data()
    {
        QTest::addColumn<bool>("byShipper");
        QTest::addColumn<QString>("groupColumn");
        QTest::addColumn<QString>("otherColumn");
        QTest::newRow("by shipper") << true << u"tygs"_s << u"cygs"_s;
        QTest::newRow("by carrier") << false << u"cygs"_s << u"tygs"_s;
    }

    void statistics()
    {
        QFETCH(bool, byShipper);
        QFETCH(QString, groupColumn);
        QFETCH(QString, otherColumn);
        open();
        QVERIFY(window());
        const QString before = tablesDump();
        const QDate from(2025, 1, 1);
        const QDate to(2026, 6, 30);
        window()->setPeriod(from, to);
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        const QStringList found = listed();
        // Boxes changed after 查询: the statistics follow them, the list keeps its selection.
        box(u"Combo6"_s)->setEditText(u" HANS GMBH "_s);
        const ReportDocument document = printStatistics(byShipper);
        QCOMPARE(m_prompter->lastMessage(), u"是否按订舱公司汇总？否则，按船务公司汇总。"_s);
        QCOMPARE(m_prompter->last()->style, 68);
        QCOMPARE(document.caption, u"订舱费用情况统计表"_s);
        QCOMPARE(itemTexts(document, u"Title"_s).value(0), u"订舱费用情况统计表"_s);
        QCOMPARE(itemTexts(document, u"L_QsRq"_s).value(0), u"2025-01-01"_s);
        QCOMPARE(itemTexts(document, u"L_JzRq"_s).value(0), u"2026-06-30"_s);
        QCOMPARE(itemTexts(document, u"FooterCaption"_s).value(0),
            byShipper ? u"托运公司本期总计"_s : u"承运公司本期总计"_s);
        QCOMPARE(itemTexts(document, u"H6"_s).value(0), byShipper ? u"船务公司名称"_s : u"托运公司名称"_s);

        // Groups and contract subtotals against SQL: one group per company, one per contract in it
        // (also where the contracts alternate by date, and for notes without a contract).
        const QString where = u" from cy_dcd_djb_h where djrq >= ? and djrq < ? and shr = ?"_s;
        const QVariantList values { from, to.addDays(1), u"HANS GMBH"_s };
        QStringList groups;
        QStringList groupTotals;
        QStringList contracts;
        QStringList subtotals;
        {
            QSqlQuery q(m_db->database().sql());
            // Company totals from SQL, formatted as the report prints them.
            QVERIFY(Sql::exec(q, u"select "_s + groupColumn + u", sum(fyzj)"_s + where + u" group by "_s + groupColumn
                    + u" order by "_s + groupColumn, values));
            while (q.next()) {
                groups << Sql::text(q.value(0));
                groupTotals << money(q.value(1).toDouble());
            }
        }
        {
            QSqlQuery q(m_db->database().sql());
            // One row per company and contract inside it, NULL contracts forming their own group,
            // ordered as the report groups them.
            QVERIFY(Sql::exec(q, u"select htbh, sum(fyzj)"_s + where + u" group by "_s + groupColumn + u", htbh order by "_s
                    + groupColumn + u", htbh"_s, values));
            while (q.next()) {
                contracts << Sql::text(q.value(0));
                subtotals << money(q.value(1).toDouble());
            }
        }
        QVERIFY(groups.size() > 1);
        // Note index 21 (21%4==1 gives HANS GMBH, 21%7==0 gives no contract) lies in the period.
        QVERIFY(contracts.contains(QString())); // a note without a contract
        QCOMPARE(itemTexts(document, u"GroupName"_s), groups);
        QCOMPARE(itemTexts(document, u"TotalFyzj"_s), groupTotals);
        // A note without a contract prints its group with an empty number.
        QCOMPARE(itemTexts(document, u"ContractCaption"_s).size(), contracts.size());
        // filter(u"H") drops the empty contract, which prints a caption but no htbh item.
        QCOMPARE(itemTexts(document, u"htbh"_s), QStringList(contracts).filter(u"H"_s));
        QCOMPARE(itemTexts(document, u"SumFyzj"_s), subtotals);
        const QStringList printed = itemTexts(document, u"dcdh"_s);
        // One dcdh item per HANS GMBH note in the period.
        QCOMPARE(printed.size(), int(expected({ {}, {}, {}, {}, u"HANS GMBH"_s }, from, to).size()));
        for (const QString &number : printed)
            QCOMPARE(itemTexts(document, u"Other"_s).at(printed.indexOf(number)),
                byShipper ? noteOf(number).carrier : noteOf(number).shipper);
        Q_UNUSED(otherColumn);

        // After the preview: the list of the last 查询 read again, its first note current.
        QCOMPARE(listed(), found);
        QCOMPARE(window()->list()->position(), 0);
        QCOMPARE(tablesDump(), before);
    }

    // A shipper whose contracts alternate by date prints one group per contract.
    void oneGroupPerContract()
    {
        open();
        QVERIFY(window());
        window()->setPeriod(QDate(2025, 1, 1), QDate(2026, 12, 31));
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        box(u"Combo4"_s)->setEditText(u"东方公司"_s);
        const ReportDocument document = printStatistics(true);
        QStringList contracts;
        // 东方公司 owns the notes with i%3==0, giving H0–H4 and NULL (at 0, 21, 42), six values in
        // all.
        for (const Note &n : std::as_const(m_notes)) {
            if (n.shipper == u"东方公司" && !contracts.contains(n.contract))
                contracts << n.contract;
        }
        // Their notes are not consecutive by date ...
        QVERIFY(contracts.size() > 3);
        // ... and still each contract is one group.
        QCOMPARE(itemTexts(document, u"ContractCaption"_s).size(), contracts.size());
        QStringList groups = itemTexts(document, u"htbh"_s);
        groups.sort();
        // The NULL contract has a caption but no htbh item, so it is dropped before comparing.
        contracts.removeAll(QString());
        contracts.sort();
        QCOMPARE(groups, contracts);
        QCOMPARE(itemTexts(document, u"GroupName"_s), QStringList { u"东方公司"_s });
    }

    void statisticsExport_data()
    {
        QTest::addColumn<bool>("byShipper");
        QTest::newRow("by shipper, with the export tool") << true;
        QTest::newRow("by carrier, without") << false;
    }

    void statisticsExport()
    {
        QFETCH(bool, byShipper);
        open();
        QVERIFY(window());
        window()->setPeriod(QDate(2025, 1, 1), QDate(2025, 12, 31));
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        bool tool = false;
        ReportXlsResult result = ReportXlsResult::Failed;
        printStatistics(byShipper, [&](ReportWindow *preview) {
            tool = preview->hasExcelTool();
            // Only the by-shipper preview offers the export tool; otherwise nothing is exported.
            if (!tool)
                return;
            result = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"booking"_s);
        });
        QCOMPARE(tool, byShipper);
        if (!byShipper)
            return;
        QCOMPARE(result, ReportXlsResult::Written);
        // The workbook must hold the titles, a subtotal caption, a consignee and the first note's
        // number.
        const QStringList cells = workbookCells(folder.filePath(u"booking.xls"_s));
        for (const QString &text :
            { u"订舱费用情况统计表"_s, u"托运公司本期总计"_s, u"合同小计"_s, u"O'NEIL LTD"_s, m_notes.first().number })
            QVERIFY2(cells.contains(text), qPrintable(text));
    }

    // 打印 gives what the booking-note window prints for that note in the APL booking order,
    // whatever the carrier; with no note the layout opens without data.
    void printsTheCurrentNote()
    {
        open();
        QVERIFY(window());
        // Index 30: 30%6==0 shows SO-30, and 30%5==0 adds a hand-typed line to its one invoice, so
        // it has two lines.
        const int row = 30; // a changed shown number, a line typed by hand
        QVERIFY(window()->list()->moveTo(row));
        const ReportDocument fromQuery
            = ReportCapture::captured([this] { QVERIFY(WindowDriver::click(m_window, u"CmdPRINT2"_s)); });
        QCOMPARE(fromQuery.layoutName.toLower(), u"cy_dcd_dj_rpt"_s);
        QCOMPARE(itemTexts(fromQuery, u"madol"_s).size(), m_notes.at(row).invoices.size());
        QCOMPARE(itemTexts(fromQuery, u"cw_dcdh"_s).value(0), m_notes.at(row).shown);

        // Opens the booking-note window, selects the APL layout and moves to the same note, so
        // that both prints can be compared item by item.
        QPointer<QWidget> booking = WindowRegistry::instance().show(u"CY_Dcd_Rpt"_s);
        QVERIFY(booking);
        QVERIFY(WindowDriver::type(booking, u"Combo2"_s, u"APL订舱单"_s));
        auto *form = qobject_cast<CY_Dcd_Rpt *>(booking.data());
        QVERIFY(form && form->recordset()->find(u"dcdh"_s, m_notes.at(row).number));
        const ReportDocument fromWindow
            = ReportCapture::captured([booking] { QVERIFY(WindowDriver::click(booking, u"Cmdprint"_s)); });
        // Closed before comparing, so it does not outlive the test.
        delete booking;
        QCOMPARE(fromQuery.dump(), fromWindow.dump());

        // A period with no notes, so no note is current.
        window()->setPeriod(QDate(2020, 1, 1), QDate(2020, 1, 2));
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        const ReportDocument empty
            = ReportCapture::captured([this] { QVERIFY(WindowDriver::click(m_window, u"CmdPRINT2"_s)); });
        // The layout still gives one page, with no line items and no message.
        QCOMPARE(empty.pages.size(), 1);
        QCOMPARE(itemTexts(empty, u"madol"_s), QStringList());
        QCOMPARE(m_prompter->messages().size(), 0);
    }
};

// Generates main(), which runs every private slot as a test.
QTEST_MAIN(tst_YY_DcD_CxTj)
#include "tst_yy_dcd_cxtj.moc"
