/*
 * Drives the CY_Dcd_Rpt window on a real test database, once per backend row. Each test calls
 * open() to seed companies, a carrier, invoice sheets and one stored note, then show() to open the
 * window by its registered name. The tests then press its buttons, pick or type into its combos
 * and edit its grid. Results are checked in three places: the window's header and line recordsets,
 * the row counts read back through Sql::scalar, and the messages and styles recorded by the
 * ScriptedPrompter that init() installs. cleanup() tears down the window, prompter and database
 * after every test.
 */
#include "booking/bookingwindows.h"
#include "booking/cy_dcd_rpt.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the key a new note is expected to get: "DC", then the current year and month as yyMM,
// then the serial padded with zeros to five digits. For example, serial 10 ends in 00010.
QString thisMonth(qint64 serial)
{
    // arg pads to a minimum width and never truncates, so serial 100000 keeps all six digits
    // instead of wrapping.
    return u"DC"_s + QDate::currentDate().toString(u"yyMM"_s) + u"%1"_s.arg(serial, 5, 10, QLatin1Char('0'));
}

// A QString-typed QVariant with no value, so a bound parameter stores SQL NULL rather than an
// empty string.
const QVariant s_null = QVariant(QMetaType(QMetaType::QString));
// The same kind of NULL for numeric columns, used to test how the import sums lines with missing
// values.
const QVariant s_nullNumber = QVariant(QMetaType(QMetaType::Double));

} // namespace

// The booking-note window as the main window opens it, on a real database: numbering, the picks
// and the invoice import, OK, Cancel and Delete of header and lines together, the leave checks.
class tst_CY_Dcd_Rpt : public QObject
{
    Q_OBJECT

private:
    // Set up by open() and released by cleanup(); every count() and seed insert goes through it.
    std::unique_ptr<TestDatabase> m_db;
    // Installed by init(); it records each message with its style and returns the answers queued
    // by answer().
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // QPointer, so a window that has already been destroyed reads as null instead of dangling when
    // cleanup() runs.
    QPointer<RecordForm> m_window;

