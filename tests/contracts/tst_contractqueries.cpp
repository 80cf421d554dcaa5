/*
 * Drives the export and purchase contract query windows against a real test database, once for
 * each backend row. Each test calls open(), which inserts generated contracts of both kinds, keeps
 * the shown kind in m_contracts and shows one window through WindowRegistry. The test then sets
 * pickers and name boxes with setFilter(), clicks buttons and checks the list, the prompter's
 * messages or a report captured by ReportCapture. Expected values come from two places: expected()
 * filters the generated contracts in memory, and expectedSums() runs SQL over the report views to
 * rebuild footer sums. init() creates a fresh prompter before each test, and cleanup() deletes the
 * window, then the prompter, then the database.
 */
#include "contracts/contractwindows.h"
#include "contracts/yy_cght.h"
#include "contracts/yy_cght_cxtjb.h"
#include "contracts/yy_wxht.h"
#include "contracts/yy_wxht_cxtjb.h"
#include "frame/mainwindow.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/reportvalueformatter.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/ui/windowregistry.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// The conditions of one Find or print: the names, the signing period and the validity period.
struct Filter
{
    // Empty or blank text matches every company, because contains() treats text that trims to
    // nothing as no condition.
    QString company {};
    // A customer name for export and a supplier name for purchase; setFilter() types it into
    // Combo3.
    QString party {};
    // The signing period is inclusive on both ends in expected(); the SQL checks bound `to` as the
    // day after with a strict less-than.
    QDate from {};
    QDate to {};
    // When false, expected() ignores validFrom and validTo, however they are set.
    bool validity = false;
    QDate validFrom {};
    QDate validTo {};
};
// Lets Filter be a QTest data column through addColumn<Filter> and QFETCH.
Q_DECLARE_METATYPE(Filter)

namespace {

// One line row as insert() writes it: cpmc comes from s_goods, dw is PCS or SET, and je is sl
// times dj rounded to cents.
struct Line
{
    QString cpmc;
    QString dw;
    double sl;
    double dj;
    double je;
};

// A header with its lines; party goes into khmc for export and csmc for purchase, as chosen by
// partyColumn().
struct Contract
{
    QString number;
    QDate date;
    QString company;
    QString party;
    QString currency;
    double rate;
    QDate validTo;
    QList<Line> lines;
};

// Contract i takes company i % 4, so each company gets every fourth contract. The percent and
// underscore names let the Find rows check that these characters match literally.
const QStringList s_companies { u"甲进出口公司"_s, u"乙贸易公司"_s, u"100% 公司"_s, u"A_B 公司"_s };
// Export contract i takes customer i % 3. The apostrophe in one name is matched by the "a quote"
// Find row and by the commodity statistics.
const QStringList s_customers { u"Fast Buyer Ltd"_s, u"O'Hara Trading"_s, u"Nordic AB"_s };
// Purchase contract i takes supplier i % 3; "ningbo" matches only the second name
// case-insensitively, and " AB " matches only the third.
const QStringList s_suppliers { u"杭州工艺厂"_s, u"Ningbo Crafts"_s, u"宁波 AB 厂"_s };
const QStringList s_goods { u"相框"_s, u"镜子"_s, u"Frame"_s, u"画框"_s, u"镜框"_s };

// Contracts over two years, every 15 (export) or 30 (purchase) days; the export contracts mix two
// currencies under one company and two units in one contract, and some have no lines.
QList<Contract> generated(bool purchase)
{
    // The list is rebuilt on every call and ordered by i, so numbers and dates both rise through
    // it.
    QList<Contract> contracts;
    // 48 export contracts 15 days apart end 705 days after 2025-01-04, on 2026-12-10. 24 purchase
    // contracts 30 days apart end on 2026-11-25. The "two years" period therefore covers every
    // contract.
    const int count = purchase ? 24 : 48;
    for (int i = 0; i < count; ++i) {
        Contract c;
        // The number is zero-padded to four digits, e.g. i = 0 gives X0001 and i = 11 gives C0012.
        // Sorting the numbers as text therefore keeps the order of i.
        c.number = (purchase ? u"C"_s : u"X"_s) + u"%1"_s.arg(i + 1, 4, 10, QChar(u'0'));
        c.date = QDate(2025, 1, 4).addDays(i * (purchase ? 30 : 15));
        c.company = s_companies.at(i % 4);
        c.party = (purchase ? s_suppliers : s_customers).at(i % 3);
        // Export contracts with i divisible by 5 (0, 5, 10, ...) are in EUR at 7.8; the rest are
        // in USD at 7.1. Purchase contracts are all RMB at 1.
        c.currency = purchase ? u"RMB"_s : (i % 5 == 0 ? u"EUR"_s : u"USD"_s);
        c.rate = purchase ? 1 : (i % 5 == 0 ? 7.8 : 7.1);
        // The validity end is 60, 90, 120 or 150 days after signing, chosen by i % 4.
        c.validTo = c.date.addDays(60 + (i % 4) * 30);
        // The line count is (i / 3) % 4: i = 0..2 have none, 3..5 one, 6..8 two and 9..11 three,
        // and the cycle repeats from 12.
        for (int j = 0; j < (i / 3) % 4; ++j) {
            // For example i = 6, j = 1 gives sl = 26, dj = 2.25 and je = 58.50. The unit
            // alternates PCS/SET with j, so a contract with two or more lines mixes units.
            const double sl = 10 * (j + 1) + i;
            const double dj = 1.25 + j;
            c.lines.append({ s_goods.at((i + j) % 5), j % 2 ? u"SET"_s : u"PCS"_s, sl, dj,
                Money::roundToCents(sl * dj) });
        }
        contracts.append(c);
    }
    return contracts;
}

// Only the trimmed text decides whether there is a condition. The match itself uses the untrimmed
// text, so "乙 " matches no company, while " Buyer " still matches "Fast Buyer Ltd".
bool contains(const QString &name, const QString &text)
{
    return text.trimmed().isEmpty() || name.contains(text, Qt::CaseInsensitive);
}

// The report view that the statistics SQL and tablesDump() read for one kind of contract.
QString view(bool purchase)
{
    return purchase ? u"yy_cght_rpt"_s : u"yy_wxht_rpt"_s;
}

// The column that holds the party, which differs between the two kinds.
QString partyColumn(bool purchase)
{
    return purchase ? u"csmc"_s : u"khmc"_s;
}

} // namespace

