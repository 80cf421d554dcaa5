/*
 * Tests the main window's tools, its close question, its clock and status bar, and the work area
 * it publishes. tools_data lists every tool with its band, caption and what it opens, and tools
 * checks caption and placement and then triggers the action. Exit tools ask a question and call
 * the exit handler only on Yes. Window tools open through WindowRegistry, where registerStandIn
 * puts a counting plain QWidget in place of the real window. Tools that open nothing must ask
 * nothing. init clears the creation counts, and cleanup closes every registered window so no
 * instance lasts into the next row.
 */
#include "frame/keyboardlocks.h"
#include "frame/mainwindow.h"
#include "frame/workarea.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowregistry.h"
#include "tests/support/scriptedprompter.h"

#include <QAction>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

class tst_MainWindow : public QObject
{
    Q_OBJECT

private:
    QHash<QString, int> m_created;

    // Every window name the dispatcher may open gets a plain stand-in that counts its creations.
    void registerStandIn(const QString &name)
    {
        // The factory captures this and name, so every window the registry creates under that name
        // is counted in m_created before it is returned.
        WindowRegistry::instance().registerWindow(name, [this, name] {
            ++m_created[name];
            auto *w = new QWidget;
            w->setObjectName(name);
            return w;
        });
    }

private Q_SLOTS:
    void init() { m_created.clear(); }
    void cleanup() { WindowRegistry::instance().closeAll(); }

    void tools_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("opens"); // window name, "exit", "print" (see tst_upgrade) or ""

