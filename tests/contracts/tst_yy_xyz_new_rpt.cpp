/*
 * Seeds two customers, two company names and four contracts on each backend row, then drives the
 * YY_XyZ_New_Rpt window, which writes letters to yy_xyz_nh and their contract rows to yy_xyz_nb.
 * Tests call open() to seed, insert any stored letters, and then call show() so the window loads
 * them. Adding goes through Cmdadd and picks in combos 0 and 4, which decide which contracts the
 * look-up offers. Lines are filled by typing into the Htbh cell, which fills the look-up, and then
 * double-clicking a look-up row. After OK, Cancel or Delete the tests count rows directly in the
 * database, and one test runs a second window on another connection.
 */
#include "contracts/contractwindows.h"
#include "contracts/yy_xyz_new_rpt.h"
#include "frame/mainwindow.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/windowregistry.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The number a new letter gets this month: XY, then today's two-digit year and month, then the
// serial zero-padded to five digits, so serial 2 ends in 00002.
QString thisMonth(int serial)
{
    return u"XY"_s + QDate::currentDate().toString(u"yyMM"_s) + u"%1"_s.arg(serial, 5, 10, QLatin1Char('0'));
}

// One contract row for insertContract; a NaN je is inserted as NULL.
struct ContractLine
{
    double sl;
    double je;
    QString dw;
};

} // namespace

