/*
 * Tests the dispatch query window CY_Pcd_CxTj against a real database filled with generated
 * orders. Each test opens the database and the window through open or openLongList and drives the
 * period, the two editable combos and the buttons. It then checks the grid's list and footers, or
 * the captured report documents, against expected(), which filters the in-memory m_orders the same
 * way, or against SQL on the same table. Scripted prompter answers pick the grouping of each
 * statistics print. initTestCase_data repeats the whole class once per database backend row.
 */
#include "frame/mainwindow.h"
#include "frame/workarea.h"
#include "platform/db/backgroundread.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/progressbox.h"
#include "platform/ui/windowregistry.h"
#include "shipping/cy_pcd_cxtj.h"
#include "shipping/shippingwindows.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/groupedprint.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One generated dispatch order; open() writes number, date, company, trucker, c20, c40 and fee
// into pcdh, djrq, pcgs, tcgs, escg, sscg and pcfy.
struct Order
{
    QString number;
    QDate date;
    QString company;
    QString trucker;
    int c20;
    int c40;
    double fee;
};

// Names with %, _ and a quote let the find rows show that the filter matches these characters
// literally and keeps the SQL intact.
const QStringList s_companies { u"甲进出口公司"_s, u"乙公司"_s, u"100% 公司"_s, u"A_B 公司"_s, u"O'Hara 公司"_s };
const QStringList s_longListCompanies { u"Ningbo Eastern Import and Export Co., Ltd"_s,
    u"Shanghai Pacific Freight Forwarding Co"_s, u"Zhejiang Harbour Logistics Group Co., Ltd"_s };
// "Fast Trucks" is the only trucker without 拖车, and no trucker contains "A_B", which the wildcard
// row of find_data relies on.
const QStringList s_truckers { u"快运拖车"_s, u"Fast Trucks"_s, u"AXB 拖车"_s };

// Orders over two years, a few every month.
QList<Order> generatedOrders()
{
    QList<Order> orders;
    const QDate first(2025, 1, 3);
    // Sixty orders 12 days apart from 2025-01-03, the last on 2026-12-12, so the two-year filter
    // of find_data covers them all; companies cycle every 5 orders and truckers every 3.
    for (int i = 0; i < 60; ++i) {
        // For example, i = 7 gives PC0008 on 2025-03-28 for "100% 公司" and "Fast Trucks", c20 1,
        // c40 1 and fee 850.1 + 71.89 = 921.99.
        orders.append({ u"PC%1"_s.arg(i + 1, 4, 10, QChar(u'0')), first.addDays(i * 12), s_companies.at(i % 5),
            s_truckers.at(i % 3), i % 3, i % 2, 850.1 + i * 10.27 });
    }
    return orders;
}

// Calls shown with each report preview as it shows.
class FirstPageWatch : public QObject
{
public:
    // Filters events for the whole application, so the callback runs synchronously while the
    // preview shows, inside whatever print call is running.
    explicit FirstPageWatch(std::function<void(QWidget *)> shown)
        : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false lets the Show event go on, so the preview appears as usual after the
        // callback.
        if (event->type() == QEvent::Show && qobject_cast<ReportWindow *>(watched))
            m_shown(static_cast<QWidget *>(watched));
        return false;
    }

private:
    std::function<void(QWidget *)> m_shown;
};

} // namespace