        // Each row holds UTF-16 literals so the captions stay readable; an empty opens means the
        // tool must neither ask nor open anything.
        struct Row { const char16_t *band, *tool, *caption, *opens; };
        const Row rows[] = {
            {u"ChildBand1", u"Tool84", u"国外客户", u"YY_GWKH_ZL"}, {u"ChildBand1", u"Tool98", u"国内厂家", u"yy_GYszl"},
            {u"ChildBand1", u"Tool94", u"商品资料", u"yy_cpbj"}, {u"ChildBand1", u"Tool95", u"采购合同", u"YY_CGHT"},
            {u"ChildBand1", u"Tool96", u"外销合同", u"YY_WXHT"}, {u"ChildBand3", u"Tool93", u"信用证", u"YY_XyZ_New_Rpt"},
            {u"ChildBand3", u"Tool114", u"制单明细表", u"YY_DZ_MXB"}, {u"ChildBand3", u"Tool115", u"税收票据", u"YY_SsPj_DJB"},
            {u"ChildBand3", u"Tool107", u"核销单管理", u"CY_HXD_Djb"}, {u"ChildBand3", u"Tool106", u"议付交单结汇", u""},
            {u"ChildBand4", u"Tool103", u"船务公司", u"Sys_CwGs_ZL"}, {u"ChildBand4", u"Tool101", u"订舱单", u"CY_Dcd_Rpt"},
            {u"ChildBand4", u"Tool104", u"拖车公司", u"Sys_TcGs_Set"}, {u"ChildBand4", u"Tool105", u"派车单", u"CY_Pcd_Djb"},
            {u"ChildBand4", u"Tool8", u"海运提单", u"cy_HYtD_DjB"}, {u"ChildBand2", u"Tool86", u"付款方式", u"sys_zffs"},
            {u"ChildBand2", u"Tool88", u"币制设置", u"sys_bzsz"}, {u"ChildBand2", u"Tool87", u"结算方式", u"sys_fkfs"},
            {u"ChildBand2", u"Tool85", u"区域设置", u"sys_qysz"}, {u"ChildBand2", u"Tool89", u"口岸设置", u"Sys_GKSZ"},
            {u"ChildBand2", u"Tool97", u"计量单位", u"sys_JLDW"}, {u"ChildBand6", u"Tool54", u"公司注册", u"sys_gssz"},
            {u"ChildBand6", u"Tool55", u"权限分配", u"sys_QXSZ"}, {u"ChildBand6", u"Tool56", u"工作人员", u"sys_gzry"},
            {u"ChildBand6", u"Tool57", u"部门名称", u"sys_bmsz"}, {u"Band2", u"Tool109", u"商品资料查询统计", u"YY_spZl_CXTjB"},
            {u"Band2", u"Tool112", u"国内采购合同统计", u"YY_cgHt_CXtjb"}, {u"Band2", u"Tool121", u"国外销售合同统计", u"YY_WXHt_cxTjB"},
            {u"Band3", u"Tool108", u"信用证接收统计", u"YY_XYz_CxTj"}, {u"Band3", u"Tool110", u"明细单查询统计", u"YY_mxd_CxTj"},
            {u"Band3", u"Tool120", u"核销单领用回收", u"YY_HxD_LyHs_TJB"}, {u"Band10", u"Tool130", u"订舱查询统计", u"YY_DcD_CxTj"},
            {u"Band10", u"Tool131", u"派车查询统计", u"CY_Pcd_CxTj"}, {u"Band10", u"Tool132", u"海运提单查询", u""},
            {u"Band11", u"Tool138", u"货物装柜测算", u""}, {u"Band11", u"Tool139", u"出口成本预算", u""},
            {u"Band11", u"Tool141", u"外销缴税统计", u"YY_ZsQk_TJB"}, {u"Band11", u"Tool142", u"外销合同综合统计", u""},
            {u"Band6", u"Tool59", u"关于本系统...", u"frmAbout"}, {u"Band6", u"Tool64", u"系统使用说明", u""},
            {u"Band6", u"Tool61", u"服务器连接设置", u"frmODBCLogon"}, {u"Band6", u"Tool60", u"数据备份与恢复", u""},
            {u"Band6", u"Tool143", u"数据库升级记录", u"print"},
            {u"Band6", u"Tool129", u"退出系统", u"exit"}, {u"Band7", u"Tool6", u"系统优化", u""},
            {u"Band7", u"Tool19", u"版本信息", u"frmAbout"}, {u"Band7", u"Tool5", u"帮助信息", u"frmSplash"},
            {u"Band7", u"Tool7", u"退出系统", u"exit"},
        };
        for (const Row &r : rows) {
            // Rows are named by their tool, such as "Tool84", so a failure names the tool.
            QTest::newRow(QString::fromUtf16(r.tool).toLatin1().constData())
                << QString::fromUtf16(r.band) << QString::fromUtf16(r.tool) << QString::fromUtf16(r.caption)
                << QString::fromUtf16(r.opens);
        }
    }

    void tools()
    {
        QFETCH(QString, band);
        QFETCH(QString, tool);
        QFETCH(QString, caption);
        QFETCH(QString, opens);

        ScriptedPrompter prompter;
        int exits = 0;
        main_FRM window;
        window.setExitHandler([&exits] { ++exits; });
        QAction *action = window.tool(tool);
        QVERIFY(action);
        // The tool shows its caption, or its tooltip on the toolbar.
        QCOMPARE(band == u"Band7" ? action->toolTip() : action->text(), caption);
        // It sits in its band.
        QWidget *bandWidget = window.findChild<QWidget *>(band);
        QVERIFY2(bandWidget, qPrintable(band));
        // The band either holds the action itself or holds a QToolButton named after the tool with
        // "Button", such as "Tool84Button".
        QVERIFY(bandWidget->actions().contains(action) || !bandWidget->findChildren<QToolButton *>(tool + u"Button"_s).isEmpty());

        // Print tools are only checked for caption and band here.
        if (opens == u"print")
            return;
        if (!opens.isEmpty() && opens != u"exit")
            registerStandIn(opens);
        action->trigger();
        // The unscripted prompter answers No, so the first trigger asks and does not exit; with
        // Yes scripted, the second trigger calls the handler once.
        if (opens == u"exit") {
            QCOMPARE(prompter.lastMessage(), u"是否真的退出系统？"_s);
            QCOMPARE(prompter.messages().last().style, 36);
            QCOMPARE(exits, 0); // unscripted: No
            prompter.answer(PromptAnswer::Yes);
            action->trigger();
            QCOMPARE(exits, 1);
        } else if (opens.isEmpty()) {
            QVERIFY(prompter.requests().isEmpty());
        } else {
            // Open, trigger again (still one creation), close, then trigger once more (two
            // creations): an open window is reused and a closed one is built anew.
            QWidget *shown = WindowRegistry::instance().existing(opens);
            QVERIFY(shown && shown->isVisible());
            action->trigger();
            QCOMPARE(m_created.value(opens), 1); // the second click shows the same instance
            shown->close();
            // Keeps processing events until the registry no longer holds the closed window, so the
            // next trigger cannot find it.
            QTRY_VERIFY(!WindowRegistry::instance().existing(opens));
            action->trigger();
            QCOMPARE(m_created.value(opens), 2); // a closed window is created anew
            QVERIFY(prompter.requests().isEmpty());
        }
    }

    void switchedOffToolsCannotBeUsed()
    {
        registerStandIn(u"sys_JLDW"_s);
        main_FRM window;
        window.switchOffTool(u"Tool97"_s);
        QVERIFY(!window.tool(u"Tool97"_s)->isEnabled());
        window.dispatch(u"Tool97"_s);
        QVERIFY(!WindowRegistry::instance().existing(u"sys_JLDW"_s));
    }

    // The first close is answered No by the unscripted prompter and kept open; with Yes scripted
    // the second close goes through, and each asked once.
    void closeAsksFirst()
    {
        ScriptedPrompter prompter;
        main_FRM window;
        window.show();
        QVERIFY(!window.close()); // No keeps it
        QVERIFY(window.isVisible());
        prompter.answer(PromptAnswer::Yes);
        QVERIFY(window.close());
        QCOMPARE(prompter.messages().size(), 2);
    }

    void clockShowsTheTime()
    {
        main_FRM window;
        // One tick fills the clock with hh:mm:ss; the text must then change within 2500 ms with no
        // further tick call.
        window.tick();
        static const QRegularExpression time(u"^\\d\\d:\\d\\d:\\d\\d$"_s);
        QVERIFY(time.match(window.clockText()).hasMatch());
        const QString before = window.clockText();
        QTRY_VERIFY_WITH_TIMEOUT(window.clockText() != before, 2500); // the timer runs on its own
    }

    // Tool18 shows today's date and Tool16 the Num Lock state the platform reports; the offscreen
    // platform reports none, which shows blank rather than a "Num Lock" that may be false.
    void statusBarIsLive()
    {
        main_FRM window;
        auto *date = window.findChild<QLabel *>(u"Tool18"_s);
        auto *numLock = window.findChild<QLabel *>(u"Tool16"_s);
        QVERIFY(date && numLock);
        window.tick();
        QCOMPARE(date->text(), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
        // The date label uses yyyy-MM-dd; the Num Lock label shows text only when the platform
        // reports a state and is enabled only when that state is true.
        const std::optional<bool> state = KeyboardLocks::numLock();
        if (QGuiApplication::platformName() == u"offscreen"_s)
            QVERIFY(!state);
        QCOMPARE(numLock->text(), state ? u"Num Lock"_s : QString());
        QCOMPARE(numLock->isEnabled(), state.value_or(false));

        // The next day's first tick turns the date; the key's state as the platform tells it.
        window.showKeyboardAndDate(QDate(2027, 1, 1), true);
        QCOMPARE(date->text(), u"2027-01-01"_s);
        QCOMPARE(numLock->text(), u"Num Lock"_s);
        QVERIFY(numLock->isEnabled());
        window.showKeyboardAndDate(QDate(2027, 1, 1), false);
        QCOMPARE(numLock->text(), u"Num Lock"_s);
        QVERIFY(!numLock->isEnabled());
        window.showKeyboardAndDate(QDate(2027, 1, 1), std::nullopt);
        QCOMPARE(numLock->text(), QString());
    }

    // Band7's height in twips is the band unit; for example a band of 450 twips puts the top at
    // int(450 * 1.7 + 10) = 775. The height is the window's height in twips minus three bands and
    // 200.
    void workAreaFollowsTheWindow()
    {
        main_FRM window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const WorkArea area = WorkArea::current();
        const int band7 = Twips::fromPixels(window.findChild<QToolBar *>(u"Band7"_s)->height());
        QCOMPARE(area.toolbarBandHeight, band7);
        QCOMPARE(area.top, int(band7 * 1.7 + 10));
        QCOMPARE(area.height, Twips::fromPixels(window.height()) - band7 * 3 - 200); // the resize rule wins
        window.resize(1200, 800);
        // After a resize the width is 1200 pixels in twips, minus (left - 4), minus 200; QTRY
        // waits while events carry the new size to the work area, and the settings window rect is
        // 30 narrower.
        QTRY_COMPARE(WorkArea::current().width, Twips::fromPixels(1200) - (WorkArea::current().left - 4) - 200);
        QCOMPARE(WorkArea::current().settingsWindowRect().width(), WorkArea::current().width - 30);
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