// The letter-of-credit registration window on a real database: contracts copied from the look-up
// into held rows, saved, cancelled and deleted with their letter of credit, the quick searches.
class tst_YY_XyZ_New_Rpt : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;

    YY_XyZ_New_Rpt *window() const { return qobject_cast<YY_XyZ_New_Rpt *>(m_window.data()); }
    LineGrid *lines() const { return window()->lines(); }
    Recordset *lookUpRows() const { return window()->lookUpRecordset(); }
    // The tests take an enabled CmdOK to mean the window is adding or editing.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        // A failed openDatabase leaves nothing to seed, so the rest is skipped.
        if (QTest::currentTestFailed())
            return;
        // K02 has NULL bizh and hl, so picking it copies no currency and a rate of 0.
        QVERIFY(m_db->exec(u"insert into yy_gwkh_zl (khbh, khmc, bizh, hl) values (?, ?, ?, ?), (?, ?, ?, ?)"_s,
            { u"K01"_s, u"ACME LTD"_s, u"USD"_s, 7.1, u"K02"_s, u"NO CURRENCY"_s, QVariant(QMetaType(QMetaType::QString)),
                QVariant(QMetaType(QMetaType::Double)) }));
        QVERIFY(m_db->exec(u"insert into sys_gsmc (gsmc) values (?), (?)"_s, { u"东方公司"_s, u"西方公司"_s }));
        // Two contracts of 东方公司 with ACME LTD (the second in two units, a NULL amount), one of
        // another company, one without lines.
        insertContract(u"X240300001"_s, u"东方公司"_s, u"ACME LTD"_s,
            { { 10, 100.5, u"PC"_s }, { 5, 50.25, u"PC"_s } });
        insertContract(u"X240300002"_s, u"东方公司"_s, u"ACME LTD"_s,
            { { 2, 20, u"PC"_s }, { 3, qQNaN(), u"SET"_s } });
        insertContract(u"X240300003"_s, u"西方公司"_s, u"ACME LTD"_s, { { 1, 1, u"PC"_s } });
        insertContract(u"X240300004"_s, u"东方公司"_s, u"ACME LTD"_s, {});
    }

    // Every contract gets the same dates, USD and 上海. Each line is its own yy_gw_wxht_b row, so
    // the look-up's per-unit totals are sums over several rows.
    void insertContract(const QString &number, const QString &company, const QString &customer,
        const QList<ContractLine> &contractLines)
    {
        QVERIFY(m_db->exec(u"insert into yy_gw_wxht_h (htbh, djrq, gsmc, khmc, bizh, qydz, yxqsrq, yxjzrq) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { number, QDate(2024, 3, 1).startOfDay(), company, customer, u"USD"_s, u"上海"_s,
                QDate(2024, 3, 5).startOfDay(), QDate(2024, 9, 5).startOfDay() }));
        for (const ContractLine &line : contractLines) {
            // A NaN je becomes a typed NULL double rather than a number.
            const QVariant amount = qIsNaN(line.je) ? QVariant(QMetaType(QMetaType::Double)) : QVariant(line.je);
            QVERIFY(m_db->exec(u"insert into yy_gw_wxht_b (htbh, sl, je, dw) values (?, ?, ?, ?)"_s,
                { number, line.sl, amount, line.dw }));
        }
    }

    // A stored letter for 东方公司 and ACME LTD, with each listed contract on its own row, sl and je
    // both 1. The look-up stops offering contracts held this way.
    void insertLetter(const QString &number, const QStringList &contracts)
    {
        QVERIFY(m_db->exec(u"insert into yy_xyz_nh (xyzh, djrq, syr, khmc) values (?, ?, ?, ?)"_s,
            { number, QDate(2024, 3, 10).startOfDay(), u"东方公司"_s, u"ACME LTD"_s }));
        for (const QString &contract : contracts)
            QVERIFY(m_db->exec(u"insert into yy_xyz_nb (xyzh, htbh, sl, je) values (?, ?, ?, ?)"_s,
                { number, contract, 1, 1 }));
    }

    void show() { SettingsTestSupport::openWindow(m_window, u"YY_XyZ_New_Rpt"_s); }

    int count(const QString &table, const QString &number) const
    {
        return Sql::scalar(m_db->database(), u"select count(*) from "_s + table + u" where xyzh = ?"_s, { number })
            .toInt();
    }

    void pickCombo(int index, const QString &text)
    {
        // The text goes into the failure message.
        QVERIFY2(HeaderLinesTestSupport::pickCombo(window(), index, text), qPrintable(text));
    }
    bool typeCell(int row, int column, const QString &text)
    {
        return HeaderLinesTestSupport::typeCell(window(), row, column, text);
    }

    // The contracts the look-up offers for a text typed into the contract cell, with their units.
    QStringList offered(const QString &text)
    {
        // Refreshes the look-up as typing would, then reads each look-up row as htbh, a space and
        // dw.
        lines()->editorTextChanged(YY_XyZ_New_Rpt::Htbh, text);
        QStringList rows;
        for (int row = 0; row < lookUpRows()->recordCount(); ++row) {
            rows << Sql::text(lookUpRows()->valueAt(row, lookUpRows()->columnIndex(u"htbh"_s))) + u' '
                    + Sql::text(lookUpRows()->valueAt(row, lookUpRows()->columnIndex(u"dw"_s)));
        }
        return rows;
    }

    // Copies look-up row `row` into a new line, as a double click does.
    void copyIntoNewLine(const QString &typed, int row)
    {
        // typeCell with row -1 adds the line. editorTextChanged is called again so that the
        // look-up holds rows for that text before the double click lands on the centre of the
        // chosen row.
        QVERIFY(typeCell(-1, YY_XyZ_New_Rpt::Htbh, typed));
        lines()->editorTextChanged(YY_XyZ_New_Rpt::Htbh, typed);
        LineGrid *lookUp = window()->lookUp();
        QVERIFY(lookUp->isVisible());
        QTest::mouseDClick(lookUp->viewport(), Qt::LeftButton, {},
            lookUp->visualRect(lookUp->model()->index(row, 0)).center());
    }

    void addWithParties()
    {
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pickCombo(0, u"东方公司"_s);
        pickCombo(4, u"ACME LTD"_s);
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        registerContractWindows();
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void registerFromTwoContracts()
    {
        open();
        show();
        QCOMPARE(m_window->windowTitle(), u"信用证登记窗口"_s);
        addWithParties();
        // The first letter this month gets serial 1.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), thisMonth(1));
        // Combo1(2) and Combo1(3) start at Allowed, Text1(9) takes ACME LTD's USD, and Text1(2)
        // takes the customer name.
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(2)"_s), u"Allowed"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(3)"_s), u"Allowed"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(9)"_s), u"USD"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(2)"_s), u"ACME LTD"_s);
        // TDBGrid3 and Text2 are disabled while adding.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"TDBGrid3"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Text2"_s));

        // One row per contract and unit, only the company's and customer's contracts with lines.
        QCOMPARE(offered(u"x2403"_s), (QStringList { u"X240300001 PC"_s, u"X240300002 PC"_s, u"X240300002 SET"_s }));
        // Dates show as dates in the look-up and in the lines, on both databases.
        const auto shown = [](LineGrid *grid, int column) {
            return grid->model()->index(0, column).data(Qt::DisplayRole).toString();
        };
        QCOMPARE(shown(window()->lookUp(), 1), u"2024-03-01"_s);
        QCOMPARE(shown(window()->lookUp(), 7), u"2024-09-05"_s);
        copyIntoNewLine(u"1"_s, 0);
        QCOMPARE(shown(lines(), YY_XyZ_New_Rpt::Htrq), u"2024-03-01"_s);
        QCOMPARE(shown(lines(), YY_XyZ_New_Rpt::Yxjzrq), u"2024-09-05"_s);
        // X240300001's two PC lines merge into one: sl 10 + 5 = 15 and je 100.5 + 50.25 = 150.75.
        QCOMPARE(lines()->text(YY_XyZ_New_Rpt::Htbh), u"X240300001"_s);
        QCOMPARE(lines()->number(YY_XyZ_New_Rpt::Sl), 15.0);
        QCOMPARE(lines()->number(YY_XyZ_New_Rpt::Je), 150.75);
        QCOMPARE(lines()->text(YY_XyZ_New_Rpt::Qydd), u"上海"_s);
        // Each line carries the letter's own number in Xyzh.
        QCOMPARE(lines()->text(YY_XyZ_New_Rpt::Xyzh), thisMonth(1));
        // The line record holds real dates, not only display text.
        QCOMPARE(FieldFormat::toDate(window()->lineRecordset()->value(u"htrq"_s)), QDate(2024, 3, 1));
        QCOMPARE(FieldFormat::toDate(window()->lineRecordset()->value(u"yxjzrq"_s)), QDate(2024, 9, 5));

        // A contract on a line in memory is not offered again; its other unit is gone with it.
        QCOMPARE(offered(u"X"_s), (QStringList { u"X240300002 PC"_s, u"X240300002 SET"_s }));
        // Row 1 of what is left is X240300002 SET, with sl 3 and a NULL je.
        copyIntoNewLine(u"2"_s, 1);
        QCOMPARE(lines()->text(YY_XyZ_New_Rpt::Dw), u"SET"_s);
        QCOMPARE(lines()->number(YY_XyZ_New_Rpt::Je), 0.0); // a NULL amount counts as 0
        // With both units of X240300002 now on a line, nothing is left to offer.
        QCOMPARE(offered(u"X"_s), QStringList());

        QVERIFY(WindowDriver::type(m_window, u"Text1(8)"_s, u"150.75"_s));
        // A remark still being typed in a cell is saved by OK.
        const QModelIndex remark = lines()->model()->index(0, YY_XyZ_New_Rpt::Beizhu);
        lines()->setCurrentIndex(remark);
        lines()->edit(remark);
        auto *editor = lines()->viewport()->findChild<QLineEdit *>(u"cellEditor"_s);
        QVERIFY(editor);
        editor->setText(u"FIRST"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // When OK is refused, the prompter's last message is shown as the failure reason.
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QVERIFY(!window()->lookUp()->isVisible());
        const QString number = thisMonth(1);
        QCOMPARE(count(u"yy_xyz_nh"_s, number), 1);
        QCOMPARE(count(u"yy_xyz_nb"_s, number), 2);
        QCOMPARE(Sql::scalar(m_db->database(), u"select beizhu from yy_xyz_nb where htbh = ?"_s, { u"X240300001"_s })
                     .toString(),
            u"FIRST"_s);
        // kzr is filled from the customer, hl from K01's rate of 7.1, and djrq with today.
        QCOMPARE(Sql::scalar(m_db->database(), u"select kzr from yy_xyz_nh where xyzh = ?"_s, { number }).toString(),
            u"ACME LTD"_s);
        QCOMPARE(Sql::scalar(m_db->database(), u"select hl from yy_xyz_nh where xyzh = ?"_s, { number }).toDouble(),
            7.1);
        QCOMPARE(FieldFormat::toDate(
                     Sql::scalar(m_db->database(), u"select djrq from yy_xyz_nh where xyzh = ?"_s, { number })),
            QDate::currentDate());

        // Saved, the look-up offers neither contract, also to another letter of credit.
        addWithParties();
        // Once a letter ending in 00001 is stored, the serial moves on to 2.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), thisMonth(2));
        QCOMPARE(offered(u"X"_s), QStringList());
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        // Cancel writes no second header.
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_xyz_nh"_s).toInt(), 1);
    }

    void rowWithoutContractHidesNothing()
    {
        open();
        // A yy_xyz_nb row with a NULL htbh and no header must not hide every contract from the
        // look-up.
        QVERIFY(m_db->exec(u"insert into yy_xyz_nb (xyzh, htbh) values (?, ?)"_s,
            { u"XY240300001"_s, QVariant(QMetaType(QMetaType::QString)) }));
        // XY240300002 holds X240300002, so both of its units drop out and only X240300001 PC is
        // left.
        insertLetter(u"XY240300002"_s, { u"X240300002"_s });
        show();
        addWithParties();
        QCOMPARE(offered(u"X"_s), QStringList { u"X240300001 PC"_s });
        // Without a beneficiary nothing is found.
        window()->combo(0)->setEditText(QString());
        QCOMPARE(offered(u"X"_s), QStringList());
    }

    void cancelLeavesStoredLetters()
    {
        open();
        insertLetter(u"XY240300001"_s, { u"X240300001"_s, u"X240300003"_s });
        show();
        QCOMPARE(window()->lineRecordset()->recordCount(), 2);

        // Add, type the stored number, copy a contract, Cancel: the stored letter keeps its rows.
        addWithParties();
        // The new letter takes the stored number while editing, and Cancel must leave the stored
        // rows under that number alone.
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"XY240300001"_s));
        copyIntoNewLine(u"2"_s, 0);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QVERIFY(!editing());
        QCOMPARE(count(u"yy_xyz_nh"_s, u"XY240300001"_s), 1);
        QCOMPARE(count(u"yy_xyz_nb"_s, u"XY240300001"_s), 2);
        // The copied contract left no row in the table.
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_xyz_nb"_s).toInt(), 2);
        QCOMPARE(window()->lineRecordset()->recordCount(), 2);

        // Edit, Delete key on a row, Cancel: the row stays.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // deleteKey removes the current line from memory only; the database is untouched until OK.
        lines()->deleteKey();
        QCOMPARE(window()->lineRecordset()->recordCount(), 1);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"yy_xyz_nb"_s, u"XY240300001"_s), 2);

        // A typed number that another letter of credit has is refused; nothing is written.
        insertLetter(u"XY240300002"_s, {});
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, u"XY240300002"_s));
        QVERIFY(typeCell(-1, YY_XyZ_New_Rpt::Htbh, u"TYPED"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QVERIFY(!m_prompter->lastMessage().isEmpty());
        // The existing header stays single and gets no row for TYPED.
        QCOMPARE(count(u"yy_xyz_nh"_s, u"XY240300002"_s), 1);
        QCOMPARE(count(u"yy_xyz_nb"_s, u"XY240300002"_s), 0);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));

        // OK with an empty number is refused.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, QString()));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // The empty number is refused with this message, and the window stays in add mode.
        QCOMPARE(m_prompter->lastMessage(), u"所有名称不能为空"_s);
        QVERIFY(editing());
    }

    // A contract typed straight into a row of a second letter is refused at OK, as is a number that
    // is no contract; nothing of the letter is written.
    void oneLetterPerContract_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The refusal names the contract and the letter that holds it; a number absent from the
        // contracts gets its own message.
        QTest::newRow("on another letter")
            << u"X240300001"_s << u"合同 X240300001 已在信用证 XY240300001 上，一份合同只能有一份信用证！"_s;
        QTest::newRow("no such contract") << u"X249999999"_s << u"合同编号 X249999999 不存在，请核对！"_s;
    }

    void oneLetterPerContract()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        open();
        insertLetter(u"XY240300001"_s, { u"X240300001"_s });
        show();
        addWithParties();
        // Read before OK, because the test then checks that nothing was written under this number.
        const QString number = window()->number();
        QVERIFY(typeCell(-1, YY_XyZ_New_Rpt::Htbh, typed));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QCOMPARE(m_prompter->lastMessage(), message);
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(count(u"yy_xyz_nh"_s, number), 0);
        QCOMPARE(count(u"yy_xyz_nb"_s, number), 0);

        // Without that row the letter is saved; the stored letter may be edited and saved again.
        lines()->deleteKey();
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"yy_xyz_nh"_s, number), 1);
        // The stored letter's own contract does not count against it when the letter is saved
        // again.
        QVERIFY(window()->recordset()->find(u"xyzh"_s, u"XY240300001"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(typeCell(0, YY_XyZ_New_Rpt::Beizhu, u"AGAIN"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"yy_xyz_nb"_s, u"XY240300001"_s), 1);
    }

    // Two operators each copy one contract from the look-up onto a new letter: the first OK saves,
    // the second is refused with a message and writes nothing.
    void twoOperatorsOneContract()
    {
        open();
        QString error;
        // A second connection to the same database, so the other window saves in a separate
        // session.
        Database second = m_db->openAnother(&error);
        QVERIFY2(second.isValid(), qPrintable(error));
        show();
        // Never shown and driven only by calls; it is deleted at the end, and the second
        // connection is closed after it.
        auto *other = new YY_XyZ_New_Rpt;
        other->recordset()->setDatabase(second);
        other->load();
        other->addRecord();
        QVERIFY(HeaderLinesTestSupport::pickCombo(other, 0, u"东方公司"_s));
        QVERIFY(HeaderLinesTestSupport::pickCombo(other, 4, u"ACME LTD"_s));
        // X240300001 is still free at this point, so both windows are offered it.
        QVERIFY(other->lookUpContracts(u"X240300001"_s));
        QCOMPARE(other->lookUpRecordset()->recordCount(), 1);
        QVERIFY(other->lines()->commitText(0, YY_XyZ_New_Rpt::Htbh, u"X240300001"_s));

        addWithParties();
        QCOMPARE(offered(u"X240300001"_s), QStringList { u"X240300001 PC"_s });
        copyIntoNewLine(u"X240300001"_s, 0);
        // The other window saves first, so this window's OK finds the contract taken and refuses,
        // naming the other letter.
        QVERIFY(other->saveRecord());
        const QString theirs = other->number();
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QCOMPARE(m_prompter->lastMessage(),
            u"合同 X240300001 已在信用证 %1 上，一份合同只能有一份信用证！"_s.arg(theirs));
        // Only the first save's row exists.
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_xyz_nb where htbh = ?"_s,
                     { u"X240300001"_s })
                     .toInt(),
            1);
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_xyz_nh"_s).toInt(), 1);
        delete other;
        second.close();
    }

    void deleteTakesTheRows()
    {
        open();
        insertLetter(u"XY240300001"_s, { u"X240300001"_s });
        insertLetter(u"XY240300002"_s, { u"X240300002"_s });
        show();
        // The window opens on the last letter of credit.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"XY240300002"_s);
        // The confirmation is answered Yes before the click.
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(m_prompter->lastMessage(), u"是否真的删除当前记录 ？"_s);
        // Delete removes this letter's header and rows but not the other letter's, and the window
        // moves on to XY240300001.
        QCOMPARE(count(u"yy_xyz_nh"_s, u"XY240300002"_s), 0);
        QCOMPARE(count(u"yy_xyz_nb"_s, u"XY240300002"_s), 0);
        QCOMPARE(count(u"yy_xyz_nb"_s, u"XY240300001"_s), 1);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"XY240300001"_s);
        addWithParties();
        // X240300002 is offered again, in both units, once its letter is gone.
        QCOMPARE(offered(u"X"_s), (QStringList { u"X240300002 PC"_s, u"X240300002 SET"_s }));
    }

    void quickSearchesAndPicks()
    {
        open();
        insertLetter(u"XY240300001"_s, { u"X240300001"_s });
        insertLetter(u"XY240300002"_s, { u"X240300002"_s });
        insertLetter(u"XY240400001"_s, { u"X240300003"_s });
        show();
        QVERIFY(WindowDriver::type(m_window, u"Text3"_s, u"2403"_s));
        // Text3 filters by letter number: 2403 matches XY240300001 and XY240300002.
        QCOMPARE(window()->recordset()->recordCount(), 2);
        QVERIFY(WindowDriver::type(m_window, u"Text3"_s, QString()));
        QCOMPARE(window()->recordset()->recordCount(), 3);
        // Only X240300003 contains 0003, and it sits on XY240400001, which is the one letter left.
        QVERIFY(WindowDriver::type(m_window, u"Text2"_s, u"0003"_s));
        QCOMPARE(window()->recordset()->recordCount(), 1);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"XY240400001"_s);
        QCOMPARE(window()->lineRecordset()->recordCount(), 1);
        // A text that matches nothing still leaves one record.
        QVERIFY(WindowDriver::type(m_window, u"Text2"_s, u"NONE"_s));
        QCOMPARE(window()->recordset()->recordCount(), 1);
        const QString shown = window()->number();

        // A consignee without currency or rate; a typed name copies nothing.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Text3 is disabled while editing.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Text3"_s));
        pickCombo(4, u"NO CURRENCY"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(9)"_s), QString());
        QCOMPARE(WindowDriver::text(m_window, u"Text1(2)"_s), u"NO CURRENCY"_s);
        // hl becomes 0 from K02's NULL rate.
        QCOMPARE(window()->recordset()->value(u"hl"_s).toDouble(), 0.0);

        // The arrow keys move by index with wrap-around; Enter in a list follows the tab order.
        QVERIFY(WindowDriver::key(m_window, u"Text1(11)"_s, Qt::Key_Down));
        // Down from the last index, 11, wraps to 0, and Up from 0 wraps back to 11.
        QCOMPARE(WindowDriver::focusName(), u"Text1(0)"_s);
        QVERIFY(WindowDriver::key(m_window, u"Text1(0)"_s, Qt::Key_Up));
        QCOMPARE(WindowDriver::focusName(), u"Text1(11)"_s);
        QVERIFY(WindowDriver::key(m_window, u"Combo1(1)"_s, Qt::Key_Return));
        QCOMPARE(WindowDriver::focusName(), u"Text1(3)"_s);

        // The date check on leaving the opening date.
        auto *date = WindowDriver::get<QLineEdit>(m_window, u"Text1(1)"_s);
        date->setFocus();
        // Month 13 fails the check once focus moves on to Text1(3).
        date->setText(u"2024.13.01"_s);
        WindowDriver::find(m_window, u"Text1(3)"_s)->setFocus();
        QCOMPARE(m_prompter->lastMessage(), u"日期输入有误，请重新核对！"_s);
        date->setText(QString());
        // With the date emptied, OK saves the edit.
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // The picked customer's name went into kzr.
        QCOMPARE(Sql::scalar(m_db->database(), u"select kzr from yy_xyz_nh where xyzh = ?"_s, { shown }).toString(),
            u"NO CURRENCY"_s);
    }

    void toolOpensTheWindows()
    {
        SettingsTestSupport::openDatabase(m_db);
        // Tools are dispatched by name through the main window: Tool93 creates the registration
        // window and Tool108 shows the query window.
        main_FRM mainWindow;
        mainWindow.dispatch(u"Tool93"_s);
        QVERIFY(qobject_cast<YY_XyZ_New_Rpt *>(WindowRegistry::instance().existing(u"YY_XyZ_New_Rpt"_s)));
        mainWindow.dispatch(u"Tool108"_s);
        QWidget *query = WindowRegistry::instance().existing(u"YY_XYz_CxTj"_s);
        QVERIFY(query);
        QVERIFY(query->isVisible());
        // Both windows are deleted here, because neither one is held in m_window.
        delete query;
        delete WindowRegistry::instance().existing(u"YY_XyZ_New_Rpt"_s);
    }
};

QTEST_MAIN(tst_YY_XyZ_New_Rpt)
#include "tst_yy_xyz_new_rpt.moc"
