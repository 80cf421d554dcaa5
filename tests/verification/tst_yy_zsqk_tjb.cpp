/*
 * Tests the contract tax statistics window against a real database, once per backend row, by
 * seeding register headers and lines, driving the window's filters and buttons, and checking its
 * list and printed report. Expected rows are recomputed in the test from the generated lines, and
 * expected sums come from SQL over the report table. Each test function calls open() first to seed
 * the tables and open the window. Then query() sets the period and a combo box and clicks CmdFIND,
 * and print() queues the answer to the grouping question before clicking Cmdprint. The database,
 * prompter and window are created in init() and released in cleanup() for each test function.
 */
#include "platform/db/backgroundread.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/windowregistry.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/groupedprint.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"
#include "verification/verificationwindows.h"
#include "verification/yy_zsqk_tjb.h"

#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One generated body line, carrying the header fields of its register; je, suie and sjje are the
// three amounts written to yy_ssdj_b and summed by the report.
struct Line
{
    QString invoice;
    QString contract;
    QDate date;
    QString company;
    QString factory;
    QString declaration;
    QString form;
    double je;
    double suie;
    double sjje;
};

// Company names hold '%', '_', a quote and mixed case, so filter texts check that LIKE wildcards
// and quoting are taken literally and that case is ignored; companies cycle by i % 5 and factories
// by i % 3.
const QStringList s_companies { u"甲进出口公司"_s, u"100% 公司"_s, u"A_B 公司"_s, u"O'Hara 公司"_s, u"Abc Trading"_s };
const QStringList s_factories { u"东方工厂"_s, u"AXB Factory"_s, u"西湖厂"_s };

// Registers over two years, two lines each. Contracts are shared across companies so that a
// company's rows are not adjacent in contract order; every seventh register has no contract.
QList<Line> generatedLines()
{
    QList<Line> lines;
    // Registers are 17 days apart, so the 42nd is 697 days after this date, still inside 2026, and
    // a 2025-01-01..2026-12-31 period covers every line.
    const QDate first(2025, 1, 4);
    for (int i = 0; i < 42; ++i) {
        // Zero-padded to four digits, so invoices FP0001..FP0042 sort as text in creation order.
        const QString invoice = u"FP%1"_s.arg(i + 1, 4, 10, QChar(u'0'));
        // Registers 6, 13, 20, 27, 34 and 41 get no contract, which gives 12 lines; the others
        // cycle HT00..HT08, e.g. i = 3 and i = 12 both give HT03.
        const QString contract = i % 7 == 6 ? QString() : u"HT%1"_s.arg(i % 9, 2, 10, QChar(u'0'));
        for (int n = 0; n < 2; ++n) {
            // The second line of a register adds 1 to je and suie, so the two lines differ; sjje
            // is the same for both.
            lines.append({ invoice, contract, first.addDays(i * 17), s_companies.at(i % 5), s_factories.at(i % 3),
                u"BG%1"_s.arg(i % 4), u"HX%1"_s.arg(i, 6, 10, QChar(u'0')), 1000.15 + i * 31.07 + n,
                170.03 + i * 5.11 + n, 80.5 + i * 2.01 });
        }
    }
    return lines;
}

} // namespace