    // Null until show() has opened the window, so helpers that dereference it must run after
    // show().
    CY_Dcd_Rpt *window() const { return qobject_cast<CY_Dcd_Rpt *>(m_window.data()); }
    Recordset *lineSet() const { return window()->lineRecordset(); }
    // OK is enabled only while a note is being added or edited, so a disabled OK after a click
    // means the save went through.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    // Two own companies (one without invoices), a carrier, and the sheets: FP1 with goods lines
    // naming two contracts (a quote in its marks, NULL ports, package unit and weights), FP2
    // without goods lines, FP3 booked on a stored note, FP5 with one line, FP9 lines without a
    // sheet header.
    void open()
    {
        // A QVERIFY failure inside a helper only returns from that helper, so the test has to
        // check currentTestFailed itself before seeding.
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        // The first company has padded English fields that the pick test expects trimmed. The
        // second company has no sheets at all, which is what companyWithoutInvoicesAndGuard relies
        // on.
        QVERIFY(m_db->exec(u"insert into sys_gsmc (gsmc, e_gsmc, e_gsdz, gsdz, gs_phone, gs_fax) values "
                           "(?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?)"_s,
            { u"东方公司"_s, u" EAST CO "_s, u" 1 EAST RD "_s, u"上海 "_s, u" 021-1"_s, u"021-2 "_s,
                u"西方公司"_s, u"WEST CO"_s, u""_s, u""_s, u""_s, u""_s }));
        // The carrier's padded fields let picksImportAndOk check that the cygs_ header fields are
        // trimmed.
        QVERIFY(m_db->exec(u"insert into sys_cwgs (gsmc, ywmc, dizhi, phone, fax, logo, lxr) values "
                           "(?, ?, ?, ?, ?, ?, ?)"_s,
            { u"中远"_s, u" COSCO "_s, u" 大连路 "_s, u"1 "_s, u" 2"_s, u"/logo.png "_s, u" 王"_s }));
        // FP1 has NULL ports and a NULL b_zdw, and apostrophes in khmc and madol. The import must
        // therefore cope with both NULLs and quotes.
        QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, gsmc, htbh, zygk, mdgk, hyd, zyqx, khmc, khdz, phone, "
                           "fax, ship_name, madol, cpmc, b_zdw) values "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { u"FP1"_s, u"东方公司"_s, u"H1"_s, s_null, s_null, s_null, u"BEFORE END OF MAY"_s,
                u"O'NEIL LTD"_s, u"1 HIGH ST"_s, u"555-1"_s, u"555-2"_s, u"MV SEA"_s, u"NO'1 MARKS"_s,
                u"画框"_s, s_null }));
        // FP2, FP3 and FP5 share the same ports and unit. Each has its own contract number.
        for (const auto &[invoice, contract] : { std::pair { u"FP2"_s, u"H2"_s }, { u"FP3"_s, u"H3"_s },
                 { u"FP5"_s, u"H5"_s } }) {
            QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, gsmc, htbh, zygk, mdgk, hyd, b_zdw) "
                               "values (?, ?, ?, ?, ?, ?, ?)"_s,
                { invoice, u"东方公司"_s, contract, u"上海"_s, u"汉堡"_s, u"宁波"_s, u"CTNS"_s }));
        }
        const QString line
            = u"insert into yy_mxb_b (fpbh, xh, htbh, zmz, hjtj, jianshu) values (?, ?, ?, ?, ?, ?)"_s;
        // The two HB lines of FP1 sum to zmz 10.5 + 4.5 = 15. hjtj is 1.25 + NULL = 1.25 and
        // jianshu is 3 + NULL = 3; the pick test expects NULL to count as 0.
        QVERIFY(m_db->exec(line, { u"FP1"_s, 1, u"HB"_s, 10.5, 1.25, 3 }));
        // Contract HA has only this line, so its imported zmz is NULL taken as 0.
        QVERIFY(m_db->exec(line, { u"FP1"_s, 2, u"HA"_s, s_nullNumber, 2.0, 4 }));
        QVERIFY(m_db->exec(line, { u"FP1"_s, 3, u"HB"_s, 4.5, s_nullNumber, s_nullNumber }));
        QVERIFY(m_db->exec(line, { u"FP3"_s, 1, u"H3"_s, 1, 1, 1 }));
        QVERIFY(m_db->exec(line, { u"FP5"_s, 1, u"H5"_s, 1, 1, 1 }));
        // FP9 has lines but no sheet header, so it never appears in any company's chooser.
        QVERIFY(m_db->exec(line, { u"FP9"_s, 1, u"H9"_s, 1, 1, 1 }));
        // Books FP3 on a stored note, so FP3 is left out of the company's unbooked invoices until
        // that note is deleted.
        insertNote(u"DC250100001"_s, u"OLD-1"_s, QDate(2025, 1, 5), { u"FP3"_s });
    }

    // Writes a note header with shr STORED and htbh HS. It then adds one line per listed invoice,
    // numbering xh from 1 and setting cpmc to LINE1, LINE2 and so on. An empty list gives a header
    // without lines.
    void insertNote(const QString &key, const QString &shown, const QDate &date, const QStringList &invoices)
    {
        QVERIFY(m_db->exec(u"insert into cy_dcd_djb_h (dcdh, cw_dcdh, djrq, shr, htbh) values (?, ?, ?, ?, ?)"_s,
            { key, shown, date.startOfDay(), u"STORED"_s, u"HS"_s }));
        for (int i = 0; i < invoices.size(); ++i)
            QVERIFY(m_db->exec(u"insert into cy_dcd_djb_b (dcdh, xh, fpbh, htbh, cpmc) values (?, ?, ?, ?, ?)"_s,
                { key, i + 1, invoices.at(i), u"LH"_s, u"LINE%1"_s.arg(i + 1) }));
    }

    // Opens the window by the name that registerBookingWindows() registered in initTestCase.
    void show() { SettingsTestSupport::openWindow(m_window, u"CY_Dcd_Rpt"_s); }

    // Returns the first column of the first row as an int. The tests use it only with count(*)
    // statements.
    int count(const QString &statement, const QVariantList &values = {}) const
    {
        return Sql::scalar(m_db->database(), statement, values).toInt();
    }

    // setCurrentIndex alone does not emit activated, so the signal is emitted here by hand. Code
    // connected to activated then runs as it would for a user's pick. If the text is not in the
    // list, the test fails and the item is named.
    void pickCombo(int index, const QString &text)
    {
        QComboBox *box = window()->combo(index);
        QVERIFY(box);
        const int at = box->findText(text);
        QVERIFY2(at >= 0, qPrintable(text));
        box->setCurrentIndex(at);
        Q_EMIT box->activated(at);
    }

    // Lists the invoice combo's items in display order, so comparisons also check their sorting.
    QStringList chooser() const
    {
        QStringList items;
        QComboBox *box = window()->combo(CY_Dcd_Rpt::InvoiceCombo);
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    QVariant lineValue(int row, const QString &column) const
    {
        return lineSet()->valueAt(row, lineSet()->columnIndex(column));
    }

private Q_SLOTS:
    // Adds one global row per database backend, so every test runs against each one.
    // deleteRemovesNoteAndOffersInvoiceAgain reads that row back through QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        registerBookingWindows();
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void numbering_data()
    {
        // Each entry seeds one stored note as key, shown number and age in days, separated by "|".
        QTest::addColumn<QStringList>("keys"); // key|shown|days before today
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of the month") << QStringList() << thisMonth(1);
        // The serial after 00009 is 00010, so the next number is found by value, not by comparing
        // strings.
        QTest::newRow("after 00009") << QStringList { thisMonth(9) + u"|"_s + thisMonth(9) + u"|0"_s }
                                     << thisMonth(10);
        // A note dated 400 days back still counts, because its key carries this month.
        QTest::newRow("re-dated out of the month counts by its key")
            << QStringList { thisMonth(4) + u"|"_s + thisMonth(4) + u"|400"_s } << thisMonth(5);
        // A note dated today whose key belongs to another month does not count, so numbering
        // starts again at 1.
        QTest::newRow("re-dated into the month, key of another month")
            << QStringList { u"DC000100007|DC000100007|0"_s } << thisMonth(1);
        // The shown number cw_dcdh is ignored; the next number follows the key dcdh.
        QTest::newRow("edited shown number") << QStringList { thisMonth(3) + u"|MY-3|0"_s } << thisMonth(4);
        QTest::newRow("99999 -> 100000") << QStringList { thisMonth(99999) + u"|X|0"_s } << thisMonth(100000);
    }

    // After Add, both the shown box and number() must hold the expected key, and the date box must
    // show today as yyyy.MM.dd. OK then stores a header whose key and shown number both equal the
    // expected key.
    void numbering()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        open();
        for (const QString &k : std::as_const(keys)) {
            const QStringList p = k.split(u'|');
            // Negative addDays turns "days before today" into a past date.
            insertNote(p.at(0), p.at(1), QDate::currentDate().addDays(-p.at(2).toInt()), {});
        }
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text(22)"_s), expected);
        QCOMPARE(window()->number(), expected);
        QCOMPARE(WindowDriver::text(m_window, u"Text(1)"_s), QDate::currentDate().toString(u"yyyy.MM.dd"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_h where dcdh = ? and cw_dcdh = ?"_s, { expected, expected }), 1);
        // A note without lines has no row in the print view.
        QCOMPARE(count(u"select count(*) from cy_dcddj_rpt where dcdh = ?"_s, { expected }), 0);
    }

    // Company, invoices and carrier picked into a new note; OK stores header and lines together.
    void picksImportAndOk()
    {
        open();
        show();
        // OLD-1 is the only stored note after open(), so the window opens on it.
        QCOMPARE(WindowDriver::text(m_window, u"Text(22)"_s), u"OLD-1"_s); // stands on the newest note
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(CY_Dcd_Rpt::CompanyCombo, u"东方公司"_s);
        // FP3 is already booked and FP9 has no header, so the company's unbooked invoices are FP1,
        // FP2 and FP5.
        QCOMPARE(chooser(), (QStringList { u"FP1"_s, u"FP2"_s, u"FP5"_s }));
        Recordset *header = window()->recordset();
        // The tygs_ fields are trimmed copies of the padded e_gsmc, e_gsdz and gs_fax.
        QCOMPARE(header->value(u"tygs_emc"_s).toString(), u"EAST CO"_s);
        QCOMPARE(header->value(u"tygs_edz"_s).toString(), u"1 EAST RD"_s);
        QCOMPARE(header->value(u"tygs_fax"_s).toString(), u"021-2"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text(17)"_s), u"021-1"_s);

        // Importing FP1 shows no message. Its NULL ports become a single space in zhgk, mdgk and
        // Text(4), while hyd stays empty. The rest of the header is copied from the sheet header,
        // with khmc landing in shr.
        pickCombo(CY_Dcd_Rpt::InvoiceCombo, u"FP1"_s);
        QCOMPARE(m_prompter->messages().size(), 0);
        QCOMPARE(WindowDriver::text(m_window, u"Text(4)"_s), u" "_s);
        QCOMPARE(header->value(u"zhgk"_s).toString(), u" "_s);
        QCOMPARE(header->value(u"mdgk"_s).toString(), u" "_s);
        QCOMPARE(header->value(u"hyd"_s).toString(), QString());
        QCOMPARE(header->value(u"zyqx"_s).toString(), u"BEFORE END OF MAY"_s);
        QCOMPARE(header->value(u"shr"_s).toString(), u"O'NEIL LTD"_s);
        QCOMPARE(header->value(u"htbh"_s).toString(), u"H1"_s);
        QCOMPARE(header->value(u"ship_name"_s).toString(), u"MV SEA"_s);
        // Two contracts: two lines in the order of their first sheet line, sums with NULL as 0.
        QCOMPARE(lineSet()->recordCount(), 2);
        QCOMPARE(lineValue(0, u"htbh"_s).toString(), u"HB"_s);
        QCOMPARE(lineValue(0, u"zmz"_s).toDouble(), 15.0);
        QCOMPARE(lineValue(0, u"hjtj"_s).toDouble(), 1.25);
        QCOMPARE(lineValue(0, u"jianshu"_s).toDouble(), 3.0);
        QCOMPARE(lineValue(0, u"madol"_s).toString(), u"NO'1 MARKS"_s);
        QCOMPARE(lineValue(0, u"b_zdw"_s).toString(), u" "_s);
        QCOMPARE(lineValue(0, u"xh"_s).toInt(), 1);
        QCOMPARE(lineValue(1, u"htbh"_s).toString(), u"HA"_s);
        QCOMPARE(lineValue(1, u"zmz"_s).toDouble(), 0.0);
        QCOMPARE(lineValue(1, u"xh"_s).toInt(), 2);
        // An imported invoice leaves the chooser at once, before anything is stored.
        QCOMPARE(chooser(), (QStringList { u"FP2"_s, u"FP5"_s }));
        // The same invoice again imports nothing.
        window()->importInvoice(u"FP1"_s);
        QCOMPARE(m_prompter->messages().size(), 1);
        QVERIFY(m_prompter->lastMessage().contains(u"FP1"_s));
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(lineSet()->recordCount(), 2);
        // A line typed in the grid.
        QVERIFY(window()->lines()->commitText(2, CY_Dcd_Rpt::Gfh, u"CONT-1"_s));
        QCOMPARE(lineValue(2, u"xh"_s).toInt(), 3);
        QCOMPARE(lineValue(2, u"fpbh"_s).toString(), QString(u""_s));
        QCOMPARE(lineValue(2, u"zmz"_s).toDouble(), 0.0);
        QCOMPARE(lineValue(2, u"dcdh"_s).toString(), thisMonth(1));
        // Another invoice continues the numbers; a sheet without lines adds none.
        pickCombo(CY_Dcd_Rpt::InvoiceCombo, u"FP5"_s);
        QCOMPARE(lineSet()->recordCount(), 4);
        QCOMPARE(lineValue(3, u"xh"_s).toInt(), 4);
        pickCombo(CY_Dcd_Rpt::InvoiceCombo, u"FP2"_s);
        QCOMPARE(lineSet()->recordCount(), 4);
        QCOMPARE(header->value(u"htbh"_s).toString(), u"H2"_s);
        // The carrier's padded fields arrive trimmed in the cygs_ header fields.
        pickCombo(CY_Dcd_Rpt::CarrierCombo, u"中远"_s);
        QCOMPARE(header->value(u"cygs_emc"_s).toString(), u"COSCO"_s);
        QCOMPARE(header->value(u"cygs_logo"_s).toString(), u"/logo.png"_s);
        QCOMPARE(header->value(u"cygs_lxr"_s).toString(), u"王"_s);
        // Nothing is stored before OK.
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_b where dcdh = ?"_s, { thisMonth(1) }), 0);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // One OK writes the header with company and carrier and all four lines, including the two
        // from the grid and from FP5.
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_b where dcdh = ?"_s, { thisMonth(1) }), 4);
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_h where dcdh = ? and tygs = ? and cygs = ?"_s,
                     { thisMonth(1), u"东方公司"_s, u"中远"_s }),
            1);
        // The apostrophe in madol is stored unchanged, together with the summed zmz of 15.
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_b where madol = ? and zmz = 15"_s, { u"NO'1 MARKS"_s }), 1);
        // The chooser is rebuilt for the company: FP2 has no lines, so it is still unbooked.
        QCOMPARE(chooser(), (QStringList { u"FP2"_s }));
        // The view: one row per line, the header's contract and invoice.
        QCOMPARE(count(u"select count(*) from cy_dcddj_rpt where dcdh = ? and htbh = 'H2' and fpbh is null"_s,
                     { thisMonth(1) }),
            4);
    }

    void cancelLeavesTheStoredNote()
    {
        open();
        // A second stored note with two lines whose fpbh is empty, so it books none of the seeded
        // invoices.
        insertNote(u"DC250100002"_s, u"OLD-2"_s, QDate(2025, 1, 6), { QString(u""_s), QString(u""_s) });
        show();
        // Add, import, Cancel: nothing.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(CY_Dcd_Rpt::CompanyCombo, u"东方公司"_s);
        pickCombo(CY_Dcd_Rpt::InvoiceCombo, u"FP1"_s);
        // Cancelling a new note writes nothing, offers FP1 again and moves the window back to the
        // first note.
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QVERIFY(!editing());
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_h"_s), 2);
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_b where fpbh = 'FP1'"_s), 0);
        QVERIFY(chooser().contains(u"FP1"_s)); // rebuilt after Cancel
        QCOMPARE(WindowDriver::text(m_window, u"Text(22)"_s), u"OLD-1"_s); // the first note
        // Edit, import, grid edit, Delete key, Cancel: as stored.
        window()->recordset()->moveLast();
        QCOMPARE(lineSet()->recordCount(), 2);
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        pickCombo(CY_Dcd_Rpt::InvoiceCombo, u"FP1"_s);
        // The import adds FP1's two contract lines after the stored ones, so xh continues at 3.
        QCOMPARE(lineSet()->recordCount(), 4);
        QCOMPARE(lineValue(2, u"xh"_s).toInt(), 3);
        QVERIFY(window()->lines()->commitText(0, CY_Dcd_Rpt::Cpmc, u"CHANGED"_s));
        lineSet()->moveFirst();
        // The Delete key on the grid removes the current line, which moveFirst set to row 0.
        QVERIFY(WindowDriver::key(m_window, u"TDBGrid1"_s, Qt::Key_Delete));
        QCOMPARE(lineSet()->recordCount(), 3);
        // Cancel discards the import, the cpmc change and the deleted line. The stored lines and
        // both headers stay as they were.
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_b where dcdh = 'DC250100002'"_s), 2);
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_b where cpmc = 'CHANGED'"_s), 0);
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_h where shr = 'STORED'"_s), 2);
    }

    // A company and an invoice typed rather than picked are looked up as if picked, also when
    // written by a colleague after the lists were read: the note takes the company's data and the
    // invoice's lines, or OK refuses it with the box's message and stores nothing.
    void typedCompanyAndInvoiceFillOrAreRefused_data()
    {
        using L = HeaderLinesTestSupport::Leave;
        QTest::addColumn<QString>("company");
        // How focus leaves the typed box: by Enter, by Tab, or by staying until OK is clicked.
        QTest::addColumn<L>("companyLeave");
        QTest::addColumn<QString>("invoice"); // empty: none typed
        QTest::addColumn<L>("invoiceLeave");
        QTest::addColumn<QString>("message"); // empty: saved
        const QString company = u"PACIFIC RIM TRADING AND SHIPPING CO LTD"_s;
        const QString invoice = u"PR-2026-00001"_s;
        // The company and invoice are inserted only after show(), so they are missing from the
        // lists the window read. They can only be found by looking them up at the time they are
        // typed.
        QTest::newRow("exact, Enter") << company << L::Enter << invoice << L::Enter << QString();
        QTest::newRow("lower case, Tab")
            << company.toLower() << L::Tab << invoice.toLower() << L::Tab << QString();
        // Leading and trailing blanks must not stop the lookup.
        QTest::newRow("blanks, at OK")
            << u"  "_s + company + u" "_s << L::Tab << u" "_s + invoice + u"  "_s << L::Stay << QString();
        QTest::newRow("company only, at OK")
            << company.toLower() << L::Stay << QString() << L::Stay << QString();
        QTest::newRow("unknown company, at OK") << u"PACIFIC RIM"_s << L::Stay << QString() << L::Stay
                                                << u"托运公司 PACIFIC RIM 不存在，请从列表中选择。"_s;
        // An unknown company is refused at OK even when Enter was pressed to leave its box.
        QTest::newRow("unknown company, Enter") << u"PACIFIC RIM"_s << L::Enter << QString() << L::Stay
                                                << u"托运公司 PACIFIC RIM 不存在，请从列表中选择。"_s;
        QTest::newRow("unknown invoice, Enter") << company << L::Tab << u"PR-9"_s << L::Enter
                                                << u"发票 PR-9 不是此公司要订舱的发票，请从列表中选择。"_s;
        // FP1 belongs to the other company, so its lower-case form is refused for this company.
        QTest::newRow("another company's invoice") << company << L::Tab << u"fp1"_s << L::Stay
                                                   << u"发票 fp1 不是此公司要订舱的发票，请从列表中选择。"_s;
    }

    void typedCompanyAndInvoiceFillOrAreRefused()
    {
        using namespace HeaderLinesTestSupport;
        QFETCH(QString, company);
        QFETCH(Leave, companyLeave);
        QFETCH(QString, invoice);
        QFETCH(Leave, invoiceLeave);
        QFETCH(QString, message);
        open();
        show();
        // The leave keys are sent to the active window, so the test waits until the window is
        // active.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // Written by a colleague once the window has read its lists.
        QVERIFY(m_db->exec(u"insert into sys_gsmc (gsmc, e_gsmc, gsdz) values (?, ?, ?)"_s,
            { u"PACIFIC RIM TRADING AND SHIPPING CO LTD"_s, u" PACIFIC RIM "_s,
                u"No. 88 Harbour Avenue, Qingdao"_s }));
        QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, gsmc, htbh, khmc, b_zdw) values (?, ?, ?, ?, ?)"_s,
            { u"PR-2026-00001"_s, u"PACIFIC RIM TRADING AND SHIPPING CO LTD"_s, u"HP1"_s,
                u"NORDIC HOME FURNISHINGS IMPORT AB"_s, u"CTNS"_s }));
        QVERIFY(m_db->exec(
            u"insert into yy_mxb_b (fpbh, xh, htbh, zmz, hjtj, jianshu) values (?, ?, ?, ?, ?, ?)"_s,
            { u"PR-2026-00001"_s, 1, u"HP1"_s, 1200, 3.5, 120 }));
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // The key is taken before OK so the refused cases can check that nothing was stored under
        // it.
        const QString number = window()->number();
        QVERIFY(typeCombo(window(), CY_Dcd_Rpt::CompanyCombo, company, companyLeave));
        if (!invoice.isEmpty())
            QVERIFY(typeCombo(window(), CY_Dcd_Rpt::InvoiceCombo, invoice, invoiceLeave));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        if (!message.isEmpty()) {
            QVERIFY(editing());
            QCOMPARE(m_prompter->lastMessage(), message);
            QCOMPARE(m_prompter->last()->style, 16);
            QCOMPARE(count(u"select count(*) from cy_dcd_djb_h where dcdh = ?"_s, { number }), 0);
            QCOMPARE(count(u"select count(*) from cy_dcd_djb_b where dcdh = ?"_s, { number }), 0);
            // The window will not close while a note is being edited (see keysAndClose), so a
            // refused case cancels before ending.
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
            return;
        }
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // The column name is pasted into the SQL text. Only the literal names below are passed in.
        const auto stored = [this, number](const QString &column) {
            return Sql::scalar(
                m_db->database(), u"select "_s + column + u" from cy_dcd_djb_h where dcdh = ?"_s, { number })
                .toString();
        };
        // The stored company is the database's spelling, whatever case or blanks were typed. Its
        // English name arrives trimmed.
        QCOMPARE(stored(u"tygs"_s), u"PACIFIC RIM TRADING AND SHIPPING CO LTD"_s);
        QCOMPARE(stored(u"tygs_emc"_s), u"PACIFIC RIM"_s);
        QCOMPARE(stored(u"tygs_dz"_s), u"No. 88 Harbour Avenue, Qingdao"_s);
        const bool withInvoice = !invoice.isEmpty();
        // Without an invoice, shr and htbh stay empty and no line is stored. With one, both come
        // from the sheet and its single line is stored.
        QCOMPARE(stored(u"shr"_s), withInvoice ? u"NORDIC HOME FURNISHINGS IMPORT AB"_s : QString());
        QCOMPARE(stored(u"htbh"_s), withInvoice ? u"HP1"_s : QString());
        QCOMPARE(
            count(
                u"select count(*) from cy_dcd_djb_b where dcdh = ? and fpbh = 'PR-2026-00001' and jianshu = 120"_s,
                { number }),
            withInvoice ? 1 : 0);
    }

    // A company without unbooked invoices keeps the note as typed; the chooser's guard.
    void companyWithoutInvoicesAndGuard()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Tabbing from the date box lands in the chooser, which sends the operator to the company.
        WindowDriver::find(m_window, u"Text(1)"_s)->setFocus();
        QVERIFY(WindowDriver::key(m_window, u"Text(1)"_s, Qt::Key_Tab));
        QTRY_COMPARE(WindowDriver::focusName(), u"Combo1(0)"_s);
        QCOMPARE(m_prompter->lastMessage(), u"请先选择派车公司"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        m_prompter->clear();
        pickCombo(CY_Dcd_Rpt::CompanyCombo, u"东方公司"_s);
        WindowDriver::type(m_window, u"Text(7)"_s, u"TRUCK"_s);
        // The second company has no unbooked invoices, so its pick is refused. The combo returns
        // to the first company, the text typed in Text(7) is kept, and the chooser keeps the first
        // company's invoices.
        pickCombo(CY_Dcd_Rpt::CompanyCombo, u"西方公司"_s);
        QCOMPARE(m_prompter->lastMessage(), u"此公司没有要订舱的新发票，不能订舱！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        QVERIFY(editing());
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), u"东方公司"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text(7)"_s), u"TRUCK"_s);
        QCOMPARE(chooser(), (QStringList { u"FP1"_s, u"FP2"_s, u"FP5"_s }));
    }

    // Two notes import one invoice: the first OK saves, the second is refused and stays in Editing.
    void invoiceBookedMeanwhileRefusedAtOk()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(CY_Dcd_Rpt::CompanyCombo, u"东方公司"_s);
        pickCombo(CY_Dcd_Rpt::InvoiceCombo, u"FP5"_s);
        // Books FP5 on another stored note between the import and OK.
        insertNote(u"DC250100003"_s, u"OTHER"_s, QDate(2025, 1, 7), { u"FP5"_s });
        // OK re-checks the invoice against the database. It refuses with a message naming FP5,
        // stores nothing, and keeps the imported line in the grid.
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QVERIFY(m_prompter->lastMessage().contains(u"FP5"_s));
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_h where dcdh = ?"_s, { thisMonth(1) }), 0);
        QCOMPARE(lineSet()->recordCount(), 1);
    }

    void deleteRemovesNoteAndOffersInvoiceAgain()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(CY_Dcd_Rpt::CompanyCombo, u"东方公司"_s);
        // FP3 is booked on OLD-1, so it is not offered.
        QVERIFY(!chooser().contains(u"FP3"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        // A delete the database refuses is reported; the note stays.
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        if (backend == TestDatabase::Backend::Postgres) {
            QVERIFY(m_db->exec(u"create function refuse_delete() returns trigger language plpgsql as "
                               "$$ begin raise exception 'delete refused'; end $$"_s));
            QVERIFY(m_db->exec(u"create trigger refuse_delete before delete on cy_dcd_djb_h "
                               "for each row execute function refuse_delete()"_s));
        } else {
            QVERIFY(m_db->exec(u"create trigger refuse_delete before delete on cy_dcd_djb_h "
                               "begin select raise(abort, 'delete refused'); end"_s));
        }
        // Queues Yes for the confirmation prompt that Delete shows first.
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        // The first message is the confirmation, with style 68. The last one carries the
        // database's error text.
        QCOMPARE(m_prompter->messages().first().text, u"是否删除当前记录?"_s);
        QCOMPARE(m_prompter->messages().first().style, 68);
        QVERIFY(m_prompter->lastMessage().contains(u"delete refused"_s));
        // FP3's line is still stored, so the refused header delete also left the note's lines in
        // place.
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_b where fpbh = 'FP3'"_s), 1);
        // Postgres needs the table named in DROP TRIGGER; the other backend does not accept it.
        QVERIFY(m_db->exec(u"drop trigger refuse_delete"_s
            + (backend == TestDatabase::Backend::Postgres ? u" on cy_dcd_djb_h"_s : QString())));
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_b"_s), 0);
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_h"_s), 0);
        // With no note Edit and Delete do nothing.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(!editing());
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(CY_Dcd_Rpt::CompanyCombo, u"东方公司"_s);
        // Deleting the note frees FP3, so the chooser offers it again.
        QVERIFY(chooser().contains(u"FP3"_s));
    }

    void leaveChecks_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The text expected in the box after focus leaves it; an empty message means no refusal.
        QTest::addColumn<QString>("left");
        const QString date = u"日期输入有误，请重新核对！"_s;
        // The deadline box accepts an empty text or a date and refuses words with the date
        // message, leaving the typed text in place.
        QTest::newRow("deadline in words") << u"Text(20)"_s << u"BEFORE END OF MAY"_s << date
                                           << u"BEFORE END OF MAY"_s;
        QTest::newRow("deadline empty") << u"Text(20)"_s << QString() << QString() << QString();
        QTest::newRow("deadline a date") << u"Text(20)"_s << u"2026.05.31"_s << QString() << u"2026.05.31"_s;
        QTest::newRow("booking date in words") << u"Text(1)"_s << u"MAY"_s << date << u"MAY"_s;
        // A number with a unit is refused with the number message and the box is cleared. A plain
        // number stays.
        QTest::newRow("charges with a unit") << u"Text(21)"_s << u"120元"_s << u"数值输入有误，请重新核对！"_s
                                             << QString();
        QTest::newRow("charges a number") << u"Text(21)"_s << u"120"_s << QString() << u"120"_s;
    }

    void leaveChecks()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, left);
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        auto *edit = WindowDriver::get<QLineEdit>(m_window, box);
        QVERIFY(edit);
        // Text(21) sits on the second tab and the other boxes on the first. The tab is switched so
        // the box can take focus.
        qobject_cast<QTabWidget *>(WindowDriver::find(m_window, u"SSTab1"_s))
            ->setCurrentIndex(box == u"Text(21)" ? 1 : 0);
        edit->setFocus();
        edit->setText(typed);
        // Moving focus to another box on the same tab is what triggers the leave check.
        WindowDriver::find(m_window, box == u"Text(21)" ? u"Text(11)"_s : u"Text(22)"_s)->setFocus();
        QCOMPARE(m_prompter->lastMessage(), message);
        if (!message.isEmpty()) {
            QCOMPARE(m_prompter->last()->style, 16);
            // After a refusal, focus returns to the box that was refused; QTRY waits for that
            // deferred change.
            QTRY_COMPARE(WindowDriver::focusName(), box);
        }
        QCOMPARE(edit->text(), left);
    }

    // Enter moves on from a box of several lines; Up and Down pass the hidden key; no close while
    // Editing.
    void keysAndClose()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        auto *consignee = WindowDriver::get<QPlainTextEdit>(m_window, u"Text(3)"_s);
        consignee->setFocus();
        // Return in the multi-line consignee box moves focus on and inserts no line break.
        QVERIFY(WindowDriver::key(m_window, u"Text(3)"_s, Qt::Key_Return));
        QVERIFY(!consignee->toPlainText().contains(u'\n'));
        QVERIFY(WindowDriver::focusName() != u"Text(3)"_s);
        WindowDriver::find(m_window, u"Text(1)"_s)->setFocus();
        // Up from the date box goes to Text(26) and switches to the second tab. Down goes back to
        // the date box.
        QVERIFY(WindowDriver::key(m_window, u"Text(1)"_s, Qt::Key_Up));
        QCOMPARE(WindowDriver::focusName(), u"Text(26)"_s);
        QCOMPARE(qobject_cast<QTabWidget *>(WindowDriver::find(m_window, u"SSTab1"_s))->currentIndex(), 1);
        QVERIFY(WindowDriver::key(m_window, u"Text(26)"_s, Qt::Key_Down));
        QCOMPARE(WindowDriver::focusName(), u"Text(1)"_s);
        // close() returns false while a note is being edited; Cancel ends editing so cleanup can
        // close the window.
        QVERIFY(!m_window->close());
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
    }

    // Two windows on two connections add a note at once: two numbers, each with its lines.
    void twoConnectionsAddAtOnce()
    {
        open();
        QString error;
        // A second connection to the same test database, so the two windows save in separate
        // sessions.
        Database second = m_db->openAnother(&error);
        QVERIFY2(second.isValid(), qPrintable(error));
        // Created directly instead of through the registry, so it can be pointed at the second
        // connection before load().
        auto *other = new CY_Dcd_Rpt;
        other->recordset()->setDatabase(second);
        other->load();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        other->addRecord();
        // Neither note is stored yet, so both windows propose the same key.
        QCOMPARE(other->number(), window()->number());
        QVERIFY(window()->lines()->commitText(0, CY_Dcd_Rpt::Cpmc, u"MINE"_s));
        QVERIFY(other->lines()->commitText(0, CY_Dcd_Rpt::Cpmc, u"THEIRS"_s));
        // The other window saves first and takes the first serial.
        QVERIFY(other->saveRecord());
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // OK then gives this note the next serial and reports the new number in a message. Its
        // line follows the header to that key, and the shown number is updated to match.
        QVERIFY(m_prompter->lastMessage().contains(thisMonth(2)));
        QCOMPARE(Sql::scalar(m_db->database(), u"select dcdh from cy_dcd_djb_b where cpmc = 'THEIRS'"_s).toString(),
            thisMonth(1));
        QCOMPARE(Sql::scalar(m_db->database(), u"select dcdh from cy_dcd_djb_b where cpmc = 'MINE'"_s).toString(),
            thisMonth(2));
        QCOMPARE(count(u"select count(*) from cy_dcd_djb_h where dcdh = ? and cw_dcdh = ?"_s,
                     { thisMonth(2), thisMonth(2) }),
            1);
        // The other window has no parent, so the test deletes it itself before closing the second
        // connection.
        delete other;
        second.close();
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_CY_Dcd_Rpt)
#include "tst_cy_dcd_rpt.moc"
