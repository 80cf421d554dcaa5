/*
 * Drives the verification-form window, opened through the window registry, by control object names
 * on a real database, once per backend. A scripted prompter records every message box and answers
 * the delete confirmations. init creates a fresh shared database seeded with one company and one
 * staff name, and cleanup deletes the window before the database. Tests type into boxes and move
 * focus away so the window's leave checks fire, then press per-tab buttons named with b(). They
 * compare prompter messages, control texts, table row counts and the stored counts read by
 * batchCounts.
 */
#include "frame/tooltable.h"
#include "frame/workarea.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"
#include "platform/ui/windowregistry.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testdatabase.h"
#include "tests/support/windowdriver.h"
#include "tests/verification/batchcounts.h"
#include "verification/cy_hxd_djb.h"
#include "verification/formledger.h"
#include "verification/verificationwindows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// These are the window's messages, compared exactly, so any wording change in the window must be
// matched here.
const QString DateMessage = u"日期输入有误，请重新核对！"_s;
const QString NineMessage = u"核销单号编码为9位半角字符，请核对！"_s;
const QString OrderMessage = u"起始编号不能大于终止编号，请核对！"_s;
const QString RangeMessage = u"此核销单号组已有领用过（部分或全部），不能再次领用！"_s;
const QString ReturnedMessage = u"此核销单号已经回收过，不能再次回收！"_s;

// Builds the object name of a box in the Text1 control array. For example, t(15) gives Text1(15).
QString t(int i)
{
    return u"Text1("_s + QString::number(i) + u')';
}

// Builds a per-tab control name. For example, b("CmdOK", 2) gives CmdOK(2), because each tab has
// its own buttons.
QString b(const QString &name, int tab)
{
    return name + u'(' + QString::number(tab) + u')';
}

} // namespace