// The dispatch query over generated orders, on a real database.
class tst_DispatchQuery : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<QWidget> m_window;
    QList<Order> m_orders;

    // Null once the window is destroyed (QPointer clears) or if it is not a CY_Pcd_CxTj.
    CY_Pcd_CxTj *window() const { return qobject_cast<CY_Pcd_CxTj *>(m_window.data()); }

    // Rows must exist before the window opens, because the window lists the table as it opens;
    // loadShowsEveryOrder expects all 60 right away.
    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        m_orders = generatedOrders();
        for (const Order &o : std::as_const(m_orders)) {
            // fpbh is derived from the number, sscgg is always 0 and zhdz is fixed, so only the
            // Order fields vary between rows.
            QVERIFY(m_db->exec(u"insert into cy_pcd_rpt (pcdh, djrq, pcgs, tcgs, fpbh, escg, sscg, sscgg, pcfy, "
                               "zhdz) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                { o.number, o.date, o.company, o.trucker, u"F"_s + o.number, o.c20, o.c40, 0, o.fee, u"仓库"_s }));
        }
        // The window opens after the inserts, so its first load already lists every row.
        SettingsTestSupport::openWindow(m_window, u"CY_Pcd_CxTj"_s);
    }

    // Oracle for the window's filter: inclusive dates and a case-insensitive substring of the
    // trimmed text. An empty filter matches every order because contains of an empty string is
    // true.
    QList<Order> expected(const QString &company, const QString &trucker, const QDate &from, const QDate &to) const
    {
        QList<Order> list;
        for (const Order &o : m_orders) {
            if (o.date >= from && o.date <= to && o.company.contains(company.trimmed(), Qt::CaseInsensitive)
                && o.trucker.contains(trucker.trimmed(), Qt::CaseInsensitive))
                list.append(o);
        }
        return list;
    }

    // The period goes in through the window's setter and the filters as edit text of the combos,
    // so the values need not be among the combo items. A failing QVERIFY here returns only from
    // this helper.
    void query(const QString &company, const QString &trucker, const QDate &from, const QDate &to)
    {
        window()->setPeriod(from, to);
        WindowDriver::get<QComboBox>(m_window, u"Combo1"_s)->setEditText(company);
        WindowDriver::get<QComboBox>(m_window, u"Combo2"_s)->setEditText(trucker);
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
    }

    // The footer row's text in the given grid column; find and loadShowsEveryOrder read counts,
    // sums and captions from it.
    QString footer(int column) const { return window()->grid()->footerText(column); }

    // The window over count orders of 2025 with long real values, shared among three companies,
    // listed whole by a 查询 of the year.
    void openLongList(int count)
    {
        // Inserts in one transaction, which is committed and closed before the window opens. Dates
        // cycle through 2025 by i % 365, companies by i % 3, and each fee is 1250000.35 + i, so
        // sums run long.
        SettingsTestSupport::openDatabase(m_db);
        {
            Transaction transaction(m_db->database());
            for (int i = 0; i < count; ++i) {
                QVERIFY(m_db->exec(u"insert into cy_pcd_rpt (pcdh, djrq, pcgs, tcgs, escg, sscg, pcfy, zhdz) "
                                   "values (?, ?, ?, ?, 1, 0, ?, ?)"_s,
                    { u"PC%1"_s.arg(i + 1, 5, 10, QChar(u'0')), QDate(2025, 1, 1).addDays(i % 365),
                        s_longListCompanies.at(i % 3), u"Fast Trucks"_s, 1250000.35 + i,
                        u"宁波市北仑区新碶街道明州路 188 号 3 号仓库"_s }));
            }
            QVERIFY(transaction.commit());
        }
        SettingsTestSupport::openWindow(m_window, u"CY_Pcd_CxTj"_s);
        query(QString(), QString(), QDate(2025, 1, 1), QDate(2025, 12, 31));
        // Waits for the background reads started by the query, so the paged list is filled before
        // a test inspects it.
        BackgroundRead::waitForAll();
    }

    // The window asks whether to group by trucking company before printing: Yes groups by tcgs and
    // No by pcgs. more receives the shown preview, for example to export it while it is open.
    ReportDocument printStatistics(bool byTrucker, std::function<void(ReportWindow *)> more = {})
    {
        m_prompter->answer(byTrucker ? PromptAnswer::Yes : PromptAnswer::No);
        return ReportCapture::clicked(m_window, u"CmdPRINT"_s, more);
    }

    // Every value of the table, to show that the window wrote nothing.
    QString tableDump() const
    {
        QStringList rows;
        QSqlQuery q(m_db->database().sql());
        Sql::exec(q, u"select pcdh, djrq, pcgs, tcgs, escg, pcfy from cy_pcd_rpt order by pcdh"_s);
        while (q.next())
            rows << Sql::text(q.value(0)) + Sql::text(q.value(1)) + Sql::text(q.value(2)) + Sql::text(q.value(3))
                    + Sql::text(q.value(4)) + Sql::text(q.value(5));
        return rows.join(u'\n');
    }

private Q_SLOTS:
    // Each backend row reruns every test slot on that database.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerShippingWindows();
        // Report layouts are read from the layouts folder of the source tree named by
        // CORVANE_SOURCE_DIR.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    void init() { SettingsTestSupport::init(m_prompter); }

    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // The list holds all 60 orders although the pickers default to the 30 days ending today, so
    // the first load does not filter by the pickers. The combos offer the 5 companies and 3
    // truckers, and Command1 clears the company text.
    void loadShowsEveryOrder()
    {
        open();
        QCOMPARE(m_window->windowTitle(), u"派车单查询统计"_s);
        QCOMPARE(window()->list()->recordCount(), int(m_orders.size()));
        QCOMPARE(footer(0), u"总计次数"_s);
        QCOMPARE(footer(1), u" 60次"_s);
        QCOMPARE(window()->periodTo(), QDate::currentDate());
        QCOMPARE(window()->periodFrom(), QDate::currentDate().addDays(-30));
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo1"_s)->count(), 5);
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo2"_s)->count(), 3);
        WindowDriver::get<QComboBox>(m_window, u"Combo1"_s)->setEditText(u"甲"_s);
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Combo1"_s), QString());
    }

    // Tool131 of the main window opens this window.
    void toolOpensTheWindow()
    {
        SettingsTestSupport::openThroughTool(m_db, m_window, u"Tool131"_s, u"CY_Pcd_CxTj"_s);
        QVERIFY(window());
    }

    // Expected sizes follow from generatedOrders. "percent literally" matches only "100% 公司" (i %
    // 5 == 2, 12 orders). "small letters" matches "Fast Trucks" (20). "one day" finds only PC0002.
    // "underscore is no wildcard" finds none, because "AXB 拖车" would match only if _ were a
    // wildcard.
    void find_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("trucker");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate from(2025, 1, 1);
        const QDate to(2026, 12, 31);
        // The one-year row keeps the first 31 orders: i = 30 falls on 2025-12-29 and i = 31 on
        // 2026-01-10.
        QTest::newRow("no filter, two years") << QString() << QString() << from << to;
        QTest::newRow("no filter, one year") << QString() << QString() << from << QDate(2025, 12, 31);
        QTest::newRow("part of a name") << u"进出口"_s << QString() << from << to;
        QTest::newRow("small letters") << QString() << u"fast"_s << from << to;
        QTest::newRow("percent literally") << u"%"_s << QString() << from << to;
        QTest::newRow("underscore literally") << u"A_B"_s << QString() << from << to;
        QTest::newRow("underscore is no wildcard") << QString() << u"A_B"_s << from << to;
        QTest::newRow("a quote") << u"O'Hara"_s << QString() << from << to;
        // 乙 with 拖车 needs i % 5 == 1 and i % 3 != 1: 8 of the 12 乙 orders.
        QTest::newRow("both") << u"乙"_s << u"拖车"_s << from << to;
        QTest::newRow("one day") << QString() << QString() << QDate(2025, 1, 15) << QDate(2025, 1, 15);
        QTest::newRow("empty period") << QString() << QString() << QDate(2020, 1, 1) << QDate(2020, 2, 1);
    }

    // Numbers are sorted on both sides, so the list's row order does not matter. The footers must
    // match the expected orders' count, rounded fee sum and container counts, and the table must
    // be unchanged, so a query writes nothing.
    void find()
    {
        QFETCH(QString, company);
        QFETCH(QString, trucker);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        open();
        const QString before = tableDump();
        query(company, trucker, from, to);
        // No message may appear, not even for an empty result.
        QCOMPARE(m_prompter->messages().size(), 0);
        const QList<Order> orders = expected(company, trucker, from, to);
        QCOMPARE(window()->list()->recordCount(), int(orders.size()));
        QStringList numbers;
        for (int row = 0; row < window()->list()->recordCount(); ++row)
            numbers << Sql::text(window()->list()->valueAt(row, window()->list()->columnIndex(u"pcdh"_s)));
        QStringList wanted;
        double fee = 0;
        int c20 = 0;
        int c40 = 0;
        for (const Order &o : orders) {
            wanted << o.number;
            fee += o.fee;
            c20 += o.c20;
            c40 += o.c40;
        }
        numbers.sort();
        wanted.sort();
        QCOMPARE(numbers, wanted);
        QCOMPARE(footer(0), u"总计次数"_s);
        QCOMPARE(footer(4), u"车费总计"_s);
        // With no orders, the count, fee and container columns of the footer stay blank instead of
        // showing zero.
        if (orders.isEmpty()) {
            for (const int column : { 1, 5, 8, 9, 10, 11 })
                QCOMPARE(footer(column), QString());
        } else {
            QCOMPARE(footer(1), u" %1次"_s.arg(orders.size()));
            // The fee footer is the sum rounded to cents with two decimals, C locale, and a
            // leading space.
            QCOMPARE(footer(5), u" "_s + QLocale::c().toString(Money::roundToCents(fee), 'f', 2));
            QCOMPARE(footer(8), QString::number(c20));
            QCOMPARE(footer(9), QString::number(c40));
            QCOMPARE(footer(10), u"0"_s);
            QCOMPARE(footer(11), u"0"_s);
        }
        QCOMPARE(tableDump(), before);
    }

    // A start after the end is refused with a message of style 16, and the list keeps its 60 rows
    // instead of being queried.
    void periodRefused()
    {
        open();
        query(QString(), QString(), QDate(2025, 2, 1), QDate(2025, 1, 1));
        QCOMPARE(m_prompter->lastMessage(), u"起始日期不能晚于截止日期，请核对。"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(window()->list()->recordCount(), int(m_orders.size()));
    }

    void statistics_data()
    {
        QTest::addColumn<bool>("byTrucker");
        QTest::addColumn<QString>("groupColumn");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("by trucking company") << true << u"tcgs"_s << QStringList { u"AXB 拖车"_s, u"Fast Trucks"_s, u"快运拖车"_s };
        QTest::newRow("by dispatching company")
            << false << u"pcgs"_s << QStringList { u"100% 公司"_s, u"A_B 公司"_s, u"O'Hara 公司"_s, u"乙公司"_s, u"甲进出口公司"_s };
    }

    // Prints both groupings over 2025 and checks the caption, period labels, count, group names
    // and order, and each group's count and fee against SQL.
    void statistics()
    {
        QFETCH(bool, byTrucker);
        QFETCH(QString, groupColumn);
        QFETCH(QStringList, groups);
        open();
        const QDate from(2025, 1, 1);
        const QDate to(2025, 12, 31);
        query(QString(), QString(), from, to);
        // The pickers moved after the query: the statistics keep the query's period.
        window()->setPeriod(QDate(2024, 1, 1), QDate(2024, 2, 1));
        const ReportDocument document = printStatistics(byTrucker);
        QCOMPARE(m_prompter->lastMessage(), u"是按拖车公司分组统计吗？否则按派车公司分组。"_s);
        QCOMPARE(m_prompter->last()->style, 68);
        QCOMPARE(document.caption, u"派车单查询统计表"_s);
        QCOMPARE(itemTexts(document, u"L_QsRq"_s).value(0), u"2025-01-01"_s);
        QCOMPARE(itemTexts(document, u"L_JzRq"_s).value(0), u"2025-12-31"_s);
        const QList<Order> orders = expected(QString(), QString(), from, to);
        QCOMPARE(itemTexts(document, u"L_pCCs"_s).value(0), u" %1 次"_s.arg(orders.size()));
        QCOMPARE(itemTexts(document, u"CountCaption"_s).value(0), byTrucker ? u"本期共计："_s : u"本期共："_s);
        QCOMPARE(itemTexts(document, u"GroupName"_s), groups);
        // Each group's count and fee against SQL.
        QStringList counts;
        QStringList fees;
        for (const QString &group : groups) {
            QSqlQuery q(m_db->database().sql());
            // The half-open range up to the day after to takes in the whole last day, whatever
            // time of day djrq holds.
            QVERIFY(Sql::exec(q,
                u"select count(*), sum(pcfy) from cy_pcd_rpt where djrq >= ? and djrq < ? and "_s + groupColumn
                    + u" = ?"_s,
                { from, to.addDays(1), group }));
            QVERIFY(q.next());
            counts << q.value(0).toString();
            fees << QLocale::c().toString(Money::roundToCents(q.value(1).toDouble()), 'f', 2);
        }
        QCOMPARE(itemTexts(document, u"GroupCount"_s), counts);
        // The report prints fees as #,##0.00, so commas are removed before comparing with the
        // plain C-locale text.
        QStringList printedFees = itemTexts(document, u"SumPcfy"_s);
        for (QString &fee : printedFees)
            fee.remove(u','); // "#,##0.00"
        QCOMPARE(printedFees, fees);
        // The 40' HQ sums are all 0: shown empty.
        QCOMPARE(itemTexts(document, u"SumSscgg"_s), QStringList());
        // Every 2025 order prints one pcdh line: 31 here.
        QCOMPARE(itemTexts(document, u"pcdh"_s).size(), orders.size());
    }

    // Without a query, the printed period runs from the first order's date (2025-01-03) to the
    // last one's (2026-12-12), and all 60 orders print.
    void statisticsBeforeAnyQuery()
    {
        open();
        const ReportDocument document = printStatistics(false);
        QCOMPARE(itemTexts(document, u"L_QsRq"_s).value(0), m_orders.first().date.toString(u"yyyy-MM-dd"_s));
        QCOMPARE(itemTexts(document, u"L_JzRq"_s).value(0), m_orders.last().date.toString(u"yyyy-MM-dd"_s));
        QCOMPARE(itemTexts(document, u"pcdh"_s).size(), m_orders.size());
    }

    // With an empty list, the statistics print asks only its grouping question, and 打印当前 (Cur_prt)
    // adds no message.
    void emptyListPrintsNothing()
    {
        open();
        query(QString(), QString(), QDate(2020, 1, 1), QDate(2020, 1, 2));
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"CmdPRINT"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cur_prt"_s));
        QCOMPARE(m_prompter->messages().size(), 1); // the grouping question only
    }

    // The export runs inside the preview callback, while the preview is open, and writes
    // freight.xls into a temporary folder; the cells must hold the title, group names and the
    // first order.
    void statisticsExport()
    {
        open();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ReportXlsResult result = ReportXlsResult::Failed;
        printStatistics(false, [this, &folder, &result](ReportWindow *preview) {
            result = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"freight"_s);
        });
        QCOMPARE(result, ReportXlsResult::Written);
        const QStringList cells = workbookCells(folder.filePath(u"freight.xls"_s));
        QVERIFY(!cells.isEmpty());
        for (const QString &text : { u"拖车运费情况统计表"_s, u"O'Hara 公司"_s, u"100% 公司"_s, u"PC0001"_s })
            QVERIFY2(cells.contains(text), qPrintable(text));
    }

    // 列印查询表 of a long list (1,600 orders, more than a page of 500; pages of 5 in the paged run)
    // whose every page the operator has seen, after a colleague wrote on a connection of their
    // own: the list's orders print as the database holds them at the print, grouped by the
    // companies printed, each group once; orders deleted meanwhile are left out and orders added
    // are not the list's; the count says how many printed, and the .xls holds the same orders.
    void statisticsAfterAColleagueWrote_data()
    {
        QTest::addColumn<QString>("colleague");
        QTest::newRow("three orders moved to the first company") << u"move"_s;
        QTest::newRow("three orders deleted") << u"delete"_s;
        QTest::newRow("orders added in the period") << u"add"_s;
    }

    void statisticsAfterAColleagueWrote()
    {
        QFETCH(QString, colleague);
        const QStringList companies = s_longListCompanies;
        // 1600 rows make the list paged, so everyRow walks every page, as an operator scrolling
        // would.
        openLongList(1600);
        Recordset *rs = window()->list();
        QVERIFY(rs->isPaged());
        QCOMPARE(rs->recordCount(), 1600);
        QStringList listed = GroupedPrint::everyRow(rs, u"pcdh"_s); // every page seen

        QString error;
        // A second connection, so the colleague's writes reach the database outside the window's
        // own connection.
        const Database other = m_db->openAnother(&error);
        QVERIFY2(other.isValid(), qPrintable(error));
        // Orders from the end of the list, of the other companies, and one from its middle.
        const QVariantList chosen { listed.at(700), listed.at(1200), listed.at(1599) };
        if (colleague == u"move") {
            QVERIFY(Sql::execute(other, u"update cy_pcd_rpt set pcgs = ? where pcdh in (?, ?, ?)"_s,
                QVariantList { companies.first() } + chosen, &error));
        } else if (colleague == u"delete") {
            QVERIFY(Sql::execute(other, u"delete from cy_pcd_rpt where pcdh in (?, ?, ?)"_s, chosen, &error));
            // Deleted orders are dropped from what the print must hold; moved ones stay, with
            // their new company.
            for (const QVariant &number : chosen)
                listed.removeOne(number.toString());
        } else {
            QVERIFY(Sql::execute(other,
                u"insert into cy_pcd_rpt (pcdh, djrq, pcgs, tcgs, pcfy) values "
                "('PC00000', ?, ?, 'Fast Trucks', 1), ('PC99999', ?, ?, 'Fast Trucks', 1)"_s,
                { QDate(2025, 6, 1), companies.at(1), QDate(2025, 6, 2), companies.at(2) }, &error));
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const ReportDocument document = printStatistics(false, [this, &folder](ReportWindow *preview) {
            QCOMPARE(ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"freight"_s),
                ReportXlsResult::Written);
        });
        // Groups are checked against pcgs as the other connection reads it now. Only the listed
        // numbers may print, so PC00000 and PC99999 of the add row must not. Excel cells starting
        // with PC must be the same orders.
        GroupedPrint::verify(document, u"GroupName"_s, u"pcdh"_s,
            GroupedPrint::groupsNow(other, u"select pcdh, pcgs from cy_pcd_rpt"_s), listed, companies,
            folder.filePath(u"freight.xls"_s), [](const QString &cell) { return cell.startsWith(u"PC"_s); });
        // The count follows the orders printed: 1597 after the delete, 1600 otherwise.
        QCOMPARE(itemTexts(document, u"L_pCCs"_s).value(0), u" %1 次"_s.arg(listed.size()));
    }

    // A print shows its progress once it takes longer than the box's delay (none here), and the
    // operator may cancel it there: nothing prints, nothing is told, and the window goes on as
    // before (another 查询 and another print work).
    void statisticsCancelled()
    {
        open();
        query(QString(), QString(), QDate(2025, 1, 1), QDate(2026, 12, 31));
        ProgressBox::setDelay(0);
        bool seen = false;
        // A zero-interval timer fires on each pass of the event loop, including the loops run
        // during the print, and clicks Cancel once the box is visible and not yet cancelled.
        QTimer canceller;
        canceller.setInterval(0);
        connect(&canceller, &QTimer::timeout, this, [this, &seen] {
            auto *box = m_window->findChild<ProgressBox *>();
            if (box && box->isVisible() && !box->wasCancelled()) {
                seen = true;
                QTest::mouseClick(box->findChild<QPushButton *>(u"cancelButton"_s), Qt::LeftButton);
            }
        });
        canceller.start();
        m_prompter->answer(PromptAnswer::No);
        const std::optional<ReportDocument> cancelled
            = ReportCapture::shown([this] { QVERIFY(WindowDriver::click(m_window, u"CmdPRINT"_s)); });
        canceller.stop();
        // The delay goes back to 1000 before the checks, so a failing QVERIFY below does not leave
        // it at 0.
        ProgressBox::setDelay(1000);
        QVERIFY(seen);
        // shown() holds no document, so no preview appeared after the cancel.
        QVERIFY(!cancelled);
        QCOMPARE(m_prompter->messages().size(), 1); // the grouping question only
        QVERIFY(m_window->isVisible());
        // The window must still query and print after a cancel: the 乙 filter gives a single group.
        query(u"乙"_s, QString(), QDate(2025, 1, 1), QDate(2026, 12, 31));
        QCOMPARE(window()->list()->recordCount(),
            int(expected(u"乙"_s, QString(), QDate(2025, 1, 1), QDate(2026, 12, 31)).size()));
        const ReportDocument document = printStatistics(false);
        QCOMPARE(itemTexts(document, u"GroupName"_s), QStringList { u"乙公司"_s });
    }

    // While a long print is laid out, its first page showing under the progress box, no command
    // starts from the window or the main window, however it arrives: the window's buttons pressed
    // as a screen reader or test tool presses them (no input event, past the box), the main
    // window's tools on its toolbar, side bar and menu. The print ends whole, nothing else ran,
    // and the commands answer again.
    void commandsWaitForALongPrint_data()
    {
        QTest::addColumn<QString>("command"); // a button of the window, or a tool of the main window
        QTest::addColumn<QString>("how");
        QTest::newRow("列印查询表, the button's press action") << u"CmdPRINT"_s << u"animateClick"_s;
        QTest::newRow("列印查询表 pressed through the accessibility bus") << u"CmdPRINT"_s << u"accessible"_s;
        QTest::newRow("查询 pressed through the accessibility bus") << u"CmdFIND"_s << u"accessible"_s;
        QTest::newRow("查询 clicked by the program") << u"CmdFIND"_s << u"click"_s;
        QTest::newRow("退出 of the main window's toolbar, pressed") << u"Tool7"_s << u"accessible"_s;
        QTest::newRow("退出系统 of the main window's menu, triggered") << u"Tool129"_s << u"trigger"_s;
        QTest::newRow("派车单 of the main window's side bar, pressed") << u"Tool105"_s << u"accessible"_s;
    }

    void commandsWaitForALongPrint()
    {
        QFETCH(QString, command);
        QFETCH(QString, how);
        // 3000 orders keep the layout running long enough for the press to land mid-print.
        openLongList(3000);
        int exits = 0;
        main_FRM frame;
        // The exit handler only counts, so 退出 and 退出系统 cannot end the test run; the count must
        // stay 0.
        frame.setExitHandler([&exits] { ++exits; });
        frame.show();

        // The command as it arrives: its widget (the window's button, or the tool's button on the
        // main window) or, for a menu entry, its action.
        QAbstractButton *button = nullptr;
        QAction *action = nullptr;
        if (command.startsWith(u"Cmd"_s)) {
            button = WindowDriver::get<QAbstractButton>(m_window, command);
        } else {
            action = frame.tool(command);
            QVERIFY(action);
            // A toolbar tool is pressed through its button on Band7. Other tools go through a
            // QToolButton named after the tool plus "Button". A menu entry ("trigger") has no
            // button and is triggered as an action.
            if (auto *bar = frame.findChild<QToolBar *>(u"Band7"_s); bar && bar->widgetForAction(action))
                button = qobject_cast<QAbstractButton *>(bar->widgetForAction(action));
            else
                button = frame.findChild<QToolButton *>(command + u"Button"_s);
        }
        QVERIFY(button || how == u"trigger");
        // A failing QVERIFY inside returns only from this lambda, and the print carries on.
        const auto press = [&] {
            if (how == u"animateClick") {
                button->animateClick();
            } else if (how == u"accessible") {
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
                QVERIFY(accessible && accessible->actionInterface());
                accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            } else if (how == u"click") {
                button->click();
            } else {
                action->trigger();
            }
            // The press's own delay passes inside the print.
            QTest::qWait(150);
        };

        ProgressBox::setDelay(0);
        bool pressed = false;
        // The press comes as the first page shows, the rest of the print still to be laid out.
        FirstPageWatch watch([&](QWidget *firstPage) {
            auto *box = m_window->findChild<ProgressBox *>();
            if (pressed || !box || !box->isVisible() || firstPage->parentWidget() != m_window)
                return;
            pressed = true;
            press();
        });
        // Any reset of the list would mean 查询 ran and re-read it; the spy must count none.
        QSignalSpy reread(window()->list(), &Recordset::reset);
        const ReportDocument document = printStatistics(false);
        ProgressBox::setDelay(1000);
        QVERIFY(pressed);

        QCOMPARE(m_prompter->messages().size(), 1); // the grouping question, asked once
        QCOMPARE(exits, 0);
        QCOMPARE(reread.count(), 0);
        // 派车单 of the side bar must not have opened CY_Pcd_Djb.
        QVERIFY(!WindowRegistry::instance().existing(u"CY_Pcd_Djb"_s));
        QCOMPARE(itemTexts(document, u"L_pCCs"_s).value(0), u" %1 次"_s.arg(3000));
        const QWidgetList windows = QApplication::topLevelWidgets();
        // No preview stays visible after the capture, so no second print was started by the press.
        QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
            [](const QWidget *w) { return qobject_cast<const ReportWindow *>(w) && w->isVisible(); }));
        // The commands answer again.
        if (button)
            QVERIFY(button->isEnabled());
        QVERIFY(WindowDriver::isEnabled(m_window, u"CmdPRINT"_s));
        QVERIFY(WindowDriver::isEnabled(m_window, u"CmdFIND"_s));
    }

    // The current order of the 乙 query is read before Cur_prt prints it. The date label uses plain
    // integers, so 2025-03-28 shows as " 2025 年 3月 28日".
    void currentOrderPrints()
    {
        open();
        query(u"乙"_s, QString(), QDate(2025, 1, 1), QDate(2026, 12, 31));
        const QString number = Sql::text(window()->list()->value(u"pcdh"_s));
        const QDate date = FieldFormat::toDate(window()->list()->value(u"djrq"_s));
        const ReportDocument document
            = ReportCapture::captured([this] { QVERIFY(WindowDriver::click(m_window, u"Cur_prt"_s)); });
        QCOMPARE(document.caption, u"派车单输出_打印"_s);
        QCOMPARE(itemTexts(document, u"pcgs"_s), QStringList { u"乙公司"_s });
        QCOMPARE(itemTexts(document, u"L_DcRq"_s),
            QStringList { u" %1 年 %2月 %3日"_s.arg(date.year()).arg(date.month()).arg(date.day()) });
        QVERIFY(!number.isEmpty());
    }
};

// The class is declared in this .cpp, so moc output for its Q_OBJECT is included here; QTEST_MAIN
// creates the application and runs the slots.
QTEST_MAIN(tst_DispatchQuery)
#include "tst_dispatchquery.moc"
