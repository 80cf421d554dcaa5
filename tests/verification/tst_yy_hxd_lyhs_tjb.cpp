/*
 * Qt Test case for the YY_HxD_LyHs_TJB verification window, run once per database backend. Each
 * test opens a fresh database and seeds it with generated returns, ranges and register rows
 * through fill(). It then opens the window by its registry name and drives its boxes and buttons
 * through WindowDriver. Lists and footers are checked against keys recomputed in C++ by expected()
 * from the rows fill() kept in m_returned and m_issued, so expected() only means something after
 * fill() in the same test. Report totals are checked against GROUP BY queries built by
 * groupSums(). tablesDump() is taken before and after a search or print to show that both tables
 * were only read.
 */
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/windowregistry.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"
#include "verification/verificationwindows.h"
#include "verification/yy_hxd_lyhs_tjb.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A returned form or an issued range, as the searches see them (NULL reads as the empty text).
struct Row
{
    // The start number of a range can be empty on several rows, so a range is told apart by key
    // plus date.
    QString key; // hxdh of a return, hxdh_st of a range
    QString invoice;
    QString contract;
    QString declaration;
    // The djrq value written for the row; every date comparison in expected() uses it.
    QDate date;
    QString company;
};

// Company names carry a LIKE wildcard ("%", "_"), a quote and mixed case, so company searches must
// match them literally and without regard to case. Four of the five contain "公司", which the report
// tests filter on. Rows take them by index modulo 5.
const QStringList s_companies { u"甲进出口公司"_s, u"100% 公司"_s, u"A_B 公司"_s, u"O'Hara 公司"_s, u"Abc Trading"_s };
// Picked by (i / 2) % 3 and (i / 3) % 3, so settlement method and trade mode change at a different
// pace from company and currency.
const QStringList s_methods { u"信用证"_s, u"电汇"_s, u"托收"_s };
const QStringList s_modes { u"一般贸易"_s, u"来料加工"_s, u"进料加工"_s };

// The money columns whose group sums the returned-forms report prints, in the order groupSums()
// returns them. The report item names are built from them by upper-casing the first letter, for
// example hxje gives CompanyHxje and MethodHxje.
const QStringList s_sums { u"hxje"_s, u"shje"_s, u"dklz"_s, u"ybf"_s, u"yjhk"_s, u"tpke"_s, u"jglz"_s, u"qtfy"_s,
    u"chae"_s };

// Formats like the report's figures once their commas are removed: rounded to cents, fixed two
// decimals, and no group separator, because QLocale::c() omits group separators by default. For
// example, 1234.5 gives "1234.50".
QString money(double value)
{
    return QLocale::c().toString(Money::roundToCents(value), 'f', 2);
}

// Takes the list by value and strips every comma, so grouped report texts such as "12,345.60"
// compare equal to money() output.
QStringList withoutCommas(QStringList texts)
{
    for (QString &text : texts)
        text.remove(u',');
    return texts;
}

} // namespace

// The verification-form query over generated returns and ranges, on a real database.
class tst_YY_HxD_LyHs_TJB : public QObject
{
    Q_OBJECT

private:
    // Recreated for each test by SettingsTestSupport::openDatabase and released in cleanup().
    std::unique_ptr<TestDatabase> m_db;
    // Records every message the window shows, with its style, and gives scripted answers to
    // questions.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads null once the window has been deleted.
    QPointer<QWidget> m_window;
    // The rows fill() wrote, as expected() reads them; a NULL contract is kept as an empty string.
    QList<Row> m_returned;
    QList<Row> m_issued;

    // Null when no window is open or the open widget is of another class.
    YY_HxD_LyHs_TJB *window() const { return qobject_cast<YY_HxD_LyHs_TJB *>(m_window.data()); }