// The export and purchase contract query windows over generated contracts, on a real database.
class tst_ContractQueries : public QObject
{
    Q_OBJECT

private:
    // Opened by SettingsTestSupport::openDatabase() in open(), and reset in cleanup() after the
    // window is deleted.
    std::unique_ptr<TestDatabase> m_db;
    // Created by init() for each test; it supplies scripted answers to questions and records every
    // message shown.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it becomes null if the window deletes itself; delete in cleanup() is then a
    // no-op.
    QPointer<QueryForm> m_window;
    // Only the kind the window shows, in generated order, even though open() inserts both kinds.
    QList<Contract> m_contracts;
    bool m_purchase = false;

    // Writes headers and lines with bound placeholders, so quotes, percent signs and underscores
    // reach the database unchanged. The columns the tests never read are filled with fixed text.
    void insert(const QList<Contract> &contracts, bool purchase)
    {
        const QString header = purchase ? u"yy_gn_cght_h"_s : u"yy_gw_wxht_h"_s;
        const QString lines = purchase ? u"yy_gn_cght_b"_s : u"yy_gw_wxht_b"_s;
        for (const Contract &c : contracts) {
            // yxqsrq takes the signing date and yxjzrq the validity end; dizh is "Street " plus
            // the number, which the purchase window shows in Text1(2).
            QVERIFY(m_db->exec(u"insert into "_s + header + u" (htbh, djrq, gsmc, "_s + partyColumn(purchase)
                    + u", bizh, hl, qydz, yxqsrq, yxjzrq, phone, bmmc, qyr, dizh) values (?, ?, ?, ?, ?, ?, "
                      u"?, ?, ?, ?, "
                      "?, ?, ?)"_s,
                { c.number, c.date, c.company, c.party, c.currency, c.rate, u"宁波"_s, c.date, c.validTo,
                    u"0574-1234"_s, u"业务一部"_s, u"张三"_s, u"Street "_s + c.number }));
            for (const Line &l : c.lines) {
                // A contract with no lines writes no row here; cpbh is "P-" followed by cpmc.
                QVERIFY(m_db->exec(u"insert into "_s + lines
                        + u" (htbh, cpbh, cpmc, gg, yanse, dw, sl, dj, je) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    { c.number, u"P-"_s + l.cpmc, l.cpmc, u"30x40"_s, u"红"_s, l.dw, l.sl, l.dj, l.je }));
            }
        }
    }

    // Must run before any window access. It fills both kinds, so each window's queries run with
    // the other kind's rows also present.
    void open(bool purchase)
    {
        SettingsTestSupport::openDatabase(m_db);
        // A failure inside openDatabase() only returns from that helper, so this check stops
        // before inserting into a database that is not open.
        if (QTest::currentTestFailed())
            return;
        insert(generated(false), false);
        insert(generated(true), true);
        m_purchase = purchase;
        m_contracts = generated(purchase);
        // The names resolve only because initTestCase() called registerContractWindows(). The cast
        // yields null if the shown widget is not a QueryForm.
        m_window = qobject_cast<QueryForm *>(
            WindowRegistry::instance().show(purchase ? u"YY_cgHt_CXtjb"_s : u"YY_WXHt_cxTjB"_s));
        QVERIFY(m_window);
        // The window is activated and awaited before the tests click its buttons.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // Sets both date pairs and then the editable texts of Combo2 (company) and Combo3 (party).
    // Nothing is searched until a button is clicked.
    void setFilter(const Filter &f)
    {
        m_window->setPeriod(f.from, f.to);
        m_window->setOptionalPeriod(f.validFrom, f.validTo, f.validity);
        WindowDriver::get<QComboBox>(m_window, u"Combo2"_s)->setEditText(f.company);
        WindowDriver::get<QComboBox>(m_window, u"Combo3"_s)->setEditText(f.party);
    }

    // The in-memory counterpart of Find over m_contracts: both periods are inclusive, and names
    // match by contains(). The result keeps generated order, which is also number and date order.
    QList<Contract> expected(const Filter &f) const
    {
        QList<Contract> list;
        for (const Contract &c : m_contracts) {
            if (c.date >= f.from && c.date <= f.to && contains(c.company, f.company)
                && contains(c.party, f.party)
                && (!f.validity || (c.validTo >= f.validFrom && c.validTo <= f.validTo)))
                list.append(c);
        }
        return list;
    }

    // Reads one column from every row of the window's list recordset, in list order, as text.
    QStringList listed(const QString &column = u"htbh"_s) const
    {
        QStringList values;
        const Recordset *rs = m_window->list();
        for (int row = 0; row < rs->recordCount(); ++row)
            values << Sql::text(rs->valueAt(row, rs->columnIndex(column)));
        return values;
    }

    // The answer is queued before the click because printing first asks a Yes/No question: Yes
    // groups by company, No by party.
    ReportDocument printStatistics(bool yes)
    {
        m_prompter->answer(yes ? PromptAnswer::Yes : PromptAnswer::No);
        return ReportCapture::captured([this] { QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s)); });
    }

    // Everything the windows read, to show that they wrote nothing.
    QString tablesDump() const
    {
        // Both views are read in a fixed order with a fixed sort, so two dumps are equal only when
        // the rows are. Each row becomes its nine values, each followed by '|'.
        QStringList rows;
        for (const QString &table : { u"yy_wxht_rpt"_s, u"yy_cght_rpt"_s }) {
            QSqlQuery q(m_db->database().sql());
            Sql::exec(q,
                u"select htbh, djrq, gsmc, bizh, yxjzrq, cpmc, dw, sl, je from "_s + table
                    + u" order by htbh, cpmc, dw"_s);
            while (q.next()) {
                QString row;
                for (int i = 0; i < 9; ++i)
                    row += Sql::text(q.value(i)) + u'|';
                rows << row;
            }
        }
        return rows.join(u'\n');
    }

    // The sums a footer prints for the rows of a statement grouped by keys, then by currency and
    // unit: one entry per key, its lines (quantity, unit, currency, amount) joined as printed.
    QList<QStringList> expectedSums(const QString &statement, const QVariantList &values, int keys) const
    {
        // The statement must select the key columns, then currency, unit, quantity and amount,
        // sorted by the keys. The rows of a group must be adjacent, because `order` only records a
        // key that differs from the previous one.
        QSqlQuery q(m_db->database().sql());
        QString error;
        // A failed statement only warns; it then yields no rows, and the comparisons that follow
        // report the mismatch.
        if (!Sql::exec(q, statement, values, &error))
            qWarning("%s", qPrintable(error));
        QStringList order;
        QMap<QString, QMap<QPair<QString, QString>, QPair<double, double>>> sums;
        QMap<QString, QString> currency; // the currency of a group's last row
        while (q.next()) {
            QStringList key;
            for (int i = 0; i < keys; ++i)
                key << Sql::text(q.value(i));
            // Keys are joined with the unit separator, so a first key that ends in a space cannot
            // merge with the next key.
            const QString joined = key.join(u'\x1f');
            if (order.isEmpty() || order.last() != joined)
                order << joined;
            // The currency is recorded before lineless rows are skipped, so a group made only of
            // lineless contracts still has a currency to print.
            currency[joined] = Sql::text(q.value(keys)).trimmed();
            // A row with both quantity and amount null carries no line and adds nothing to the
            // sums.
            if (q.value(keys + 2).isNull() && q.value(keys + 3).isNull())
                continue; // a contract without lines
            // The inner map is keyed by (currency, unit) and iterates sorted. A group holding EUR
            // PCS, USD PCS and USD SET therefore prints three lines in that order.
            auto &sum = sums[joined]
                            [{ Sql::text(q.value(keys)).trimmed(), Sql::text(q.value(keys + 1)).trimmed() }];
            sum.first += q.value(keys + 2).toDouble();
            sum.second += q.value(keys + 3).toDouble();
        }
        for (const QString &key : std::as_const(order)) {
            // A group whose contracts all lack lines gets a single entry: its last currency, an
            // empty unit and zero sums.
            if (sums.value(key).isEmpty())
                sums[key][{ currency.value(key), QString() }] = { 0, 0 };
        }
        QList<QStringList> printed;
        for (const QString &key : std::as_const(order)) {
            QStringList quantities, units, currencies, amounts;
            const auto &group = sums[key];
            for (auto it = group.cbegin(); it != group.cend(); ++it) {
                // The quantity uses the default format; the amount is rounded to cents first and
                // shown with two decimals.
                quantities << ReportValueFormatter::format(it->first);
                units << it.key().second;
                currencies << it.key().first;
                amounts << ReportValueFormatter::format(Money::roundToCents(it->second), u"0.00"_s);
            }
            // Entries 0 to 3 are quantities, units, currencies and amounts, each joined by
            // newlines as one footer item prints them; column() picks by this index.
            printed.append(
                { quantities.join(u'\n'), units.join(u'\n'), currencies.join(u'\n'), amounts.join(u'\n') });
        }
        return printed;
    }

    // Takes entry `index` of every group, e.g. 3 gives the amount footers in group order.
    static QStringList column(const QList<QStringList> &rows, int index)
    {
        QStringList values;
        for (const QStringList &row : rows)
            values << row.at(index);
        return values;
    }

private Q_SLOTS:
    // Each backend row added here reruns the whole test case against that backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        registerContractWindows();
        // Report layouts are loaded from the source tree named by CORVANE_SOURCE_DIR.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    // A fresh prompter per test, so message counts start at zero.
    void init() { SettingsTestSupport::init(m_prompter); }

    void cleanup()
    {
        // The window is deleted first, then the prompter, then the database.
        delete m_window;
        m_prompter.reset();
        m_db.reset();
    }

    // Dispatches the two main-window tools and looks the windows up with existing(), so a window
    // that had not been shown would fail the casts.
    void toolsOpenTheWindows()
    {
        SettingsTestSupport::openDatabase(m_db);
        main_FRM mainWindow;
        mainWindow.dispatch(u"Tool121"_s);
        mainWindow.dispatch(u"Tool112"_s);
        QPointer<QWidget> exportQuery = WindowRegistry::instance().existing(u"YY_WXHt_cxTjB"_s);
        QPointer<QWidget> purchaseQuery = WindowRegistry::instance().existing(u"YY_cgHt_CXtjb"_s);
        QVERIFY(qobject_cast<YY_WXHt_cxTjB *>(exportQuery));
        QVERIFY(qobject_cast<YY_cgHt_CXtjb *>(purchaseQuery));
        QCOMPARE(exportQuery->windowTitle(), u"销售合同查询统计"_s);
        QCOMPARE(purchaseQuery->windowTitle(), u"国内采购查询统计"_s);
        QVERIFY(exportQuery->isVisible());
        delete exportQuery;
        delete purchaseQuery;
    }

    void loadShowsEveryContractWithItsHeaderAndLines_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::newRow("export") << false;
        QTest::newRow("purchase") << true;
    }

