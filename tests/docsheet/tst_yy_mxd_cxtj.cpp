/*
 * Tests the sheet query window against a database that each test fills from the same generated
 * data. open() inserts 48 numbered header sheets with up to two lines each, plus one sheet whose
 * number is empty, and then opens the window. The helpers drive the window's filter boxes and read
 * back its list. They snapshot both tables so a test can show that nothing was written. They also
 * rebuild the statistics footers' sums in SQL to compare with the printed ones. Every slot runs
 * once per database backend row; init() and cleanup() give each slot a fresh prompter, database
 * and window.
 */
#include "docsheet/docsheetwindows.h"
#include "docsheet/sheetheaderform.h"
#include "docsheet/yy_dz_mxb.h"
#include "docsheet/yy_mxd_cxtj.h"
#include "docprint/sheetdocument.h"
#include "frame/amountwords.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/windowregistry.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One generated header sheet, kept in memory so tests can compute which numbers a filter should
// list.
struct Sheet
{
    QString number;
    QDate date;
    QString company;
    QString customer;
    QString contract;
    // How many line rows open() inserts for this sheet; generatedSheets() sets it to i % 3, so 0,
    // 1 or 2.
    int lines = 0;
};

// The second company carries a trailing blank, so filtering for it with and without the blank
// gives different results; the quote and the percent sign test that filter text is matched as
// plain characters.
const QStringList s_companies { u"甲公司"_s, u"乙公司 "_s, u"O'Hara Co"_s, u"100% Co"_s };
const QStringList s_customers { u"ACME"_s, u"Beta_Ltd"_s, u"acme two"_s };
// H12, H123 and h12b all contain "12" and differ in letter case, so substring and case-insensitive
// typing can be checked; H%1 is the only contract holding a percent sign.
const QStringList s_contracts { u"H12"_s, u"H123"_s, u"X9"_s, u"H%1"_s, u"h12b"_s };

// Sheets over two years: every company, customer and contract, two currencies, none to two lines.
QList<Sheet> generatedSheets()
{
    // Sheet i gets number FP followed by i+1 padded to four digits, and the date 2025-01-10 plus
    // 15·i days. Company, customer, contract and line count cycle with i modulo 4, 3, 5 and 3. For
    // example, i = 1 gives FP0002, dated 2025-01-25, for 乙公司 with its blank, Beta_Ltd, contract
    // H123 and one line. The last sheet, i = 47, falls on 2026-12-16.
    QList<Sheet> sheets;
    for (int i = 0; i < 48; ++i)
        sheets.append({ u"FP%1"_s.arg(i + 1, 4, 10, QChar(u'0')), QDate(2025, 1, 10).addDays(i * 15),
            s_companies.at(i % 4), s_customers.at(i % 3), s_contracts.at(i % 5), i % 3 });
    return sheets;
}

} // namespace

// The sheet query window over generated sheets, on a real database: the list, its filters, the
// read-only header form and the period statistics. It writes nothing.
class tst_YY_mxd_CxTj : public QObject
{
    Q_OBJECT

private:
    // Owned per test and released in cleanup().
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A guarded pointer, because closing the window may delete it and the pointer then reads null.
    QPointer<QWidget> m_window;
    QList<Sheet> m_sheets;

    YY_mxd_CxTj *window() const { return qobject_cast<YY_mxd_CxTj *>(m_window.data()); }
    QComboBox *box(const QString &name) const { return WindowDriver::get<QComboBox>(m_window, name); }