// The verification-form window driven by objectName on a real database.
class tst_VerificationWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // QPointer becomes null when the window deletes itself. closingWhileEditingStoresNothing waits
    // for that, and cleanup's delete then does nothing.
    QPointer<QWidget> m_window;

    Database db() const { return m_db->database(); }

    void openWindow()
    {
        // Waiting for activation lets the focus changes, and so the leave checks, take effect.
        m_window = WindowRegistry::instance().show(u"CY_HXD_Djb"_s);
        QVERIFY(m_window);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void showTab(int index) { WindowDriver::get<QTabWidget>(m_window, u"SSTab1"_s)->setCurrentIndex(index); }

    // Types into a box and leaves it, as the operator tabbing on would.
    void typeAndLeave(int tab, const QString &box, const QString &text)
    {
        QWidget *widget = WindowDriver::find(m_window, box);
        widget->setFocus();
        QVERIFY(WindowDriver::type(m_window, box, text));
        // Moving focus to the tab's own Cancel button is what makes the box run its leave check.
        WindowDriver::find(m_window, b(u"Cmdcancel"_s, tab))->setFocus();
    }

    void click(const QString &name) { QVERIFY2(WindowDriver::click(m_window, name), qPrintable(name)); }

    void insertBatch(const QString &start, const QString &end)
    {
        QVERIFY(m_db->exec(u"insert into cy_hxd_wgj_ld (djrq, start, endh, gsmc) values (?, ?, ?, ?)"_s,
            { QDate(2026, 1, 5), start, end, u"东方公司"_s }));
    }
    void insertRange(const QString &start, const QString &end)
    {
        QVERIFY(m_db->exec(u"insert into cy_hxd_gshs (djrq, hxdh_st, hxdh_en) values (?, ?, ?)"_s,
            { QDate(2026, 1, 6), start, end }));
    }
    void insertReturn(const QString &number, const QString &invoice)
    {
        QVERIFY(m_db->exec(u"insert into cy_hxd_gsly (djrq, hxdh, fpbh) values (?, ?, ?)"_s,
            { QDate(2026, 1, 7), number, invoice }));
    }
    // Recounts the three prefixes the tests use, so stored counts match the seeded rows before the
    // window opens.
    void recountAll()
    {
        QString error;
        QVERIFY2(FormLedger::recount(db(), { u"ABC"_s, u"XYZ"_s, u"QQQ"_s }, &error), qPrintable(error));
    }

    int rows(const QString &table) const
    {
        return Sql::scalar(db(), u"select count(*) from "_s + table).toInt();
    }
    void selectRow(int tab, int row)
    {
        // The grids are named TDBGrid1 to TDBGrid3 for tabs 0 to 2.
        auto *grid = WindowDriver::get<QAbstractItemView>(m_window,
            u"TDBGrid"_s
                + QString::number(tab == 0 ? 1
                        : tab == 1         ? 2
                                           : 3));
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        // The C locale fixes number formatting, so a sum shows as 150.5 with a point.
        QLocale::setDefault(QLocale::c());
        Prompt::setApplicationTitle(u"Corvane"_s);
        // Registration makes the window known to WindowRegistry, which openWindow relies on.
        registerVerificationWindows();
    }
    void init()
    {
        WorkArea::setCurrent(WorkArea {});
        m_prompter = std::make_unique<ScriptedPrompter>();
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        m_db = std::make_unique<TestDatabase>(backend);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        m_db->makeShared();
        // One company and one staff name feed the window's combo boxes. The tool test expects the
        // staff name as the first entry of Combo1(5).
        QVERIFY(m_db->exec(u"insert into sys_gsmc (gsmc) values ('东方公司')"_s));
        QVERIFY(m_db->exec(u"insert into sys_gzry (name) values ('王文员')"_s));
    }
    void cleanup()
    {
        // The window is deleted first, while the database it reads is still open.
        delete m_window;
        m_prompter.reset();
        m_db.reset();
    }

    void toolOpensTheWindowUnderItsPermission()
    {
        // The tool entry links the toolbar tool to the window name and to permission 8.
        const QList<ToolEntry> &tools = mainWindowTools();
        const auto tool = std::find_if(
            tools.begin(), tools.end(), [](const ToolEntry &e) { return e.tool == u"Tool107"_s; });
        QVERIFY(tool != tools.end());
        QCOMPARE(tool->window, u"CY_HXD_Djb"_s);
        QCOMPARE(tool->permission, 8);
        openWindow();
        QCOMPARE(m_window->windowTitle(), u"核销单管理"_s);
        auto *tabs = WindowDriver::get<QTabWidget>(m_window, u"SSTab1"_s);
        QCOMPARE(tabs->tabText(0), u"外管局领单"_s);
        QCOMPARE(tabs->tabText(1), u"核销单回收"_s);
        QCOMPARE(tabs->tabText(2), u"核销单领用"_s);
        // While browsing, the total box and tab 0's OK are disabled and the start box is
        // read-only.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"T_Zj"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, b(u"CmdOK"_s, 0)));
        QVERIFY(WindowDriver::get<QLineEdit>(m_window, t(1))->isReadOnly());
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo1(6)"_s)->count(), 6);
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo1(5)"_s)->itemText(0), u"王文员"_s);
        // The operator may not move the window.
        const QPoint placed = m_window->pos();
        // The window moves itself back, and QTRY_COMPARE polls until it has done so.
        m_window->move(placed + QPoint(40, 30));
        QTRY_COMPARE(m_window->pos(), placed);
    }

    void fieldChecks_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("countBox");
        QTest::addColumn<QString>("count");
        // An empty start fails the nine-character rule. Focus stays in the start box and the tab 0
        // total stays 0.
        QTest::newRow("empty start") << 0 << QString() << QString() << QString() << NineMessage << t(1)
                                     << u"T_Zj"_s << u"0"_s;
        // An eight-character end is reported with focus sent back to the start box t(1).
        QTest::newRow("8-character end") << 0 << QString() << u"ABC000001"_s << u"ABC00001"_s << NineMessage
                                         << t(1) << u"T_Zj"_s << u"0"_s;
        // Equal ends give the order message, so a range needs an end greater than its start.
        QTest::newRow("end = start") << 0 << QString() << u"ABC000005"_s << u"ABC000005"_s << OrderMessage
                                     << t(1) << u"T_Zj"_s << u"0"_s;
        // Ends with two prefixes give no message, but the total stays 0.
        QTest::newRow("two prefixes") << 0 << QString() << u"ABC000001"_s << u"ABD000009"_s << QString()
                                      << QString() << u"T_Zj"_s << u"0"_s;
        // Ends one apart give 2 in T_Sy, because both ends are counted.
        QTest::newRow("one above") << 0 << QString() << u"ABC000001"_s << u"ABC000002"_s << QString()
                                   << QString() << u"T_Sy"_s << u"2"_s;
        // An invalid month is caught on leaving the date box, and focus stays in that box.
        QTest::newRow("month 13") << 0 << u"2026.13.01"_s << QString() << QString() << DateMessage << t(0)
                                  << u"T_Zj"_s << u"0"_s;
        // Tab 2 runs the same checks on boxes 15 and 16. Its count shows in t(18), which stays
        // empty while the range is bad.
        QTest::newRow("range: empty start")
            << 2 << QString() << QString() << QString() << NineMessage << t(15) << t(18) << QString();
        QTest::newRow("range: end = start") << 2 << QString() << u"ABC000003"_s << u"ABC000003"_s
                                            << OrderMessage << t(15) << t(18) << QString();
        QTest::newRow("range: two prefixes") << 2 << QString() << u"ABC000001"_s << u"XYZ000003"_s
                                             << QString() << QString() << t(18) << QString();
        QTest::newRow("range: 1 to 3") << 2 << QString() << u"ABC000001"_s << u"ABC000003"_s << QString()
                                       << QString() << t(18) << u"3"_s;
        // The return tab has a single number box, t(4), and shows its count in t(12).
        QTest::newRow("return: 8 characters")
            << 1 << QString() << u"ABC00001"_s << QString() << NineMessage << t(4) << t(12) << QString();
    }
    void fieldChecks()
    {
        QFETCH(int, tab);
        QFETCH(QString, date);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, countBox);
        QFETCH(QString, count);
        openWindow();
        showTab(tab);
        click(b(u"Cmdadd"_s, tab));
        // Each tab's date and start boxes sit at different indices, and the end box is the start
        // box plus one.
        const int dateBox = tab == 0 ? 0 : tab == 1 ? 3 : 14;
        const int startBox = tab == 0 ? 1 : tab == 1 ? 4 : 15;
        // Each row enters one field so that only one leave check fires. That is either a date, or
        // a lone start, or a start typed without leaving followed by the end being left; on the
        // return tab the number is left instead.
        if (!date.isEmpty()) {
            typeAndLeave(tab, t(dateBox), date);
        } else if (end.isEmpty() && tab != 1) {
            typeAndLeave(tab, t(startBox), start);
        } else {
            QVERIFY(WindowDriver::type(m_window, t(startBox), start));
            if (tab == 1)
                typeAndLeave(tab, t(startBox), start);
            else
                typeAndLeave(tab, t(startBox + 1), end);
        }
        // An empty expected message means no prompt appeared at all.
        QCOMPARE(m_prompter->lastMessage(), message);
        if (!message.isEmpty()) {
            // Field errors use style 16 and a fixed title, and focus goes back to the box named by
            // the row.
            QCOMPARE(m_prompter->last()->style, 16);
            QCOMPARE(m_prompter->last()->title, u"系统提示"_s);
            QCOMPARE(WindowDriver::focusName(), focus);
        }
        QCOMPARE(WindowDriver::text(m_window, countBox), count);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        // Batches ABC 1-10, ABC 11-20, XYZ 1-10, in start order.
        QTest::newRow("issue 1-3") << u"issue ABC000001 ABC000003"_s << u"10/3/7/0 10/0/10/0 10/0/10/0"_s;
        // Range 9-12 puts 2 numbers into the first batch and 2 into the second.
        QTest::newRow("issue 9-12") << u"issue ABC000009 ABC000012"_s << u"10/2/8/0 10/2/8/0 10/0/10/0"_s;
        // A range under a prefix with no batch saves but changes no count.
        QTest::newRow("range in no batch")
            << u"issue QQQ000001 QQQ000005"_s << u"10/0/10/0 10/0/10/0 10/0/10/0"_s;
        // Number 15 counts as returned in the second batch only.
        QTest::newRow("return") << u"return ABC000015"_s << u"10/0/10/0 10/0/10/1 10/0/10/0"_s;
        // With history range 1-3 and return 2, deleting the range leaves only the return:
        // 10/0/10/1.
        QTest::newRow("delete range") << u"delete range"_s << u"10/0/10/1 10/0/10/0 10/0/10/0"_s;
        // Deleting the return leaves only the range: 10/3/7/0.
        QTest::newRow("delete return") << u"delete return"_s << u"10/3/7/0 10/0/10/0 10/0/10/0"_s;
        // Shrinking the batch to 1-8 with 3 already issued leaves 5: 8/3/5/1.
        QTest::newRow("batch end edited after an issue")
            << u"edit batch end ABC000008"_s << u"8/3/5/1 10/0/10/0 10/0/10/0"_s;
        // Widening the range to 1-5 issues 5: 10/5/5/1.
        QTest::newRow("range end edited")
            << u"edit range end ABC000005"_s << u"10/5/5/1 10/0/10/0 10/0/10/0"_s;
    }
    void counts()
    {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        insertBatch(u"ABC000001"_s, u"ABC000010"_s);
        insertBatch(u"ABC000011"_s, u"ABC000020"_s);
        insertBatch(u"XYZ000001"_s, u"XYZ000010"_s);
        // The delete and edit rows need a range 1-3 and a return of 2 already stored.
        const bool withHistory = action.startsWith(u"delete"_s) || action.startsWith(u"edit"_s);
        if (withHistory) {
            insertRange(u"ABC000001"_s, u"ABC000003"_s);
            insertReturn(u"ABC000002"_s, u"F9"_s);
        }
        // Counts are stored before the window opens so it shows them.
        recountAll();
        openWindow();
        const QStringList words = action.split(u' ');
        if (words.at(0) == u"issue"_s) {
            showTab(2);
            click(b(u"Cmdadd"_s, 2));
            QVERIFY(WindowDriver::type(m_window, t(15), words.at(1)));
            typeAndLeave(2, t(16), words.at(2));
            click(b(u"CmdOK"_s, 2));
        } else if (words.at(0) == u"return"_s) {
            showTab(1);
            click(b(u"Cmdadd"_s, 1));
            typeAndLeave(1, t(4), words.at(1));
            click(b(u"CmdOK"_s, 1));
        } else if (action == u"delete range"_s || action == u"delete return"_s) {
            const int tab = action == u"delete range"_s ? 2 : 1;
            showTab(tab);
            // The confirmation is answered Yes before the click. The prompter is then cleared so
            // the final empty-message check sees only later prompts.
            m_prompter->answer(PromptAnswer::Yes);
            click(b(u"Cmddelete"_s, tab));
            QCOMPARE(m_prompter->lastMessage(), u"是否真的删除当前记录 ？"_s);
            QCOMPARE(m_prompter->last()->style, 36);
            m_prompter->clear();
        } else if (action.startsWith(u"edit batch end"_s)) {
            showTab(0);
            click(b(u"Cmdedit"_s, 0));
            typeAndLeave(0, t(2), words.at(3));
            // Leaving the edited end recomputes the remaining box at once: 8 numbers less 3 issued
            // gives 5.
            QCOMPARE(WindowDriver::text(m_window, u"T_Sy"_s), u"5"_s); // what was issued stays issued
            click(b(u"CmdOK"_s, 0));
        } else if (action.startsWith(u"edit range end"_s)) {
            showTab(2);
            click(b(u"Cmdedit"_s, 2));
            typeAndLeave(2, t(16), words.at(3));
            click(b(u"CmdOK"_s, 2));
        }
        // No prompt of any kind appears on these successful paths.
        QCOMPARE(m_prompter->lastMessage(), QString());
        QCOMPARE(batchCounts(db()), expected);
        // Tab 0 shows what was stored.
        QCOMPARE(WindowDriver::text(m_window, u"T_Zj"_s), expected.section(u'/', 0, 0));
    }

    void overlaps_data()
    {
        QTest::addColumn<QString>("edit"); // empty: a new range
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("refused");
        // Ranges ABC 5-10 and ABC 20-25 exist.
        QTest::newRow("start at an existing end") << QString() << u"ABC000010"_s << u"ABC000012"_s << true;
        // A new range that contains a whole existing range is refused.
        QTest::newRow("an existing range inside") << QString() << u"ABC000001"_s << u"ABC000015"_s << true;
        // Ending inside 20-25 is refused.
        QTest::newRow("starting inside the new one") << QString() << u"ABC000015"_s << u"ABC000022"_s << true;
        // Range 11-19 fits in the gap between the two existing ranges.
        QTest::newRow("clear of both") << QString() << u"ABC000011"_s << u"ABC000019"_s << false;
        // Editing a range to its own numbers ignores that row in the check.
        QTest::newRow("edited onto itself") << u"first"_s << u"ABC000005"_s << u"ABC000010"_s << false;
        // Edited to 8-25, the second range would cover part of the first.
        QTest::newRow("edited onto another") << u"second"_s << u"ABC000008"_s << u"ABC000025"_s << true;
    }
    void overlaps()
    {
        QFETCH(QString, edit);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, refused);
        insertRange(u"ABC000005"_s, u"ABC000010"_s);
        insertRange(u"ABC000020"_s, u"ABC000025"_s);
        openWindow();
        showTab(2);
        if (edit.isEmpty()) {
            click(b(u"Cmdadd"_s, 2));
        } else {
            // Row 0 holds 5-10 and row 1 holds 20-25, the order this test relies on.
            selectRow(2, edit == u"first"_s ? 0 : 1);
            click(b(u"Cmdedit"_s, 2));
        }
        QVERIFY(WindowDriver::type(m_window, t(15), start));
        typeAndLeave(2, t(16), end);
        // Leaving the end box runs the overlap check once.
        QCOMPARE(m_prompter->lastMessage(), refused ? RangeMessage : QString());
        m_prompter->clear();
        // OK repeats the test in its transaction, whatever the fields said.
        click(b(u"CmdOK"_s, 2));
        QCOMPARE(m_prompter->lastMessage(), refused ? RangeMessage : QString());
        // A refused OK keeps the tab editing, so OK stays enabled. An accepted one returns the tab
        // to browsing.
        QCOMPARE(WindowDriver::isEnabled(m_window, b(u"CmdOK"_s, 2)), refused);
        // Only a new, accepted range adds a row; an edit keeps two rows either way.
        QCOMPARE(rows(u"cy_hxd_gshs"_s), edit.isEmpty() && !refused ? 3 : 2);
    }

    void overlappingBatchIsRefused()
    {
        insertBatch(u"ABC000001"_s, u"ABC000010"_s);
        recountAll();
        openWindow();
        click(b(u"Cmdadd"_s, 0));
        // Range 10-30 shares number 10 with the stored batch 1-10.
        QVERIFY(WindowDriver::type(m_window, t(1), u"ABC000010"_s));
        typeAndLeave(0, t(2), u"ABC000030"_s);
        click(b(u"CmdOK"_s, 0));
        QCOMPARE(m_prompter->lastMessage(), u"此核销单号段与已有的外管局领单重叠，请核对！"_s);
        // The refused batch is not stored.
        QCOMPARE(rows(u"cy_hxd_wgj_ld"_s), 1);
        // Moved clear of the other batch, it saves and is counted.
        typeAndLeave(0, t(1), u"ABC000011"_s);
        m_prompter->clear();
        click(b(u"CmdOK"_s, 0));
        QCOMPARE(m_prompter->lastMessage(), QString());
        QCOMPARE(batchCounts(db()), u"10/0/10/0 20/0/20/0"_s);
    }

    // Each tab keeps its own adding flag: a range added on tab 2 is booked on its own OK although
    // tab 0 saved in between; tab 0 keeps a batch being edited while another tab saves.
    void eachTabKeepsItsOwnState()
    {
        insertBatch(u"ABC000001"_s, u"ABC000010"_s);
        recountAll();
        openWindow();
        showTab(2);
        // Tab 2 is left partway through adding, with range 1-3 typed.
        click(b(u"Cmdadd"_s, 2));
        QVERIFY(WindowDriver::type(m_window, t(15), u"ABC000001"_s));
        typeAndLeave(2, t(16), u"ABC000003"_s);
        showTab(0);
        QVERIFY(WindowDriver::get<QLineEdit>(m_window, t(1))->isReadOnly()); // a browsing tab stays locked
        // Tab 0 adds and saves a QQQ batch while tab 2 is still adding.
        click(b(u"Cmdadd"_s, 0));
        QVERIFY(WindowDriver::type(m_window, t(1), u"QQQ000001"_s));
        typeAndLeave(0, t(2), u"QQQ000010"_s);
        click(b(u"CmdOK"_s, 0));
        QCOMPARE(m_prompter->lastMessage(), QString());
        // Tab 0's first row is then put into editing with a new staff name and left unsaved.
        selectRow(0, 0);
        click(b(u"Cmdedit"_s, 0));
        QVERIFY(WindowDriver::type(m_window, u"Combo1(1)"_s, u"王文员"_s));
        showTab(2);
        // Tab 2's OK still knows it is adding and inserts the range. The recount gives the ABC
        // batch 3 issued and leaves the QQQ batch untouched.
        click(b(u"CmdOK"_s, 2));
        QCOMPARE(m_prompter->lastMessage(), QString());
        QCOMPARE(batchCounts(db()), u"10/3/7/0 10/0/10/0"_s);
        // The batch being edited kept its typing; its OK saves it with the counts of the recount.
        QVERIFY(!WindowDriver::isEnabled(m_window, b(u"Cmdadd"_s, 0)));
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(1)"_s), u"王文员"_s);
        showTab(0);
        // Saving the edit stores the name and keeps the recounted 3 issued, which T_Yy then shows.
        click(b(u"CmdOK"_s, 0));
        QCOMPARE(m_prompter->lastMessage(), QString());
        QCOMPARE(Sql::scalar(db(), u"select lqr from cy_hxd_wgj_ld where start = 'ABC000001'"_s).toString(),
            u"王文员"_s);
        QCOMPARE(batchCounts(db()), u"10/3/7/0 10/0/10/0"_s);
        QCOMPARE(WindowDriver::text(m_window, u"T_Yy"_s), u"3"_s);
    }

    // A save or delete whose recount fails changes nothing, is reported and leaves the tab as it
    // was.
    void failedRecountChangesNothing()
    {
        insertBatch(u"ABC000001"_s, u"ABC000010"_s);
        insertReturn(u"ABC000009"_s, u"F1"_s);
        recountAll();
        // Each backend gets a trigger that makes any update of the batch table fail, so every
        // recount fails.
        if (m_db->backend() == TestDatabase::Backend::Postgres) {
            QVERIFY(m_db->exec(u"create function refuse_counts() returns trigger language plpgsql as "
                               "$$ begin raise exception 'counts refused'; end $$"_s));
            QVERIFY(m_db->exec(u"create trigger refuse_counts before update on cy_hxd_wgj_ld for each row "
                               "execute function refuse_counts()"_s));
        } else {
            QVERIFY(m_db->exec(u"create trigger refuse_counts before update on cy_hxd_wgj_ld "
                               "begin select raise(abort, 'counts refused'); end"_s));
        }
        openWindow();
        showTab(1);
        m_prompter->answer(PromptAnswer::Yes);
        // Deleting the return is undone along with the failed recount: the row stays in the table
        // and reappears in the tab.
        click(b(u"Cmddelete"_s, 1));
        QVERIFY(m_prompter->lastMessage().contains(u"counts refused"_s));
        QCOMPARE(rows(u"cy_hxd_gsly"_s), 1);
        QCOMPARE(WindowDriver::text(m_window, t(4)), u"ABC000009"_s); // the row is back in the tab
        QCOMPARE(batchCounts(db()), u"10/0/10/1"_s);

        showTab(2);
        click(b(u"Cmdadd"_s, 2));
        QVERIFY(WindowDriver::type(m_window, t(15), u"ABC000001"_s));
        typeAndLeave(2, t(16), u"ABC000003"_s);
        click(b(u"CmdOK"_s, 2));
        QVERIFY(m_prompter->lastMessage().contains(u"counts refused"_s));
        // This failure prompt uses style 0, unlike the style-16 field messages.
        QCOMPARE(m_prompter->last()->style, 0);
        QCOMPARE(rows(u"cy_hxd_gshs"_s), 0);
        QCOMPARE(batchCounts(db()), u"10/0/10/1"_s);
        QVERIFY(WindowDriver::isEnabled(m_window, b(u"CmdOK"_s, 2))); // still editing, as typed
        QCOMPARE(WindowDriver::text(m_window, t(16)), u"ABC000003"_s);
        // The Postgres form of drop trigger names the table, while the SQLite form does not.
        QVERIFY(m_db->exec(u"drop trigger refuse_counts"_s
            + (m_db->backend() == TestDatabase::Backend::Postgres ? u" on cy_hxd_wgj_ld"_s : QString())));
        m_prompter->clear();
        // The same typed range now saves and is counted next to the earlier return: 10/3/7/1.
        click(b(u"CmdOK"_s, 2));
        QCOMPARE(m_prompter->lastMessage(), QString());
        QCOMPARE(batchCounts(db()), u"10/3/7/1"_s);
    }

    void invoicePick()
    {
        // There are three sheets. F001 has two detail lines, F002 has only a currency, and F003
        // has neither. The return stored below names F009, which has no sheet here.
        QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, htbh, gsmc, bizh, hxdh, hgbm) values "
                           "('F001', 'HT1', '东方公司', 'USD', 'ABC000007', 'BG1'), ('F002', 'HT2', null, "
                           "'EUR', null, null), "
                           "('F003', 'HT3', null, null, null, null)"_s));
        QVERIFY(m_db->exec(
            u"insert into yy_mxb_b (fpbh, jianshu, je) values ('F001', 10, 100), ('F001', 5, 50.5)"_s));
        insertReturn(u"ABC000007"_s, u"F009"_s);
        openWindow();
        showTab(1);
        auto *invoices = WindowDriver::get<QComboBox>(m_window, u"Combo1(2)"_s);
        // The list shows the three sheets, since the returned F009 has no sheet.
        QCOMPARE(invoices->count(), 3);
        // Setting the index and emitting activated stands in for the operator's pick, which is
        // what fills the boxes.
        auto pick = [invoices](const QString &invoice) {
            const int index = invoices->findText(invoice);
            QVERIFY(index >= 0);
            invoices->setCurrentIndex(index);
            Q_EMIT invoices->activated(index);
        };
        click(b(u"Cmdadd"_s, 1));
        pick(u"F001"_s);
        // F001's pieces 10 + 5 give 15 and its amounts 100 + 50.5 give 150.5. Its form number and
        // code are copied as well.
        QCOMPARE(WindowDriver::text(m_window, t(12)), u"15"_s);
        QCOMPARE(WindowDriver::text(m_window, t(7)), u"150.5"_s);
        QCOMPARE(WindowDriver::text(m_window, t(4)), u"ABC000007"_s);
        QCOMPARE(WindowDriver::text(m_window, t(10)), u"BG1"_s);
        pick(u"F002"_s);
        // F002 has no detail lines, so both sums are 0.
        QCOMPARE(WindowDriver::text(m_window, t(12)), u"0"_s);
        QCOMPARE(WindowDriver::text(m_window, t(7)), u"0"_s);
        QCOMPARE(WindowDriver::text(m_window, t(4)), QString()); // NULL copied too
        QCOMPARE(WindowDriver::text(m_window, t(6)), u"EUR"_s);
        // A sheet deleted meanwhile changes nothing and says so.
        QVERIFY(m_db->exec(u"delete from yy_mxb_h where fpbh = 'F003'"_s));
        pick(u"F003"_s);
        // Picking a sheet deleted after the list was filled shows a style-16 prompt. The combo
        // goes back to F002 and its fields are kept.
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(2)"_s), u"F002"_s);
        QCOMPARE(WindowDriver::text(m_window, t(6)), u"EUR"_s);

        // The number copied from F001 is returned already: OK refuses it.
        pick(u"F001"_s);
        m_prompter->clear();
        click(b(u"CmdOK"_s, 1));
        QCOMPARE(m_prompter->lastMessage(), ReturnedMessage);
        QCOMPARE(rows(u"cy_hxd_gsly"_s), 1);

        // Cancel refills the list; a return saved by OK leaves it.
        click(b(u"Cmdcancel"_s, 1));
        QCOMPARE(invoices->count(), 2);
        click(b(u"Cmdadd"_s, 1));
        pick(u"F002"_s);
        m_prompter->clear();
        click(b(u"CmdOK"_s, 1));
        QCOMPARE(m_prompter->lastMessage(), QString());
        // Once F002's return is saved, the list drops F002 too, leaving only F001.
        QCOMPARE(invoices->count(), 1);
        QCOMPARE(invoices->itemText(0), u"F001"_s);
        // The amount stored for F002 is the empty sum, 0.
        QCOMPARE(Sql::scalar(db(), u"select hxje from cy_hxd_gsly where fpbh = 'F002'"_s).toDouble(), 0.0);
        // A return that names no invoice stores the empty text.
        click(b(u"Cmdadd"_s, 1));
        // With nothing picked, OK stores a return whose invoice is the empty text.
        click(b(u"CmdOK"_s, 1));
        QCOMPARE(m_prompter->lastMessage(), QString());
        QCOMPARE(Sql::scalar(db(), u"select count(*) from cy_hxd_gsly where fpbh = ''"_s).toInt(), 1);
    }

    // Closing while a tab edits asks nothing and stores nothing; Delete with no rows does nothing.
    void closingWhileEditingStoresNothing()
    {
        openWindow();
        showTab(2);
        // Delete on an empty grid prompts nothing, and the prompt count at the end confirms it.
        click(b(u"Cmddelete"_s, 2));
        click(b(u"Cmdadd"_s, 2));
        QVERIFY(WindowDriver::type(m_window, t(15), u"ABC000001"_s));
        typeAndLeave(2, t(16), u"ABC000003"_s);
        // Return is disabled while editing, yet closing through close() still succeeds without
        // asking.
        QVERIFY(!WindowDriver::isEnabled(m_window, b(u"Cmdreturn"_s, 2)));
        QVERIFY(m_window->close());
        // The window deletes itself on close, which sets the QPointer to null.
        QTRY_VERIFY(!m_window);
        QCOMPARE(m_prompter->messages().size(), 0);
        QCOMPARE(rows(u"cy_hxd_gshs"_s), 0);
    }

    void returnNumberReturnedBeforeIsEmptied()
    {
        insertReturn(u"ABC000007"_s, u"F009"_s);
        openWindow();
        showTab(1);
        click(b(u"Cmdadd"_s, 1));
        typeAndLeave(1, t(4), u"ABC000007"_s);
        // A number that already has a return is refused on leaving the box, and the box is
        // emptied.
        QCOMPARE(m_prompter->lastMessage(), ReturnedMessage);
        QCOMPARE(WindowDriver::text(m_window, t(4)), QString());
        click(b(u"Cmdcancel"_s, 1));
        // Editing the saved return keeps its own number.
        m_prompter->clear();
        // Editing the stored return checks only against other returns, so its own number passes.
        click(b(u"Cmdedit"_s, 1));
        typeAndLeave(1, t(4), u"ABC000007"_s);
        QCOMPARE(m_prompter->lastMessage(), QString());
        QCOMPARE(WindowDriver::text(m_window, t(4)), u"ABC000007"_s);
    }
};

QTEST_MAIN(tst_VerificationWindow)
#include "tst_verificationwindow.moc"