    // The list shows every contract of its kind in generated order, although the period pickers
    // default to the last 30 days. The footer counts the contracts, e.g. " 48份" for export.
    void loadShowsEveryContractWithItsHeaderAndLines()
    {
        QFETCH(bool, purchase);
        open(purchase);
        QStringList numbers;
        for (const Contract &c : std::as_const(m_contracts))
            numbers << c.number;
        QCOMPARE(listed(), numbers);
        QCOMPARE(m_window->grid()->footerText(0), u"合同总数"_s);
        QCOMPARE(m_window->grid()->footerText(1), u" %1份"_s.arg(m_contracts.size()));
        QCOMPARE(m_window->periodFrom(), QDate::currentDate().addDays(-30));
        QCOMPARE(m_window->optionalTo(), QDate::currentDate());
        QVERIFY(!WindowDriver::get<QCheckBox>(m_window, u"Check1"_s)->isChecked());
        // Combo2 lists all four companies; Combo3 lists the three parties of the shown kind only.
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo2"_s)->count(), s_companies.size());
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo3"_s)->count(), 3);

        // The header and the lines follow the list's current row; a contract without lines shows none.
        const QString dateBox = purchase ? u"Text1(8)"_s : u"Text1(2)"_s;
        const QString currencyBox = purchase ? u"Text1(10)"_s : u"Text1(8)"_s;
        // Rows 3, 0, 6 and 7 carry one, zero, two and two lines. Moving from row 3 to row 0 checks
        // that the lines empty when the contract has none.
        for (const int row : { 3, 0, 6, 7 }) {
            const Contract &c = m_contracts.at(row);
            QVERIFY(m_window->list()->moveTo(row));
            QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), c.number);
            QCOMPARE(WindowDriver::text(m_window, dateBox), c.date.toString(u"yyyy-MM-dd"_s));
            QCOMPARE(WindowDriver::text(m_window, currencyBox), c.currency);
            QVERIFY(WindowDriver::get<QLineEdit>(m_window, u"Text1(0)"_s)->isReadOnly());
            const Recordset *lines = m_window->lines();
            QCOMPARE(lines->recordCount(), int(c.lines.size()));
            for (int i = 0; i < lines->recordCount(); ++i) {
                QCOMPARE(Sql::text(lines->valueAt(i, lines->columnIndex(u"cpmc"_s))), c.lines.at(i).cpmc);
                QCOMPARE(lines->valueAt(i, lines->columnIndex(u"je"_s)).toDouble(), c.lines.at(i).je);
            }
        }
        // The lines grid and the list grid are told apart by these object names.
        QCOMPARE(m_window->linesGrid()->objectName(), u"TDBGrid1"_s);
        QCOMPARE(m_window->grid()->objectName(), u"TDBGrid2"_s);
        if (purchase)
            QCOMPARE(WindowDriver::text(m_window, u"Text1(2)"_s), u"Street "_s + m_contracts.at(7).number);

        // 清空 empties only the name boxes.
        setFilter({ u"乙"_s, u"AB"_s, QDate(2025, 1, 1), QDate(2025, 3, 1), true, QDate(2025, 2, 1),
            QDate(2025, 6, 1) });
        // Command1 is the empty-names button; its effect is checked next.
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Combo2"_s), QString());
        QCOMPARE(WindowDriver::text(m_window, u"Combo3"_s), QString());
        // The signing period and the validity tick keep the values setFilter() gave them.
        QCOMPARE(m_window->periodFrom(), QDate(2025, 1, 1));
        QVERIFY(WindowDriver::get<QCheckBox>(m_window, u"Check1"_s)->isChecked());
    }

    // The window's border and place: a fixed border without minimise or maximise box, the placed
    // size kept, a move by the operator undone. Loaded again, a name list whose statement finds no
    // row keeps the names it had, and its box its text.
    void borderPlaceAndNamesKept()
    {
        open(false);
        QVERIFY(!(m_window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        const QPoint placed = m_window->pos();
        m_window->move(placed + QPoint(40, 30));
        // QTRY_COMPARE polls, so the window may restore its place after the move has been handled.
        QTRY_COMPARE(m_window->pos(), placed);

        auto *companies = WindowDriver::get<QComboBox>(m_window, u"Combo2"_s);
        auto *customers = WindowDriver::get<QComboBox>(m_window, u"Combo3"_s);
        QStringList names;
        for (int i = 0; i < customers->count(); ++i)
            names << customers->itemText(i);
        QCOMPARE(companies->count(), s_companies.size());
        // Lines are deleted before headers, so no line is left without its header.
        QVERIFY(m_db->exec(u"delete from yy_gw_wxht_b"_s));
        QVERIFY(m_db->exec(u"delete from yy_gw_wxht_h"_s));
        customers->setEditText(u"nordic"_s);
        // Without delete-on-close, close() only hides the window, and show() loads it again on the
        // same object and combo boxes.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(m_window->close());
        m_window->show();
        QVERIFY(m_window->list()->recordCount() == 0);
        QCOMPARE(companies->count(), s_companies.size());
        QStringList kept;
        for (int i = 0; i < customers->count(); ++i)
            kept << customers->itemText(i);
        QCOMPARE(kept, names);
        QCOMPARE(customers->currentText(), u"nordic"_s);
        // Reloading onto empty tables shows no message.
        QCOMPARE(m_prompter->messages().size(), 0);
    }

    // The period from 2025-01-01 to 2026-12-31 covers every generated contract of both kinds.
    void find_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<Filter>("filter");
        const QDate from(2025, 1, 1);
        const QDate to(2026, 12, 31);
        QTest::newRow("export, two years") << false << Filter { {}, {}, from, to };
        QTest::newRow("export, one year") << false << Filter { {}, {}, from, QDate(2025, 12, 31) };
        QTest::newRow("export, part of a company name") << false << Filter { u"进出口"_s, {}, from, to };
        QTest::newRow("export, customer in small letters")
            << false << Filter { {}, u"fast buyer"_s, from, to };
        // Only "100% 公司" contains the text literally.
        QTest::newRow("export, percent literally") << false << Filter { u"100%"_s, {}, from, to };
        // Only "A_B 公司" contains it.
        QTest::newRow("export, underscore literally") << false << Filter { u"A_B"_s, {}, from, to };
        // No customer contains "A_B" literally, so the list must be empty.
        QTest::newRow("export, underscore no wildcard") << false << Filter { {}, u"A_B"_s, from, to };
        QTest::newRow("export, a quote") << false << Filter { {}, u"O'Hara"_s, from, to };
        QTest::newRow("export, blanks stay in the name")
            << false << Filter { u"乙 "_s, u" Buyer "_s, from, to };
        // " Buyer " with its blanks lies inside "Fast Buyer Ltd", so contracts i % 3 == 0 are
        // listed.
        QTest::newRow("export, inner blank matches") << false << Filter { {}, u" Buyer "_s, from, to };
        QTest::newRow("export, both names") << false << Filter { u"公司"_s, u"nordic"_s, from, to };
        // Refused, as every bound text holding a NUL is, rather than left out (which looked for a
        // name other than the one typed).
        QTest::newRow("export, a NUL in a name is refused")
            << false << Filter { u"进出"_s + QChar(0) + u"口"_s, u"fast"_s + QChar(0), from, to };
        QTest::newRow("export, a NUL alone is refused") << false << Filter { QString(QChar(0)), {}, from, to };
        QTest::newRow("purchase, a NUL in a supplier name is refused")
            << true << Filter { {}, u"ning"_s + QChar(0) + u"bo"_s, from, to };
        // 2025-01-19 is 15 days after the first date, so only X0002 (i = 1) is signed that day.
        QTest::newRow("export, one day")
            << false << Filter { {}, {}, QDate(2025, 1, 19), QDate(2025, 1, 19) };
        QTest::newRow("export, validity")
            << false << Filter { {}, {}, from, to, true, QDate(2025, 6, 1), QDate(2025, 12, 31) };
        QTest::newRow("export, validity and company")
            << false << Filter { u"甲"_s, {}, from, to, true, QDate(2025, 3, 1), QDate(2026, 3, 31) };
        // 2020 precedes every generated contract, so the list comes back empty.
        QTest::newRow("export, empty period")
            << false << Filter { {}, {}, QDate(2020, 1, 1), QDate(2020, 2, 1) };
        QTest::newRow("purchase, part of a supplier name") << true << Filter { {}, u"ningbo"_s, from, to };
        // Only "宁波 AB 厂" contains " AB " with both blanks.
        QTest::newRow("purchase, supplier with a blank") << true << Filter { {}, u" AB "_s, from, to };
        QTest::newRow("purchase, company and validity")
            << true << Filter { u"公司"_s, {}, from, to, true, QDate(2025, 4, 1), QDate(2026, 4, 1) };
    }

    void find()
    {
        // Each row opens a fresh window on freshly inserted data.
        QFETCH(bool, purchase);
        QFETCH(Filter, filter);
        open(purchase);
        // Taken before any filter is set, so the final comparison covers every click of the test.
        const QString before = tablesDump();
        setFilter(filter);
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        // A NUL in either name box must produce exactly the refusal message and no write;
        // expected() is not consulted.
        if (filter.company.contains(QChar(0)) || filter.party.contains(QChar(0))) {
            QCOMPARE(m_prompter->messages().size(), 1);
            QCOMPARE(m_prompter->lastMessage(), Sql::nulRefusal());
            QCOMPARE(tablesDump(), before);
            return;
        }
        QCOMPARE(m_prompter->messages().size(), 0);
        const QList<Contract> contracts = expected(filter);
        QStringList wanted;
        for (const Contract &c : contracts)
            wanted << c.number;
        QStringList numbers = listed();
        // With validity ticked, the list must be ordered by signing date, and then equal wanted
        // without sorting. Otherwise only the set of numbers is compared.
        if (filter.validity) {
            // Ordered by the signing date.
            QStringList dates = listed(u"djrq"_s);
            QStringList sorted = dates;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(dates, sorted);
            QCOMPARE(numbers, wanted);
        }
        // wanted is already in number order, because the zero-padded numbers rise with i.
        numbers.sort();
        QCOMPARE(numbers, wanted);
        // The count under the list is that of the load.
        QCOMPARE(m_window->grid()->footerText(1), u" %1份"_s.arg(m_contracts.size()));
        // The lines grid follows the list's current row; std::find_if looks up that contract's
        // generated line count.
        if (!contracts.isEmpty())
            QCOMPARE(m_window->lines()->recordCount(),
                int(std::find_if(m_contracts.cbegin(), m_contracts.cend(), [this](const Contract &c) {
                    return c.number == Sql::text(m_window->list()->value(u"htbh"_s));
                })->lines.size()));
        else
            QCOMPARE(m_window->lines()->recordCount(), 0);
        QCOMPARE(tablesDump(), before);
    }

    void periodsRefused()
    {
        open(false);
        // From after to is refused with a style-16 message, and the list keeps every loaded
        // contract.
        setFilter({ {}, {}, QDate(2025, 2, 1), QDate(2025, 1, 1) });
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        QCOMPARE(m_prompter->lastMessage(), u"起始日期不能晚于截止日期，请核对。"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(m_window->list()->recordCount(), int(m_contracts.size()));
        // Find does not compare the validity pickers ...
        setFilter(
            { {}, {}, QDate(2025, 1, 1), QDate(2025, 6, 1), false, QDate(2025, 5, 1), QDate(2025, 1, 1) });
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        QCOMPARE(m_prompter->messages().size(), 1);
        // ... the statistics compare both pairs, after the question, ticked or not.
        for (const bool yes : { true, false }) {
            // Each round adds two messages, the question and then the refusal, so the question is
            // second from last.
            m_prompter->answer(yes ? PromptAnswer::Yes : PromptAnswer::No);
            QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
            QCOMPARE(m_prompter->messages().at(m_prompter->messages().size() - 2).text,
                u"是否按签约公司分组统计？否，则按国外客户。"_s);
            QCOMPARE(m_prompter->lastMessage(), u"起始日不能晚于截止日，请核对。"_s);
            QCOMPARE(m_prompter->last()->style, 16);
        }
    }

    void statistics_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("caption");
        // `all` covers every contract; `some` narrows the signing period and ticks a validity
        // period. "公司" is in all four company names.
        const Filter all { {}, {}, QDate(2025, 1, 1), QDate(2026, 12, 31) };
        const Filter some { u"公司"_s, {}, QDate(2025, 3, 1), QDate(2026, 6, 30), true, QDate(2025, 6, 1),
            QDate(2026, 12, 31) };
        QTest::newRow("export by company")
            << false << true << all << u"YY_WxHt_TjB_rPT"_s << u"外销合同统计表"_s;
        QTest::newRow("export by customer")
            << false << false << all << u"yy_whht_Tjb_rptB"_s << u"外销合同统计表（国外客户）"_s;
        QTest::newRow("export by company, filtered")
            << false << true << some << u"YY_WxHt_TjB_rPT"_s << u"外销合同统计表"_s;
        QTest::newRow("purchase by company")
            << true << true << all << u"yy_GNcG_CxTJB_rpt"_s << u"采购合同查询统计表"_s;
        QTest::newRow("purchase by supplier")
            << true << false << some << u"YY_GnCg_CXTJB_RPTB"_s << u"国内采购合同统计表"_s;
    }

    void statistics()
    {
        QFETCH(bool, purchase);
        QFETCH(bool, yes);
        QFETCH(Filter, filter);
        QFETCH(QString, layout);
        QFETCH(QString, caption);
        open(purchase);
        // Find runs with the default period before the filter is set, so the report must follow
        // the pickers at print time, not the listed rows.
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s)); // the list of the default period
        setFilter(filter);
        const ReportDocument document = printStatistics(yes);
        QCOMPARE(document.layoutName, layout);
        QCOMPARE(document.caption, caption);
        // The first message is the grouping question, with style 68.
        QCOMPARE(m_prompter->messages().first().style, 68);
        QCOMPARE(itemTexts(document, u"L_QsRq"_s).value(0), filter.from.toString(u"yyyy-MM-dd"_s));
        QCOMPARE(itemTexts(document, u"L_JzRq"_s).value(0), filter.to.toString(u"yyyy-MM-dd"_s));
        const QString group = yes ? u"gsmc"_s : partyColumn(purchase);

        // Mirrors the print's conditions. The upper bound is the day after `to` with a strict
        // less-than, so the whole last day counts. Party is not added because no row here sets
        // one.
        QString where = u" where htbh <> '' and djrq >= ? and djrq < ?"_s;
        QVariantList values { filter.from, filter.to.addDays(1) };
        if (!filter.company.isEmpty()) {
            where += u" and gsmc like ?"_s;
            values << u"%"_s + filter.company + u"%"_s;
        }
        if (filter.validity) {
            where += u" and yxjzrq >= ? and yxjzrq < ?"_s;
            values << filter.validFrom << filter.validTo.addDays(1);
        }
        // The count is of the contracts printed.
        const QVariant contracts = Sql::scalar(
            m_db->database(), u"select count(distinct htbh) from "_s + view(purchase) + where, values);
        QCOMPARE(itemTexts(document, u"L_CS"_s).value(0), u" %1份"_s.arg(contracts.toInt()));
        QCOMPARE(itemTexts(document, u"Field44"_s).size(), contracts.toInt());
        // count(cpmc) skips nulls, so only real lines are counted, one cpmc item each.
        QCOMPARE(itemTexts(document, u"cpmc"_s).size(),
            Sql::scalar(m_db->database(), u"select count(cpmc) from "_s + view(purchase) + where, values)
                .toInt());

        // Each group and each contract against SQL, its sums apart by currency and unit.
        const QList<QStringList> groups = expectedSums(u"select "_s + group + u", bizh, dw, sl, je from "_s
                + view(purchase) + where + u" order by "_s + group,
            values, 1);
        QStringList names = Sql::column(m_db->database(),
            u"select distinct "_s + group + u" from "_s + view(purchase) + where + u" order by "_s + group,
            values);
        QCOMPARE(itemTexts(document, u"Field1"_s), names);
        QCOMPARE(itemTexts(document, u"SumJe1"_s), column(groups, 3));
        QCOMPARE(itemTexts(document, u"SumSl1"_s), column(groups, 0));
        QCOMPARE(itemTexts(document, u"SumBizh1"_s), column(groups, 2));
        // Two keys, the group column and htbh, give one footer per contract within its group, in
        // printed order.
        const QList<QStringList> perContract
            = expectedSums(u"select "_s + group + u", htbh, bizh, dw, sl, je from "_s + view(purchase) + where
                    + u" order by "_s + group + u", htbh"_s,
                values, 2);
        QCOMPARE(itemTexts(document, u"SumJe2"_s), column(perContract, 3));
        QCOMPARE(itemTexts(document, u"SumSl2"_s), column(perContract, 0));
        QStringList units = column(perContract, 1);
        units.removeAll(QString()); // a contract without lines has no unit to print
        QCOMPARE(itemTexts(document, u"SumDw2"_s), units);
        // Company 0 holds i = 20 (EUR, two lines) and i = 4 (USD, one line), so its currency
        // footer lists both.
        if (!purchase && !filter.validity) {
            // A group with contracts in euros and in dollars sums each apart.
            const QStringList currencies = itemTexts(document, u"SumBizh1"_s);
            QVERIFY(std::any_of(currencies.cbegin(), currencies.cend(),
                [](const QString &lines) { return lines.contains(u"EUR"_s) && lines.contains(u"USD"_s); }));
        }
    }

    // Nordic AB is customer i % 3 == 2, which gives i = 2, 5, ..., 47: 16 of the 48 export
    // contracts.
    void statisticsCountIsOfWhatPrints()
    {
        open(false);
        setFilter({ {}, {}, QDate(2025, 1, 1), QDate(2026, 12, 31) });
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        QCOMPARE(m_window->list()->recordCount(), int(m_contracts.size()));
        // The name box changed after the Find: the count follows the rows printed.
        WindowDriver::get<QComboBox>(m_window, u"Combo3"_s)->setEditText(u"nordic"_s);
        ReportDocument document = printStatistics(true);
        QCOMPARE(itemTexts(document, u"L_CS"_s).value(0), u" 16份"_s);
        QCOMPARE(itemTexts(document, u"Field44"_s).size(), 16);

        // An empty list does not switch the validity period on: with Check1 not ticked the
        // statistics print every contract of the signing period, whatever the validity pickers say.
        setFilter(
            { {}, {}, QDate(2020, 1, 1), QDate(2020, 2, 1), false, QDate(2020, 1, 1), QDate(2020, 1, 2) });
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        QCOMPARE(m_window->list()->recordCount(), 0);
        // Only the signing period moves, to 2025, which holds i = 0..24 (the last on 2025-12-30):
        // 25 contracts.
        m_window->setPeriod(QDate(2025, 1, 1), QDate(2025, 12, 31));
        document = printStatistics(false);
        const int signed2025 = int(std::count_if(m_contracts.cbegin(), m_contracts.cend(),
            [](const Contract &c) { return c.date.year() == 2025; }));
        QCOMPARE(itemTexts(document, u"L_CS"_s).value(0), u" %1份"_s.arg(signed2025));
    }

    // Option 1 narrows by company, 2 by customer and 3 by neither, even though every row types
    // both names.
    void commodityStatistics_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("title");
        QTest::newRow("company") << 1 << u"甲进出口"_s << u"fast"_s << u"YY_WXHT_Cptj_RPT"_s
                                 << u"外销合同___商品统计表(签约公司）"_s;
        QTest::newRow("customer") << 2 << u"甲进出口"_s << u"o'hara"_s << u"YY_WxHt_CPtj_B"_s
                                  << u"外销合同___商品统计表(国外客户）"_s;
        QTest::newRow("all commodities") << 3 << u"甲进出口"_s << u"fast"_s << u"YY_wxht_Cptj_CP"_s
                                         << u"外销合同___商品统计表(按商品名称）"_s;
    }

    void commodityStatistics()
    {
        QFETCH(int, option);
        QFETCH(QString, company);
        QFETCH(QString, customer);
        QFETCH(QString, layout);
        QFETCH(QString, title);
        open(false);
        auto *window = qobject_cast<YY_WXHt_cxTjB *>(m_window.data());
        const QDate from(2025, 1, 1);
        const QDate to(2026, 6, 30);
        setFilter({ company, customer, from, to });
        // Frame3 stays hidden until Cmd_SPtJ shows it; clicking an option prints and hides it
        // again.
        auto *frame = WindowDriver::get<QGroupBox>(m_window, u"Frame3"_s);
        QVERIFY(frame->isHidden());
        QVERIFY(WindowDriver::click(m_window, u"Cmd_SPtJ"_s));
        QVERIFY(frame->isVisible());
        const QString optionName = u"Option%1"_s.arg(option);
        ReportDocument document
            = ReportCapture::captured([&] { QVERIFY(WindowDriver::click(m_window, optionName)); });
        QVERIFY(frame->isHidden());
        QCOMPARE(document.layoutName, layout);
        QCOMPARE(itemTexts(document, u"Label1"_s).value(0), title);
        QCOMPARE(itemTexts(document, u"L_QsRq"_s).value(0), u"2025-01-01"_s);
        QCOMPARE(itemTexts(document, u"L_JzRq"_s).value(0), u"2026-06-30"_s);
        // L_gsmc carries the company for option 1, the customer for option 2 and nothing for
        // option 3.
        QCOMPARE(itemTexts(document, u"L_gsmc"_s).value(0),
            option == 1       ? company
                : option == 2 ? customer
                              : QString());
        QCOMPARE(itemTexts(document, u"H1"_s).size(), 1); // the column titles once
        QCOMPARE(itemTexts(document, u"GroupTotal"_s).size(), 1);

        // Only rows with a quantity or an amount, i.e. real lines, enter the commodity statistics.
        QString where = u" where djrq >= ? and djrq < ? and (sl is not null or je is not null)"_s;
        QVariantList values { from, to.addDays(1) };
        if (option != 3) {
            where += option == 1 ? u" and gsmc like ?"_s : u" and lower(khmc) like ?"_s;
            values << u"%"_s + (option == 1 ? company : customer) + u"%"_s;
        }
        // One bzje item is printed per distinct cpmc, gg, yanse, dw, bizh group. Each group sums
        // je times hl, with nulls taken as 0.
        const QString grouped = u" group by cpmc, gg, yanse, dw, bizh"_s;
        QSqlQuery q(m_db->database().sql());
        QVERIFY(Sql::exec(q,
            u"select count(*), sum(bzje) from (select sum(coalesce(je, 0) * coalesce(hl, 0)) as bzje from yy_wxht_rpt"_s
                + where + grouped + u") t"_s,
            values));
        QVERIFY(q.next());
        QCOMPARE(itemTexts(document, u"bzje"_s).size(), q.value(0).toInt());
        QCOMPARE(itemTexts(document, u"SumBzje"_s).value(0),
            ReportValueFormatter::format(q.value(1).toDouble(), u"0.00"_s));
        // The constant key 1 puts every row in one group, so each footer has a single entry.
        const QList<QStringList> sums
            = expectedSums(u"select 1, bizh, dw, sl, je from yy_wxht_rpt"_s + where, values, 1);
        QCOMPARE(itemTexts(document, u"SumJe1"_s), column(sums, 3));
        QCOMPARE(itemTexts(document, u"SumSl1"_s), column(sums, 0));
        QCOMPARE(itemTexts(document, u"SumDw1"_s), column(sums, 1));

        // Shown again, no option is chosen; the all-commodities statistics after a narrowed one
        // still covers every company and customer.
        QVERIFY(WindowDriver::click(m_window, u"Cmd_SPtJ"_s));
        for (const QString &name : { u"Option1"_s, u"Option2"_s, u"Option3"_s })
            QVERIFY(!WindowDriver::get<QRadioButton>(m_window, name)->isChecked());
        document = ReportCapture::captured([window] {
            window->printCommodityStatistics(YY_WXHt_cxTjB::CommodityStatistics::AllCommodities);
        });
        QVERIFY(Sql::exec(q,
            u"select count(*) from (select cpmc from yy_wxht_rpt where djrq >= ? and djrq < ? and (sl is not null or je is not null)"_s
                + grouped + u") t"_s,
            { from, to.addDays(1) }));
        QVERIFY(q.next());
        QCOMPARE(itemTexts(document, u"bzje"_s).size(), q.value(0).toInt());
    }

    void commodityStatisticsWithoutAName()
    {
        open(false);
        auto *window = qobject_cast<YY_WXHt_cxTjB *>(m_window.data());
        // Without a company name typed, the Company print stops with a style-16 message.
        window->printCommodityStatistics(YY_WXHt_cxTjB::CommodityStatistics::Company);
        QCOMPARE(m_prompter->lastMessage(), u"请选择公司名称"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        // Blanks alone count as no customer name.
        WindowDriver::get<QComboBox>(m_window, u"Combo3"_s)->setEditText(u"  "_s);
        window->printCommodityStatistics(YY_WXHt_cxTjB::CommodityStatistics::Customer);
        QCOMPARE(m_prompter->lastMessage(), u"请选择国外客户名称"_s);
        // Exactly two messages: each print asked nothing else.
        QCOMPARE(m_prompter->messages().size(), 2);
    }

    void currentContractPrints_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::newRow("export: sales confirmation") << false;
        QTest::newRow("purchase: purchase contract") << true;
    }

    void currentContractPrints()
    {
        QFETCH(bool, purchase);
        open(purchase);
        // Contract 3 has one line, so c.lines.at(0) exists and its cpmc must appear in the
        // document.
        const Contract &c = m_contracts.at(3);
        QVERIFY(m_window->list()->moveTo(3));
        const ReportDocument document
            = ReportCapture::captured([this] { QVERIFY(WindowDriver::click(m_window, u"Cur_prt"_s)); });
        const Database db = m_db->database();
        if (purchase) {
            QCOMPARE(document.layoutName, u"yy_CgHt_RPT"_s);
            const QString total = YY_CGHT::totalCaption(db, c.number, c.currency);
            // The purchase total caption starts with RMB and two blanks.
            QVERIFY(total.startsWith(u"RMB  "_s));
            QCOMPARE(itemTexts(document, u"L_Zjje"_s).value(0), total);
        } else {
            QCOMPARE(document.layoutName, u"YY_wxHt_Rpt"_s);
            const QString words = YY_WXHT::totalInWords(db, c.number, c.currency);
            // The export total in words starts with the contract's currency and a blank.
            QVERIFY(words.startsWith(c.currency + u" "_s));
            QCOMPARE(itemTexts(document, u"L_ZjjE"_s).value(0), words);
        }
        QVERIFY(document.dump().contains(c.lines.at(0).cpmc));

        // With no contract listed there is nothing to print.
        setFilter({ {}, {}, QDate(2020, 1, 1), QDate(2020, 1, 2) });
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cur_prt"_s));
        QCOMPARE(m_prompter->lastMessage(), u"没有当前记录，不能打印！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
    }
};

// The moc output included after this is required because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(tst_ContractQueries)
#include "tst_contractqueries.moc"