    // Builds the fixture every slot starts from; a failing QVERIFY returns early and leaves the
    // window unopened.
    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        m_sheets = generatedSheets();
        for (int i = 0; i < m_sheets.size(); ++i) {
            const Sheet &s = m_sheets.at(i);
            // Every third sheet (i % 3 == 2) is in EUR at rate 7.8, the rest in USD at 7.1. Each
            // company therefore mixes currencies, which statistics() relies on. xsfp is true for
            // even i, so FP0001 is ticked and FP0002 is not.
            const bool euro = i % 3 == 2;
            QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, djrq, gsmc, khmc, htbh, bizh, hl, xsfp, tstk) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                { s.number, s.date.startOfDay(), s.company, s.customer, s.contract, euro ? u"EUR"_s : u"USD"_s,
                    euro ? 7.8 : 7.1, i % 2 == 0, u"CLAUSE "_s + s.number }));
            for (int k = 0; k < s.lines; ++k) {
                // Now and then a line without company and contract of its own.
                const bool bare = i % 7 == 3 && k == 0;
                // Line k of sheet i has quantity k+1+i and amount (k+1)·10.5 + i; for i = 4 and k
                // = 0 that is 5 and 14.5. The unit is SET only when i % 11 == 5.
                QVERIFY(m_db->exec(u"insert into yy_mxb_b (fpbh, xh, cpmc, gg, sl, dw, je, jmdj, gsmc, htbh) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    { s.number, k + 1, u"P%1"_s.arg(k), u"G"_s, k + 1 + i, i % 11 == 5 ? u"SET"_s : u"PCS"_s,
                        (k + 1) * 10.5 + i, 1.5, bare ? u""_s : s.company, bare ? u""_s : s.contract }));
            }
        }
        // A sheet without a number is listed on opening but never found nor printed.
        QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, djrq, gsmc) values (?, ?, ?)"_s,
            { u""_s, QDate(2025, 6, 1).startOfDay(), u"甲公司"_s }));
        // The unnumbered sheet also gets one line, so the statistics queries must exclude it with
        // fpbh <> ''.
        QVERIFY(m_db->exec(u"insert into yy_mxb_b (fpbh, sl, je, gsmc) values (?, ?, ?, ?)"_s,
            { u""_s, 1, 1.0, u"甲公司"_s }));
        // Opens the window by its registered name; window() then casts it, and the cast is null if
        // something else opened.
        SettingsTestSupport::openWindow(m_window, u"YY_mxd_CxTj"_s);
        QVERIFY(window());
    }

    // Returns the fpbh of every row of the window's list in list order, with the unnumbered sheet
    // read as an empty string.
    QStringList listed() const
    {
        QStringList numbers;
        Recordset *rs = window()->list();
        for (int row = 0; row < rs->recordCount(); ++row)
            numbers << Sql::text(rs->valueAt(row, rs->columnIndex(u"fpbh"_s)));
        return numbers;
    }

    // Fills the period and all four filter boxes the way a user would. runPendingSearch() runs the
    // search the typed text queued, so it cannot replace the CmdFIND result after the click.
    void query(const QDate &from, const QDate &to, const QString &company, const QString &customer,
        const QString &contract, const QString &invoice)
    {
        window()->setPeriod(from, to);
        box(u"Combo2"_s)->setEditText(company);
        box(u"Combo3"_s)->setEditText(customer);
        box(u"Combo4"_s)->setEditText(contract);
        box(u"Combo5"_s)->setEditText(invoice);
        window()->runPendingSearch();
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
    }

    // Every value of both tables, to show that the window wrote nothing.
    QString tablesDump() const
    {
        // Both statements use a full order by, so two dumps compare equal only when no value
        // changed.
        QStringList rows;
        for (const QString &statement : { u"select fpbh, djrq, gsmc, khmc, htbh, xsfp, xszxd, xsforma, tstk "
                                          "from yy_mxb_h order by fpbh"_s,
                 u"select fpbh, xh, cpmc, sl, je, gsmc, htbh from yy_mxb_b order by fpbh, xh"_s }) {
            QSqlQuery q(m_db->database().sql());
            Sql::exec(q, statement);
            while (q.next()) {
                QStringList values;
                for (int c = 0; c < q.record().count(); ++c)
                    values << Sql::text(q.value(c));
                rows << values.join(u'|');
            }
        }
        return rows.join(u'\n');
    }

    // Queues the answer to the question Cmdprint asks first; Yes picks the by-company layout and
    // No the by-customer one. more receives the preview window before it is captured, as
    // statisticsExport() uses it.
    ReportDocument printStatistics(bool byCompany, std::function<void(ReportWindow *)> more = {})
    {
        m_prompter->answer(byCompany ? PromptAnswer::Yes : PromptAnswer::No);
        return ReportCapture::clicked(m_window, u"Cmdprint"_s, more);
    }

    // "sl|dw|bizh|je" per unit and currency of each group of the statement's grouping, sorted.
    QStringList expectedSums(const QString &grouping, const QDate &from, const QDate &to) const
    {
        // The upper bound is the day after to, taken exclusively, so rows stamped at any time on
        // the last day still count. The grouping gets dw and bizh appended, so a group with two
        // currencies yields two rows. Quantities are formatted with up to 15 significant digits
        // and amounts with two decimals, in the C locale so the decimal point is always a dot.
        QSqlQuery q(m_db->database().sql());
        Sql::exec(q,
            u"select sum(sl), dw, bizh, sum(je) from yy_mxb_rpt where fpbh <> '' and djrq >= ? and djrq < ? "
            "group by "_s + grouping + u", dw, bizh"_s,
            { from, to.addDays(1) });
        QStringList sums;
        while (q.next())
            sums << QLocale::c().toString(q.value(0).toDouble(), 'g', 15) + u'|' + Sql::text(q.value(1)) + u'|'
                    + Sql::text(q.value(2)) + u'|' + QLocale::c().toString(q.value(3).toDouble(), 'f', 2);
        // Sorted because the report's footer order need not match the SQL group order.
        sums.sort();
        return sums;
    }

    // The same, as printed by the footer fields prefix + Sl, Dw, Bizh, Je.
    static QStringList printedSums(const ReportDocument &document, const QString &prefix)
    {
        // Each footer item may hold several lines, one per unit and currency, separated by
        // newlines.
        const QStringList sl = itemTexts(document, prefix + u"Sl"_s);
        const QStringList dw = itemTexts(document, prefix + u"Dw"_s);
        const QStringList bizh = itemTexts(document, prefix + u"Bizh"_s);
        const QStringList je = itemTexts(document, prefix + u"Je"_s);
        QStringList sums;
        // Unequal counts mean a footer field is absent, so a single marker entry is returned that
        // can never equal the expected list.
        if (sl.size() != dw.size() || sl.size() != bizh.size() || sl.size() != je.size())
            return { u"footer fields missing"_s };
        for (qsizetype i = 0; i < sl.size(); ++i) {
            const QStringList a = sl.at(i).split(u'\n');
            const QStringList b = dw.at(i).split(u'\n');
            const QStringList c = bizh.at(i).split(u'\n');
            const QStringList d = je.at(i).split(u'\n');
            // Lines of the four fields are paired by position; value(k) yields an empty string
            // where a field has fewer lines.
            for (qsizetype k = 0; k < a.size(); ++k)
                sums << a.at(k) + u'|' + b.value(k) + u'|' + c.value(k) + u'|' + d.value(k);
        }
        sums.sort();
        return sums;
    }

    // Chooses a document by typing its name into Com_Print and clicking CmdPRINT2. The result is
    // empty when no report window is shown.
    std::optional<ReportDocument> printDocument(const QString &choice)
    {
        box(u"Com_Print"_s)->setEditText(choice);
        return ReportCapture::shown([this] { WindowDriver::click(m_window, u"CmdPRINT2"_s); });
    }
    // The page model without the page footers, which carry the time of the print.
    static QString withoutFooters(const ReportDocument &document)
    {
        // Footer lines are dropped so that two prints made at different moments compare equal.
        QStringList lines = document.dump().split(u'\n');
        lines.removeIf([](const QString &line) { return line.trimmed().startsWith(u"pageFooter"_s); });
        return lines.join(u'\n');
    }