// The tax statistics over generated registers, on a real database.
class tst_YY_ZsQk_TJB : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<QWidget> m_window;
    QList<Line> m_lines;

    YY_ZsQk_TJB *window() const { return qobject_cast<YY_ZsQk_TJB *>(m_window.data()); }

    void open()
    {
        // The two lines of a register are adjacent, so a header is inserted only when the invoice
        // changes, with djid and fpbh both set to the invoice and fprq three days before djrq.
        SettingsTestSupport::openDatabase(m_db);
        m_lines = generatedLines();
        QString invoice;
        for (const Line &l : std::as_const(m_lines)) {
            if (l.invoice != invoice) {
                QVERIFY(m_db->exec(u"insert into yy_ssdj_h (djid, fpbh, djrq, fprq, htbh, gsmc, csmc, bgdbh, hxdh) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    { l.invoice, l.invoice, l.date, l.date.addDays(-3), l.contract, l.company, l.factory, l.declaration,
                        l.form }));
                invoice = l.invoice;
            }
            QVERIFY(m_db->exec(u"insert into yy_ssdj_b (djid, fpbh, htbh, cpmc, gg, yanse, dw, sl, je, suie, sjje) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                { l.invoice, l.invoice, l.contract, u"毛巾"_s, u"50x80"_s, u"白"_s, u"条"_s, 100, l.je, l.suie, l.sjje }));
        }
        // Opened only after seeding, so the window's load and its combo lists already see every
        // row.
        SettingsTestSupport::openWindow(m_window, u"YY_ZsQk_TJB"_s);
    }

    void query(const QString &box, const QString &text, const QDate &from, const QDate &to)
    {
        // setEditText, not an index, so filter texts absent from the combo's list can be searched;
        // an empty box name leaves every combo as loaded.
        window()->setPeriod(from, to);
        if (!box.isEmpty())
            WindowDriver::get<QComboBox>(m_window, box)->setEditText(text);
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
    }

    // Mirrors the filter rules the tests expect. Company and factory match a trimmed,
    // case-insensitive substring. Contract, declaration and (for any other box) form number must
    // match exactly, untrimmed and case-sensitive. Blank text matches everything, so " HT03" on
    // Combo4 matches nothing, and "%" matches only "100% 公司".
    static bool matches(const Line &l, const QString &box, const QString &text)
    {
        if (text.trimmed().isEmpty())
            return true;
        if (box == u"Combo1")
            return l.company.contains(text.trimmed(), Qt::CaseInsensitive);
        if (box == u"Combo5")
            return l.factory.contains(text.trimmed(), Qt::CaseInsensitive);
        if (box == u"Combo4")
            return l.contract == text;
        if (box == u"Combo2")
            return l.declaration == text;
        return l.form == text;
    }

    // A search drops lines without a contract and includes both period ends; e.g. the single day
    // 2025-01-21 keeps the two HT01 lines of register 1.
    QList<Line> expected(const QString &box, const QString &text, const QDate &from, const QDate &to) const
    {
        QList<Line> list;
        for (const Line &l : m_lines) {
            if (!l.contract.isEmpty() && l.date >= from && l.date <= to && matches(l, box, text))
                list.append(l);
        }
        return list;
    }

    ReportDocument print(bool byCompany, std::function<void(ReportWindow *)> more = {})
    {
        // Queued before the click, because printing asks whether to group by company: Yes groups
        // by company, No by factory.
        m_prompter->answer(byCompany ? PromptAnswer::Yes : PromptAnswer::No);
        return ReportCapture::clicked(m_window, u"Cmdprint"_s, more);
    }

    QString tableDump() const
    {
        QStringList rows;
        // Concatenates the body amounts in row_id order, so comparing dumps before and after a
        // search shows that searching wrote nothing.
        QSqlQuery q(m_db->database().sql());
        Sql::exec(q, u"select fpbh, htbh, je, suie, sjje from yy_ssdj_b order by row_id"_s);
        while (q.next())
            rows << Sql::text(q.value(0)) + Sql::text(q.value(1)) + Sql::text(q.value(2)) + Sql::text(q.value(3))
                    + Sql::text(q.value(4));
        return rows.join(u'\n');
    }

    // Fixed two decimals in the C locale without group separators, e.g. 2031.3 becomes "2031.30";
    // report texts are compared after withoutCommas strips their thousands separators.
    static QString money(double value) { return QLocale::c().toString(Money::roundToCents(value), 'f', 2); }

    static QStringList withoutCommas(QStringList texts)
    {
        for (QString &text : texts)
            text.remove(u',');
        return texts;
    }

private Q_SLOTS:
    // Adds the backend rows, so every test function runs once per database backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerVerificationWindows();
        // Report layouts are read from the source tree named by CORVANE_SOURCE_DIR.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    void init() { SettingsTestSupport::init(m_prompter); }

    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void loadShowsEveryLineAndClears()
    {
        open();
        QCOMPARE(m_window->windowTitle(), u"外销合同缴税情况统计"_s);
        // Every line, those without a contract included, by contract and date.
        QCOMPARE(window()->list()->recordCount(), int(m_lines.size()));
        QCOMPARE(window()->periodTo(), QDate::currentDate());
        QCOMPARE(window()->periodFrom(), QDate::currentDate().addDays(-30));
        // Each combo lists distinct values: 5 companies, 3 factories, 4 declarations and 42 form
        // numbers.
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo1"_s)->count(), 5);
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo5"_s)->count(), 3);
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo2"_s)->count(), 4);
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo3"_s)->count(), 42);
        for (const QString &box : { u"Combo1"_s, u"Combo5"_s, u"Combo4"_s, u"Combo2"_s, u"Combo3"_s })
            WindowDriver::get<QComboBox>(m_window, box)->setEditText(u"X"_s);
        window()->setPeriod(QDate(2025, 3, 1), QDate(2025, 4, 1));
        // Command1 must empty all five boxes but keep the period just set.
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        for (const QString &box : { u"Combo1"_s, u"Combo5"_s, u"Combo4"_s, u"Combo2"_s, u"Combo3"_s })
            QCOMPARE(WindowDriver::text(m_window, box), QString());
        QCOMPARE(window()->periodFrom(), QDate(2025, 3, 1));
    }

    void toolOpensTheWindow()
    {
        SettingsTestSupport::openThroughTool(m_db, m_window, u"Tool141"_s, u"YY_ZsQk_TJB"_s);
        QVERIFY(window());
    }

    void find_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate from(2025, 1, 1);
        const QDate to(2026, 12, 31);
        QTest::newRow("no filter, two years") << QString() << QString() << from << to;
        QTest::newRow("one year") << QString() << QString() << from << QDate(2025, 12, 31);
        QTest::newRow("blanks only") << u"Combo4"_s << u"   "_s << from << to;
        QTest::newRow("company, part") << u"Combo1"_s << u"进出口"_s << from << to;
        QTest::newRow("company, letter case") << u"Combo1"_s << u"abc"_s << from << to;
        QTest::newRow("company, percent") << u"Combo1"_s << u"%"_s << from << to;
        QTest::newRow("company, underscore") << u"Combo1"_s << u"A_B"_s << from << to;
        QTest::newRow("company, quote") << u"Combo1"_s << u"O'Hara"_s << from << to;
        QTest::newRow("factory, underscore is no wildcard") << u"Combo5"_s << u"A_B"_s << from << to;
        QTest::newRow("factory, letter case") << u"Combo5"_s << u"axb"_s << from << to;
        QTest::newRow("contract") << u"Combo4"_s << u"HT03"_s << from << to;
        QTest::newRow("contract keeps its blanks") << u"Combo4"_s << u" HT03"_s << from << to;
        QTest::newRow("contract, letter case counts") << u"Combo4"_s << u"ht03"_s << from << to;
        QTest::newRow("declaration") << u"Combo2"_s << u"BG1"_s << from << to;
        QTest::newRow("form number") << u"Combo3"_s << u"HX000004"_s << from << to;
        QTest::newRow("form number, a quote") << u"Combo3"_s << u"HX'"_s << from << to;
        QTest::newRow("one day") << QString() << QString() << QDate(2025, 1, 21) << QDate(2025, 1, 21);
        QTest::newRow("empty period") << QString() << QString() << QDate(2020, 1, 1) << QDate(2020, 2, 1);
    }

    void find()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        open();
        const QString before = tableDump();
        query(box, text, from, to);
        // A valid search raises no message.
        QCOMPARE(m_prompter->messages().size(), 0);
        const QList<Line> lines = expected(box, text, from, to);
        Recordset *rs = window()->list();
        QCOMPARE(rs->recordCount(), int(lines.size()));
        QStringList found;
        for (int row = 0; row < rs->recordCount(); ++row)
            found << Sql::text(rs->valueAt(row, rs->columnIndex(u"fpbh"_s)));
        QStringList wanted;
        for (const Line &l : lines)
            wanted << l.invoice;
        wanted.sort();
        QStringList sorted = found;
        sorted.sort();
        // Sorting both lists compares them as multisets, since each register contributes one
        // invoice entry per line.
        QCOMPARE(sorted, wanted);
        // By contract, then invoice.
        for (int row = 1; row < rs->recordCount(); ++row) {
            // Rows must not decrease in contract then invoice order; joining with '|' makes the
            // contract decide before the invoice.
            const QString a = Sql::text(rs->valueAt(row - 1, rs->columnIndex(u"htbh"_s))) + u'|' + found.at(row - 1);
            const QString b = Sql::text(rs->valueAt(row, rs->columnIndex(u"htbh"_s))) + u'|' + found.at(row);
            QVERIFY(a <= b);
        }
        // Searching must leave the stored lines untouched.
        QCOMPARE(tableDump(), before);
    }

    void periodRefused()
    {
        open();
        // The start date is after the end date, so the window must refuse the search.
        query(u"Combo1"_s, u"甲"_s, QDate(2025, 2, 1), QDate(2025, 1, 1));
        QCOMPARE(m_prompter->lastMessage(), u"起始日期不能晚于截止日期，请核对。"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        // The refused search keeps the list as loaded, with every line.
        QCOMPARE(window()->list()->recordCount(), int(m_lines.size()));
    }

    void statistics_data()
    {
        QTest::addColumn<bool>("byCompany");
        QTest::addColumn<QString>("groupColumn");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("secondCaption");
        QTest::newRow("by company") << true << u"gsmc"_s << u"公司汇总："_s << u"国内厂家："_s;
        QTest::newRow("by factory") << false << u"csmc"_s << u"厂家汇总："_s << u"签约公司："_s;
    }

    // Every group is one block (a company's contracts are not adjacent in the list's order), each
    // sum checked against SQL over the search's rows.
    void statistics()
    {
        QFETCH(bool, byCompany);
        QFETCH(QString, groupColumn);
        QFETCH(QString, caption);
        QFETCH(QString, secondCaption);
        open();
        const QDate from(2025, 1, 1);
        const QDate to(2026, 6, 30);
        query(QString(), QString(), from, to);
        // The pickers moved after the search: the statistics keep the search's period.
        window()->setPeriod(QDate(2024, 1, 1), QDate(2024, 2, 1));
        const ReportDocument document = print(byCompany);
        QCOMPARE(m_prompter->lastMessage(), u"是按签约公司统计吗？否则按国内厂家分组。"_s);
        QCOMPARE(m_prompter->last()->style, 68);
        QCOMPARE(document.caption, u"外销合同缴税情况统计表"_s);
        QCOMPARE(itemTexts(document, u"Title"_s).value(0), u"外销合同缴税情况统计表"_s);
        QCOMPARE(itemTexts(document, u"L_QsRq"_s).value(0), u"2025-01-01"_s);
        QCOMPARE(itemTexts(document, u"L_JzRq"_s).value(0), u"2026-06-30"_s);
        QCOMPARE(itemTexts(document, u"GroupTotal"_s).value(0), caption);
        QCOMPARE(itemTexts(document, u"SecondCaption"_s).value(0), secondCaption);

        // The sums by group, contract and invoice from SQL, in the order the groups print (the
        // texts' own order, whatever the database's collation).
        QMap<QStringList, QList<double>> sums;
        QSqlQuery q(m_db->database().sql());
        // The upper bound is the day after 'to' with '<', so rows dated on 'to' are included;
        // lines without a contract are excluded, as in the search.
        QVERIFY(Sql::exec(q, u"select "_s + groupColumn + u", htbh, fpbh, sum(je), sum(suie), sum(sjje) "
                "from yy_sstjb_rpt where htbh <> '' and djrq >= ? and djrq < ? group by "_s + groupColumn
                + u", htbh, fpbh"_s, { from, to.addDays(1) }));
        while (q.next()) {
            const QStringList key { Sql::text(q.value(0)), Sql::text(q.value(1)), Sql::text(q.value(2)) };
            // Each row adds to its depth 1, 2 and 3 prefixes, e.g. (company, HT03, FP0004) adds to
            // [company], [company, HT03] and [company, HT03, FP0004].
            for (const int depth : { 1, 2, 3 }) {
                QList<double> &total = sums[key.mid(0, depth)];
                // On a new key this zero-fills three totals; on a key already seen it changes
                // nothing.
                total.resize(3);
                for (int i = 0; i < 3; ++i)
                    total[i] += q.value(3 + i).toDouble();
            }
        }
        // Lists the rounded totals of one figure (0 je, 1 suie, 2 sjje) for all keys of one depth,
        // in key order.
        const auto wanted = [&sums](int depth, int figure) {
            QStringList texts;
            for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
                if (it.key().size() == depth)
                    texts << money(it.value().at(figure));
            }
            return texts;
        };
        // QMap orders keys of different depths together; the list of one depth keeps its order.
        QStringList groups;
        for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
            if (it.key().size() == 1)
                groups << it.key().first();
        }
        QCOMPARE(itemTexts(document, u"GroupName"_s), groups);
        QCOMPARE(withoutCommas(itemTexts(document, u"GroupJe"_s)), wanted(1, 0));
        QCOMPARE(withoutCommas(itemTexts(document, u"GroupSuie"_s)), wanted(1, 1));
        QCOMPARE(withoutCommas(itemTexts(document, u"GroupSjje"_s)), wanted(1, 2));
        QCOMPARE(withoutCommas(itemTexts(document, u"ContractJe"_s)), wanted(2, 0));
        QCOMPARE(withoutCommas(itemTexts(document, u"ContractSuie"_s)), wanted(2, 1));
        QCOMPARE(withoutCommas(itemTexts(document, u"InvoiceSjje"_s)), wanted(3, 2));
        // Only the count is checked: one invoice caption per printed invoice.
        QCOMPARE(itemTexts(document, u"InvoiceCaption"_s).size(), wanted(3, 0).size());

        // The statistics page footer.
        const QDate today = QDate::currentDate();
        QCOMPARE(itemTexts(document, u"p_year"_s).value(0), u"%1年"_s.arg(today.year()));
        QCOMPARE(itemTexts(document, u"p_month"_s).value(0), u"%1月"_s.arg(today.month()));
        QCOMPARE(itemTexts(document, u"p_number"_s).value(0), u"1"_s);
        // The page count printed must equal the pages captured.
        QCOMPARE(itemTexts(document, u"PageCount"_s).value(0), QString::number(document.pages.size()));
        QCOMPARE(itemTexts(document, u"Maker"_s).value(0), u"制表:"_s);
        QVERIFY(!itemTexts(document, u"p_week"_s).value(0).isEmpty());
    }

    void beforeAnySearchThePeriodIsEmpty()
    {
        open();
        const ReportDocument document = print(true);
        // With no search yet, both printed period fields are empty.
        QCOMPARE(itemTexts(document, u"L_QsRq"_s).value(0), QString());
        QCOMPARE(itemTexts(document, u"L_JzRq"_s).value(0), QString());
        // Every line on screen prints, those without a contract too.
        QCOMPARE(itemTexts(document, u"cpmc"_s).size(), m_lines.size());
    }

    void emptyListPrintsNothing()
    {
        open();
        // This period holds no lines, so the list is empty.
        query(QString(), QString(), QDate(2020, 1, 1), QDate(2020, 1, 2));
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        // The empty list prints nothing after the question is answered.
        QCOMPARE(m_prompter->messages().size(), 1); // the grouping question only
    }

    // 查询统计表 of a long list (600 lines, more than a page of 500; pages of 5 in the paged run)
    // whose every page the operator has seen, after a colleague wrote on a connection of their
    // own: the list's lines print as the database holds them at the print, grouped by the
    // companies printed, each group once; lines deleted meanwhile are left out; the .xls holds
    // the same lines.
    void statisticsAfterAColleagueWrote_data()
    {
        QTest::addColumn<QString>("colleague");
        QTest::newRow("three registers moved to the first company") << u"move"_s;
        QTest::newRow("three lines deleted") << u"delete"_s;
    }

    void statisticsAfterAColleagueWrote()
    {
        QFETCH(QString, colleague);
        SettingsTestSupport::openDatabase(m_db);
        const QStringList companies { u"Ningbo Eastern Import and Export Co., Ltd"_s,
            u"Shanghai Pacific Freight Forwarding Co"_s, u"Zhejiang Harbour Logistics Group Co., Ltd"_s };
        {
            Transaction transaction(m_db->database());
            // 60 registers with 10 lines each make 600 lines, contracts HT000..HT019 and dates 5
            // days apart from 2025-01-05; the first 10 registers cycle through the three companies
            // as r % 3.
            for (int r = 0; r < 60; ++r) {
                const QString invoice = u"FP%1"_s.arg(r + 1, 4, 10, QChar(u'0'));
                const QString contract = u"HT%1"_s.arg(r % 20, 3, 10, QChar(u'0'));
                const QDate date = QDate(2025, 1, 5).addDays(r * 5);
                QVERIFY(m_db->exec(u"insert into yy_ssdj_h (djid, fpbh, djrq, fprq, htbh, gsmc, csmc) "
                                   "values (?, ?, ?, ?, ?, ?, ?)"_s,
                    { invoice, invoice, date, date, contract, companies.at(r % 3), s_factories.at(r % 3) }));
                for (int n = 0; n < 10; ++n) {
                    QVERIFY(
                        m_db->exec(u"insert into yy_ssdj_b (djid, fpbh, htbh, cpmc, dw, sl, je, suie, sjje) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                            { invoice, invoice, contract, u"L%1"_s.arg(r * 10 + n, 4, 10, QChar(u'0')),
                                u"条"_s, 100, 1250000.15 + n, 212500.03, 80.5 }));
                }
            }
            // All inserts are committed together, and the commit must succeed before the window
            // opens.
            QVERIFY(transaction.commit());
        }
        SettingsTestSupport::openWindow(m_window, u"YY_ZsQk_TJB"_s);
        query(QString(), QString(), QDate(2025, 1, 1), QDate(2025, 12, 31));
        // Background reads must finish before the paging and row count are checked.
        BackgroundRead::waitForAll();
        Recordset *rs = window()->list();
        QVERIFY(rs->isPaged());
        QCOMPARE(rs->recordCount(), 600);
        // Reads every page, so the list has seen each line before the colleague writes.
        QStringList listed = GroupedPrint::everyRow(rs, u"cpmc"_s); // every page seen

        QString error;
        // A second connection, so these writes come from outside the window's own connection.
        const Database other = m_db->openAnother(&error);
        QVERIFY2(other.isValid(), qPrintable(error));
        if (colleague == u"move") {
            // Registers of the other companies, the list's contracts spread over it.
            QVERIFY(Sql::execute(other,
                u"update yy_ssdj_h set gsmc = ? where fpbh in ('FP0002', 'FP0030', 'FP0060')"_s,
                { companies.first() }, &error));
        } else {
            // The 4th, 334th and 600th lines listed are deleted in the database and dropped from
            // the expected lines.
            const QVariantList lines { listed.at(3), listed.at(333), listed.at(599) };
            QVERIFY(Sql::execute(other, u"delete from yy_ssdj_b where cpmc in (?, ?, ?)"_s, lines, &error));
            for (const QVariant &line : lines)
                listed.removeOne(line.toString());
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The export runs inside the preview, while the captured report is open.
        const ReportDocument document = print(true, [this, &folder](ReportWindow *preview) {
            QCOMPARE(ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"tax"_s),
                ReportXlsResult::Written);
        });
        // Groups are read on the colleague's connection, so expected groups reflect the database
        // at print time, and the report and tax.xls must both hold exactly the remaining listed
        // lines, each company once.
        GroupedPrint::verify(document, u"GroupName"_s, u"cpmc"_s,
            GroupedPrint::groupsNow(other, u"select cpmc, gsmc from yy_sstjb_rpt"_s), listed, companies,
            folder.filePath(u"tax.xls"_s),
            [](const QString &cell) { return cell.startsWith(u'L') && cell.size() == 5; });
    }

    void statisticsExport_data()
    {
        QTest::addColumn<bool>("byCompany");
        QTest::newRow("YY_ZsQk_TjB_Rpt") << true;
        QTest::newRow("YY_ZsQk_TjB_RptB") << false;
    }

    void statisticsExport()
    {
        QFETCH(bool, byCompany);
        open();
        query(QString(), QString(), QDate(2025, 1, 1), QDate(2026, 12, 31));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ReportXlsResult result = ReportXlsResult::Failed;
        // The callback records the result, so a failed export is caught by the comparison below
        // instead of failing inside the preview.
        print(byCompany, [this, &folder, &result](ReportWindow *preview) {
            result = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"tax"_s);
        });
        QCOMPARE(result, ReportXlsResult::Written);
        const QStringList cells = workbookCells(folder.filePath(u"tax.xls"_s));
        // The workbook must hold the title, a quoted company, a factory, a contract and the
        // caption of the chosen grouping.
        for (const QString &text : { u"外销合同缴税情况统计表"_s, u"O'Hara 公司"_s, u"AXB Factory"_s, u"HT03"_s,
                 byCompany ? u"公司汇总："_s : u"厂家汇总："_s })
            QVERIFY2(cells.contains(text), qPrintable(text));
    }
};

// Runs every test slot, once per data row, under a Qt application.
QTEST_MAIN(tst_YY_ZsQk_TJB)
#include "tst_yy_zsqk_tjb.moc"
