/*
 * Drives the YY_WXHT export contract window on a live test database, once for each backend row, by
 * clicking its buttons, picking from its combos and typing into its line grid. Each test first
 * calls open() to seed customers, commodities, per-customer price lines and one company row, and
 * then show() to open the window. A scripted prompter records every message and supplies the
 * answers to confirmations. Results are checked both on the widgets and with direct Sql queries on
 * the stored header, line and related tables. The later tests open a second connection or a second
 * thread that saves under the same monthly contract number at the same time, and check how the
 * window moves to the next free number.
 */
#include "contracts/contractwindows.h"
#include "contracts/yy_wxht.h"
#include "platform/db/documentnumber.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QDateEdit>
#include <QTest>

#include <cmath>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Builds the contract number the window should propose: "X", the two-digit year and month, and the
// serial zero-padded to five digits. For example, serial 1 in March 2024 gives X240300001, which
// is the same form insertContract uses.
QString thisMonth(int serial)
{
    return u"X"_s + QDate::currentDate().toString(u"yyMM"_s) + u"%1"_s.arg(serial, 5, 10, QLatin1Char('0'));
}

} // namespace

// The export contract window as the main window opens it, on a real database: header and lines
// saved, cancelled and deleted together, the line arithmetic, the look-up and the quotation load.
class tst_YY_WXHT : public QObject
{
    Q_OBJECT

private:
    // Owned by the test and filled by open(); it is handed to SettingsTestSupport::cleanup after
    // each test.
    std::unique_ptr<TestDatabase> m_db;
    // Records every message the window shows and holds the answer that the next confirmation
    // receives (see answer(PromptAnswer::Yes) before Delete).
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads as null once the window is destroyed; window() then also yields
    // null.
    QPointer<RecordForm> m_window;

    // qobject_cast returns null if the form opened is not a YY_WXHT.
    YY_WXHT *window() const { return qobject_cast<YY_WXHT *>(m_window.data()); }
    LineGrid *lines() const { return window()->lines(); }
    // The window is in edit mode exactly when OK is enabled. Tests use this to tell a refused save
    // (still editing) from a stored one.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    void open()
    {
        // Opens or creates the database for the current backend row; a failure is reported inside
        // the helper through QTest.
        SettingsTestSupport::openDatabase(m_db);
        // Stops here when the database could not be opened, so that none of the inserts below run
        // without a connection.
        if (QTest::currentTestFailed())
            return;
        // K01 is the complete customer: name, address, country, currency USD, rate 7.1 and payment
        // T/T. All three price lines below belong to K01.
        QVERIFY(m_db->exec(u"insert into yy_gwkh_zl (khbh, khmc, zwdz, phone, fax, gb, dzyx, bizh, hl, zffs) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { u"K01"_s, u"ACME LTD"_s, u"1 HIGH ST"_s, u"555-1"_s, u"555-2"_s, u"UK"_s, u"a@acme.uk"_s,
                u"USD"_s, 7.1, u"T/T"_s }));
        // K02 has a name but no price lines, so picking it takes the no-quotation path.
        QVERIFY(
            m_db->exec(u"insert into yy_gwkh_zl (khbh, khmc) values (?, ?)"_s, { u"K02"_s, u"NO QUOTE"_s }));
        // Two commodities, A100 and B200. B200's colour is bound as a null QString variant, so it
        // is stored as SQL NULL and not as an empty string.
        QVERIFY(m_db->exec(u"insert into yy_bzdj (cpbh, cpmc, cplb, bacp, dw, yanse, yw_cpmc, zzs, zsl) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { u"A100"_s, u"画框"_s, u"框"_s, u"4414"_s, u"PC"_s, u"红"_s, u"FRAME"_s, 17, 13, u"B200"_s,
                u"镜子"_s, u"镜"_s, u"7009"_s, u"PC"_s, QVariant(QMetaType(QMetaType::QString)), u"MIRROR"_s,
                17, 9 }));
        // Three price lines, all for K01: A100 in 30x40 and 50x60, and B200 in 20x20. In each line
        // the two unit prices add up to the third price (12.5+7.5=20, 12.5+0=12.5, 3+1=4), and the
        // tests expect that sum as the line price.
        QVERIFY(m_db->exec(u"insert into yy_bzdj_b (cpbh, gg, jkdj, jmdj, gys_dj, khbh) values "
                           "(?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?)"_s,
            { u"A100"_s, u"30x40"_s, 12.5, 7.5, 20.0, u"K01"_s, u"A100"_s, u"50x60"_s, 12.5, 0.0, 12.5,
                u"K01"_s, u"B200"_s, u"20x20"_s, 3.0, 1.0, 4.0, u"K01"_s }));
        // The only company row. Picking it by name in combo 1 copies its English name into the
        // header's e_gsmc.
        QVERIFY(m_db->exec(
            u"insert into sys_gsmc (gsmc, e_gsmc, gsdz, bank_name, swdjh) values (?, ?, ?, ?, ?)"_s,
            { u"东方公司"_s, u"EAST CO"_s, u"上海"_s, u"中国银行"_s, u"TAX9"_s }));
    }

    // Stores a contract for K01 with the name OLD, dated 1 March 2024 at midnight, and `lines`
    // lines OLD1..OLDn. Line i has quantity i and amount 10*i. The 1 March date is what the date
    // filter tests look for.
    void insertContract(const QString &number, int lines)
    {
        QVERIFY(m_db->exec(u"insert into yy_gw_wxht_h (htbh, khbh, khmc, djrq) values (?, ?, ?, ?)"_s,
            { number, u"K01"_s, u"OLD"_s, QDateTime(QDate(2024, 3, 1), QTime(0, 0)) }));
        for (int i = 1; i <= lines; ++i)
            QVERIFY(m_db->exec(u"insert into yy_gw_wxht_b (htbh, cpbh, sl, je) values (?, ?, ?, ?)"_s,
                { number, u"OLD%1"_s.arg(i), i, 10.0 * i }));
    }

    // Opens the window through the name registered in initTestCase, the same way the main window
    // opens it.
    void show() { SettingsTestSupport::openWindow(m_window, u"YY_WXHT"_s); }

    // Counts the rows of a table for one contract number; the table name is concatenated into the
    // SQL, and only literal table names are passed in.
    int count(const QString &table, const QString &number) const
    {
        return Sql::scalar(
            m_db->database(), u"select count(*) from "_s + table + u" where htbh = ?"_s, { number })
            .toInt();
    }



    void pickCombo(int index, const QString &text)
    {
        // Reports the text that could not be picked when the pick fails.
        QVERIFY2(HeaderLinesTestSupport::pickCombo(window(), index, text), qPrintable(text));
    }
    // Returns the result instead of verifying it, so that overflowRefused can assert a refusal.
    // Throughout the tests, row -1 adds a new line.
    bool typeCell(int row, int column, const QString &text)
    {
        return HeaderLinesTestSupport::typeCell(window(), row, column, text);
    }