private Q_SLOTS:
    // Adds one data row per database backend, so every slot below runs on each backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerDocsheetWindows();
        // Report layouts are loaded from the layouts folder under the source directory named by
        // the environment.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    void init() { SettingsTestSupport::init(m_prompter); }

    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void loadShowsEverySheetAndItsForm()
    {
        // At opening, the list holds every sheet regardless of the default period, led by the
        // unnumbered one.
        open();
        QCOMPARE(m_window->windowTitle(), u"明细单查询统计"_s);
        QStringList all { QString() };
        for (const Sheet &s : std::as_const(m_sheets))
            all << s.number;
        QCOMPARE(listed(), all);
        QCOMPARE(window()->periodFrom(), QDate::currentDate().addDays(-30));
        QCOMPARE(window()->periodTo(), QDate::currentDate());
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
        // The filter boxes offer the distinct companies (4), customers (3) and contracts (5), and
        // 49 numbers, counting the empty one.
        QCOMPARE(box(u"Combo2"_s)->count(), 4);
        QCOMPARE(box(u"Combo3"_s)->count(), 3);
        QCOMPARE(box(u"Combo4"_s)->count(), 5);
        QCOMPARE(box(u"Combo5"_s)->count(), 49);
        QCOMPARE(box(u"Com_Print"_s)->count(), 16);
        QCOMPARE(box(u"Com_Print"_s)->itemText(0), u"明细单"_s);
        QCOMPARE(box(u"Com_Print"_s)->currentText(), QString());

        // The sheet window's header fields, every one.
        for (const QString &name : SheetHeaderForm::fieldNames())
            QVERIFY2(m_window->findChild<QWidget *>(name), qPrintable(name));
        // The header form follows the current sheet, read-only, with its lines.
        window()->list()->moveTo(2);
        // List row 2 is FP0002, because row 0 is the unnumbered sheet; that is generated sheet 1,
        // with one line.
        const Sheet &sheet = m_sheets.at(1);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), sheet.number);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(2)"_s), sheet.date.toString(u"yyyy.MM.dd"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(17)"_s), sheet.company);
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), sheet.contract);
        QVERIFY(WindowDriver::get<QLineEdit>(m_window, u"Text1(0)"_s)->isReadOnly());
        QVERIFY(WindowDriver::get<QPlainTextEdit>(m_window, u"Text1(18)"_s)->isReadOnly());
        // The form's edit controls are shut, but Check1 stays enabled so the printed clause can be
        // toggled.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Combo1(3)"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Check4(0)"_s));
        QVERIFY(WindowDriver::isEnabled(m_window, u"Check1"_s));
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo1(3)"_s)->count(), 5);
        QCOMPARE(window()->header()->lineRecordset()->recordCount(), 1);
        // The goods grid: 23 columns, jmdj (the 22nd) captioned for this window.
        QCOMPARE(window()->header()->lines()->model()->columnCount(), 23);
        QCOMPARE(window()->header()->lines()->model()->headerData(21, Qt::Horizontal).toString(), u"镜面单价"_s);
        // A sheet without lines shows none.
        window()->list()->moveTo(1);
        // List row 1 is FP0001, generated with i % 3 == 0 and so with no lines.
        QCOMPARE(window()->header()->lineRecordset()->recordCount(), 0);
    }

    void toolOpensTheWindow()
    {
        // The same window must also open through the Tool110 entry.
        SettingsTestSupport::openThroughTool(m_db, m_window, u"Tool110"_s, u"YY_mxd_CxTj"_s);
        QVERIFY(window());
    }

    void find_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("invoice");
        const QDate from(2025, 1, 1);
        const QDate to(2026, 12, 31);
        // A row's expectations come from the data alone, computed in find() with the same rules
        // the window should apply.
        QTest::newRow("two years") << from << to << QString() << QString() << QString() << QString();
        // Boxes holding only spaces count as empty, so this row lists every sheet of 2025.
        QTest::newRow("blanks only") << from << QDate(2025, 12, 31) << u"  "_s << u" "_s << u"   "_s << QString();
        QTest::newRow("a company with its blank") << from << to << u"乙公司 "_s << QString() << QString() << QString();
        // Without its trailing blank the name matches no sheet, so this is the one row allowed an
        // empty list.
        QTest::newRow("a company without it") << from << to << u"乙公司"_s << QString() << QString() << QString();
        QTest::newRow("a quote") << from << to << u"O'Hara Co"_s << QString() << QString() << QString();
        QTest::newRow("a customer") << from << to << QString() << u"Beta_Ltd"_s << QString() << QString();
        QTest::newRow("a contract, trimmed") << from << to << QString() << QString() << u" H12 "_s << QString();
        // The percent sign is matched literally, so only H%1 is listed, not every contract
        // starting with H.
        QTest::newRow("% is a character") << from << to << QString() << QString() << u"H%1"_s << QString();
        QTest::newRow("company and customer") << from << to << u"甲公司"_s << u"ACME"_s << QString() << QString();
        // CmdFIND ignores the number box, so all sheets of both years are listed.
        QTest::newRow("the invoice box is ignored") << from << to << QString() << QString() << QString() << u"FP0001"_s;
        // Only FP0002 falls on 2025-01-25.
        QTest::newRow("one day") << QDate(2025, 1, 25) << QDate(2025, 1, 25) << QString() << QString() << QString()
                                 << QString();
    }

    void find()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, company);
        QFETCH(QString, customer);
        QFETCH(QString, contract);
        QFETCH(QString, invoice);
        open();
        const QString before = tablesDump();
        query(from, to, company, customer, contract, invoice);
        QCOMPARE(m_prompter->messages().size(), 0);
        QVERIFY(WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
        QList<Sheet> wanted;
        for (const Sheet &s : std::as_const(m_sheets)) {
            // Company and customer must match exactly; only the contract is trimmed, so " H12 "
            // matches H12 and not H123.
            if (s.date >= from && s.date <= to && (company.trimmed().isEmpty() || s.company == company)
                && (customer.trimmed().isEmpty() || s.customer == customer)
                && (contract.trimmed().isEmpty() || s.contract == contract.trimmed()))
                wanted.append(s);
        }
        // By company, then number.
        std::stable_sort(wanted.begin(), wanted.end(), [](const Sheet &a, const Sheet &b) { return a.number < b.number; });
        QStringList numbers;
        for (const Sheet &s : std::as_const(wanted))
            numbers << s.number;
        QStringList got = listed();
        Recordset *rs = window()->list();
        // Checks the window's order: wherever neighbouring rows share a company, their numbers
        // must ascend.
        for (int row = 1; row < rs->recordCount(); ++row) {
            const QString previous = Sql::text(rs->valueAt(row - 1, rs->columnIndex(u"gsmc"_s)));
            const QString current = Sql::text(rs->valueAt(row, rs->columnIndex(u"gsmc"_s)));
            if (previous == current)
                QVERIFY(Sql::text(rs->valueAt(row - 1, rs->columnIndex(u"fpbh"_s)))
                    < Sql::text(rs->valueAt(row, rs->columnIndex(u"fpbh"_s))));
        }
        // With the order already checked, sorting lets the contents be compared alone.
        got.sort();
        QCOMPARE(got, numbers);
        QVERIFY(!numbers.isEmpty() || company == u"乙公司"_s);
        // Finding must leave both tables byte for byte as before.
        QCOMPARE(tablesDump(), before);
    }

    void periodRefusedKeepsTheList()
    {
        open();
        const QStringList before = listed();
        // From after to: the find is refused with a message and the previous list stays.
        query(QDate(2025, 2, 2), QDate(2025, 2, 1), QString(), QString(), QString(), QString());
        QCOMPARE(m_prompter->lastMessage(), u"起始日期不能晚于截止日期，请核对。"_s);
        // Checks the exact message style code the window passes to the prompter.
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(listed(), before);
        QVERIFY(WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
        // 查询列印 refuses it too, before its question.
        const int shown = int(m_prompter->messages().size());
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        // Exactly one new message, the refusal, shows that Cmdprint stops before asking its
        // by-company question.
        QCOMPARE(int(m_prompter->messages().size()), shown + 1);
        QCOMPARE(m_prompter->lastMessage(), u"起始日期不能晚于截止日期，请核对。"_s);
    }

    void typingAndPickingNumbers()
    {
        open();
        window()->setPeriod(QDate(2020, 1, 1), QDate(2020, 1, 2)); // ignored by these boxes
        // Numbers of the sheets holding any of the given contracts, in generated order; this
        // matches the list order for these searches.
        auto numbersOf = [this](const QStringList &contracts) {
            QStringList wanted;
            for (const Sheet &s : std::as_const(m_sheets)) {
                if (contracts.contains(s.contract))
                    wanted << s.number;
            }
            return wanted;
        };
        auto expectContracts = [this, numbersOf](const QStringList &contracts) { QCOMPARE(listed(), numbersOf(contracts)); };
        // Typed, the list follows the last text once the typing pauses; letter case is ignored.
        QComboBox *contracts = box(u"Combo4"_s);
        // Only the last text is searched once the typing pauses; QTRY_COMPARE polls until the
        // queued search has run.
        contracts->setEditText(u"X"_s);
        contracts->setEditText(u"h1"_s);
        QTRY_COMPARE(listed(), numbersOf({ u"H12"_s, u"H123"_s, u"h12b"_s }));
        // "12" is matched as a substring anywhere in the contract.
        contracts->setEditText(u"12"_s);
        window()->runPendingSearch();
        expectContracts({ u"H12"_s, u"H123"_s, u"h12b"_s });
        contracts->setEditText(u"%"_s);
        window()->runPendingSearch();
        expectContracts({ u"H%1"_s });
        // The underscore is a literal character too, and no contract holds one.
        contracts->setEditText(u"_"_s);
        window()->runPendingSearch();
        expectContracts({});
        // An empty text runs nothing.
        contracts->setEditText(u"12"_s);
        window()->runPendingSearch();
        contracts->setEditText(QString());
        window()->runPendingSearch();
        expectContracts({ u"H12"_s, u"H123"_s, u"h12b"_s });

        // A pick lists that very number and empties the other box.
        QComboBox *invoices = box(u"Combo5"_s);
        // FP000 matches FP0001 to FP0009, which is nine sheets.
        invoices->setEditText(u"FP000"_s);
        window()->runPendingSearch();
        QCOMPARE(listed().size(), 9);
        const int at = contracts->findText(u"H12"_s);
        contracts->setCurrentIndex(at);
        // Emitting activated imitates a user's pick from the list, which unlike typing acts at
        // once.
        Q_EMIT contracts->activated(at);
        QCOMPARE(invoices->currentText(), QString());
        expectContracts({ u"H12"_s });
        // Long enough for any queued typing search to have fired; none replaces the picked
        // contract.
        QTest::qWait(400); // nothing pending overrides the pick
        expectContracts({ u"H12"_s });
        const int invoice = invoices->findText(u"FP0007"_s);
        invoices->setCurrentIndex(invoice);
        Q_EMIT invoices->activated(invoice);
        QCOMPARE(contracts->currentText(), QString());
        QCOMPARE(listed(), QStringList { u"FP0007"_s });
        // After a single number is picked, the statistics button is disabled.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Cmdprint"_s));

        // 清空 empties the four boxes, and nothing else.
        box(u"Combo2"_s)->setEditText(u"甲公司"_s);
        box(u"Combo3"_s)->setEditText(u"ACME"_s);
        contracts->setEditText(u"X9"_s);
        window()->runPendingSearch();
        const QStringList before = listed();
        // Command1 clears the boxes only; it runs no search and leaves the period alone.
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        for (const QString &name : { u"Combo2"_s, u"Combo3"_s, u"Combo4"_s, u"Combo5"_s })
            QCOMPARE(box(name)->currentText(), QString());
        QCOMPARE(listed(), before);
        QCOMPARE(window()->periodFrom(), QDate(2020, 1, 1));
    }

    void ticksAreNeverWritten()
    {
        open();
        const QString before = tablesDump();
        // Row 1 is FP0001, generated with i = 0 and so with xsfp true.
        window()->list()->moveTo(1);
        auto *check = WindowDriver::get<QCheckBox>(m_window, u"Check1"_s);
        QVERIFY(check->isChecked()); // FP0001 shows on invoices
        check->click();
        WindowDriver::get<QCheckBox>(m_window, u"Check2"_s)->click();
        QVERIFY(!check->isChecked());
        // Moving away and back shows Check1 reloads from the stored value, so the earlier click
        // was not kept.
        window()->list()->moveTo(2);
        QVERIFY(!check->isChecked()); // FP0002 does not
        window()->list()->moveTo(1);
        QVERIFY(check->isChecked());
        check->click();
        // The window is closed by CmdEXIT, and the tables must still equal the earlier dump.
        QVERIFY(WindowDriver::click(m_window, u"CmdEXIT"_s));
        QVERIFY(!m_window || !m_window->isVisible());
        QCOMPARE(tablesDump(), before);
    }

    void documentPrintNeedsASheet()
    {
        open();
        // Right after opening nothing is chosen: nothing prints.
        QVERIFY(!ReportCapture::shown([this] { WindowDriver::click(m_window, u"CmdPRINT2"_s); }));
        // A period with no sheets empties the list and the form; then no document choice prints,
        // and none raises a message.
        query(QDate(2020, 1, 1), QDate(2020, 1, 2), QString(), QString(), QString(), QString());
        QCOMPARE(window()->list()->recordCount(), 0);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), QString());
        for (const QString &choice : { u"出口专用发票"_s, u"退税专用报关单"_s, u"发票"_s })
            QVERIFY2(!printDocument(choice), qPrintable(choice));
        QCOMPARE(m_prompter->messages().size(), 0);

        query(QDate(2025, 1, 1), QDate(2025, 12, 31), QString(), QString(), QString(), QString());
        // FP0003 is sheet i = 2: EUR, ticked, with two lines.
        QVERIFY(window()->list()->find(u"fpbh"_s, u"FP0003"_s));
        QVERIFY(!printDocument(u"单价格发票"_s));
        QCOMPARE(m_prompter->messages().size(), 0);
        // Blanks around the choice are ignored; 发票 prints the yy_enfp_rpt layout.
        const std::optional<ReportDocument> invoice = printDocument(u" 发票 "_s);
        QVERIFY(invoice);
        QCOMPARE(invoice->layoutName.toLower(), u"yy_enfp_rpt"_s);
        QVERIFY(withoutFooters(*invoice).contains(u"FP0003"_s));
    }

    void sameDocumentFromBothWindows()
    {
        open();
        // FP0003 has xsfp true, so its clause text is expected in the print.
        QVERIFY(window()->list()->find(u"fpbh"_s, u"FP0003"_s));
        QVERIFY(WindowDriver::get<QCheckBox>(m_window, u"Check1"_s)->isChecked());
        const std::optional<ReportDocument> fromQuery = printDocument(u"发票"_s);
        QVERIFY(fromQuery);
        QVERIFY(withoutFooters(*fromQuery).contains(u"CLAUSE FP0003"_s));

        // The sheet window prints the same choice for the same sheet; apart from the footers, the
        // two documents must be identical.
        QPointer<QWidget> sheetWindow = WindowRegistry::instance().show(u"YY_DZ_MXB"_s);
        auto *sheets = qobject_cast<YY_DZ_MXB *>(sheetWindow.data());
        QVERIFY(sheets);
        QVERIFY(sheets->recordset()->find(u"fpbh"_s, u"FP0003"_s));
        WindowDriver::get<QComboBox>(sheets, u"Com_Print"_s)->setEditText(u"发票"_s);
        const std::optional<ReportDocument> fromSheet
            = ReportCapture::shown([sheets] { WindowDriver::click(sheets, u"Cmdprint"_s); });
        // Deleted before the next check, because a failing QVERIFY returns and would leave the
        // window open.
        delete sheetWindow;
        QVERIFY(fromSheet);
        QCOMPARE(withoutFooters(*fromQuery), withoutFooters(*fromSheet));

        // A sheet without lines, printed next, shows nothing of the one before.
        QVERIFY(window()->list()->find(u"fpbh"_s, u"FP0001"_s));
        const std::optional<ReportDocument> empty = printDocument(u"发票"_s);
        QVERIFY(empty);
        QVERIFY(!withoutFooters(*empty).contains(u"FP0003"_s));
        QVERIFY(!itemTexts(*fromQuery, u"L_TalAu"_s).isEmpty());
        QCOMPARE(itemTexts(*empty, u"L_TalAu"_s), QStringList());
        // Its net amount in words is that of 0.
        const std::optional<ReportRequest> request
            = prepareSheetDocument(*findSheetDocument(u"发票"_s), *window(), std::nullopt);
        QVERIFY(request);
        QString zero = u"0"_s;
        QCOMPARE(request->labels.value(u"L_TalAM"_s).toString(), u"SAY USD  "_s + AmountInEnglishWords(zero));
        // The clause prints as the box stands at the click.
        QVERIFY(window()->list()->find(u"fpbh"_s, u"FP0003"_s));
        // Unticking Check1 only changes the form, yet the print follows it and leaves the clause
        // out.
        WindowDriver::get<QCheckBox>(m_window, u"Check1"_s)->click();
        const std::optional<ReportDocument> unticked = printDocument(u"发票"_s);
        QVERIFY(unticked);
        QVERIFY(!withoutFooters(*unticked).contains(u"CLAUSE FP0003"_s));
    }

    void statistics_data()
    {
        // group names the column that the SQL checks group by; groupTotal is the caption expected
        // on the first group total.
        QTest::addColumn<bool>("byCompany");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("groupTotal");
        QTest::newRow("by company") << true << u"gsmc"_s << u"销售单位本期总计"_s;
        QTest::newRow("by customer") << false << u"khmc"_s << u"客户本期总计"_s;
    }

    void statistics()
    {
        QFETCH(bool, byCompany);
        QFETCH(QString, group);
        QFETCH(QString, groupTotal);
        open();
        const QDate from(2025, 1, 1);
        const QDate to(2025, 12, 31);
        // FP0001 in the number box is ignored by the find, so the statistics cover all sheets of
        // 2025.
        query(from, to, QString(), QString(), QString(), u"FP0001"_s);
        const ReportDocument document = printStatistics(byCompany);
        QCOMPARE(m_prompter->lastMessage(), u"是否按销货单位统计？否，则按国外购货单位统计。"_s);
        // Checks the exact style code of the by-company question.
        QCOMPARE(m_prompter->last()->style, 68);
        QCOMPARE(document.caption, u"出口销售合同结案情况统计表"_s);
        QCOMPARE(document.layoutName.toLower(),
            (byCompany ? u"YY_Mxb_CxTj_RpT"_s : u"YY_Mxb_CxTj_RptB"_s).toLower());
        QCOMPARE(itemTexts(document, u"L_QsRq"_s).value(0), u"2025-01-01"_s);
        QCOMPARE(itemTexts(document, u"L_JzRq"_s).value(0), u"2025-12-31"_s);

        // Every line of the period with a number, none twice.
        const int lines = Sql::scalar(m_db->database(),
            u"select count(*) from yy_mxb_rpt where fpbh <> '' and djrq >= ? and djrq < ?"_s,
            { from, to.addDays(1) })
                              .toInt();
        // Guards against a period so empty that the sum comparisons would pass trivially.
        QVERIFY(lines > 10);
        QCOMPARE(itemTexts(document, u"fpbh"_s).size(), lines);
        // Contract and group sums against SQL, per unit and currency; a group mixing currencies
        // shows one line for each.
        QCOMPARE(printedSums(document, u"Ht"_s), expectedSums(group + u", htbh"_s, from, to));
        QCOMPARE(printedSums(document, u"G"_s), expectedSums(group, from, to));
        // With every third sheet in EUR, at least one group footer must list two currencies on
        // separate lines.
        bool mixed = false;
        for (const QString &text : itemTexts(document, u"GBizh"_s))
            mixed = mixed || text.contains(u'\n');
        QVERIFY(mixed);
        const int contractGroups = Sql::scalar(m_db->database(),
            u"select count(*) from (select distinct "_s + group
                + u", htbh from yy_mxb_rpt where fpbh <> '' and djrq >= ? and djrq < ?) g"_s,
            { from, to.addDays(1) })
                                       .toInt();
        QCOMPARE(itemTexts(document, u"ContractTotal"_s).size(), contractGroups);
        QCOMPARE(itemTexts(document, u"GroupTotal"_s).value(0), groupTotal);
        // One sum in the base currency per contract.
        QSqlQuery q(m_db->database().sql());
        QVERIFY(Sql::exec(q,
            u"select sum(bzje) from yy_mxb_rpt where fpbh <> '' and djrq >= ? and djrq < ? group by "_s + group
                + u", htbh"_s,
            { from, to.addDays(1) }));
        QStringList base;
        while (q.next())
            base << QLocale::c().toString(q.value(0).toDouble(), 'f', 2);
        base.sort();
        QStringList printedBase = itemTexts(document, u"HtBzje"_s);
        printedBase.sort();
        QCOMPARE(printedBase, base);
        // The page footer.
        const QDate today = QDate::currentDate();
        // The page footer shows today's year and month with their Chinese suffixes, and the first
        // page is numbered 1.
        QCOMPARE(itemTexts(document, u"p_year"_s).value(0), u"%1年"_s.arg(today.year()));
        QCOMPARE(itemTexts(document, u"p_month"_s).value(0), u"%1月"_s.arg(today.month()));
        QCOMPARE(itemTexts(document, u"p_number"_s).value(0), u"1"_s);
        QCOMPARE(itemTexts(document, u"PageCount"_s).value(0), QString::number(document.pages.size()));
    }

    void statisticsTakeTheBoxesAtTheClick()
    {
        open();
        const QDate from(2025, 1, 1);
        const QDate to(2026, 12, 31);
        // After a full find the company and contract boxes change without a new find; the
        // statistics use the boxes as they stand at the click.
        query(from, to, QString(), QString(), QString(), QString());
        box(u"Combo2"_s)->setEditText(u"O'Hara Co"_s);
        box(u"Combo4"_s)->setEditText(u"X9"_s);
        window()->runPendingSearch();
        const ReportDocument document = printStatistics(true);
        QCOMPARE(itemTexts(document, u"GroupName"_s), QStringList { u"O'Hara Co"_s });
        QCOMPARE(itemTexts(document, u"Contract"_s), QStringList { u"X9"_s });
        // Generated sheets FP0003, FP0023 and FP0043 have this company and contract, with 2, 1 and
        // 0 lines, so the document shows one group and one contract.
        const int lines = Sql::scalar(m_db->database(),
            u"select count(*) from yy_mxb_rpt where gsmc = ? and htbh = ? and fpbh <> ''"_s,
            { u"O'Hara Co"_s, u"X9"_s })
                              .toInt();
        QCOMPARE(itemTexts(document, u"fpbh"_s).size(), lines);
    }

    void statisticsExport()
    {
        open();
        query(QDate(2025, 1, 1), QDate(2025, 12, 31), QString(), QString(), QString(), QString());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Stays Failed unless the export callback runs and reports otherwise.
        ReportXlsResult result = ReportXlsResult::Failed;
        // The export runs from the preview window while it is open, through the callback passed as
        // more.
        printStatistics(true, [this, &folder, &result](ReportWindow *preview) {
            result = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"sheets"_s);
        });
        QCOMPARE(result, ReportXlsResult::Written);
        // Reads the written workbook back and checks for the caption, a company, the contract
        // subtotal caption and a sheet number of 2025.
        const QStringList cells = workbookCells(folder.filePath(u"sheets.xls"_s));
        for (const QString &text : { u"出口销售合同结案情况统计表"_s, u"O'Hara Co"_s, u"合同小计"_s, u"FP0002"_s })
            QVERIFY2(cells.contains(text), qPrintable(text));
    }
};

// Supplies main(), which creates the application and runs every slot of the test class once for
// each backend row.
QTEST_MAIN(tst_YY_mxd_CxTj)
#include "tst_yy_mxd_cxtj.moc"
