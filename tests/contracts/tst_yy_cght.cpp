/*
 * Tests the domestic purchase contract window (YY_CGHT) end to end on a seeded database, once per
 * backend row. open() seeds suppliers, a company, a commodity with two supplier price lines, and
 * export contract lines; insertContract() adds saved contracts with their lines. Each test then
 * drives the window's buttons, combos and line grid through WindowDriver and the helpers here, and
 * checks the stored rows with Sql, or the captured print with ReportCapture. A test must call
 * open() before show(), so that the window loads the rows it needs; init() and cleanup() reset the
 * prompter, database and window for each test function.
 */
#include "contracts/contractwindows.h"
#include "contracts/yy_cght.h"
#include "frame/amountwords.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QDateEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString thisMonth(int serial)
{
    // Builds the number the window proposes for the given serial in the current month: the serial
    // is zero-padded to five digits, so 1 gives "C", then yyMM, then "00001".
    return u"C"_s + QDate::currentDate().toString(u"yyMM"_s) + u"%1"_s.arg(serial, 5, 10, QLatin1Char('0'));
}

QString day(int days)
{
    // Formats today shifted by the given number of days in the yyyy.MM.dd form the window's date
    // boxes show.
    return QDate::currentDate().addDays(days).toString(u"yyyy.MM.dd"_s);
}

} // namespace