    // 60 returns over two years (every company in two currencies, every settlement and trade mode;
    // contracts shared across companies, some empty or missing, some forms without a number) and
    // 30 ranges (some without a contract, some without a start number); three tax-refund registers
    // for the filter lists.
    void fill()
    {
        // Cleared first, so the lists mirror only what this fill() inserted.
        m_returned.clear();
        m_issued.clear();
        // Returns fall every 12 days from 2025-01-04, so the 60 rows end on 2026-12-13, inside the
        // two-year period the find tests use.
        const QDate first(2025, 1, 4);
        for (int i = 0; i < 60; ++i) {
            // Rows 10, 21, 32, 43 and 54 get no form number; the others get a six-digit
            // zero-padded number, for example row 4 gives HX000004.
            const QString form = i % 11 == 10 ? u""_s : u"HX%1"_s.arg(i, 6, 10, QChar(u'0'));
            // Rows 6, 13, …, 55 have no contract: odd rows store SQL NULL and even rows an empty
            // string, and both read as empty in Row. The rest take HT plus i % 9, so for example
            // rows 3 and 12 share HT03 under different companies.
            const QVariant contract = i % 7 == 6 ? (i % 2 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(u""_s))
                                                 : QVariant(u"HT%1"_s.arg(i % 9, 2, 10, QChar(u'0')));
            // hxje grows by 31.07 per row and shje is 10.5 less, so every group sum differs.
            const double hxje = 1000.15 + i * 31.07;
            const Row row { form, u"FP%1"_s.arg(i, 4, 10, QChar(u'0')), contract.toString(), u"BG%1"_s.arg(i % 4),
                first.addDays(i * 12), s_companies.at(i % 5) };
            // Every third row (i % 3 == 0) is in EUR, the rest in USD. Because 3 and 5 are
            // coprime, each company has rows in both currencies.
            QVERIFY(m_db->exec(u"insert into cy_hxd_gsly (hxdh, djrq, fpbh, htbh, bgdh, bizh, gsmc, shfs, myfs, "
                               "hxje, shje, dklz, ybf, yjhk, tpke, jglz, qtfy, chae, cpmc, jianshu, b_zdw, ldy) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                { row.key, row.date, row.invoice, contract, row.declaration, i % 3 == 0 ? u"EUR"_s : u"USD"_s,
                    row.company, s_methods.at((i / 2) % 3), s_modes.at((i / 3) % 3), hxje, hxje - 10.5, i * 1.1,
                    20.25, i % 4, 0.5 * i, 300 + i, 12.34, 3.21 * i, u"毛巾"_s, i, u"箱"_s, u"张三"_s }));
            m_returned << row;
        }
        // Ranges fall every 24 days from 2025-01-10, up to 2026-12-07. Rows 7, 15 and 23 have no
        // start number. Rows 5, 11, 17, 23 and 29 have no contract.
        for (int j = 0; j < 30; ++j) {
            // The start is HX plus j * 10 in six digits. For example, row 3 covers HX000030 to
            // HX000039, and the end is written only when a start exists.
            const Row row { j % 8 == 7 ? u""_s : u"HX%1"_s.arg(j * 10, 6, 10, QChar(u'0')), QString(),
                j % 6 == 5 ? QString() : u"HT%1"_s.arg(j % 9, 2, 10, QChar(u'0')), QString(),
                QDate(2025, 1, 10).addDays(j * 24), s_companies.at(j % 5) };
            // ly_fenshu is 10, 11 or 12 by j % 3; issuedRangesList() sums it per company.
            QVERIFY(m_db->exec(u"insert into cy_hxd_gshs (hxdh_st, hxdh_en, ly_fenshu, djrq, htbh, gsmc, hxy) "
                               "values (?, ?, ?, ?, ?, ?, ?)"_s,
                { row.key, row.key.isEmpty() ? QString() : u"HX%1"_s.arg(j * 10 + 9, 6, 10, QChar(u'0')),
                    10 + j % 3, row.date, row.contract, row.company, u"李四"_s }));
            m_issued << row;
        }
        // Three tax-refund register rows, FP0000 to FP0002, under the first three companies. The
        // window fills its company, form and declaration lists from these rows, which is why those
        // lists hold three items.
        for (int k = 0; k < 3; ++k) {
            const QString invoice = u"FP%1"_s.arg(k, 4, 10, QChar(u'0'));
            QVERIFY(m_db->exec(u"insert into yy_ssdj_h (djid, fpbh, djrq, htbh, gsmc, csmc, bgdbh, hxdh) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                { invoice, invoice, first, u"HT%1"_s.arg(k, 2, 10, QChar(u'0')), s_companies.at(k), u"东方工厂"_s,
                    u"BG%1"_s.arg(k), u"HX%1"_s.arg(k, 6, 10, QChar(u'0')) }));
            QVERIFY(m_db->exec(u"insert into yy_ssdj_b (djid, fpbh, htbh, cpmc, sl, je) values (?, ?, ?, ?, ?, ?)"_s,
                { invoice, invoice, u"HT%1"_s.arg(k, 2, 10, QChar(u'0')), u"毛巾"_s, 10, 100 }));
        }
    }

    // The data must be written before the window opens, because the window reads its lists and its
    // first listing when it loads.
    void open(bool withData = true)
    {
        SettingsTestSupport::openDatabase(m_db);
        if (withData)
            fill();
        SettingsTestSupport::openWindow(m_window, u"YY_HxD_LyHs_TJB"_s);
    }

    QComboBox *box(const QString &name) const { return WindowDriver::get<QComboBox>(m_window, name); }
    // Reads the footer of whichever grid the current tab shows.
    QString footer(int column) const { return window()->grid()->footerText(column); }

    // Types into the named box only when a name is given; a null name searches with the boxes as
    // they stand.
    void query(int tab, const QString &name, const QString &text, const QDate &from, const QDate &to)
    {
        window()->setCurrentTab(tab);
        window()->setPeriod(from, to);
        if (!name.isEmpty())
            box(name)->setEditText(text);
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
    }

    // Maps a search box to the Row field it matches exactly: Combo4 to contract, Combo2 to
    // declaration, Combo3 to invoice, and any other name to the key.
    static QString field(const Row &row, const QString &name)
    {
        if (name == u"Combo4")
            return row.contract;
        if (name == u"Combo2")
            return row.declaration;
        if (name == u"Combo3")
            return row.invoice;
        return row.key;
    }

    // The keys a search should find, in no particular order.
    QStringList expected(int tab, const QString &name, const QString &text, const QDate &from, const QDate &to) const
    {
        // Mirrors the search rules. Rows without a contract are dropped, the period includes both
        // ends, and blank-only text filters nothing. Combo1 matches part of the company without
        // regard to case; other boxes must equal the field, case and blanks included. For example,
        // " 公司" keeps the three companies with a blank before 公司, and "abc" keeps "Abc Trading".
        QStringList keys;
        for (const Row &row : tab == 0 ? m_returned : m_issued) {
            if (row.contract.isEmpty() || row.date < from || row.date > to)
                continue;
            if (!text.trimmed().isEmpty()) {
                if (name == u"Combo1" && !row.company.toLower().contains(text.toLower()))
                    continue;
                // On the issued tab Combo6 filters nothing, so every row in the period passes.
                if (name == u"Combo6" && tab == 1)
                    ; // ranges carry no single form number
                else if (name != u"Combo1" && field(row, name) != text)
                    continue;
            }
            // Returns are keyed by their unique invoice. Ranges are keyed by start plus ISO date,
            // since empty starts repeat.
            keys << (tab == 0 ? row.invoice : row.key + row.date.toString(Qt::ISODate));
        }
        // Sorted so the comparison ignores the order the grid shows.
        keys.sort();
        return keys;
    }

    ReportDocument preview(const QString &button, std::function<void(ReportWindow *)> more = {})
    {
        // The optional callback runs while the preview window is shown, before the document is
        // returned.
        return ReportCapture::clicked(m_window, button, more);
    }

    // Five columns of every row of both tables, in row_id order, one "|"-separated line per row;
    // equal dumps before and after show nothing was written.
    QString tablesDump() const
    {
        QStringList rows;
        QSqlQuery q(m_db->database().sql());
        for (const QString &statement : { u"select hxdh, fpbh, htbh, hxje, djrq from cy_hxd_gsly order by row_id"_s,
                 u"select hxdh_st, hxdh_en, htbh, ly_fenshu, djrq from cy_hxd_gshs order by row_id"_s }) {
            Sql::exec(q, statement);
            while (q.next()) {
                QString row;
                for (int c = 0; c < 5; ++c)
                    row += Sql::text(q.value(c)) + u'|';
                rows << row;
            }
        }
        return rows.join(u'\n');
    }

    // The group sums SQL gives, in the order the groups print: one list of texts per summed column.
    QList<QStringList> groupSums(const QString &groups, const QStringList &columns, const QString &where,
        const QVariantList &values, QStringList *counts = nullptr, QStringList *lastForms = nullptr) const
    {
        // The WHERE and GROUP BY texts are pasted into the statement and only the values are
        // bound. The groups come back in GROUP BY order, which is the order the report prints
        // them. The result holds one list per column, each with one money() text per group.
        // Optional outputs collect count(*) and max(hxdh) per group. If the query fails, every
        // list is empty. For example, "gsmc, bizh" over s_sums gives nine lists of eight texts
        // each.
        QStringList sums;
        for (const QString &column : columns)
            sums << u"sum("_s + column + u")"_s;
        QSqlQuery q(m_db->database().sql());
        const bool ok = Sql::exec(q, u"select count(*), max(hxdh), "_s + sums.join(u", "_s) + u" from cy_hxd_gsly where "_s
                + where + u" group by "_s + groups + u" order by "_s + groups, values);
        QList<QStringList> texts(columns.size());
        while (ok && q.next()) {
            if (counts)
                *counts << Sql::text(q.value(0));
            if (lastForms)
                *lastForms << Sql::text(q.value(1));
            for (qsizetype c = 0; c < columns.size(); ++c)
                texts[c] << money(q.value(2 + int(c)).toDouble());
        }
        return texts;
    }

    QStringList exported(const QString &button, const QString &name)
    {
        // The folder and the workbook inside it are removed when this function returns, after the
        // cells have been read.
        QTemporaryDir folder;
        ReportXlsResult result = ReportXlsResult::Failed;
        preview(button, [this, &folder, &result, &name](ReportWindow *shown) {
            result = ReportCapture::exportToExcel(shown, *m_prompter, folder.path(), name);
        });
        // Any result but Written, including an export that never ran, gives an empty list, which
        // the callers test for.
        if (result != ReportXlsResult::Written)
            return {};
        return workbookCells(folder.filePath(name + u".xls"_s));
    }