private Q_SLOTS:
    // Every test then runs once for each backend row that this adds.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        // Needed before show(), which creates the window by its registered name.
        registerContractWindows();
    }
    // A fresh prompter per test, so lastMessage() and messages() only hold this test's output.
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // The boxes on the three pages of SSTab1 scale with the window, as the lines grid beside the
    // tab control does.
    void tabPagesScaleWithTheWindow()
    {
        open();
        show();
        // Two boxes on different SSTab1 pages, one more box and the lines grid.
        const QStringList names { u"Text1(3)"_s, u"Text1(13)"_s, u"Text1(23)"_s, u"TDBGrid1"_s };
        QList<QRect> before;
        for (const QString &name : names)
            before << WindowDriver::get<QWidget>(m_window, name)->geometry();
        // A fixed double size forces the layout to rescale at once.
        m_window->setFixedSize(m_window->size() * 2);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QRect after = WindowDriver::get<QWidget>(m_window, names.at(i))->geometry();
            const QRect &was = before.at(i);
            const QString what = names.at(i);
            // Each coordinate must come out at twice its old value within 2 pixels, which allows
            // for integer rounding of the scaled geometry.
            QVERIFY2(std::abs(after.x() - 2 * was.x()) <= 2, qPrintable(what));
            QVERIFY2(std::abs(after.y() - 2 * was.y()) <= 2, qPrintable(what));
            QVERIFY2(std::abs(after.width() - 2 * was.width()) <= 2, qPrintable(what));
            QVERIFY2(std::abs(after.height() - 2 * was.height()) <= 2, qPrintable(what));
        }
    }

    void addPickEditOkStoresHeaderAndLines()
    {
        open();
        show();
        // With no contract stored this month, Add proposes serial 1, today's date as the contract
        // date and a date 90 days later in Text1(12).
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), thisMonth(1));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(2)"_s), QDate::currentDate().toString(u"yyyy.MM.dd"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(12)"_s),
            QDate::currentDate().addDays(90).toString(u"yyyy.MM.dd"_s));
        // Editing: no way to another contract.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"TDBGrid3"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"cmdnext"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"DTPicker3"_s));

        // Picking K01 fills the customer's name and payment terms into the header.
        pickCombo(0, u"K01"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(3)"_s), u"ACME LTD"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(20)"_s), u"T/T"_s);
        // Picking the company loads K01's quotation: one line for each of the three price lines.
        // The first line is numbered 1 and priced 20, from A100 30x40.
        pickCombo(1, u"东方公司"_s);
        Recordset *set = window()->lineRecordset();
        QCOMPARE(set->recordCount(), 3);
        QCOMPARE(set->valueAt(0, set->columnIndex(u"xc"_s)).toInt(), 1);
        QCOMPARE(set->valueAt(0, set->columnIndex(u"dj"_s)).toDouble(), 20.0);
        // Loading a quotation for a customer that has one shows no message.
        QCOMPARE(m_prompter->messages().size(), 0);

        // Line prices are 20, 12.5 and 4. Quantities 3 and 2 give amounts 60 and 25, and the
        // untouched third line stays at 0. The stored sum is therefore 85.
        QVERIFY(typeCell(0, YY_WXHT::Sl, u"3"_s));
        QVERIFY(typeCell(1, YY_WXHT::Sl, u"2"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));

        const QString number = thisMonth(1);
        QCOMPARE(count(u"yy_gw_wxht_h"_s, number), 1);
        QCOMPARE(count(u"yy_gw_wxht_b"_s, number), 3);
        QCOMPARE(
            Sql::scalar(m_db->database(), u"select e_gsmc from yy_gw_wxht_h where htbh = ?"_s, { number })
                .toString(),
            u"EAST CO"_s);
        QCOMPARE(
            Sql::scalar(m_db->database(), u"select sum(je) from yy_gw_wxht_b where htbh = ?"_s, { number })
                .toDouble(),
            85.0);
        // OK also writes one report row for each stored line.
        QCOMPARE(
            Sql::scalar(m_db->database(), u"select count(*) from yy_wxht_rpt where htbh = ?"_s, { number })
                .toInt(),
            3);
    }

    // A customer code typed (not picked) is looked up as a pick is, trimmed and without regard to
    // case, on Enter or at OK: the contract takes the customer's own code, name, currency and rate
    // with the quotation; a code that names no customer is refused at OK, nothing stored.
    void typedCustomerFillsOrIsRefused_data()
    {
        using L = HeaderLinesTestSupport::Leave;
        QTest::addColumn<QString>("typed");
        QTest::addColumn<L>("leave");
        QTest::addColumn<bool>("found");
        QTest::newRow("lower case, Enter") << u"k01"_s << L::Enter << true;
        QTest::newRow("trailing blank, at OK") << u"K01 "_s << L::Stay << true;
        QTest::newRow("leading blank, Tab") << u" K01"_s << L::Tab << true;
        QTest::newRow("unknown, Enter") << u"K99"_s << L::Enter << false;
        QTest::newRow("unknown, at OK") << u"K99"_s << L::Stay << false;
        // K03 is inserted by the test itself with a currency but no name; it is refused like an
        // unknown code.
        QTest::newRow("no customer name") << u"K03"_s << L::Stay << false;
    }
    void typedCustomerFillsOrIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(HeaderLinesTestSupport::Leave, leave);
        QFETCH(bool, found);
        open();
        // Only for this test: a customer row with a code and currency but no name.
        QVERIFY(m_db->exec(u"insert into yy_gwkh_zl (khbh, bizh) values (?, ?)"_s, { u"K03"_s, u"EUR"_s }));
        show();
        // Focus-driven leaving (Tab, Enter, moving to OK) only reaches the combo when the window
        // is active.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Kept before OK, so that a refusal can be checked as leaving no header under the proposed
        // number.
        const QString number = window()->number();
        QVERIFY(HeaderLinesTestSupport::typeCombo(window(), 0, typed, leave));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        if (!found) {
            QVERIFY(editing());
            // The refusal names the code as trimmed, e.g. "K99" for both K99 rows.
            QCOMPARE(m_prompter->lastMessage(),
                u"客户编号 %1 不存在（或没有客户名称），请从列表中选择。"_s.arg(typed.trimmed()));
            QCOMPARE(count(u"yy_gw_wxht_h"_s, number), 0);
            // Leaves edit mode before cleanup closes the window.
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
            return;
        }
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        const auto stored = [this, number](const QString &column) {
            return Sql::scalar(
                m_db->database(), u"select "_s + column + u" from yy_gw_wxht_h where htbh = ?"_s, { number });
        };
        // The stored code is the customer's own K01, even when it was typed as "k01" or with
        // blanks.
        QCOMPARE(stored(u"khbh"_s).toString(), u"K01"_s);
        QCOMPARE(stored(u"khmc"_s).toString(), u"ACME LTD"_s);
        QCOMPARE(stored(u"bizh"_s).toString(), u"USD"_s);
        QCOMPARE(stored(u"hl"_s).toDouble(), 7.1);
        // The quotation's three lines are stored with the typed customer, as with a pick.
        QCOMPARE(count(u"yy_gw_wxht_b"_s, number), 3);
    }

    void cancelKeepsStoredLinesAndAddLeavesNothing()
    {
        open();
        insertContract(u"X240300001"_s, 5);
        show();
        // The window opens on the stored contract, showing its five lines.
        QCOMPARE(window()->lineRecordset()->recordCount(), 5);
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Picking a customer while editing replaces the displayed lines with the quotation's
        // three, but only in the window.
        pickCombo(0, u"K01"_s);
        QCOMPARE(window()->lineRecordset()->recordCount(), 3);
        // Cancel leaves the five stored lines in place and reloads them and the header, so the
        // name goes back to the stored OLD and not ACME LTD.
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"yy_gw_wxht_b"_s, u"X240300001"_s), 5);
        QCOMPARE(window()->lineRecordset()->recordCount(), 5);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(3)"_s), u"OLD"_s);

        // A new contract with a typed line is cancelled; neither its header nor its lines are
        // stored, and the line table still holds only the original five.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(0, u"K01"_s);
        QVERIFY(typeCell(-1, YY_WXHT::Cpbh, u"NEW"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"yy_gw_wxht_h"_s, thisMonth(1)), 0);
        QCOMPARE(count(u"yy_gw_wxht_b"_s, thisMonth(1)), 0);
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_gw_wxht_b"_s).toInt(), 5);
    }

    void customerWithoutQuotationKeepsContract()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // This line is typed before the customer is picked, so the test can check that a customer
        // without a quotation does not clear it.
        QVERIFY(typeCell(-1, YY_WXHT::Cpbh, u"TYPED"_s));
        pickCombo(0, u"K02"_s);
        QCOMPARE(m_prompter->lastMessage(), u"没有该客户的报价。"_s);
        QVERIFY(editing());
        QCOMPARE(WindowDriver::text(m_window, u"Text1(3)"_s), u"NO QUOTE"_s);
        // The typed line remains, and no quotation lines have been added.
        QCOMPARE(window()->lineRecordset()->recordCount(), 1);
    }

    void arithmetic_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("typedAmount");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("price");
        // The line price is frame plus picture, 12.5+7.5=20, and the amount is 20*3=60.
        QTest::newRow("prices and quantity") << u"12.5"_s << u"7.5"_s << u"3"_s << QString() << 60.0 << 20.0;
        // In doubles, 1.1*3 is 3.3000000000000003; the amount is expected as exactly 3.3.
        QTest::newRow("amount rounded to cents") << u"1.1"_s << u"0"_s << u"3"_s << QString() << 3.3 << 1.1;
        // The comma is read as a thousands separator: 2*1200=2400.
        QTest::newRow("1,200 is twelve hundred")
            << u"2"_s << u"0"_s << u"1,200"_s << QString() << 2400.0 << 2.0;
        // Full-width digits are read as 12, giving 2*12=24.
        QTest::newRow("full-width digits") << u"2"_s << u"0"_s << u"１２"_s << QString() << 24.0 << 2.0;
        // With both unit prices at 0 the line price is 0, and a typed amount of 100 is kept.
        QTest::newRow("no unit price keeps the typed amount")
            << u"0"_s << u"0"_s << u"10"_s << u"100"_s << 100.0 << 0.0;
        // With a price of 5, the typed 100 is replaced by 5*10=50.
        QTest::newRow("a typed amount is recomputed")
            << u"5"_s << u"0"_s << u"10"_s << u"100"_s << 50.0 << 5.0;
    }

    void arithmetic()
    {
        QFETCH(QString, frame);
        QFETCH(QString, picture);
        QFETCH(QString, quantity);
        QFETCH(QString, typedAmount);
        QFETCH(double, amount);
        QFETCH(double, price);
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(typeCell(-1, YY_WXHT::Cpbh, u"A100"_s));
        // A new line takes the header's proposed number and starts with a quantity of 0.
        QCOMPARE(lines()->text(YY_WXHT::Htbh), thisMonth(1));
        QCOMPARE(lines()->number(YY_WXHT::Sl), 0.0);
        QVERIFY(typeCell(0, YY_WXHT::Jkdj, frame));
        QVERIFY(typeCell(0, YY_WXHT::Jmdj, picture));
        QVERIFY(typeCell(0, YY_WXHT::Sl, quantity));
        // The amount is typed last, after the quantity, so the row tests whether the window
        // overwrites it.
        if (!typedAmount.isEmpty())
            QVERIFY(typeCell(0, YY_WXHT::Je, typedAmount));
        QCOMPARE(lines()->number(YY_WXHT::Je), amount);
        QCOMPARE(lines()->number(YY_WXHT::Dj), price);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // The fresh database holds only this one line, so the unfiltered select reads it.
        QCOMPARE(Sql::scalar(m_db->database(), u"select je from yy_gw_wxht_b"_s).toDouble(), amount);
    }

    void overflowRefused()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // 100,000,000,000,000 is 1e14; times a quantity of 1000 it would give an amount of 1e17.
        QVERIFY(typeCell(-1, YY_WXHT::Jkdj, u"100,000,000,000,000"_s));
        // Typing the quantity is refused with a message, and the amount stays a finite number.
        QVERIFY(!typeCell(0, YY_WXHT::Sl, u"1000"_s));
        QVERIFY(!m_prompter->lastMessage().isEmpty());
        QVERIFY(std::isfinite(lines()->number(YY_WXHT::Je)));
    }

    void lookUpAndCopy()
    {
        open();
        show();
        QVERIFY(!window()->lookUp()->isVisible());
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(0, u"K01"_s);
        QVERIFY(typeCell(-1, YY_WXHT::Cpbh, u"X"_s));
        const int row = window()->lineRecordset()->recordCount() - 1;
        QVERIFY(typeCell(row, YY_WXHT::Sl, u"2"_s));
        // editorTextChanged acts as text being typed into the cell editor without committing it;
        // the look-up opens and filters on it.
        lines()->editorTextChanged(YY_WXHT::Cpbh, u"a1"_s);
        QVERIFY(window()->lookUp()->isVisible());
        QCOMPARE(window()->lookUpRecordset()->recordCount(), 2); // both price lines of A100
        lines()->editorTextChanged(YY_WXHT::Gg, u"50"_s);
        QCOMPARE(window()->lookUpRecordset()->recordCount(), 0); // the typed code X is no commodity
        lines()->editorTextChanged(YY_WXHT::Cpbh, u"A100"_s);
        // Commits A100 into the row, so the spec filter that follows searches within A100's price
        // lines and finds only 50x60.
        QVERIFY(typeCell(row, YY_WXHT::Cpbh, u"A100"_s));
        lines()->editorTextChanged(YY_WXHT::Gg, u"50"_s);
        QCOMPARE(window()->lookUpRecordset()->recordCount(), 1);
        LineGrid *lookUp = window()->lookUp();
        // Double-clicking the look-up's first row copies that price line into the current line.
        QTest::mouseDClick(lookUp->viewport(), Qt::LeftButton, {},
            lookUp->visualRect(lookUp->model()->index(0, 0)).center());
        QCOMPARE(lines()->text(YY_WXHT::Gg), u"50x60"_s);
        // The copied price is 12.5; with the quantity of 2 typed earlier, the amount becomes 25.
        QCOMPARE(lines()->number(YY_WXHT::Dj), 12.5);
        QCOMPARE(lines()->number(YY_WXHT::Je), 25.0); // recomputed at once
        QCOMPARE(lines()->text(YY_WXHT::YwCpmc), u"FRAME"_s);
        QCOMPARE(lines()->text(YY_WXHT::Khbh), u"K01"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // Saving closes the look-up.
        QVERIFY(!window()->lookUp()->isVisible());
    }

    void deleteRemovesLinesAndHeader()
    {
        open();
        insertContract(u"X240300001"_s, 2);
        insertContract(u"X240300002"_s, 3);
        show();
        // Confirms the delete question that Delete asks.
        m_prompter->answer(PromptAnswer::Yes);
        // The window opened on the first contract, X240300001; deleting it removes its header and
        // both lines and leaves the other contract's three lines alone.
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(count(u"yy_gw_wxht_h"_s, u"X240300001"_s), 0);
        QCOMPARE(count(u"yy_gw_wxht_b"_s, u"X240300001"_s), 0);
        QCOMPARE(count(u"yy_gw_wxht_b"_s, u"X240300002"_s), 3);
        // After the delete, the window moves to the remaining contract and loads its lines.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"X240300002"_s);
        QCOMPARE(window()->lineRecordset()->recordCount(), 3);
    }

    // The date picker lists the contracts the window itself stored on the picked day, with the
    // day's contracts stored earlier by another program (with a time of day) beside them.
    void datePickerListsContractsOfTheDay()
    {
        open();
        insertContract(u"X240300001"_s, 1);
        // A header dated today at 23:59:59, so the day filter must match on the date alone and not
        // on midnight.
        QVERIFY(m_db->exec(u"insert into yy_gw_wxht_h (htbh, djrq) values (?, ?)"_s,
            { u"X240300002"_s, QDateTime(QDate::currentDate(), QTime(23, 59, 59)) }));
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(typeCell(0, YY_WXHT::Sl, u"3"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        auto *picker = WindowDriver::get<QDateEdit>(m_window, u"DTPicker3"_s);
        // Yesterday has no contracts.
        picker->setDate(QDate::currentDate().addDays(-1));
        QCOMPARE(window()->recordset()->recordCount(), 0);
        picker->setDate(QDate::currentDate());
        QCOMPARE(m_prompter->messages().size(), 0);
        // Today lists this window's new contract and the late one. The window shows its own
        // contract, serial 1, first.
        QCOMPARE(window()->recordset()->recordCount(), 2);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), thisMonth(1));
        // The old contract dated 1 March 2024 at midnight is found on its day.
        picker->setDate(QDate(2024, 3, 1));
        QCOMPARE(window()->recordset()->recordCount(), 1);
    }

    // A renumbered contract takes its letter-of-credit rows, its sheet and its register along in
    // OK's transaction; a refused renumbering leaves them; a contract that a letter covers is not
    // deleted.
    void letterOfCreditFollowsTheContract()
    {
        open();
        insertContract(u"X240300001"_s, 1);
        insertContract(u"X240300002"_s, 1);
        // One letter of credit with two rows on X240300001, plus a sheet header and line and a
        // register header and line on the same contract: four sheet rows in all.
        QVERIFY(m_db->exec(u"insert into yy_xyz_nh (xyzh) values (?)"_s, { u"XY240300001"_s }));
        QVERIFY(m_db->exec(u"insert into yy_xyz_nb (xyzh, htbh, dw) values (?, ?, ?), (?, ?, ?)"_s,
            { u"XY240300001"_s, u"X240300001"_s, u"PC"_s, u"XY240300001"_s, u"X240300001"_s, u"SET"_s }));
        QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, htbh) values ('FP240300001', 'X240300001')"_s));
        QVERIFY(
            m_db->exec(u"insert into yy_mxb_b (fpbh, xh, htbh) values ('FP240300001', 1, 'X240300001')"_s));
        QVERIFY(m_db->exec(
            u"insert into yy_ssdj_h (djid, fpbh, htbh) values ('R1', 'FP240300001', 'X240300001')"_s));
        QVERIFY(m_db->exec(
            u"insert into yy_ssdj_b (djid, fpbh, htbh) values ('R1', 'FP240300001', 'X240300001')"_s));
        show();
        // Moves the window to X240300001 so that Edit works on it.
        QVERIFY(window()->recordset()->find(u"htbh"_s, u"X240300001"_s));
        auto letterRows = [this](const QString &contract) {
            return Sql::scalar(m_db->database(), u"select count(*) from yy_xyz_nb where htbh = ?"_s, { contract })
                .toInt();
        };
        // The sheet's header and line, the register's header and line.
        auto sheetRows = [this](const QString &contract) {
            int rows = 0;
            for (const QString &table : { u"yy_mxb_h"_s, u"yy_mxb_b"_s, u"yy_ssdj_h"_s, u"yy_ssdj_b"_s })
                rows += Sql::scalar(
                    m_db->database(), u"select count(*) from "_s + table + u" where htbh = ?"_s, { contract })
                            .toInt();
            return rows;
        };

        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Renumbering to the other contract's number is refused; nothing moves.
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"X240300002"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing()); // the number is another contract's
        QCOMPARE(letterRows(u"X240300001"_s), 2);
        QCOMPARE(letterRows(u"X240300002"_s), 0);
        QCOMPARE(sheetRows(u"X240300001"_s), 4);

        // A free number is accepted. The two letter rows and all four sheet rows move to
        // X240399999 in the same save, and so does the contract's line.
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"X240399999"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(letterRows(u"X240300001"_s), 0);
        QCOMPARE(letterRows(u"X240399999"_s), 2);
        QCOMPARE(sheetRows(u"X240300001"_s), 0);
        QCOMPARE(sheetRows(u"X240399999"_s), 4);
        QCOMPARE(count(u"yy_gw_wxht_b"_s, u"X240399999"_s), 1);

        m_prompter->answer(PromptAnswer::Yes);
        // Delete is refused with a message that names both the contract and the letter, and both
        // header and line stay.
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(m_prompter->lastMessage(),
            u"合同 X240399999 已在信用证 XY240300001 上，不能删除！请先从信用证中去掉此合同。"_s);
        // The message is shown with style 16.
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(count(u"yy_gw_wxht_h"_s, u"X240399999"_s), 1);
        QCOMPARE(count(u"yy_gw_wxht_b"_s, u"X240399999"_s), 1);

        // Taken off the letter, the contract goes.
        QVERIFY(m_db->exec(u"delete from yy_xyz_nb where htbh = ?"_s, { u"X240399999"_s }));
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(count(u"yy_gw_wxht_h"_s, u"X240399999"_s), 0);
    }

    void dateCheckAndFilter()
    {
        open();
        insertContract(u"X240300001"_s, 1);
        show();
        // The contract is dated 1 March, so 2 March finds nothing.
        window()->filterByDate(QDate(2024, 3, 2));
        QCOMPARE(window()->recordset()->recordCount(), 0);
        window()->filterByDate(QDate(2024, 3, 1));
        QCOMPARE(window()->recordset()->recordCount(), 1);
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        auto *date = WindowDriver::get<QLineEdit>(m_window, u"Text1(2)"_s);
        date->setFocus();
        // 30 February is not a date; moving focus away triggers the check and its message.
        date->setText(u"2024.02.30"_s);
        WindowDriver::find(m_window, u"Text1(3)"_s)->setFocus();
        QCOMPARE(m_prompter->lastMessage(), u"日期输入有误，请重新核对！"_s);
    }

    // Enter in a list moves on; an arrow key on a closed list is no pick (no copy, no quotation).
    void listKeys()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Down on the closed customer list changes nothing: no name is copied and no quotation
        // lines are loaded.
        QVERIFY(WindowDriver::key(m_window, u"Combo1(0)"_s, Qt::Key_Down));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(3)"_s), QString());
        QCOMPARE(window()->lineRecordset()->recordCount(), 0);
        // Return on the list moves focus to the customer name box.
        QVERIFY(WindowDriver::key(m_window, u"Combo1(0)"_s, Qt::Key_Return));
        QCOMPARE(WindowDriver::focusName(), u"Text1(3)"_s);
    }

    void anotherOperatorTookTheNumber()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(typeCell(-1, YY_WXHT::Cpbh, u"A100"_s));
        // Another operator saves the proposed number first.
        QVERIFY(m_db->exec(u"insert into yy_gw_wxht_h (htbh) values (?)"_s, { thisMonth(1) }));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // OK still saves, under serial 2. The message names serial 2, the line goes with it, and
        // the number box shows it.
        QVERIFY(!editing());
        QVERIFY(m_prompter->lastMessage().contains(thisMonth(2)));
        QCOMPARE(count(u"yy_gw_wxht_b"_s, thisMonth(2)), 1);
        QCOMPARE(count(u"yy_gw_wxht_b"_s, thisMonth(1)), 0);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), thisMonth(2));
    }

    // Two windows on two connections add a contract at once: two numbers, each with its lines.
    void twoConnectionsAddAtOnce()
    {
        open();
        QString error;
        Database second = m_db->openAnother(&error);
        QVERIFY2(second.isValid(), qPrintable(error));
        // A second window on the second connection, never shown, driven through its methods.
        auto *other = new YY_WXHT;
        other->recordset()->setDatabase(second);
        other->load();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Neither window has saved yet, so both propose the same serial 1.
        other->addRecord();
        QCOMPARE(other->number(), window()->number());
        QVERIFY(typeCell(-1, YY_WXHT::Cpbh, u"MINE"_s));
        QVERIFY(other->lines()->commitText(0, YY_WXHT::Cpbh, u"THEIRS"_s));
        // The other window saves first and keeps serial 1; this window's OK then finds it taken
        // and saves under serial 2.
        QVERIFY(other->saveRecord());
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        QCOMPARE(
            Sql::scalar(m_db->database(), u"select htbh from yy_gw_wxht_b where cpbh = ?"_s, { u"THEIRS"_s })
                .toString(),
            thisMonth(1));
        QCOMPARE(
            Sql::scalar(m_db->database(), u"select htbh from yy_gw_wxht_b where cpbh = ?"_s, { u"MINE"_s })
                .toString(),
            thisMonth(2));
        // The window is deleted before its connection is closed.
        delete other;
        second.close();
    }

    // Another operator saves the number proposed to this window, with lines of their own, while this
    // window adds a contract: during Add (right after the proposal) or between Add and OK. Each
    // contract keeps exactly its own lines; this one is saved under the next number.
    void anotherOperatorSavesTheProposedNumberWithLines_data()
    {
        QTest::addColumn<bool>("duringAdd");
        QTest::newRow("between Add and OK") << false;
        QTest::newRow("during Add, after the proposal") << true;
    }

    void anotherOperatorSavesTheProposedNumberWithLines()
    {
        QFETCH(bool, duringAdd);
        open();
        QString error;
        Database second = m_db->openAnother(&error);
        QVERIFY2(second.isValid(), qPrintable(error));
        bool theirsSaved = false;
        // Saves serial 1 with two lines in one transaction on the second connection. theirsSaved
        // is only true if both inserts and the commit succeed, and error keeps the failing
        // message.
        auto theySave = [&] {
            Transaction transaction(second);
            theirsSaved = Sql::execute(second, u"insert into yy_gw_wxht_h (htbh, djrq) values (?, ?)"_s,
                              { thisMonth(1), QDateTime::currentDateTime() }, &error)
                && Sql::execute(second, u"insert into yy_gw_wxht_b (htbh, cpbh) values (?, ?), (?, ?)"_s,
                    { thisMonth(1), u"THEIRS1"_s, thisMonth(1), u"THEIRS2"_s }, &error)
                && transaction.commit();
        };
        show();
        if (duringAdd) {
            // The header column whose change marks the moment when Add sets the proposed number.
            const int key = window()->recordset()->columnIndex(u"htbh"_s);
            connect(window()->recordset(), &Recordset::valueChanged, this, [&, key](int column) {
                // Fires once, at the first change of the number; the theirsSaved check keeps later
                // changes from saving again.
                if (column == key && !theirsSaved)
                    theySave();
            });
        }
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        if (!duringAdd)
            theySave();
        QVERIFY2(theirsSaved, qPrintable(error));
        // The window still shows its proposal, serial 1, and none of the other operator's lines.
        QCOMPARE(window()->number(), thisMonth(1));
        QCOMPARE(window()->lineRecordset()->recordCount(), 0);
        QVERIFY(typeCell(-1, YY_WXHT::Cpbh, u"MINE1"_s));
        QVERIFY(typeCell(-1, YY_WXHT::Cpbh, u"MINE2"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(m_prompter->lastMessage(), u"合同编号 %1 已被他人使用，本合同已保存为 %2。"_s.arg(thisMonth(1), thisMonth(2)));
        const QString lines = u"select cpbh from yy_gw_wxht_b where htbh = ? order by cpbh"_s;
        // Each number keeps exactly its own lines: the other operator's under serial 1, this
        // window's under serial 2.
        QCOMPARE(Sql::column(m_db->database(), lines, { thisMonth(1) }), (QStringList { u"THEIRS1"_s, u"THEIRS2"_s }));
        QCOMPARE(Sql::column(m_db->database(), lines, { thisMonth(2) }), (QStringList { u"MINE1"_s, u"MINE2"_s }));
        QCOMPARE(window()->lineRecordset()->recordCount(), 2);
        second.close();
    }

    // A number typed over the proposal that another contract has is refused in the window's words;
    // nothing is written and the window stays as typed.
    void aTypedNumberInUseIsRefused()
    {
        open();
        // Serial 5 is taken by a stored contract with one line.
        insertContract(thisMonth(5), 1);
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, thisMonth(5)));
        QVERIFY(typeCell(-1, YY_WXHT::Cpbh, u"MINE"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        // The refusal names the typed number, and the existing contract keeps its one line.
        QCOMPARE(m_prompter->lastMessage(), u"合同编号 %1 已经存在，请换一个编号。"_s.arg(thisMonth(5)));
        QCOMPARE(count(u"yy_gw_wxht_h"_s, thisMonth(5)), 1);
        QCOMPARE(count(u"yy_gw_wxht_b"_s, thisMonth(5)), 1);
        // Serial 6 is free, so the same contract is stored with it.
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, thisMonth(6)));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"yy_gw_wxht_b"_s, thisMonth(6)), 1);
    }

    // This window adds contracts through Add, a line and OK while another operator on another
    // connection saves contracts with lines at the same moment: no save fails, every number is
    // distinct, every contract has exactly the lines its operator gave it.
    void operatorsSaveAtOnce()
    {
        open();
        show();
        // Each side adds 12 contracts.
        constexpr int Contracts = 12;
        const QString name = m_db->database().sql().databaseName();
        // The other thread opens its own connection to the same database by name, as an SQLite
        // file or through Postgres settings.
        const bool embedded = m_db->backend() == TestDatabase::Backend::Sqlite;
        // Numbers of the window's form: prefix X in yy_gw_wxht_h.htbh, with the lines table also
        // named in the numbering.
        DocumentNumbering numbering { u"X"_s, u"yy_gw_wxht_h"_s, u"htbh"_s, {} };
        numbering.linesTable = u"yy_gw_wxht_b"_s;
        numbering.linesColumn = u"htbh"_s;
        QMap<QString, QStringList> given; // number -> the lines its operator gave
        QMap<QString, QStringList> theirs;
        QStringList failures;
        // Only the other thread writes to this list and to theirs, and only the main thread writes
        // to failures and given; the two are merged after the join.
        QStringList theirFailures; // the other thread's own list
        std::thread other([&] {
            QString error;
            Database db = embedded ? Database::openSqlite(name, &error)
                                   : Database::open(TestDatabase::postgresSettings(name), QString(), &error);
            if (!db.isValid()) {
                theirFailures << error;
                return;
            }
            for (int k = 0; k < Contracts; ++k) {
                const QStringList lines { u"THEIRS%1a"_s.arg(k), u"THEIRS%1b"_s.arg(k) };
                // Starts from the next number for today and passes a callback that writes the
                // header and the two lines for whatever number is tried. The result gives whether
                // the save went through, the number used and any error.
                const NumberedSave saved = saveWithDocumentNumber(
                    numbering, NextDocumentNumber(numbering, QDate::currentDate(), db, &error),
                    [&](const QString &number, QString *message) {
                        bool ok = Sql::execute(db, u"insert into yy_gw_wxht_h (htbh, djrq) values (?, ?)"_s,
                            { number, QDateTime::currentDateTime() }, message);
                        for (const QString &line : lines)
                            ok = ok && Sql::execute(db, u"insert into yy_gw_wxht_b (htbh, cpbh) values (?, ?)"_s,
                                { number, line }, message);
                        return ok;
                    },
                    db);
                if (saved.saved)
                    theirs.insert(saved.number, lines);
                else
                    theirFailures << saved.error;
            }
            db.close();
        });
        // No check may return before the other operator's thread is joined.
        for (int k = 0; k < Contracts; ++k) {
            const QString line = u"MINE%1"_s.arg(k, 2, 10, QLatin1Char('0'));
            // Stops at the first Add, line or OK that fails or leaves the window editing, and
            // records the window's last message.
            if (!WindowDriver::click(m_window, u"Cmdadd"_s) || !typeCell(-1, YY_WXHT::Cpbh, line)
                || !WindowDriver::click(m_window, u"CmdOK"_s) || editing()) {
                failures << u"window: "_s + m_prompter->lastMessage();
                break;
            }
            // Read after OK, so it is the number the contract was stored under.
            given.insert(window()->number(), { line });
        }
        other.join();
        failures << theirFailures;
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));
        QCOMPARE(given.size(), Contracts);
        QCOMPARE(theirs.size(), Contracts);
        // QMap::insert overwrites equal keys, so a size of 24 after the merge shows that no number
        // was used twice.
        given.insert(theirs);
        QCOMPARE(given.size(), 2 * Contracts); // every number distinct
        // Each number's lines, sorted, must equal its list. This window gave one line per
        // contract; the other thread gave "a" and "b", already in order.
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            QCOMPARE(Sql::column(m_db->database(), u"select cpbh from yy_gw_wxht_b where htbh = ? order by cpbh"_s,
                         { it.key() }),
                it.value());
        // 24 headers in all, so no save left an extra header behind.
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_gw_wxht_h"_s).toInt(), 2 * Contracts);
    }
};

// Generates main() for this test class; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(tst_YY_WXHT)
#include "tst_yy_wxht.moc"