// The purchase contract window as the main window opens it, on a real database: a contract added,
// saved, edited, cancelled and deleted with its lines, the supplier and company picks, the line
// arithmetic and look-up, and the print-out with its total in Chinese capitals.
class tst_YY_CGHT : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads null after the window deletes itself on close.
    QPointer<RecordForm> m_window;

    // qobject_cast returns null if the window is gone, and lines() and the other helpers go
    // through it.
    YY_CGHT *window() const { return qobject_cast<YY_CGHT *>(m_window.data()); }
    LineGrid *lines() const { return window()->lines(); }
    // CmdOK is enabled only while a contract is being added or edited, so this tells whether the
    // window is still in edit mode.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        // S01 has every field filled, so picking it can be checked against each box it fills, and
        // against the bank and tax columns copied on save.
        QVERIFY(m_db->exec(u"insert into yy_gyszl (gfbh, zwmc, zwdz, shi, zheng, phone, fax, dzyx, bizh, hl, "
                           "zffs, khh, yhzh, tysh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { u"S01"_s, u"宁波工艺厂"_s, u"中山路1号"_s, u"宁波"_s, u"鄞州"_s, u"0574-1"_s, u"0574-2"_s,
                u"nb@x.cn"_s, u"RMB"_s, 1.0, u"月结"_s, u"工商银行"_s, u"6222"_s, u"TAX-S01"_s }));
        // S03's name is bound as a null QString variant, so the column is stored as NULL rather
        // than as an empty string.
        QVERIFY(m_db->exec(u"insert into yy_gyszl (gfbh, zwmc, bizh) values (?, ?, ?), (?, ?, ?)"_s,
            { u"S02"_s, u"杭州厂"_s, u"USD"_s, u"S03"_s, QVariant(QMetaType(QMetaType::QString)),
                u"EUR"_s }));
        QVERIFY(m_db->exec(
            u"insert into sys_gsmc (gsmc, e_gsmc, gs_phone, bank_name, bank_code, swdjh, logo) values "
            "(?, ?, ?, ?, ?, ?, ?)"_s,
            { u"东方公司"_s, u"EAST CO"_s, u"021-9"_s, u"中国银行"_s, u"BOC-1"_s, u"TAX9"_s,
                u"/logo.png"_s }));
        QVERIFY(m_db->exec(u"insert into yy_bzdj (cpbh, cpmc, cpgg, cplb, dw, yanse, yw_cpmc, zzs, zsl) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { u"A100"_s, u"画框"_s, u"30x40"_s, u"框"_s, u"PC"_s, u"红"_s, u"FRAME"_s, 17, 13 }));
        // Two price lines for the same commodity A100 make the look-up list it twice.
        QVERIFY(m_db->exec(u"insert into yy_bzdj_b (cpbh, gg, gys_dj, gys_lh, khbh) values "
                           "(?, ?, ?, ?, ?), (?, ?, ?, ?, ?)"_s,
            { u"A100"_s, u"30x40"_s, 20.0, u"LH-1"_s, u"K01"_s, u"A100"_s, u"50x60"_s, 12.5, u"LH-2"_s,
                u"K02"_s }));
        // Export contracts: X1 has an unfinished line (twice), X2 none left, X3 a line without flag.
        QVERIFY(m_db->exec(u"insert into yy_gw_wxht_b (htbh, wanch) values (?, ?), (?, ?), (?, ?), (?, ?)"_s,
            { u"X1"_s, u"未完成"_s, u"X1"_s, u"未完成"_s, u"X2"_s, u"已完成"_s, u"X3"_s,
                QVariant(QMetaType(QMetaType::QString)) }));
    }

    // Inserts a saved contract plus one line per amount, each with a quantity of 1 and dj and je
    // equal to the amount. An empty list leaves a header with no lines, and wyj defaults to empty.
    void insertContract(const QString &number, const QList<double> &amounts, const QString &wyj = {})
    {
        // The fixed djrq is the day that the date picker test filters on.
        QVERIFY(m_db->exec(u"insert into yy_gn_cght_h (htbh, csbh, csmc, gsmc, bizh, wyj, djrq) "
                           "values (?, ?, ?, ?, ?, ?, ?)"_s,
            { number, u"S01"_s, u"宁波工艺厂"_s, u"东方公司"_s, u"USD"_s, wyj,
                QDateTime(QDate(2026, 3, 15), QTime(0, 0)) }));
        for (int i = 0; i < amounts.size(); ++i)
            QVERIFY(m_db->exec(
                u"insert into yy_gn_cght_b (htbh, cpbh, cpmc, sl, dj, je) values (?, ?, ?, ?, ?, ?)"_s,
                { number, u"P%1"_s.arg(i), u"商品%1"_s.arg(i), 1, amounts.at(i), amounts.at(i) }));
    }

    void show() { SettingsTestSupport::openWindow(m_window, u"YY_CGHT"_s); }

    // The table name is pasted into the SQL; the tests pass only their own fixed table names.
    int count(const QString &table, const QString &number) const
    {
        return Sql::scalar(
            m_db->database(), u"select count(*) from "_s + table + u" where htbh = ?"_s, { number })
            .toInt();
    }

    // Reads a single column of the saved header, converted to text by Sql::text.
    QString stored(const QString &column, const QString &number) const
    {
        return Sql::text(Sql::scalar(
            m_db->database(), u"select "_s + column + u" from yy_gn_cght_h where htbh = ?"_s, { number }));
    }

    // Fails the test if the text is not among the combo's items.
    void pickCombo(int index, const QString &text)
    {
        QComboBox *box = window()->combo(index);
        QVERIFY(box);
        const int at = box->findText(text);
        QVERIFY2(at >= 0, qPrintable(text));
        box->setCurrentIndex(at);
        // setCurrentIndex does not emit activated, which QComboBox emits only on user interaction,
        // so it is emitted here by hand to run the window's handler.
        Q_EMIT box->activated(at);
    }

    bool typeCell(int row, int column, const QString &text)
    {
        // A negative row means the row after the last record; with two lines, -1 becomes row 2,
        // which appends a new line.
        if (row < 0)
            row = window()->lineRecordset()->recordCount();
        // Returns false when the grid refuses the text, as it does for an invalid date.
        return lines()->commitText(row, column, text);
    }

    ReportDocument printed(std::function<void(ReportWindow *)> more = {})
    {
        return ReportCapture::clicked(m_window, u"Cmdprint"_s, more);
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        registerContractWindows();
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void roundTrip()
    {
        open();
        show();
        QCOMPARE(m_window->windowTitle(), u"国内采购合同（订单）"_s);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // The database holds no contracts yet, so the first number of the month is expected.
        const QString number = thisMonth(1);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), number);
        // The window fills both date boxes with today, and Text1(23) with today plus 30 days.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(8)"_s), day(0));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(22)"_s), day(0));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(23)"_s), day(30));
        // Printing and the third grid stay disabled until the new contract is saved.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"TDBGrid3"_s));

        // The export contracts with an unfinished line, each once.
        QStringList exports;
        for (int i = 0; i < window()->combo(0)->count(); ++i)
            exports << window()->combo(0)->itemText(i);
        // X2 is left out because all of its lines are finished; X3's line with a NULL flag still
        // counts as unfinished.
        QCOMPARE(exports, (QStringList { u"X1"_s, u"X3"_s }));
        pickCombo(0, u"X1"_s);
        // Picking an export contract leaves the supplier name box untouched.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(1)"_s), QString());

        // A supplier without a name is not found: nothing changes.
        pickCombo(1, u"S03"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(10)"_s), QString());
        pickCombo(1, u"S02"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(10)"_s), u"USD"_s);
        // The text typed here is overwritten when S01 is picked, which shows that a pick replaces
        // what the user typed.
        QVERIFY(WindowDriver::type(m_window, u"Text1(3)"_s, u"typed"_s));
        pickCombo(1, u"S01"_s);
        const QList<QPair<QString, QString>> boxes { { u"Text1(1)"_s, u"宁波工艺厂"_s },
            { u"Text1(2)"_s, u"中山路1号"_s }, { u"Text1(3)"_s, u"0574-1"_s }, { u"Text1(4)"_s, u"0574-2"_s },
            { u"Text1(5)"_s, u"nb@x.cn"_s }, { u"Text1(6)"_s, u"宁波"_s }, { u"Text1(7)"_s, u"鄞州"_s },
            { u"Text1(10)"_s, u"RMB"_s }, { u"Text1(11)"_s, u"1"_s }, { u"Text1(17)"_s, u"月结"_s } };
        for (const auto &[box, text] : boxes)
            QCOMPARE(WindowDriver::text(m_window, box), text);
        pickCombo(2, u"东方公司"_s);

        // A new line: the header's number, supplier and company, zeros; quantity x price.
        QVERIFY(typeCell(-1, YY_CGHT::Cpmc, u"手工"_s));
        QCOMPARE(lines()->text(YY_CGHT::Htbh), number);
        QCOMPARE(lines()->text(YY_CGHT::Csbh), u"S01"_s);
        QCOMPARE(lines()->text(YY_CGHT::Gsmc), u"东方公司"_s);
        QCOMPARE(lines()->number(YY_CGHT::Dj), 0.0);
        QVERIFY(typeCell(0, YY_CGHT::Sl, u"3"_s));
        QVERIFY(typeCell(0, YY_CGHT::Dj, u"12.5"_s));
        // 3 × 12.5 = 37.5.
        QCOMPARE(lines()->number(YY_CGHT::Je), 37.5);
        QVERIFY(typeCell(0, YY_CGHT::Je, u"100"_s));
        // A typed amount is overridden: je stays quantity × price.
        QCOMPARE(lines()->number(YY_CGHT::Je), 37.5);
        QVERIFY(typeCell(0, YY_CGHT::Jhrq, u"2026.05.01"_s));
        // An impossible date is refused, and the prompter shows the window's error message.
        QVERIFY(!typeCell(0, YY_CGHT::Jhrq, u"2026.02.30"_s));
        QCOMPARE(m_prompter->lastMessage(), u"日期输入有误，请重新核对！"_s);
        // The second line gets only a name, so its amount stays 0.
        QVERIFY(typeCell(-1, YY_CGHT::Cpmc, u"第二"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QVERIFY(WindowDriver::isEnabled(m_window, u"Cmdprint"_s));

        QCOMPARE(count(u"yy_gn_cght_h"_s, number), 1);
        QCOMPARE(count(u"yy_gn_cght_b"_s, number), 2);
        QCOMPARE(stored(u"wxht"_s, number), u"X1"_s);
        // The supplier's bank, account and tax number are copied into the header on save, from
        // S01's khh, yhzh and tysh columns.
        QCOMPARE(stored(u"cs_bank"_s, number), u"工商银行"_s);
        QCOMPARE(stored(u"cs_bcode"_s, number), u"6222"_s);
        QCOMPARE(stored(u"cs_swdjh"_s, number), u"TAX-S01"_s);
        // The company's bank code and logo path are copied from the sys_gsmc row picked in combo
        // 2.
        QCOMPARE(stored(u"bank_code"_s, number), u"BOC-1"_s);
        QCOMPARE(stored(u"logo"_s, number), u"/logo.png"_s);
        // Every saved line gets the unfinished flag.
        QCOMPARE(Sql::scalar(m_db->database(),
                     u"select count(*) from yy_gn_cght_b where htbh = ? and wanch = '未完成'"_s, { number })
                     .toInt(),
            2);
        // Read through yy_cght_rpt: 37.5 + 0 from the second line.
        QCOMPARE(
            Sql::scalar(m_db->database(), u"select sum(je) from yy_cght_rpt where htbh = ?"_s, { number })
                .toDouble(),
            37.5);
        // The line's planned date is stored as a date that the database can compare.
        QCOMPARE(
            Sql::scalar(m_db->database(), u"select jhrq from yy_gn_cght_b where cpmc = ?"_s, { u"手工"_s })
                .toDate(),
            QDate(2026, 5, 1));

        // Reopen, edit, delete a line with the Delete key, Cancel: everything as saved.
        QVERIFY(m_window->close());
        // The window deletes itself after close, so the test waits until the QPointer turns null.
        QTRY_VERIFY(m_window.isNull());
        show();
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), number);
        QCOMPARE(window()->lineRecordset()->recordCount(), 2);
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(1)"_s, u"RENAMED"_s));
        lines()->setFocus();
        // The Delete key removes the current line only from the in-memory recordset; the database
        // still holds both lines until the edit is saved.
        QTest::keyClick(lines(), Qt::Key_Delete);
        QCOMPARE(window()->lineRecordset()->recordCount(), 1);
        // Cancel discards both the removed line and the renamed supplier, reloading what was
        // saved.
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"yy_gn_cght_b"_s, number), 2);
        QCOMPARE(window()->lineRecordset()->recordCount(), 2);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(1)"_s), u"宁波工艺厂"_s);
        QCOMPARE(stored(u"csmc"_s, number), u"宁波工艺厂"_s);

        // Delete: the lines and the header.
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(m_prompter->lastMessage(), u"是否真的删除当前记录 ？"_s);
        QCOMPARE(count(u"yy_gn_cght_h"_s, number), 0);
        QCOMPARE(count(u"yy_gn_cght_b"_s, number), 0);
    }

    void emptyNumberRefused()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text1(0)"_s, QString()));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // A cleared contract number blocks the save, keeps the window in edit mode and writes no
        // header.
        QCOMPARE(m_prompter->lastMessage(), u"合同号不能为空"_s);
        QVERIFY(editing());
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from yy_gn_cght_h"_s).toInt(), 0);
    }

    void lookUpFromTheCodeColumn()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // A line is made first, so that the look-up has a row to fill.
        QVERIFY(typeCell(-1, YY_CGHT::Cpbh, u"X"_s));
        QVERIFY(typeCell(0, YY_CGHT::Sl, u"4"_s));
        QVERIFY(!window()->lookUp()->isVisible());
        lines()->editorTextChanged(YY_CGHT::Gg, u"a1"_s);
        // Typing in the Gg column does not open the look-up; typing in the code column does.
        QVERIFY(!window()->lookUp()->isVisible());
        lines()->editorTextChanged(YY_CGHT::Cpbh, u"a1"_s);
        QVERIFY(window()->lookUp()->isVisible());
        // A100 has two rows in yy_bzdj_b, one per supplier price line.
        QCOMPARE(window()->lookUpRecordset()->recordCount(), 2); // once per price line
        LineGrid *lookUp = window()->lookUp();
        // The order of the two look-up rows is not fixed, so the row holding LH-2 is found by its
        // gys_lh value.
        const int row
            = window()->lookUpRecordset()->valueAt(1, window()->lookUpRecordset()->columnIndex(u"gys_lh"_s))
                == u"LH-2"_s
            ? 1
            : 0;
        // Double-clicking a look-up row copies it into the current line.
        QTest::mouseDClick(lookUp->viewport(), Qt::LeftButton, {},
            lookUp->visualRect(lookUp->model()->index(row, 0)).center());
        QCOMPARE(lines()->text(YY_CGHT::Cpbh), u"A100"_s);
        QCOMPARE(lines()->text(YY_CGHT::Gg), u"30x40"_s); // the commodity's own size (规格)
        QCOMPARE(lines()->text(YY_CGHT::Cslh), u"LH-2"_s);
        QCOMPARE(lines()->number(YY_CGHT::Dj), 12.5);
        // The quantity 4 typed earlier is kept, so 4 × 12.5 = 50.
        QCOMPARE(lines()->number(YY_CGHT::Je), 50.0);
        QCOMPARE(lines()->text(YY_CGHT::YwCpmc), u"FRAME"_s);
        // zsl comes from the commodity's yy_bzdj row.
        QCOMPARE(lines()->number(YY_CGHT::Zsl), 13.0);
    }

    // The date picker narrows the list, in its own order, to the contracts of the picked day,
    // those the window stored among them.
    void datePickerListsContractsOfTheDay()
    {
        open();
        insertContract(u"C260300001"_s, { 100 });
        // The second contract is dated today, at 18:30, so the day filter must also match times
        // after midnight.
        QVERIFY(m_db->exec(u"insert into yy_gn_cght_h (htbh, csmc, djrq) values (?, ?, ?)"_s,
            { u"C260300002"_s, u"A厂"_s, QDateTime(QDate::currentDate(), QTime(18, 30)) }));
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(typeCell(-1, YY_CGHT::Cpbh, u"A100"_s));
        // Saving adds a third contract, also dated today, so today holds two contracts.
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        auto *picker = WindowDriver::get<QDateEdit>(m_window, u"DTPicker3"_s);
        picker->setDate(QDate::currentDate().addDays(1));
        // An empty day shows no prompt, and the recordset is left empty.
        QCOMPARE(m_prompter->messages().size(), 0);
        QCOMPARE(window()->recordset()->recordCount(), 0);
        picker->setDate(QDate::currentDate());
        QCOMPARE(m_prompter->messages().size(), 0);
        QCOMPARE(window()->recordset()->recordCount(), 2);
        picker->setDate(QDate(2026, 3, 15));
        // Only C260300001 has the fixed djrq that insertContract sets.
        QCOMPARE(window()->recordset()->recordCount(), 1);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"C260300001"_s);
    }

    void anotherOperatorTookTheNumber()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(typeCell(-1, YY_CGHT::Cpbh, u"A100"_s));
        // Another row takes the proposed number after adding has started, before the save.
        QVERIFY(m_db->exec(u"insert into yy_gn_cght_h (htbh) values (?)"_s, { thisMonth(1) }));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        // The save moves to the next free number, names it in its message, and files the lines
        // under it.
        QVERIFY(m_prompter->lastMessage().contains(thisMonth(2)));
        QCOMPARE(count(u"yy_gn_cght_b"_s, thisMonth(2)), 1);
        QCOMPARE(count(u"yy_gn_cght_b"_s, thisMonth(1)), 0);
    }

    void printOut()
    {
        open();
        // The two lines total 100 + 250.5 = 350.5, and wyj is set to 5.
        insertContract(u"C260300001"_s, { 100, 250.5 }, u"5"_s);
        insertContract(u"C260300002"_s, {});
        show();
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"C260300001"_s);
        bool maximized = false;
        ReportDocument document = printed([&maximized](ReportWindow *preview) {
            maximized = preview->windowState().testFlag(Qt::WindowMaximized);
        });
        QVERIFY(maximized);
        QCOMPARE(document.caption, u"采购合同_打印输出"_s);
        double total = 350.5;
        QCOMPARE(itemTexts(document, u"L_Zjje"_s),
            QStringList { u"USD  350.5  "_s + AmountInChineseCapitals(total) });
        QCOMPARE(itemTexts(document, u"gsmc"_s), QStringList { u"东方公司"_s });
        QCOMPARE(itemTexts(document, u"Title"_s), QStringList { u"采购合同书"_s });
        QCOMPARE(itemTexts(document, u"je"_s), (QStringList { u"100"_s, u"250.5"_s }));
        QCOMPARE(itemTexts(document, u"wyj"_s), QStringList { u"5"_s });
        // wyj appears in two places on the print, and both must show the value.
        QCOMPARE(itemTexts(document, u"wyj2"_s), QStringList { u"5"_s });
        QCOMPARE(itemTexts(document, u"csmc"_s), QStringList { u"宁波工艺厂"_s });
        QCOMPARE(itemTexts(document, u"djrq"_s), QStringList { u"2026-03-15"_s });

        // The next contract: its own total (none of the first print's), one empty goods row.
        QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"C260300002"_s);
        document = printed();
        double zero = 0;
        QCOMPARE(
            itemTexts(document, u"L_Zjje"_s), QStringList { u"USD  0  "_s + AmountInChineseCapitals(zero) });
        // The contract has no lines, so no je item is printed.
        QCOMPARE(itemTexts(document, u"je"_s).size(), 0);
        QCOMPARE(itemTexts(document, u"htbh"_s), QStringList { u"C260300002"_s });
    }

    // A line's amount is kept in cents, as export lines are; a print's lines add up to its total,
    // also for amounts stored with more digits by an earlier release.
    void amountsInCents_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("amount");
        // 1 × 1.005 rounds up to 1.01 even though 1.005 is not exact in binary.
        QTest::newRow("half a cent rounds up") << u"1"_s << u"1.005"_s << 1.01;
        // 3 × 1.1 has binary noise, and the amount must still come out as exactly 3.3.
        QTest::newRow("binary noise of 3 x 1.1") << u"3"_s << u"1.1"_s << 3.3;
        // 7 × 0.333 = 2.331, which is kept as 2.33.
        QTest::newRow("three decimals of a price") << u"7"_s << u"0.333"_s << 2.33;
        // -1 × 2.345 rounds away from zero, to -2.35.
        QTest::newRow("negative half a cent") << u"-1"_s << u"2.345"_s << -2.35;
    }

    void amountsInCents()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(double, amount);
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Read before the save, because the save fails the test if it changes the number.
        const QString number = window()->number();
        QVERIFY(typeCell(-1, YY_CGHT::Cpmc, u"手工"_s));
        QVERIFY(typeCell(0, YY_CGHT::Sl, quantity));
        QVERIFY(typeCell(0, YY_CGHT::Dj, price));
        QCOMPARE(lines()->number(YY_CGHT::Je), amount);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // The stored amount must match the rounded amount shown on screen, not the raw product.
        QCOMPARE(Sql::scalar(m_db->database(), u"select je from yy_gn_cght_b where htbh = ?"_s, { number })
                     .toDouble(),
            amount);
    }

    void printedLinesAddUpToTheTotal()
    {
        open();
        // 1.005 is stored with more digits than cents, the case the comment above describes.
        insertContract(u"C260300001"_s, { 1.005, 0.3 });
        show();
        const ReportDocument document = printed();
        QCOMPARE(itemTexts(document, u"je"_s), (QStringList { u"1.01"_s, u"0.3"_s }));
        double total = 1.31;
        // The total is the sum of the rounded lines: 1.01 + 0.3 = 1.31.
        QCOMPARE(itemTexts(document, u"L_Zjje"_s), QStringList { u"USD  1.31  "_s + AmountInChineseCapitals(total) });
    }

    void printNeedsASavedContract()
    {
        open();
        show();
        // The database has no contracts, so the window has no current record to print.
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        QCOMPARE(m_prompter->lastMessage(), u"没有当前记录，不能打印！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        // A number with no saved contract prints no total (never an earlier one).
        QCOMPARE(YY_CGHT::totalCaption(m_db->database(), u"C999"_s, u"USD"_s), QString());
    }

    void printExportsToExcel()
    {
        open();
        insertContract(u"C260300001"_s, { 100, 250.5 });
        show();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ReportXlsResult result = ReportXlsResult::Failed;
        // The export runs inside the preview callback, while the preview is open.
        printed([this, &folder, &result](ReportWindow *preview) {
            result = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"采购合同"_s);
        });
        QCOMPARE(result, ReportXlsResult::Written);
        bool readable = false;
        // The file name is the base name passed to exportToExcel, plus ".xls".
        const QStringList cells = workbookCells(folder.filePath(u"采购合同.xls"_s), &readable);
        QVERIFY(readable);
        for (const QString &text :
            { u"采购合同书"_s, u"C260300001"_s, u"宁波工艺厂"_s, u"商品1"_s, u"250.5"_s })
            QVERIFY2(cells.contains(text), qPrintable(text));
    }
};

QTEST_MAIN(tst_YY_CGHT)
#include "tst_yy_cght.moc"