private Q_SLOTS:
    // Adds one data row per backend, so every test runs once against each database.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerVerificationWindows();
        // The reports look up their layouts under the source tree named by CORVANE_SOURCE_DIR.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    void init() { SettingsTestSupport::init(m_prompter); }

    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void loadShowsEveryRowAndClears()
    {
        open();
        // The year and month boxes show a leading blank; the period defaults to the last 30 days
        // up to today.
        QCOMPARE(m_window->windowTitle(), u"核销领用及回收情况查询统计"_s);
        auto *tabs = WindowDriver::get<QTabWidget>(m_window, u"SSTab1"_s);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), u"核销单回收情况"_s);
        QCOMPARE(tabs->tabText(1), u"核销单领用情况"_s);
        const QDate today = QDate::currentDate();
        QCOMPARE(WindowDriver::text(m_window, u"Text1"_s), u" "_s + QString::number(today.year()));
        QCOMPARE(WindowDriver::text(m_window, u"Text2"_s), u" "_s + QString::number(today.month()));
        QCOMPARE(window()->periodFrom(), today.addDays(-30));
        QCOMPARE(window()->periodTo(), today);

        // Every row of both tables, without the period, those without a contract too; no footers.
        QCOMPARE(window()->list()->recordCount(), int(m_returned.size()));
        QCOMPARE(window()->list()->value(u"hxdh"_s).toString(), QString()); // forms without a number first
        QCOMPARE(footer(0), QString());
        QCOMPARE(footer(1), QString());
        window()->setCurrentTab(1);
        QCOMPARE(window()->grid()->objectName(), u"TDBGrid3"_s);
        QCOMPARE(window()->list()->recordCount(), int(m_issued.size()));
        QCOMPARE(footer(0), QString());

        // The lists come from the tax-refund register.
        QCOMPARE(box(u"Combo1"_s)->count(), 3);
        QCOMPARE(box(u"Combo6"_s)->count(), 3);
        QCOMPARE(box(u"Combo2"_s)->itemText(0), u"BG0"_s);

        // Command1 clears all five search boxes but leaves the period and the year box as they
        // were.
        for (const QString &name : { u"Combo1"_s, u"Combo2"_s, u"Combo3"_s, u"Combo4"_s, u"Combo6"_s })
            box(name)->setEditText(u"X"_s);
        window()->setPeriod(QDate(2025, 3, 1), QDate(2025, 4, 1));
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        for (const QString &name : { u"Combo1"_s, u"Combo2"_s, u"Combo3"_s, u"Combo4"_s, u"Combo6"_s })
            QCOMPARE(WindowDriver::text(m_window, name), QString());
        QCOMPARE(window()->periodFrom(), QDate(2025, 3, 1));
        QCOMPARE(WindowDriver::text(m_window, u"Text1"_s), u" "_s + QString::number(today.year()));
    }

    void emptyRegisterLeavesTheListsEmpty()
    {
        // With no rows the lists and the listing stay empty, and opening still works.
        open(false);
        QCOMPARE(box(u"Combo1"_s)->count(), 0);
        QCOMPARE(window()->list()->recordCount(), 0);
    }

    void toolOpensTheWindow()
    {
        // Opening through the Tool120 tool must create the same window class.
        SettingsTestSupport::openThroughTool(m_db, m_window, u"Tool120"_s, u"YY_HxD_LyHs_TJB"_s);
        QVERIFY(window());
    }

    void find_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate from(2025, 1, 1);
        const QDate to(2026, 12, 31);
        // Every case runs on both tabs, so each filter is also checked against ranges, which have
        // no invoice and no declaration.
        for (const int tab : { 0, 1 }) {
            const char *t = tab == 0 ? "returned" : "issued";
            auto row = [t](const char *what) -> QTestData & { return QTest::addRow("%s: %s", t, what); };
            row("no filter, two years") << tab << QString() << QString() << from << to;
            row("one year") << tab << QString() << QString() << from << QDate(2025, 12, 31);
            // Blanks alone must filter nothing.
            row("blanks only") << tab << u"Combo4"_s << u"   "_s << from << to;
            row("company, part") << tab << u"Combo1"_s << u"进出口"_s << from << to;
            row("company, leading blank kept") << tab << u"Combo1"_s << u" 公司"_s << from << to;
            row("company, letter case") << tab << u"Combo1"_s << u"abc"_s << from << to;
            // "%" and "_" must match as characters. "%" finds only "100% 公司", and "_" finds only
            // "A_B 公司".
            row("company, percent") << tab << u"Combo1"_s << u"%"_s << from << to;
            row("company, underscore") << tab << u"Combo1"_s << u"A_B"_s << from << to;
            row("company, quote") << tab << u"Combo1"_s << u"O'Hara"_s << from << to;
            row("contract") << tab << u"Combo4"_s << u"HT03"_s << from << to;
            // A leading blank is kept and case counts for contracts, so neither of these finds
            // HT03.
            row("contract keeps its blanks") << tab << u"Combo4"_s << u" HT03"_s << from << to;
            row("contract, letter case counts") << tab << u"Combo4"_s << u"ht03"_s << from << to;
            row("declaration") << tab << u"Combo2"_s << u"BG1"_s << from << to;
            row("invoice") << tab << u"Combo3"_s << u"FP0004"_s << from << to;
            row("form number") << tab << u"Combo6"_s << u"HX000004"_s << from << to;
            // The quote must reach the query as text; it matches no form.
            row("form number, a quote") << tab << u"Combo6"_s << u"HX'"_s << from << to;
            // Only return 1, dated 2025-01-16, falls on that day; no range does, since ranges fall
            // on 2025-01-10 plus multiples of 24 days.
            row("one day") << tab << QString() << QString() << QDate(2025, 1, 16) << QDate(2025, 1, 16);
            row("empty period") << tab << QString() << QString() << QDate(2020, 1, 1) << QDate(2020, 2, 1);
        }
    }

    void find()
    {
        QFETCH(int, tab);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        open();
        const QString before = tablesDump();
        query(tab, name, text, from, to);
        // A search must show no message.
        QCOMPARE(m_prompter->messages().size(), 0);
        const QStringList wanted = expected(tab, name, text, from, to);
        Recordset *rs = window()->list();
        QCOMPARE(window()->grid()->objectName(), tab == 0 ? u"TDBGrid2"_s : u"TDBGrid3"_s);
        QStringList found;
        QStringList order;
        for (int row = 0; row < rs->recordCount(); ++row) {
            // The keys are read by column name from the listing, built the same way as in
            // expected().
            const QString key = Sql::text(rs->valueAt(row, rs->columnIndex(tab == 0 ? u"hxdh"_s : u"hxdh_st"_s)));
            found << (tab == 0 ? Sql::text(rs->valueAt(row, rs->columnIndex(u"fpbh"_s)))
                               : key + FieldFormat::toDate(rs->valueAt(row, rs->columnIndex(u"djrq"_s))).toString(Qt::ISODate));
            // The listing must be sorted by contract and then by number, compared as text.
            order << Sql::text(rs->valueAt(row, rs->columnIndex(u"htbh"_s))) + u'|' + key;
        }
        QVERIFY(std::is_sorted(order.cbegin(), order.cend()));
        found.sort();
        QCOMPARE(found, wanted);
        QCOMPARE(footer(0), tab == 0 ? u"回收总计:"_s : u"领用总计:"_s);
        // The footer counts the rows found, for example " 1份" for the one-day case on the returned
        // tab.
        QCOMPARE(footer(1), u" %1份"_s.arg(wanted.size()));
        QCOMPARE(tablesDump(), before);
    }

    void periodRefused()
    {
        open();
        // A start after the end is refused by both the search and the print buttons; the listing
        // stays the first full load, and the footer stays empty.
        for (const QString &button : { u"CmdFIND"_s, u"Cmdprint"_s }) {
            window()->setPeriod(QDate(2025, 2, 1), QDate(2025, 1, 1));
            QVERIFY(WindowDriver::click(m_window, button));
            QCOMPARE(m_prompter->lastMessage(), u"起始日期不能晚于截止日期，请核对。"_s);
            QCOMPARE(m_prompter->last()->style, 16);
            QCOMPARE(window()->list()->recordCount(), int(m_returned.size()));
            QCOMPARE(footer(1), QString());
        }
    }

    // The returned forms print by company and currency, then settlement method, with sums; the
    // count is of the rows printed, whatever the list on screen shows.
    void returnedFormsList()
    {
        // A search for 甲 lists 10 returns; the box is then changed to 公司, so the print must follow
        // the box and not the listing.
        open();
        const QDate from(2025, 1, 1);
        const QDate to(2026, 12, 31);
        query(0, u"Combo1"_s, u"甲"_s, from, to);
        box(u"Combo1"_s)->setEditText(u"公司"_s); // changed since the search: the print follows the box
        // "htbh <> ''" drops both empty and NULL contracts. The exclusive end of to + 1 day keeps
        // the whole last day in the period.
        const QString where = u"htbh <> '' and djrq >= ? and djrq < ? and gsmc like '%公司%'"_s;
        const QVariantList values { from, to.addDays(1) };
        // Over fill()'s rows this counts 41: 48 returns under the four 公司 companies, less 7
        // without a contract.
        const int printed = Sql::scalar(m_db->database(), u"select count(*) from cy_hxd_gsly where "_s + where, values).toInt();
        QVERIFY(printed != window()->list()->recordCount());

        const ReportDocument document = preview(u"Cmdprint"_s);
        QCOMPARE(document.caption, u"核销单查询统计表"_s);
        QCOMPARE(itemTexts(document, u"Title"_s).value(0), u"出口收汇核销结算表"_s);
        QCOMPARE(itemTexts(document, u"L_QsRq"_s).value(0), u"2025-01-01"_s);
        QCOMPARE(itemTexts(document, u"L_jZrq"_s).value(0), u"2026-12-31"_s);
        QCOMPARE(itemTexts(document, u"L_Fs"_s).value(0), u" %1"_s.arg(printed));
        // One hxje item per printed row.
        QCOMPARE(itemTexts(document, u"hxje"_s).size(), printed);

        // One group per company and currency (a company's contracts are not adjacent), each
        // footer the sum of its rows.
        const QList<QStringList> companies = groupSums(u"gsmc, bizh"_s, s_sums, where, values);
        const QList<QStringList> methods = groupSums(u"gsmc, bizh, shfs"_s, s_sums, where, values);
        QCOMPARE(itemTexts(document, u"Company"_s).size(), companies.first().size());
        // Four 公司 companies times two currencies gives eight groups, four of them in EUR.
        QCOMPARE(companies.first().size(), 8); // four companies in two currencies
        QCOMPARE(itemTexts(document, u"Currency"_s).count(u"EUR"_s), 4);
        for (qsizetype c = 0; c < s_sums.size(); ++c) {
            // For example, "tpke" gives the items CompanyTpke and MethodTpke.
            const QString name = s_sums.at(c).left(1).toUpper() + s_sums.at(c).mid(1);
            QCOMPARE(withoutCommas(itemTexts(document, u"Company"_s + name)), companies.at(c));
            QCOMPARE(withoutCommas(itemTexts(document, u"Method"_s + name)), methods.at(c));
        }

        // The footer of every statistics page.
        const QDate today = QDate::currentDate();
        QCOMPARE(itemTexts(document, u"p_year"_s).value(0), u"%1年"_s.arg(today.year()));
        QCOMPARE(itemTexts(document, u"p_day"_s).value(0), u"%1日"_s.arg(today.day()));
        // PageCount must equal the number of pages rendered.
        QCOMPARE(itemTexts(document, u"PageCount"_s).value(0), QString::number(document.pages.size()));
        QCOMPARE(itemTexts(document, u"Maker"_s).value(0), u"制表:"_s);
    }

    // The issued ranges print with a start number, of the period and company only, one group per
    // company with the sum of the forms issued.
    void issuedRangesList()
    {
        // The range print filters by the period and the company box only; the contract typed into
        // Combo4 must not narrow it.
        open();
        const QDate from(2025, 1, 1);
        const QDate to(2026, 12, 31);
        window()->setCurrentTab(1);
        window()->setPeriod(from, to);
        box(u"Combo4"_s)->setEditText(u"HT99"_s); // applies to the search only
        box(u"Combo1"_s)->setEditText(u"公司"_s);
        const ReportDocument document = preview(u"Cmdprint"_s);
        QCOMPARE(document.caption, u"核销单领用情况统计表"_s);
        QCOMPARE(itemTexts(document, u"Title"_s).value(0), u"企业核销单领用情况统计表"_s);

        QSqlQuery q(m_db->database().sql());
        // Ranges without a start number are dropped by "hxdh_st <> ''"; a missing contract is not
        // filtered.
        QVERIFY(Sql::exec(q, u"select gsmc, count(*), sum(ly_fenshu) from cy_hxd_gshs where hxdh_st <> '' "
                             "and djrq >= ? and djrq < ? and gsmc like '%公司%' group by gsmc order by gsmc"_s,
            { from, to.addDays(1) }));
        QStringList companies;
        QStringList sums;
        int rows = 0;
        while (q.next()) {
            companies << Sql::text(q.value(0));
            rows += q.value(1).toInt();
            // ly_fenshu holds whole counts, so the group sums print as integers.
            sums << QString::number(q.value(2).toInt());
        }
        QCOMPARE(companies.size(), 4);
        QCOMPARE(itemTexts(document, u"Company"_s), companies);
        QCOMPARE(itemTexts(document, u"IssuedSum"_s), sums);
        QCOMPARE(itemTexts(document, u"hxdh_st"_s).size(), rows);
        QCOMPARE(itemTexts(document, u"L_Fs"_s).value(0), u" %1"_s.arg(rows));
        // Ranges without a contract print; those without a start number do not.
        QVERIFY(!itemTexts(document, u"hxdh_st"_s).contains(QString()));
        // More ranges print than those that have a start, a contract and a 公司 company, so ranges
        // without a contract must be among them.
        QVERIFY(rows > int(std::count_if(m_issued.cbegin(), m_issued.cend(), [](const Row &r) {
            return !r.key.isEmpty() && !r.contract.isEmpty() && !r.company.startsWith(u"Abc"_s);
        })));
    }

    void periodicReport_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        // The title column doubles as the start of the refusal message, for example 年度 for a bad
        // year and 月份 for a bad month.
        QTest::addColumn<QString>("where"); // empty: refused ...
        QTest::addColumn<QString>("title"); // ... with a message about this box
        QTest::newRow("year and month") << u" 2025"_s << u" 3"_s
                                        << u"djrq >= '2025-03-01' and djrq < '2025-04-01'"_s
                                        << u"2025年度3月份出口情况定期统计报表"_s;
        // A year alone covers the whole year.
        QTest::newRow("year alone") << u"2026"_s << u""_s << u"djrq >= '2026-01-01' and djrq < '2027-01-01'"_s
                                    << u"2026年度月份出口情况定期统计报表"_s;
        // A month alone covers that month in 2025 and 2026, the years fill()'s returns span;
        // blanks around the year are ignored.
        QTest::newRow("month alone, every year") << u"  "_s << u"05"_s
                                                 << u"((djrq >= '2025-05-01' and djrq < '2025-06-01') or "
                                                    "(djrq >= '2026-05-01' and djrq < '2026-06-01'))"_s
                                                 << u"年度05月份出口情况定期统计报表"_s;
        // Full-width digits are read as the same year and month, but the title keeps them as
        // typed.
        QTest::newRow("full-width digits") << u"２０２５"_s << u"３"_s
                                           << u"djrq >= '2025-03-01' and djrq < '2025-04-01'"_s
                                           << u"２０２５年度３月份出口情况定期统计报表"_s;
        // Both boxes empty cover every date, written as "1 = 1".
        QTest::newRow("both empty, every period") << u""_s << u""_s << u"1 = 1"_s << u"年度月份出口情况定期统计报表"_s;
        QTest::newRow("year of letters") << u"abcd"_s << u"3"_s << QString() << u"年度"_s;
        // Text after the year must be refused, never passed into the query.
        QTest::newRow("year followed by SQL") << u"2025 or 1=1"_s << u"3"_s << QString() << u"年度"_s;
        QTest::newRow("year of two digits") << u"25"_s << u"3"_s << QString() << u"年度"_s;
        QTest::newRow("month 13") << u"2025"_s << u"13"_s << QString() << u"月份"_s;
        QTest::newRow("month 0") << u"2025"_s << u"0"_s << QString() << u"月份"_s;
        QTest::newRow("month negative") << u"2025"_s << u"-1"_s << QString() << u"月份"_s;
    }

    // One row per company, currency and trade mode, with the count of forms and the sums.
    void periodicReport()
    {
        // A reversed period and a contract are set, and both must be ignored: the periodic report
        // takes only the year and month. Otherwise the reversed period would be refused as in
        // periodRefused().
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, where);
        QFETCH(QString, title);
        open();
        const QString before = tablesDump();
        WindowDriver::get<QLineEdit>(m_window, u"Text1"_s)->setText(year);
        WindowDriver::get<QLineEdit>(m_window, u"Text2"_s)->setText(month);
        box(u"Combo4"_s)->setEditText(u"HT99"_s); // the contract, dates and the rest do not apply
        window()->setPeriod(QDate(2030, 2, 1), QDate(2030, 1, 1));
        if (where.isEmpty()) {
            // A refused report returns false and shows exactly one message.
            QVERIFY(!window()->periodicPrint());
            QCOMPARE(m_prompter->messages().size(), 1);
            QVERIFY2(m_prompter->lastMessage().startsWith(title), qPrintable(m_prompter->lastMessage()));
            QCOMPARE(m_prompter->last()->style, 16);
            return;
        }
        // The periodic report counts only forms with a number and does not need a contract.
        const QString condition = u"hxdh <> '' and "_s + where;
        const int printed = Sql::scalar(m_db->database(), u"select count(*) from cy_hxd_gsly where "_s + condition).toInt();
        QVERIFY(printed > 0);
        const ReportDocument document = preview(u"SB_tjb"_s);
        QCOMPARE(m_prompter->messages().size(), 0);
        QCOMPARE(document.caption, u"出口情况定期统计报表（上报用）"_s);
        QCOMPARE(itemTexts(document, u"L_bT"_s).value(0), title);
        QCOMPARE(itemTexts(document, u"L_Fs"_s).value(0), u" %1"_s.arg(printed));

        const QStringList columns { u"hxje"_s, u"shje"_s, u"jglz"_s, u"qtfy"_s };
        QStringList modeCounts;
        QStringList modeForms;
        // Groups by company, currency and trade mode. max(hxdh) gives the one form number each
        // mode row prints.
        const QList<QStringList> modes = groupSums(u"gsmc, bizh, myfs"_s, columns, condition, {}, &modeCounts, &modeForms);
        QStringList companyCounts;
        const QList<QStringList> companies = groupSums(u"gsmc, bizh"_s, columns, condition, {}, &companyCounts);
        QCOMPARE(itemTexts(document, u"ModeCount"_s), modeCounts);
        QCOMPARE(itemTexts(document, u"ModeForm"_s), modeForms); // one form of the trade mode
        QCOMPARE(itemTexts(document, u"CompanyCount"_s), companyCounts);
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString name = columns.at(c).left(1).toUpper() + columns.at(c).mid(1);
            QCOMPARE(withoutCommas(itemTexts(document, u"Mode"_s + name)), modes.at(c));
            QCOMPARE(withoutCommas(itemTexts(document, u"Company"_s + name)), companies.at(c));
        }
        // Printing must leave both tables as they were.
        QCOMPARE(tablesDump(), before);
    }

    void periodicReportOnTheIssuedTabDoesNothing()
    {
        open();
        window()->setCurrentTab(1);
        // On the issued tab the periodic print returns false without a message.
        QVERIFY(!window()->periodicPrint());
        QCOMPARE(m_prompter->messages().size(), 0);
    }

    // The periodic report reads back from its PDF: title, counts, sums and the note.
    void periodicReportPdf()
    {
        open();
        WindowDriver::get<QLineEdit>(m_window, u"Text1"_s)->setText(u"2025"_s);
        // The year alone with company O'Hara: the company box does narrow this report, and the
        // quote is doubled in the SQL below.
        WindowDriver::get<QLineEdit>(m_window, u"Text2"_s)->setText(u""_s);
        WindowDriver::get<QComboBox>(m_window, u"Combo1"_s)->setEditText(u"O'Hara"_s);
        const ReportDocument document = preview(u"SB_tjb"_s);
        // The note is compared with its tab and blanks as the layout holds them.
        QVERIFY(itemTexts(document, u"Note"_s).value(0).contains(u"；\t       3.该表月终前五天上报.\n\n"_s));

        QTemporaryDir folder;
        const QString path = folder.filePath(u"periodic.pdf"_s);
        QString error;
        QString text = ReportCapture::pdfText(document, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Blanks are removed from the PDF text, so every expected string below is written without
        // blanks.
        text.remove(u' ');
        const QString where = u"hxdh <> '' and djrq >= '2025-01-01' and djrq < '2026-01-01' and gsmc like '%O''Hara%'"_s;
        // One company in two currencies: a total for each.
        QStringList counts;
        // Ordered by currency, so counts and sums hold EUR first, then USD.
        const QList<QStringList> sums = groupSums(u"gsmc, bizh"_s, { u"hxje"_s }, where, {}, &counts);
        const QString count = Sql::scalar(m_db->database(), u"select count(*) from cy_hxd_gsly where "_s + where).toString();
        QCOMPARE(sums.first().size(), 2);
        // Unlike money(), the PDF figures carry group separators, so a locale with its default
        // options cleared formats them the same way, for example 12345.6 as "12,345.60".
        QLocale grouped = QLocale::c();
        grouped.setNumberOptions({});
        for (const QString &expected : { u"2025年度月份出口情况定期统计报表"_s, u"(共计:"_s + count + u"份)"_s,
                 u"O'Hara公司单位:EUR"_s, u"O'Hara公司单位:USD"_s, u"合计"_s + counts.at(0) + grouped.toString(sums.first().at(0).toDouble(), 'f', 2),
                 u"合计"_s + counts.at(1) + grouped.toString(sums.first().at(1).toDouble(), 'f', 2), u"3.该表月终前五天上报."_s })
            QVERIFY2(text.contains(expected), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(expected, text)));
    }

    void layoutsExport_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("texts");
        // Each row is named after the layout its button prints. The texts must each appear as a
        // whole cell of the exported workbook.
        QTest::newRow("CY_HXD_cxtj_rpt") << 0 << u"Cmdprint"_s
                                         << QStringList { u"出口收汇核销结算表"_s, u"收汇小计:"_s, u"企业合计:"_s, u"O'Hara 公司"_s };
        QTest::newRow("CY_hxD_LY_TJB") << 1 << u"Cmdprint"_s
                                       << QStringList { u"企业核销单领用情况统计表"_s, u"总计份数"_s, u"A_B 公司"_s };
        QTest::newRow("CY_hxd_yueFen_Rpt") << 0 << u"SB_tjb"_s
                                           << QStringList { u"年度月份出口情况定期统计报表"_s, u"合 计"_s, u"来料加工"_s };
    }

    void layoutsExport()
    {
        QFETCH(int, tab);
        QFETCH(QString, button);
        QFETCH(QStringList, texts);
        open();
        window()->setCurrentTab(tab);
        window()->setPeriod(QDate(2025, 1, 1), QDate(2026, 12, 31));
        // Empty year and month boxes make the periodic report cover every period.
        WindowDriver::get<QLineEdit>(m_window, u"Text1"_s)->clear();
        WindowDriver::get<QLineEdit>(m_window, u"Text2"_s)->clear();
        const QStringList cells = exported(button, u"forms"_s);
        QVERIFY(!cells.isEmpty());
        for (const QString &text : std::as_const(texts))
            QVERIFY2(cells.contains(text), qPrintable(text));
    }
};

QTEST_MAIN(tst_YY_HxD_LyHs_TJB)
#include "tst_yy_hxd_lyhs_tjb.moc"
