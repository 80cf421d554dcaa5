/*
 * Drives the export document sheet window against a seeded database. open() adds contract H1 with
 * four lines, supplier S1 and two units. insertSheet() adds stored sheets with numbered lines, and
 * show() opens the window after the seeding. Buttons are clicked through WindowDriver, combos and
 * grid cells are filled through HeaderLinesTestSupport, and the stored rows are then read with
 * count() and stored(). editing(), whether CmdOK is still enabled, tells whether a save was
 * refused. A few tests act as another operator through a second connection, in the same thread or
 * in a std::thread.
 */
#include "docsheet/docsheetwindows.h"
#include "docsheet/yy_dz_mxb.h"
#include "platform/db/backgroundread.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QTest>

#include <chrono>
#include <latch>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// "FP", today's yyMM, then the serial padded to five digits; serial 13 in March 2025 gives
// FP250300013.
QString thisMonth(int serial)
{
    return u"FP"_s + QDate::currentDate().toString(u"yyMM"_s) + u"%1"_s.arg(serial, 5, 10, QLatin1Char('0'));
}

// A string-typed QVariant without a value, bound where a seeded column should be NULL.
const QVariant s_null = QVariant(QMetaType(QMetaType::QString));

} // namespace

// The export document sheet window as the main window opens it, on a real database: numbering and
// defaults, the contract and supplier fills, header and lines saved, cancelled and deleted
// together, the goods arithmetic and save-as.
class tst_YY_DZ_MXB : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;

    YY_DZ_MXB *window() const { return qobject_cast<YY_DZ_MXB *>(m_window.data()); }
    LineGrid *lines() const { return window()->lines(); }
    // The window is taken to be editing while its OK button is enabled.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        // Contract H1: three open lines (one with a quote in its name and no delivery date) and one
        // finished; its header leaves the customer's address, country and phone NULL.
        QVERIFY(m_db->exec(u"insert into yy_gw_wxht_h (htbh, khmc, bizh, hl, gsmc, e_gsmc, madol, fstk) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { u"H1"_s, u"ACME LTD"_s, u"USD"_s, 7.1, u"东方公司"_s, u"EAST CO"_s, u"N/M"_s, s_null }));
        // Nine values per row in insert order: htbh, cpbh, cpmc, bacp, sl, dj, je, jhrq, wanch.
        // Only A400 is marked finished, so a contract fill copies three lines. The kzje the tests
        // expect is 146 = 25 + 20 + 1 + 100, the finished line's 100 included.
        const QVariantList lines {
            u"H1"_s, u"A100"_s, u"MAN'S FRAME"_s, u"4414"_s, 10, 2.5, 25.0, s_null, s_null,
            u"H1"_s, u"A200"_s, u"MIRROR"_s, u"7009"_s, 4, 5.0, 20.0, QDateTime(QDate(2026, 5, 1), QTime()), u"未完成"_s,
            u"H1"_s, u"A300"_s, u"BOX"_s, s_null, 1, 1.0, 1.0, s_null, u""_s,
            u"H1"_s, u"A400"_s, u"DONE"_s, u"9999"_s, 1, 100.0, 100.0, s_null, u"已完成"_s,
        };
        // Each step of nine passes one row's values to the insert.
        for (int i = 0; i < lines.size(); i += 9)
            QVERIFY(m_db->exec(u"insert into yy_gw_wxht_b (htbh, cpbh, cpmc, bacp, sl, dj, je, jhrq, wanch) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                lines.mid(i, 9)));
        // Supplier S1, whose tax number, phone and fax the supplier pick copies into the sheet.
        QVERIFY(m_db->exec(u"insert into yy_gyszl (gfbh, zwmc, zwdz, tysh, khh, yhzh, phone, fax) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { u"S1"_s, u"宁波工厂"_s, u"宁波"_s, u"TAX1"_s, u"工行"_s, u"6222"_s, u"0574-1"_s, u"0574-2"_s }));
        // These two units are the defaults the tests expect in combos 7 and 8 of a new sheet.
        QVERIFY(m_db->exec(u"insert into sys_jldw (jldw) values (?), (?)"_s, { u"PCS"_s, u"CTNS"_s }));
    }

    // Each sheet gets customer "OLD " + number and customs office 上海海关; its lines get xh 1..lines,
    // cpbh OLD1.. and sl equal to xh. The default date is stored as the start of that day.
    void insertSheet(const QString &number, int lines, const QDate &date = QDate(2025, 3, 2))
    {
        QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, khmc, djrq, hgmc) values (?, ?, ?, ?)"_s,
            { number, u"OLD "_s + number, date.startOfDay(), u"上海海关"_s }));
        for (int i = 1; i <= lines; ++i)
            QVERIFY(m_db->exec(u"insert into yy_mxb_b (fpbh, xh, cpbh, sl) values (?, ?, ?, ?)"_s,
                { number, i, u"OLD%1"_s.arg(i), i }));
    }

    // Call it after seeding, so that the window reads the seeded rows.
    void show() { SettingsTestSupport::openWindow(m_window, u"YY_DZ_MXB"_s); }

    // The table name goes into the SQL text and the number is bound; only fixed table names are
    // passed.
    int count(const QString &table, const QString &number) const
    {
        return Sql::scalar(m_db->database(), u"select count(*) from "_s + table + u" where fpbh = ?"_s, { number })
            .toInt();
    }
    QVariant stored(const QString &column, const QString &number) const
    {
        return Sql::scalar(
            m_db->database(), u"select "_s + column + u" from yy_mxb_h where fpbh = ?"_s, { number });
    }



    // Another operator's connection to the database under test: read where it is in the test's
    // thread, opened in the thread that uses it.
    struct Link
    {
        bool sqlite = true;
        QString path;
        ConnectionSettings settings;
    };
    // Copies the test connection's parameters so another thread can open its own connection; a
    // server is given as "host:port".
    Link link() const
    {
        const QSqlDatabase sql = m_db->database().sql();
        Link l;
        l.sqlite = m_db->database().kind() == Database::Kind::Sqlite;
        l.path = sql.databaseName();
        l.settings.dataSource = sql.hostName() + u':' + QString::number(sql.port());
        l.settings.database = sql.databaseName();
        l.settings.userId = sql.userName();
        l.settings.password = sql.password();
        return l;
    }
    // SQLite is opened by file path, a server through the copied settings.
    static Database openLink(const Link &link, QString *error)
    {
        return link.sqlite ? Database::openSqlite(link.path, error) : Database::open(link.settings, QString(), error);
    }
    bool postgres() const { return m_db->backend() == TestDatabase::Backend::Postgres; }

    void pickCombo(int index, const QString &text)
    {
        QVERIFY2(HeaderLinesTestSupport::pickCombo(window(), index, text), qPrintable(text));
    }
    bool typeCell(int row, int column, const QString &text)
    {
        return HeaderLinesTestSupport::typeCell(window(), row, column, text);
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        registerDocsheetWindows();
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void addProposesNumberAndDefaults_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("proposed");
        // No sheet this month, so numbering starts at 1.
        QTest::newRow("first of the month") << QStringList() << thisMonth(1);
        // The highest serial this month wins whatever order the sheets were stored in: 12 gives
        // 13.
        QTest::newRow("after the twelfth") << QStringList { thisMonth(12), thisMonth(3) } << thisMonth(13);
        // Numbers whose tail is not this month's five digits are ignored, so only thisMonth(7)
        // counts and 8 is proposed.
        QTest::newRow("a typed number never restarts it")
            << QStringList { thisMonth(7), u"FPZZZ00001"_s, u"FP"_s + QDate::currentDate().toString(u"yyMM"_s) + u"X"_s }
            << thisMonth(8);
    }
    void addProposesNumberAndDefaults()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QString, proposed);
        open();
        // Dated today, so they count as this month's sheets.
        for (const QString &number : std::as_const(numbers))
            insertSheet(number, 0, QDate::currentDate());
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(editing());
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), proposed);
        // A new sheet shows today's date as yyyy.MM.dd.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(2)"_s), QDate::currentDate().toString(u"yyyy.MM.dd"_s));
        QCOMPARE(window()->combo(10)->currentText(), u"一般贸易"_s);
        QCOMPARE(window()->combo(7)->currentText(), u"PCS"_s);
        QCOMPARE(window()->combo(8)->currentText(), u"CTNS"_s);
        // While adding, the lines grid, Save_As and Cmdadd are disabled.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"TDBGrid3"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Save_As"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"yy_mxb_h"_s, proposed), 1);
        // These values were never typed; they are the defaults a new sheet stores.
        QCOMPARE(stored(u"ysfs"_s, proposed).toString(), u"BY SEA"_s);
        QCOMPARE(stored(u"sfts"_s, proposed).toString(), u"退税"_s);
        QCOMPARE(stored(u"zmxz"_s, proposed).toString(), u"一般征税"_s);
        QCOMPARE(stored(u"yfzffs"_s, proposed).toString(), u"PREPAID"_s);
        QCOMPARE(stored(u"yjl"_s, proposed).toDouble(), 0.0);
        QVERIFY(Sql::flag(stored(u"xsfp"_s, proposed)));
        QVERIFY(Sql::flag(stored(u"qbgc"_s, proposed)));
        QVERIFY(!Sql::flag(stored(u"hjkcf"_s, proposed)));
    }

    void contractFillReplacesLinesAndOkStoresAll()
    {
        open();
        show();
        // The grid footer labels its total row.
        QCOMPARE(window()->lines()->footerText(0), u"总计"_s);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
        // Picking the same contract twice replaces the lines, so there are three, not six.
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s); // the same contract twice: one set of lines
        QCOMPARE(m_prompter->messages().size(), 0);
        Recordset *set = window()->lineRecordset();
        QCOMPARE(set->recordCount(), 3);
        // The copied lines are numbered 1, 2, 3 in xh.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(set->valueAt(row, set->columnIndex(u"xh"_s)).toInt(), row + 1);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(16)"_s), u"ACME LTD"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(30)"_s), u"4414"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(32)"_s), u"MAN'S FRAME"_s);
        // 146 is the sum of all four contract lines' amounts (25 + 20 + 1 + 100).
        QCOMPARE(window()->recordset()->value(u"kzje"_s).toDouble(), 146.0);

        pickCombo(YY_DZ_MXB::SupplierCombo, u"S1"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(26)"_s), u"宁波工厂"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(55)"_s), u"0574-1"_s);

        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        const QString number = thisMonth(1);
        QCOMPARE(count(u"yy_mxb_b"_s, number), 3);
        // The name with a quote is stored intact and its NULL delivery date stays NULL.
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_mxb_b where cpmc = ? and jhrq is null"_s,
                     { u"MAN'S FRAME"_s })
                     .toInt(),
            1);
        // The contract header's NULLs: defaulted where the fill gives a default, else kept NULL.
        const QList<std::pair<QString, QVariant>> expected { { u"khdz"_s, u""_s }, { u"mygb"_s, u""_s },
            { u"phone"_s, u" "_s }, { u"jgtk"_s, u" "_s }, { u"qttk"_s, u""_s }, { u"gsmc"_s, u"东方公司"_s },
            { u"e_gsmc"_s, u"EAST CO"_s }, { u"madol"_s, u"N/M"_s }, { u"tstk"_s, QVariant() },
            { u"babm"_s, QVariant() }, { u"logo"_s, QVariant() }, { u"cg_csswdjh"_s, u"TAX1"_s },
            { u"cg_csfax"_s, u"0574-2"_s }, { u"htbh"_s, u"H1"_s } };
        for (const auto &[column, value] : expected) {
            const QVariant got = stored(column, number);
            if (!value.isValid())
                QVERIFY2(got.isNull(), qPrintable(column));
            else
                QCOMPARE(got.toString(), value.toString());
        }
        // The contract's exchange rate is stored with the sheet.
        QCOMPARE(stored(u"hl"_s, number).toDouble(), 7.1);
    }

    // A contract number typed into the contract box (not picked from its list) fills the sheet as a
    // pick does, on Enter, on Tab or at OK, whether or not the list has arrived, also when it is the
    // contract of the sheet just made; a number that names no contract with a customer is refused
    // at OK with the box's message and nothing is stored.
    void typedContractFillsOrIsRefused_data()
    {
        using L = HeaderLinesTestSupport::Leave;
        QTest::addColumn<bool>("sheetBefore"); // a sheet of H1 made first in the same window
        QTest::addColumn<bool>("listArrived");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<L>("leave");
        QTest::addColumn<QString>("contract"); // empty: refused
        QTest::addColumn<QString>("customer");
        QTest::addColumn<int>("lines");
        const QString beta = u"BETA INTERNATIONAL TRADING CO., HONG KONG"_s;
        QTest::newRow("same as the last sheet, Enter") << true << true << u"H1"_s << L::Enter << u"H1"_s
                                                       << u"ACME LTD"_s << 3;
        QTest::newRow("same as the last sheet, at OK") << true << true << u"H1"_s << L::Stay << u"H1"_s
                                                       << u"ACME LTD"_s << 3;
        QTest::newRow("another, Tab") << true << true << u"H2"_s << L::Tab << u"H2"_s << beta << 1;
        // Surrounding blanks and lowercase still find H2.
        QTest::newRow("blanks and case") << false << true << u" h2 "_s << L::Enter << u"H2"_s << beta << 1;
        QTest::newRow("before its list arrives, Enter") << false << false << u"H1"_s << L::Enter << u"H1"_s
                                                        << u"ACME LTD"_s << 3;
        QTest::newRow("before its list arrives, at OK") << false << false << u"h2"_s << L::Stay << u"H2"_s
                                                        << beta << 1;
        // H9 names no contract; the refusal must come at OK whether Enter was used or not.
        QTest::newRow("unknown, Enter") << true << true << u"H9"_s << L::Enter << QString() << QString() << 0;
        QTest::newRow("unknown, at OK") << false << false << u"H9"_s << L::Stay << QString() << QString() << 0;
        // H3 exists but has a NULL customer, so it is refused like an unknown number.
        QTest::newRow("contract without its customer") << false << true << u"H3"_s << L::Tab << QString()
                                                       << QString() << 0;
    }
    void typedContractFillsOrIsRefused()
    {
        QFETCH(bool, sheetBefore);
        QFETCH(bool, listArrived);
        QFETCH(QString, typed);
        QFETCH(HeaderLinesTestSupport::Leave, leave);
        QFETCH(QString, contract);
        QFETCH(QString, customer);
        QFETCH(int, lines);
        open();
        // H2 brings a long customer name and one line; H3 has no customer.
        QVERIFY(m_db->exec(u"insert into yy_gw_wxht_h (htbh, khmc, bizh, hl, gsmc) values (?, ?, ?, ?, ?), "
                           "(?, ?, ?, ?, ?)"_s,
            { u"H2"_s, u"BETA INTERNATIONAL TRADING CO., HONG KONG"_s, u"HKD"_s, 0.9, u"东方公司"_s, u"H3"_s,
                s_null, u"USD"_s, 7.0, u"东方公司"_s }));
        QVERIFY(m_db->exec(u"insert into yy_gw_wxht_b (htbh, cpbh, cpmc, sl, dj, je) values (?, ?, ?, ?, ?, ?), "
                           "(?, ?, ?, ?, ?, ?)"_s,
            { u"H2"_s, u"B100"_s, u"PICTURE FRAME WITH GLASS AND BACK BOARD"_s, 1200, 1.5, 1800.0, u"H3"_s,
                u"C100"_s, u"NO CUSTOMER"_s, 1, 1.0, 1.0 }));
        show();
        // The window must be active for the Enter and Tab key clicks in typeCombo to reach the
        // box.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        if (sheetBefore) {
            QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
            pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        }
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Taken before any save, so the stored rows can be looked up under it.
        const QString number = window()->number();
        // The background list reads are allowed to finish first, so a late arrival cannot refill
        // the box cleared below.
        BackgroundRead::waitForAll();
        if (!listArrived)
            window()->combo(YY_DZ_MXB::ContractCombo)->clear(); // as the box stands until its list comes
        // Messages counted before typing, so the checks see only what the typing and OK add.
        const qsizetype told = m_prompter->messages().size();
        QVERIFY(HeaderLinesTestSupport::typeCombo(window(), YY_DZ_MXB::ContractCombo, typed, leave));
        if (leave != HeaderLinesTestSupport::Leave::Stay) {
            // Looked up when the box was left: the operator sees the sheet filled before OK.
            QCOMPARE(WindowDriver::text(m_window, u"Text1(16)"_s), customer);
            QCOMPARE(window()->lineRecordset()->recordCount(), lines);
        }
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        if (contract.isEmpty()) {
            QVERIFY(editing());
            QCOMPARE(m_prompter->messages().size(), told + 1);
            // The refusal message repeats the typed number trimmed.
            QCOMPARE(m_prompter->lastMessage(),
                u"合同编号 %1 不存在（或合同没有客户），请从列表中选择。"_s.arg(typed.trimmed()));
            QCOMPARE(count(u"yy_mxb_h"_s, number), 0);
            QCOMPARE(count(u"yy_mxb_b"_s, number), 0);
            // Cancels so the test ends with the window out of edit mode.
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
            return;
        }
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(m_prompter->messages().size(), told);
        QCOMPARE(stored(u"htbh"_s, number).toString(), contract);
        QCOMPARE(stored(u"khmc"_s, number).toString(), customer);
        // Only checked for being non-blank, since H1 and H2 have different currencies.
        QVERIFY(!stored(u"bizh"_s, number).toString().trimmed().isEmpty());
        QCOMPARE(count(u"yy_mxb_b"_s, number), lines);
    }

    void cancelKeepsStoredSheetsAndLines()
    {
        open();
        insertSheet(u"FP250300001"_s, 2);
        show();
        QCOMPARE(window()->lineRecordset()->recordCount(), 2);
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // A pick while editing replaces the two stored lines with the contract's three, in memory
        // only.
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
        QCOMPARE(window()->lineRecordset()->recordCount(), 3);
        // Cancel puts back the two stored lines, in the database and in the grid alike.
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP250300001"_s), 2);
        QCOMPARE(window()->lineRecordset()->recordCount(), 2);

        // A new sheet typed with another sheet's number, then cancelled, leaves that sheet.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Typing an existing sheet's number into a new sheet and cancelling must not touch that
        // sheet or its lines.
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"FP250300001"_s));
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"yy_mxb_h"_s, u"FP250300001"_s), 1);
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP250300001"_s), 2);
        // The table holds no lines but the original sheet's two.
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_mxb_b"_s).toInt(), 2);
    }

    void renumberMovesLinesAndDuplicateRefused()
    {
        open();
        insertSheet(u"FP250300001"_s, 2);
        insertSheet(u"FP250300002"_s, 1);
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Renumbering onto an existing sheet is refused at OK with a message; that sheet's single
        // line is untouched.
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"FP250300002"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QVERIFY(!m_prompter->lastMessage().isEmpty());
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP250300002"_s), 1);
        // With a free number the save goes through: the old number is gone and both lines now sit
        // under the new one.
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"FP250300009"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"yy_mxb_h"_s, u"FP250300001"_s), 0);
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP250300001"_s), 0);
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP250300009"_s), 2);
    }

    void okWithoutNumberAndDelete()
    {
        open();
        insertSheet(u"FP250300001"_s, 2);
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // The number box is emptied, so OK must refuse with the empty-name message.
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, QString()));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(m_prompter->lastMessage(), u"所有名称不能为空"_s);
        QVERIFY(editing());
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));

        // The Yes is queued before the click, so that it answers the delete confirmation.
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(m_prompter->lastMessage(), u"是否真的删除当前记录 ？"_s);
        QCOMPARE(count(u"yy_mxb_h"_s, u"FP250300001"_s), 0);
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP250300001"_s), 0);
    }

    // The list stands in invoice-number order whatever order the rows were written in, and a sheet
    // edited and saved keeps its place (PostgreSQL moves an updated row to the end of its table).
    void listInInvoiceNumberOrder()
    {
        open();
        for (const QString &number : { u"FP250300003"_s, u"FP250300001"_s, u"FP250300002"_s })
            insertSheet(number, 0);
        // Changed before the window opens, so the list is read with this row updated; it must
        // still come first.
        QVERIFY(m_db->exec(u"update yy_mxb_h set khmc = 'EDITED' where fpbh = 'FP250300001'"_s));
        show();
        auto shownOrder = [this] {
            QStringList numbers;
            Recordset *rs = m_window->recordset();
            for (int row = 0; row < rs->recordCount(); ++row)
                numbers << Sql::text(rs->valueAt(row, rs->columnIndex(u"fpbh"_s)));
            return numbers;
        };
        const QStringList ordered { u"FP250300001"_s, u"FP250300002"_s, u"FP250300003"_s };
        QCOMPARE(shownOrder(), ordered);

        // Edited through the window and read again: the same order, and 后端 ends on the last number.
        QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(1)"_s, u"CHANGED"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // The list is read again to show that the saved row has not moved.
        QVERIFY(m_window->recordset()->requery());
        QCOMPARE(shownOrder(), ordered);
        // cmdmd jumps to the last sheet in the list.
        QVERIFY(WindowDriver::click(m_window, u"cmdmd"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"FP250300003"_s);
    }

    // After OK the sheet saved stays current with its lines wherever its number now sorts, while a
    // colleague adds and deletes sheets ahead of it; so does a new sheet whose number sorts inside
    // the list. Run with the list read whole and, in the _paged run, in pages of 5.
    void savedSheetStaysCurrentWithItsLines()
    {
        open();
        // Twelve sheets with i % 4 + 1 lines each; FP250300008 has 8 % 4 + 1 = 1 line.
        for (int i = 1; i <= 12; ++i)
            insertSheet(u"FP2503%1"_s.arg(i, 5, 10, QChar(u'0')), i % 4 + 1);
        show();
        QString error;
        const Database colleague = m_db->openAnother(&error);
        QVERIFY2(colleague.isValid(), qPrintable(error));
        for (int i = 0; i < 7; ++i)
            QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"FP250300008"_s);
        // The colleague adds one number that sorts before all the others and one that sorts
        // inside, and deletes one ahead of the current sheet.
        QVERIFY(Sql::execute(colleague, u"insert into yy_mxb_h (fpbh) values ('FP250300000'), ('FP250300007A')"_s));
        QVERIFY(Sql::execute(colleague, u"delete from yy_mxb_h where fpbh = 'FP250300002'"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"FP250300099"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"FP250300099"_s);
        // The renumbered sheet stays current and still shows its one line.
        QCOMPARE(window()->lineRecordset()->recordCount(), 1);
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP250300099"_s), 1);
        // The next Edit acts on it.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(16)"_s, u"EDITED AGAIN"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(stored(u"khmc"_s, u"FP250300099"_s).toString(), u"EDITED AGAIN"_s);
        // Its neighbours keep their customers, so the second edit hit only the renumbered sheet.
        QCOMPARE(stored(u"khmc"_s, u"FP250300007"_s).toString(), u"OLD FP250300007"_s);
        QCOMPARE(stored(u"khmc"_s, u"FP250300009"_s).toString(), u"OLD FP250300009"_s);
        // A new sheet numbered to sort among the first.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"FP250300001A"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"FP250300001A"_s);
        // The new sheet has no lines.
        QCOMPARE(window()->lineRecordset()->recordCount(), 0);
        // It came last, as the list shows it until read again; the others keep their places.
        QVERIFY(WindowDriver::click(m_window, u"cmdxq"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"FP250300012"_s);
        QCOMPARE(window()->lineRecordset()->recordCount(), 1);
    }

    void arithmetic_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<double>>("expected"); // je, zjz, zmz, hjtj, djz, dmz, djtj
        using M = YY_DZ_MXB;
        // The line: dj 2.5, sl 4, jianshu 3, djz 2, dmz 3, djtj 0.5 (zjz 6, zmz 9, hjtj 1.5, je 10).
        QTest::newRow("quantity") << int(M::Sl) << u"10"_s << QList<double> { 25, 6, 9, 1.5, 2, 3, 0.5 };
        QTest::newRow("quantity 1,200 is twelve hundred")
            << int(M::Sl) << u"1,200"_s << QList<double> { 3000, 6, 9, 1.5, 2, 3, 0.5 };
        // With a unit price on the line, the typed 99 is replaced by 2.5 × 4 = 10.
        QTest::newRow("typed amount follows") << int(M::Je) << u"99"_s << QList<double> { 10, 6, 9, 1.5, 2, 3, 0.5 };
        // Twelve packages give 12 × 2 = 24 net, 12 × 3 = 36 gross and 12 × 0.5 = 6 volume;
        // surrounding blanks are accepted.
        QTest::newRow("packages") << int(M::Jianshu) << u" 12 "_s << QList<double> { 10, 24, 36, 6, 2, 3, 0.5 };
        QTest::newRow("no packages") << int(M::Jianshu) << u"0"_s << QList<double> { 10, 0, 0, 0, 2, 3, 0.5 };
        // The unit net weight 4 over 3 packages gives total net 12.
        QTest::newRow("unit net weight") << int(M::Djz) << u"4"_s << QList<double> { 10, 12, 9, 1.5, 4, 3, 0.5 };
        // A total volume of 1 over 3 packages gives unit volume 1/3.
        QTest::newRow("total volume") << int(M::Hjtj) << u"1"_s << QList<double> { 10, 6, 9, 1, 2, 3, 1.0 / 3 };
        // A total net of 9 over 3 packages gives unit net 3.
        QTest::newRow("total net weight") << int(M::Zjz) << u"9"_s << QList<double> { 10, 9, 9, 1.5, 3, 3, 0.5 };
    }
    void arithmetic()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QList<double>, expected);
        open();
        // A stored sheet with one line whose figures agree with one another, so every row of data
        // starts from the same consistent line.
        QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh) values (?)"_s, { u"FP250300001"_s }));
        QVERIFY(m_db->exec(u"insert into yy_mxb_b (fpbh, dj, sl, jianshu, djz, dmz, djtj, zjz, zmz, hjtj, je) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { u"FP250300001"_s, 2.5, 4, 3, 2, 3, 0.5, 6, 9, 1.5, 10.0 }));
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(typeCell(0, column, typed));
        const QStringList columns { u"je"_s, u"zjz"_s, u"zmz"_s, u"hjtj"_s, u"djz"_s, u"dmz"_s, u"djtj"_s };
        Recordset *set = window()->lineRecordset();
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant value = set->valueAt(0, set->columnIndex(columns.at(i)));
            // A tolerance is needed for the 1/3 of the volume row.
            QVERIFY2(qAbs(value.toDouble() - expected.at(i)) < 1e-9,
                qPrintable(u"%1: %2"_s.arg(i).arg(value.toString())));
        }
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
    }

    // A goods line started in the grid has no unit price: the amount typed stays, quantities read
    // "1,200" as twelve hundred, and what is no number is refused with the text kept.
    void typedFiguresKeptOrRefused()
    {
        open();
        QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh) values (?)"_s, { u"FP250300001"_s }));
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Row -1 starts a new line in the grid, with no unit price.
        QVERIFY(typeCell(-1, YY_DZ_MXB::Cpbh, u"NEW"_s));
        QVERIFY(typeCell(0, YY_DZ_MXB::Je, u"99"_s));
        QVERIFY(typeCell(0, YY_DZ_MXB::Sl, u"1,200"_s));
        // Full-width digits are accepted and read as 10.
        QVERIFY(typeCell(0, YY_DZ_MXB::Jianshu, u"１０"_s));
        // Text that is no number is refused, and typeCell reports the refusal as false.
        QVERIFY(!typeCell(0, YY_DZ_MXB::Sl, u"12 kg"_s));
        QVERIFY2(m_prompter->lastMessage().contains(u"必须是数字"_s), qPrintable(m_prompter->lastMessage()));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QList<QVariantMap> rows;
        QVERIFY(Sql::rows(m_db->database(), u"select sl, je, jianshu from yy_mxb_b where fpbh = ?"_s,
            { u"FP250300001"_s }, &rows));
        QCOMPARE(rows.size(), 1);
        // The refused "12 kg" left the quantity at the 1200 typed before it.
        QCOMPARE(rows.first().value(u"sl"_s).toDouble(), 1200.0);
        QCOMPARE(rows.first().value(u"je"_s).toDouble(), 99.0);
        QCOMPARE(rows.first().value(u"jianshu"_s).toDouble(), 10.0);
    }

    // A number typed for a sheet is compared with the others without regard to case and blanks.
    void lookAlikeNumberRefused()
    {
        open();
        insertSheet(u"FP250300001"_s, 1);
        insertSheet(u"FP250300002"_s, 1);
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Both a lowercase spelling and a padded one are refused; the message gives the typed
        // number trimmed and the stored one in brackets.
        for (const QString &typed : { u"fp250300002"_s, u" FP250300002 "_s }) {
            QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, typed));
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QVERIFY(editing());
            QCOMPARE(m_prompter->lastMessage(), u"编号 %1 已经存在（FP250300002），请换一个编号。"_s.arg(typed.trimmed()));
        }
        // A padded new number is stored trimmed.
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u" FP250300003 "_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"yy_mxb_h"_s, u"FP250300003"_s), 1);
    }

    // Look-alike numbers stored before numbers were compared without regard to case (the unique key
    // was left out) stay usable: OK checks a new or changed number only. A sheet renumbered takes
    // along what names it (registers, dispatch orders, returned forms); the look-alike's stay.
    void storedLookAlikesSaveAndRenumberCarriesReferences()
    {
        open();
        // The case-insensitive unique indexes are dropped, so that two look-alike numbers can be
        // stored.
        for (const QString &index :
            { u"yy_mxb_h_fpbh_ci"_s, u"yy_ssdj_h_fpbh_ci"_s, u"cy_hxd_gsly_fpbh_ci"_s })
            QVERIFY(m_db->exec(u"drop index "_s + index));
        insertSheet(u"FP250300001"_s, 1);
        // The look-alike differs in case and has a trailing blank.
        insertSheet(u"fp250300001 "_s, 1);
        int serial = 0;
        // Each of the two sheets gets a register header and line, a dispatch order and a returned
        // form under its own exact number.
        for (const QString &number : { u"FP250300001"_s, u"fp250300001 "_s }) {
            ++serial;
            QVERIFY(m_db->exec(
                u"insert into yy_ssdj_h (djid, fpbh) values (?, ?)"_s, { u"K"_s + number, number }));
            QVERIFY(m_db->exec(u"insert into yy_ssdj_b (djid, fpbh, cpmc) values (?, ?, 'VASE')"_s,
                { u"K"_s + number, number }));
            QVERIFY(m_db->exec(
                u"insert into cy_pcd_rpt (pcdh, fpbh) values (?, ?)"_s, { u"PC%1"_s.arg(serial), number }));
            QVERIFY(m_db->exec(
                u"insert into cy_hxd_gsly (hxdh, fpbh) values (?, ?)"_s, { u"HX%1"_s.arg(serial), number }));
        }
        show();
        // Which look-alike sorts first depends on the backend, so either one may be current.
        const QString current = WindowDriver::text(m_window, u"Text1(0)"_s);
        QVERIFY2(current == u"FP250300001"_s || current == u"fp250300001 "_s, qPrintable(current));
        const QString other = current == u"FP250300001"_s ? u"fp250300001 "_s : u"FP250300001"_s;
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Saving the current sheet without changing its number is accepted, even though a
        // look-alike exists.
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));

        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"FP250300007"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // In every table, the renumbered sheet's row moved to FP250300007, none is left under its
        // old number, and the look-alike keeps its own row.
        for (const QString &table :
            { u"yy_mxb_b"_s, u"yy_ssdj_h"_s, u"yy_ssdj_b"_s, u"cy_pcd_rpt"_s, u"cy_hxd_gsly"_s }) {
            QCOMPARE(count(table, u"FP250300007"_s), 1);
            QCOMPARE(count(table, current), 0);
            QCOMPARE(count(table, other), 1);
        }
        // Renumbered onto the look-alike of the other: refused.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // A mixed-case spelling of the remaining look-alike is refused, and the message names the
        // stored spelling.
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"Fp250300001"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QCOMPARE(m_prompter->lastMessage(), u"编号 Fp250300001 已经存在（%1），请换一个编号。"_s.arg(other));
    }

    // Letters beyond A-Z are told apart without regard to case on both databases.
    void lookAlikeBeyondAsciiRefused()
    {
        open();
        insertSheet(u"ÄB-Ö1"_s, 1);
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Typed as an input method puts it in (key clicks carry Latin letters only).
        auto *number = WindowDriver::get<QLineEdit>(m_window, u"Text1(0)"_s);
        QVERIFY(number);
        number->setFocus();
        number->selectAll();
        // insert() puts the characters in directly, because key clicks cannot type them.
        number->insert(u" äb-ö1"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        // This check has its own message form, without the stored number.
        QCOMPARE(m_prompter->lastMessage(), u"发票号码 äb-ö1 已经存在，请换一个号码。"_s);
        number->selectAll();
        number->insert(u"äb_ö1"_s); // "_" is no wildcard
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
    }

    void newLineIsPrefilledAndDeleteKeyIsHeld()
    {
        open();
        insertSheet(u"FP250300001"_s, 2);
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // A new line gets the sheet number and zero packages, and leaves xh NULL.
        QVERIFY(typeCell(-1, YY_DZ_MXB::Cpbh, u"NEW"_s));
        Recordset *set = window()->lineRecordset();
        QCOMPARE(set->recordCount(), 3);
        QCOMPARE(set->valueAt(2, set->columnIndex(u"fpbh"_s)).toString(), u"FP250300001"_s);
        QCOMPARE(set->valueAt(2, set->columnIndex(u"jianshu"_s)).toDouble(), 0.0);
        QVERIFY(set->valueAt(2, set->columnIndex(u"xh"_s)).isNull());
        set->moveTo(0);
        // The delete key drops a stored line from the grid; Cancel brings it back in the database
        // count.
        lines()->deleteKey();
        QCOMPARE(set->recordCount(), 2);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP250300001"_s), 2);
    }

    void saveAsCopiesUnderNewNumber()
    {
        open();
        insertSheet(u"FP250300001"_s, 2);
        insertSheet(u"FP250300002"_s, 0);
        show();
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"FP250300001"_s);
        // A copy onto an existing number is refused with a message naming it, and no lines are
        // copied.
        m_prompter->answerInput(u"FP250300002"_s);
        QVERIFY(WindowDriver::click(m_window, u"Save_As"_s));
        QVERIFY(m_prompter->lastMessage().contains(u"FP250300002"_s));
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP250300002"_s), 0);

        // A blank answer copies nothing; there are still only two headers.
        m_prompter->answerInput(u"  "_s);
        QVERIFY(WindowDriver::click(m_window, u"Save_As"_s));
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_mxb_h"_s).toInt(), 2);

        // Trailing blanks in the answer are dropped. The prompt proposed the next free number, and
        // the copy is dated today, keeps the customer and becomes current with both lines.
        m_prompter->answerInput(thisMonth(1) + u"  "_s);
        QVERIFY(WindowDriver::click(m_window, u"Save_As"_s));
        QCOMPARE(m_prompter->requests().last().defaultText, thisMonth(1));
        QCOMPARE(count(u"yy_mxb_b"_s, thisMonth(1)), 2);
        QCOMPARE(stored(u"khmc"_s, thisMonth(1)).toString(), u"OLD FP250300001"_s);
        QCOMPARE(stored(u"djrq"_s, thisMonth(1)).toDate(), QDate::currentDate());
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), thisMonth(1));
        QCOMPARE(window()->lineRecordset()->recordCount(), 2);
        // The source sheet keeps its lines.
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP250300001"_s), 2);
    }

    // A sheet made by Add, whatever the zones of the workstation and of the server: edited with
    // another date, filled again from its contract (its line's delivery date unchanged), copied
    // with 另存 (dated today) and deleted, every date stored in its one form.
    void datesKeepTheirDayThroughEveryChange()
    {
        open();
        show();
        // Dates are read back as text: raw on SQLite, through to_char on PostgreSQL, so each
        // backend's stored form can be compared as a string.
        const auto storedText = [this](const QString &table, const QString &column, const QString &condition) {
            const Database db = m_db->database();
            const QString read = db.kind() == Database::Kind::Sqlite
                ? column
                : u"to_char("_s + column + u", 'YYYY-MM-DD HH24:MI:SS')"_s;
            return Sql::scalar(db, u"select "_s + read + u" from "_s + table + u" where "_s + condition).toString();
        };
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        // On PostgreSQL the stored form has a midnight time; on SQLite only the date is stored.
        const QString midnight = postgres() ? u" 00:00:00"_s : QString();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        const QString number = thisMonth(1);
        QCOMPARE(storedText(u"yy_mxb_h"_s, u"djrq"_s, u"fpbh = '"_s + number + u"'"_s), today + midnight);

        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(2)"_s, u"2026.01.02"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(storedText(u"yy_mxb_h"_s, u"djrq"_s, u"fpbh = '"_s + number + u"'"_s), u"2026-01-02"_s + midnight);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(2)"_s), u"2026.01.02"_s);

        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"yy_mxb_b"_s, number), 3);
        // After the refill, A200's delivery date is still 2026-05-01.
        QCOMPARE(storedText(u"yy_mxb_b"_s, u"jhrq"_s, u"cpbh = 'A200'"_s), u"2026-05-01"_s + midnight);

        m_prompter->answerInput(thisMonth(2));
        QVERIFY(WindowDriver::click(m_window, u"Save_As"_s));
        QCOMPARE(storedText(u"yy_mxb_h"_s, u"djrq"_s, u"fpbh = '"_s + thisMonth(2) + u"'"_s), today + midnight);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), thisMonth(2));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(2)"_s), QDate::currentDate().toString(u"yyyy.MM.dd"_s));

        // The sheet and its copy are deleted in turn: two headers, then one, then none, and no
        // lines are left.
        for (int left = 1; left >= 0; --left) {
            m_prompter->answer(PromptAnswer::Yes);
            QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
            QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_mxb_h"_s).toInt(), left);
        }
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_mxb_b"_s).toInt(), 0);
    }

    void addingAtOnceGivesDistinctNumbers()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), thisMonth(1));
        // The local sheet's line is MINE, so afterwards the two sheets can be told apart.
        QVERIFY(typeCell(-1, YY_DZ_MXB::Cpbh, u"MINE"_s));

        // Another operator saves a sheet under the same number on a connection of their own. On
        // PostgreSQL their transaction is still open while OK runs here, so that OK waits for it.
        const Link other_ = link();
        const bool holdOpen = postgres();
        // The other thread signals once its rows are written, whether or not it has committed.
        std::latch written(1);
        QString otherError;
        std::thread other([&] {
            Database db = openLink(other_, &otherError);
            {
                Transaction transaction(db);
                const bool ok = transaction.isActive()
                    && Sql::execute(db, u"insert into yy_mxb_h (fpbh, khmc) values (?, ?)"_s,
                        { thisMonth(1), u"OTHER"_s }, &otherError)
                    && Sql::execute(db, u"insert into yy_mxb_b (fpbh, cpbh) values (?, ?)"_s,
                        { thisMonth(1), u"THEIRS"_s }, &otherError);
                written.count_down();
                // Only on PostgreSQL is the transaction held open for 400 ms, so that CmdOK here
                // runs against it and has to wait.
                if (ok && holdOpen)
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                if (ok && !transaction.commit())
                    otherError = transaction.error();
            }
            db.close();
        });
        written.wait();
        // On SQLite the other thread is joined first, so its commit is done before OK runs.
        if (!holdOpen)
            other.join();
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        if (holdOpen)
            other.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // The local save ends up under the next serial, and its message says so.
        QVERIFY(m_prompter->lastMessage().contains(thisMonth(2)));
        // The other operator's sheet and line stay under the first number; MINE went to the
        // second.
        QCOMPARE(stored(u"khmc"_s, thisMonth(1)).toString(), u"OTHER"_s);
        QCOMPARE(Sql::column(m_db->database(), u"select cpbh from yy_mxb_b where fpbh = ?"_s, { thisMonth(1) }),
            QStringList { u"THEIRS"_s });
        QCOMPARE(Sql::column(m_db->database(), u"select cpbh from yy_mxb_b where fpbh = ?"_s, { thisMonth(2) }),
            QStringList { u"MINE"_s });
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), thisMonth(2));
    }

    void saveAsAtOnceCopiesEachOwnSheet()
    {
        open();
        // Skipped on SQLite.
        if (!postgres())
            QSKIP("two writers at once need the server database");
        insertSheet(u"FP250300001"_s, 2);
        insertSheet(u"FP250300002"_s, 3);
        const Link shared = link();
        // Each operator copies one sheet; targets[i] is where operator i copies it.
        auto copyAtOnce = [&](const QStringList &targets, bool saved[2], QString errors[2]) {
            // Both threads meet at the latch after connecting, so the two copies start together.
            std::latch ready(2);
            auto copy = [&](int i) {
                QString error;
                Database db = openLink(shared, &error);
                ready.arrive_and_wait();
                saved[i] = db.isValid()
                    && YY_DZ_MXB::copySheet(db, u"FP25030000%1"_s.arg(i + 1), targets.at(i), &errors[i]);
                // A connection failure is reported through the open error.
                if (!db.isValid())
                    errors[i] = error;
                db.close();
            };
            std::thread first(copy, 0);
            std::thread second(copy, 1);
            first.join();
            second.join();
        };

        bool saved[2] = { false, false };
        QString errors[2];
        // Different targets: both copies must succeed.
        copyAtOnce({ u"FP9"_s, u"FP8"_s }, saved, errors);
        QVERIFY2(saved[0] && saved[1], qPrintable(errors[0] + errors[1]));
        QCOMPARE(stored(u"khmc"_s, u"FP9"_s).toString(), u"OLD FP250300001"_s);
        QCOMPARE(stored(u"khmc"_s, u"FP8"_s).toString(), u"OLD FP250300002"_s);
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP9"_s), 2);
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP8"_s), 3);

        // Both choose the same new number: one copy is stored whole, the other refused.
        bool same[2] = { false, false };
        QString sameErrors[2];
        // Same target: exactly one succeeds, and the loser gets an error. The line count under FP7
        // shows the winner: 2 for operator 0, 3 for operator 1.
        copyAtOnce({ u"FP7"_s, u"FP7"_s }, same, sameErrors);
        QVERIFY(same[0] != same[1]);
        QVERIFY(!sameErrors[same[0] ? 1 : 0].isEmpty());
        QCOMPARE(count(u"yy_mxb_h"_s, u"FP7"_s), 1);
        QCOMPARE(count(u"yy_mxb_b"_s, u"FP7"_s), same[0] ? 2 : 3);
        QCOMPARE(stored(u"khmc"_s, u"FP7"_s).toString(), same[0] ? u"OLD FP250300001"_s : u"OLD FP250300002"_s);
    }

    void saveAsFailingMidwayLeavesNothing()
    {
        open();
        insertSheet(u"FP250300001"_s, 2);
        // A rule of this database refuses the lines' copy after the header's copy went in.
        QVERIFY(m_db->exec(u"create unique index t_one_product on yy_mxb_b (cpbh)"_s));
        show();
        m_prompter->answerInput(thisMonth(1));
        QVERIFY(WindowDriver::click(m_window, u"Save_As"_s));
        QVERIFY(!m_prompter->lastMessage().isEmpty());
        // The header copy is gone again, and the window still shows the source sheet with its two
        // lines.
        QCOMPARE(count(u"yy_mxb_h"_s, thisMonth(1)), 0);
        QCOMPARE(count(u"yy_mxb_b"_s, thisMonth(1)), 0);
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_mxb_h"_s).toInt(), 1);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"FP250300001"_s);
        QCOMPARE(window()->lineRecordset()->recordCount(), 2);
    }

    void failedContractReadChangesNothing()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
        // A typed customer and a deleted line give the sheet edits that a failed refill must not
        // undo.
        QVERIFY(WindowDriver::type(m_window, u"Text1(16)"_s, u"TYPED"_s));
        Recordset *set = window()->lineRecordset();
        set->moveTo(0);
        lines()->deleteKey();
        QCOMPARE(set->recordCount(), 2);
        QCOMPARE(m_prompter->messages().size(), 0);

        // The contract lines table is dropped (on PostgreSQL with cascade), so the next pick
        // fails.
        QVERIFY(m_db->exec(postgres() ? u"drop table yy_gw_wxht_b cascade"_s : u"drop table yy_gw_wxht_b"_s));
        // The failed pick reports one message and keeps the typed customer, the two lines and the
        // amount of 146.
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
        QCOMPARE(m_prompter->messages().size(), 1);
        QVERIFY(editing());
        QCOMPARE(WindowDriver::text(m_window, u"Text1(16)"_s), u"TYPED"_s);
        QCOMPARE(set->recordCount(), 2);
        QCOMPARE(window()->recordset()->value(u"kzje"_s).toDouble(), 146.0);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // The save stores the two lines left after the delete.
        QCOMPARE(count(u"yy_mxb_b"_s, thisMonth(1)), 2);
    }

    void listsFilterKeysAndClosing()
    {
        open();
        insertSheet(u"FP250300001"_s, 1);
        insertSheet(u"FP250300002"_s, 0);
        // Only FP250300002 belongs to H1, so the contract filter must leave just that sheet.
        QVERIFY(m_db->exec(u"update yy_mxb_h set htbh = ? where fpbh = ?"_s, { u"H1"_s, u"FP250300002"_s }));
        show();
        // Lists: open contracts in both boxes, units in both unit boxes, customs offices once.
        auto *find = WindowDriver::get<QComboBox>(m_window, u"Com_Find"_s);
        // The filter box lists H1 alone; the contract box offers it too.
        QCOMPARE(find->count(), 1);
        QCOMPARE(window()->combo(0)->itemText(0), u"H1"_s);
        QCOMPARE(window()->combo(7)->count(), 2);
        QCOMPARE(window()->combo(8)->itemText(0), u"CTNS"_s);
        // Both stored sheets have the same customs office, and it is listed once.
        QCOMPARE(window()->combo(13)->count(), 1);
        QCOMPARE(window()->combo(16)->itemText(0), u"S1"_s);
        // Com_Print offers 19 print kinds.
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Com_Print"_s)->count(), 19);

        // The contract filter.
        find->setCurrentIndex(0);
        // activated is emitted by hand, because setCurrentIndex alone does not emit it.
        Q_EMIT find->activated(0);
        QCOMPARE(window()->recordset()->recordCount(), 1);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"FP250300002"_s);

        // Up in Text1(0) goes to Text1(55), Down in Text1(55) back to Text1(0).
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        WindowDriver::get<QWidget>(m_window, u"Text1(0)"_s)->setFocus();
        // Up from the first box wraps to Text1(55), and Down from there wraps back.
        QVERIFY(WindowDriver::key(m_window, u"Text1(0)"_s, Qt::Key_Up));
        QCOMPARE(WindowDriver::focusName(), u"Text1(55)"_s);
        QVERIFY(WindowDriver::key(m_window, u"Text1(55)"_s, Qt::Key_Down));
        QCOMPARE(WindowDriver::focusName(), u"Text1(0)"_s);
        // A date box is checked when the focus leaves it; blanks pass.
        QVERIFY(WindowDriver::type(m_window, u"Text1(37)"_s, u"2005-13-45"_s));
        WindowDriver::get<QWidget>(m_window, u"Text1(37)"_s)->setFocus();
        WindowDriver::get<QWidget>(m_window, u"Text1(36)"_s)->setFocus();
        QCOMPARE(m_prompter->lastMessage(), u"日期输入有误，请重新核对！"_s);
        const int messages = int(m_prompter->messages().size());
        // A box with only blanks passes the date check without a message.
        QVERIFY(WindowDriver::type(m_window, u"Text1(31)"_s, u"   "_s));
        WindowDriver::get<QWidget>(m_window, u"Text1(31)"_s)->setFocus();
        WindowDriver::get<QWidget>(m_window, u"Text1(36)"_s)->setFocus();
        QCOMPARE(int(m_prompter->messages().size()), messages);
        // A close request is refused while editing.
        m_window->close();
        QVERIFY(m_window->isVisible());
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        m_window->close();
        QVERIFY(!m_window->isVisible());
    }
};

QTEST_MAIN(tst_YY_DZ_MXB)
#include "tst_yy_dz_mxb.moc"
