/*
 * Seeds four letters of credit into yy_xyz_nh, with their contract rows in yy_xyz_nb, on each
 * backend row TestDatabase adds, then opens the YY_XYz_CxTj window and drives it through its
 * widgets and a few public accessors. init hands a ScriptedPrompter to m_prompter, which records
 * each message and answers the print's question; cleanup is handed the window, prompter and
 * database. Most tests call open(), run a search through search(), then read the list through
 * listed() or a ReportDocument captured by print(). tableDump is taken before and after a search
 * or a print, so a test fails if either one writes to the two tables.
 */
#include "contracts/contractwindows.h"
#include "contracts/yy_xyz_cxtj.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/windowregistry.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One letter of credit as open() inserts it: the header fields, plus the contract numbers that
// each become one yy_xyz_nb row.
struct Letter
{
    QString number;
    QDate opened;
    QDate expires;
    QString beneficiary;
    QString customer;
    // An empty list gives a letter that the window lists but that has no contract rows to print.
    QStringList contracts;
};

// Four letters of credit; the last has no contracts.
const QList<Letter> &letters()
{
    // Built on first call and shared by every test. The order here is not the listed order:
    // loadShowsEveryLetter expects XY250300001, XY250300002, XY250300003, XY250400001.
    static const QList<Letter> list {
        { u"XY250300001"_s, QDate(2025, 3, 1), QDate(2025, 6, 1), u"东方公司"_s, u"ACME LTD"_s,
            { u"X250100001"_s, u"X250100002"_s } },
        { u"XY250300002"_s, QDate(2025, 3, 15), QDate(2025, 9, 1), u"东方公司"_s, u"BETA CO"_s, { u"X250100003"_s } },
        { u"XY250400001"_s, QDate(2025, 4, 10), QDate(2025, 7, 1), u"西方公司"_s, u"ACME LTD"_s, { u"X250100004"_s } },
        { u"XY250300003"_s, QDate(2025, 3, 20), QDate(2025, 6, 20), u"东方公司"_s, u"ACME LTD"_s, {} },
    };
    return list;
}

} // namespace

// The letter-of-credit query over a few letters of credit, on a real database: the filters, the
// quick searches, the read-only panel and lines, and both statistics layouts.
class tst_YY_XYz_CxTj : public QObject
{
    Q_OBJECT

private:
    // Set per test: openDatabase fills m_db, init fills m_prompter and openWindow fills m_window,
    // and cleanup is handed all three.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads null once the window is deleted, and window() then yields null too.
    QPointer<QWidget> m_window;

    // qobject_cast also yields null when the registered window is of another type, which the
    // QVERIFY in open() catches.
    YY_XYz_CxTj *window() const { return qobject_cast<YY_XYz_CxTj *>(m_window.data()); }
    QComboBox *box(const QString &name) const { return WindowDriver::get<QComboBox>(m_window, name); }

    // Inserts each header with fixed extras (kzr is APPLICANT plus the customer, kzyh is BANK OF
    // plus the customer, bizh USD, kzje 1000.5) and then its contract rows, all before the window
    // opens, so its load sees them.
    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        for (const Letter &l : letters()) {
            QVERIFY(m_db->exec(u"insert into yy_xyz_nh (xyzh, kzrq, xyzyxq, syr, khmc, kzr, kzyh, bizh, kzje) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                { l.number, l.opened.startOfDay(), l.expires.startOfDay(), l.beneficiary, l.customer,
                    u"APPLICANT "_s + l.customer, u"BANK OF "_s + l.customer, u"USD"_s, 1000.5 }));
            // Row i gets sl 10+i and je 100.25*(i+1). XY250300001 therefore gets 100.25 and
            // 200.50, so its printed sum is 300.75, while each other letter that has contracts
            // sums to 100.25.
            for (int i = 0; i < l.contracts.size(); ++i)
                QVERIFY(m_db->exec(u"insert into yy_xyz_nb (xyzh, htbh, htrq, qydd, sl, dw, je) "
                                   "values (?, ?, ?, ?, ?, ?, ?)"_s,
                    { l.number, l.contracts.at(i), QDate(2025, 1, 5).startOfDay(), u"上海"_s, 10 + i, u"PC"_s,
                        100.25 * (i + 1) }));
        }
        // Rows inserted after this point reach the list only through a search, which
        // statisticsSumPerCurrency relies on.
        SettingsTestSupport::openWindow(m_window, u"YY_XYz_CxTj"_s);
        QVERIFY(window());
    }

    void setPicker(const QString &name, const QDate &date)
    {
        WindowDriver::get<DatePicker>(m_window, name)->setDate(date);
    }

    // Sets every condition the way a user would: the period through setPeriod, Check1 for the
    // validity range, the two pickers, then the beneficiary and customer boxes. Only then does it
    // click CmdFIND, so each search overwrites whatever an earlier one left.
    void search(const QDate &from, const QDate &to, bool validity, const QDate &validFrom, const QDate &validTo,
        const QString &beneficiary, const QString &customer)
    {
        window()->setPeriod(from, to);
        WindowDriver::get<QCheckBox>(m_window, u"Check1"_s)->setChecked(validity);
        setPicker(u"DTPicker3"_s, validFrom);
        setPicker(u"DTPicker4"_s, validTo);
        box(u"Combo2"_s)->setEditText(beneficiary);
        box(u"Combo3"_s)->setEditText(customer);
        QVERIFY(WindowDriver::click(m_window, u"CmdFIND"_s));
    }

    // Reads xyzh from each row in the list's own order; callers that want a set sort the result
    // themselves.
    QStringList listed() const
    {
        QStringList numbers;
        Recordset *rs = window()->list();
        for (int row = 0; row < rs->recordCount(); ++row)
            numbers << Sql::text(rs->valueAt(row, rs->columnIndex(u"xyzh"_s)));
        return numbers;
    }

    // A text snapshot of both tables, ordered by xyzh and by row_id. Only the first four columns
    // of each row go in, each followed by a bar, and the rows are joined with newlines.
    QString tableDump() const
    {
        QStringList rows;
        for (const QString &statement : { u"select xyzh, kzrq, syr, khmc, kzje from yy_xyz_nh order by xyzh"_s,
                 u"select xyzh, htbh, sl, je from yy_xyz_nb order by row_id"_s }) {
            QSqlQuery q(m_db->database().sql());
            Sql::exec(q, statement);
            while (q.next()) {
                QString row;
                for (int c = 0; c < 4; ++c)
                    row += Sql::text(q.value(c)) + u'|';
                rows << row;
            }
        }
        return rows.join(u'\n');
    }

    // The answer must be queued before the click, because the print asks its grouping question
    // during the click: Yes groups by beneficiary and No by customer. ReportCapture returns the
    // document that the click produced.
    ReportDocument print(bool byBeneficiary)
    {
        m_prompter->answer(byBeneficiary ? PromptAnswer::Yes : PromptAnswer::No);
        return ReportCapture::clicked(m_window, u"Cmdprint"_s);
    }

private Q_SLOTS:
    // Every test runs once per backend row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        // On top of the settings setup, registers the contract windows and sets the folder that
        // report layouts are read from.
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerContractWindows();
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    void init() { SettingsTestSupport::init(m_prompter); }

    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void loadShowsEveryLetter()
    {
        open();
        QCOMPARE(m_window->windowTitle(), u"信用证查询统计"_s);
        QCOMPARE(listed(), (QStringList { u"XY250300001"_s, u"XY250300002"_s, u"XY250300003"_s, u"XY250400001"_s }));
        QCOMPARE(window()->grid()->footerText(0), u"信用证份数"_s);
        // The load counts every letter, including XY250300003, which has no contracts.
        QCOMPARE(window()->grid()->footerText(1), u" 4份"_s);
        // Printing is off before any search.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
        // Combo2 offers the two distinct beneficiaries, Combo4 the four contract numbers and
        // Combo5 the four letter numbers.
        QCOMPARE(box(u"Combo2"_s)->count(), 2);
        QCOMPARE(box(u"Combo4"_s)->count(), 4);
        QCOMPARE(box(u"Combo5"_s)->count(), 4);
        // The panel and the lines show the current letter of credit, read-only.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"XY250300001"_s);
        // The panel shows dates with dots, while the report prints them with dashes.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(1)"_s), u"2025.03.01"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(4)"_s), u"ACME LTD"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(2)"_s), u"APPLICANT ACME LTD"_s);
        // XY250300001 has two contract rows.
        QCOMPARE(window()->lineRecordset()->recordCount(), 2);
        QVERIFY(WindowDriver::get<QLineEdit>(m_window, u"Text1(0)"_s)->isReadOnly());
        QVERIFY(!window()->lines()->model()->flags(window()->lines()->model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
        // Moving the list's current row refreshes both the panel and the lines, here to
        // XY250400001 and its single row.
        window()->list()->moveLast();
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"XY250400001"_s);
        QCOMPARE(window()->lineRecordset()->recordCount(), 1);
    }

    void emptyBeneficiaryListOffersKinds()
    {
        SettingsTestSupport::openDatabase(m_db);
        // Opened straight from the registry on empty tables, without open(). With no beneficiary
        // to list, Combo2 holds four fixed entries instead, and the count footer reads 0.
        m_window = WindowRegistry::instance().show(u"YY_XYz_CxTj"_s);
        QVERIFY(window());
        QCOMPARE(box(u"Combo2"_s)->count(), 4);
        QCOMPARE(box(u"Combo2"_s)->itemText(0), u"来料加工"_s);
        QCOMPARE(window()->grid()->footerText(1), u" 0份"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), QString());
    }

    void find_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("validity");
        QTest::addColumn<QDate>("validFrom");
        QTest::addColumn<QDate>("validTo");
        QTest::addColumn<QString>("beneficiary");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("expected"); // sorted, or in order with the validity range
        const QDate from(2025, 3, 1);
        const QDate to(2025, 4, 30);
        const QDate none;
        // Both ends of the period are inclusive: letters opened on 3/1 and 3/20 are found, while
        // XY250400001, opened 4/10, is not.
        QTest::newRow("period, both ends")
            << from << QDate(2025, 3, 20) << false << none << none << QString() << QString()
            << QStringList { u"XY250300001"_s, u"XY250300002"_s, u"XY250300003"_s };
        // Expiries 6/1, 6/20 and 7/1 fall within 6/1..7/1 and XY250300002's 9/1 does not. The rows
        // come in opening-date order, so find() compares them unsorted.
        QTest::newRow("validity range, by opening date")
            << from << to << true << QDate(2025, 6, 1) << QDate(2025, 7, 1) << QString() << QString()
            << QStringList { u"XY250300001"_s, u"XY250300003"_s, u"XY250400001"_s };
        // The range 6/1..6/2 would keep only XY250300001, but while Check1 is unticked the range
        // is ignored.
        QTest::newRow("validity range unticked") << from << to << false << QDate(2025, 6, 1) << QDate(2025, 6, 2)
                                                 << QString() << QString()
                                                 << QStringList { u"XY250300001"_s, u"XY250300002"_s,
                                                        u"XY250300003"_s, u"XY250400001"_s };
        // A reversed validity range is not refused the way a reversed period is; it matches
        // nothing and raises no prompt.
        QTest::newRow("reversed validity range finds nothing")
            << from << to << true << QDate(2025, 7, 1) << QDate(2025, 6, 1) << QString() << QString() << QStringList();
        // A part of the name is enough: 西方 finds 西方公司.
        QTest::newRow("part of the beneficiary") << from << to << false << none << none << u"西方"_s << QString()
                                                 << QStringList { u"XY250400001"_s };
        // The customer matches regardless of case: beta finds BETA CO.
        QTest::newRow("customer in small letters") << from << to << false << none << none << QString() << u"beta"_s
                                                   << QStringList { u"XY250300002"_s };
        // Text made only of blanks counts as empty.
        QTest::newRow("blanks add no condition")
            << from << to << false << none << none << u"  "_s << u" "_s
            << QStringList { u"XY250300001"_s, u"XY250300002"_s, u"XY250300003"_s, u"XY250400001"_s };
        // A single quote in the text gives an empty list and no prompt.
        QTest::newRow("a quote") << from << to << false << none << none << u"O'Hara"_s << QString() << QStringList();
    }

    void find()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, validity);
        QFETCH(QDate, validFrom);
        QFETCH(QDate, validTo);
        QFETCH(QString, beneficiary);
        QFETCH(QString, customer);
        QFETCH(QStringList, expected);
        open();
        const QString before = tableDump();
        // A row without pickers gets a wide 2025 range, so that the unticked rows need no real
        // range.
        search(from, to, validity, validFrom.isValid() ? validFrom : QDate(2025, 1, 1),
            validTo.isValid() ? validTo : QDate(2025, 12, 31), beneficiary, customer);
        // No row may raise a prompt, not even the reversed range or the quote.
        QCOMPARE(m_prompter->messages().size(), 0);
        QStringList found = listed();
        // Unticked results are sorted before the comparison; ticked ones keep the window's order.
        if (!validity)
            found.sort();
        QCOMPARE(found, expected);
        QVERIFY(WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
        QCOMPARE(window()->grid()->footerText(1), u" 4份"_s); // the count of the load
        // Searching writes nothing.
        QCOMPARE(tableDump(), before);
    }

    void reversedPeriodRefused()
    {
        open();
        search(QDate(2025, 4, 1), QDate(2025, 3, 1), false, QDate(2025, 1, 1), QDate(2025, 12, 31), {}, {});
        // The reversed period is refused on CmdFIND with this message.
        QCOMPARE(m_prompter->lastMessage(), u"起始日期不能晚于截止日期，请核对。"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        // The refused search keeps the four loaded rows, and Cmdprint is still enabled afterwards.
        QCOMPARE(listed().size(), 4);
        QVERIFY(WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
    }

    void quickSearches()
    {
        open();
        QComboBox *byContract = box(u"Combo4"_s);
        QComboBox *byNumber = box(u"Combo5"_s);
        // Typing into Combo5 filters at once, with no activation: 2503 matches the three letters
        // numbered XY2503.
        byNumber->setEditText(u"2503"_s);
        QCOMPARE(listed().size(), 3);
        byContract->setCurrentIndex(byContract->findText(u"X250100004"_s));
        // QComboBox emits activated only on user interaction, so it is emitted here by hand.
        // Picking a contract lists its letter and empties Combo5.
        Q_EMIT byContract->activated(byContract->currentIndex());
        QCOMPARE(listed(), QStringList { u"XY250400001"_s });
        QCOMPARE(byNumber->currentText(), QString());
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"XY250400001"_s);
        QCOMPARE(window()->lineRecordset()->recordCount(), 1);

        // Picking a letter number in turn empties Combo4.
        byNumber->setCurrentIndex(byNumber->findText(u"XY250300002"_s));
        Q_EMIT byNumber->activated(byNumber->currentIndex());
        QCOMPARE(listed(), QStringList { u"XY250300002"_s });
        QCOMPARE(byContract->currentText(), QString());
        // A blank text leaves the list as it is.
        byNumber->setEditText(u"  "_s);
        QCOMPARE(listed(), QStringList { u"XY250300002"_s });

        // Command1 empties all four boxes but does not search again, so the list still shows the
        // last result even though Combo2 and Combo4 held text.
        box(u"Combo2"_s)->setEditText(u"东方"_s);
        byContract->setEditText(u"X"_s);
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        for (const QString &name : { u"Combo2"_s, u"Combo3"_s, u"Combo4"_s, u"Combo5"_s })
            QCOMPARE(box(name)->currentText(), QString());
        QCOMPARE(listed(), QStringList { u"XY250300002"_s });
    }

    void statistics_data()
    {
        QTest::addColumn<bool>("byBeneficiary");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<QStringList>("sums");
        QTest::addColumn<QString>("partyCaption");
        QTest::addColumn<QStringList>("parties");
        // By beneficiary, 东方公司 has XY250300001 (300.75) and XY250300002 (100.25), giving 2 letters
        // and 401.00, and 西方公司 has one letter at 100.25. The party column shows each letter's
        // customer.
        QTest::newRow("by beneficiary")
            << true << u"信用证查询统计表"_s << QStringList { u"东方公司"_s, u"西方公司"_s }
            << QStringList { u"2"_s, u"1"_s } << QStringList { u"401.00"_s, u"100.25"_s } << u"收货人"_s
            << QStringList { u"ACME LTD"_s, u"BETA CO"_s, u"ACME LTD"_s };
        // By customer the same figures come from ACME LTD (300.75 + 100.25) and BETA CO (100.25),
        // and the party column shows kzr.
        QTest::newRow("by customer") << false << u"信用证查询统计（开证人）"_s
                                     << QStringList { u"ACME LTD"_s, u"BETA CO"_s } << QStringList { u"2"_s, u"1"_s }
                                     << QStringList { u"401.00"_s, u"100.25"_s } << u"开证人"_s
                                     << QStringList { u"APPLICANT ACME LTD"_s, u"APPLICANT ACME LTD"_s,
                                            u"APPLICANT BETA CO"_s };
    }

    void statistics()
    {
        QFETCH(bool, byBeneficiary);
        QFETCH(QString, caption);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, counts);
        QFETCH(QStringList, sums);
        QFETCH(QString, partyCaption);
        QFETCH(QStringList, parties);
        open();
        const QString before = tableDump();
        // The validity range 1/1..1/2 would match nothing, so with Check1 unticked the print must
        // leave it out.
        search(QDate(2025, 3, 1), QDate(2025, 4, 30), false, QDate(2025, 1, 1), QDate(2025, 1, 2), {}, {});
        // The pickers are read again by the print.
        const ReportDocument document = print(byBeneficiary);
        QCOMPARE(m_prompter->lastMessage(), u"是否按受益人分组统计？否，则按收货人。"_s);
        QCOMPARE(m_prompter->last()->style, 68);
        QCOMPARE(document.caption, caption);
        // The Title item keeps the by-beneficiary text under either grouping; only the document
        // caption changes.
        QCOMPARE(itemTexts(document, u"Title"_s).value(0), u"信用证查询统计表"_s);
        // The period items print ISO dates.
        QCOMPARE(itemTexts(document, u"L_QsRq"_s).value(0), u"2025-03-01"_s);
        QCOMPARE(itemTexts(document, u"L_JzRq"_s).value(0), u"2025-04-30"_s);
        // The letters of credit printed, not the list's rows (the letter without contracts is listed).
        QCOMPARE(itemTexts(document, u"L_CS"_s).value(0), u" 3份"_s);
        QCOMPARE(itemTexts(document, u"GroupName"_s), groups);
        // Letters of credit per group, not contract rows; the letter without contracts is absent.
        QCOMPARE(itemTexts(document, u"GroupCount"_s), counts);
        QCOMPARE(itemTexts(document, u"SumJe1"_s), sums);
        QCOMPARE(itemTexts(document, u"SumBizh1"_s), (QStringList { u"USD"_s, u"USD"_s }));
        // Three letters but four contract lines, because XY250300001 contributes two.
        QCOMPARE(itemTexts(document, u"xyzh"_s).size(), 3);
        QCOMPARE(itemTexts(document, u"htbh"_s).size(), 4);
        QCOMPARE(itemTexts(document, u"PartyCaption"_s).value(0), partyCaption);
        QCOMPARE(itemTexts(document, u"Party"_s), parties);
        // After the print, Cmdprint is disabled, as it is before any search.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
        QCOMPARE(tableDump(), before);
    }

    // The validity range counts only while Check1 is ticked, also when the list is empty; the count
    // is of the letters printed, whatever a filter cleared after the search had listed.
    void statisticsTakeTheirOwnConditions()
    {
        open();
        // A 2020 period lists nothing. The period is then widened without a search, so the print
        // has to read the window's conditions itself rather than take the list's rows.
        search(QDate(2020, 1, 1), QDate(2020, 1, 2), false, QDate(2025, 1, 1), QDate(2025, 6, 1), {}, {});
        QCOMPARE(listed().size(), 0);
        window()->setPeriod(QDate(2025, 1, 1), QDate(2025, 12, 31));
        ReportDocument document = print(true);
        // XY250300003 has no contracts and is not printed.
        QCOMPARE(itemTexts(document, u"xyzh"_s),
            (QStringList { u"XY250300001"_s, u"XY250300002"_s, u"XY250400001"_s }));
        QCOMPARE(itemTexts(document, u"L_CS"_s).value(0), u" 3份"_s);

        // With Check1 ticked, the range 1/1..6/1 keeps only XY250300001, whose expiry is 6/1;
        // XY250300003's 6/20 falls outside as well.
        search(QDate(2020, 1, 1), QDate(2020, 1, 2), true, QDate(2025, 1, 1), QDate(2025, 6, 1), {}, {});
        window()->setPeriod(QDate(2025, 1, 1), QDate(2025, 12, 31));
        document = print(true);
        QCOMPARE(itemTexts(document, u"xyzh"_s), QStringList { u"XY250300001"_s });
        QCOMPARE(itemTexts(document, u"L_CS"_s).value(0), u" 1份"_s);

        // One customer found (one letter), the box cleared, then printed: every letter printed counts.
        search(QDate(2025, 1, 1), QDate(2025, 12, 31), false, QDate(2025, 1, 1), QDate(2025, 1, 2), {},
            u"BETA"_s);
        QCOMPARE(listed(), QStringList { u"XY250300002"_s });
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        document = print(true);
        QCOMPARE(itemTexts(document, u"xyzh"_s).size(), 3);
        QCOMPARE(itemTexts(document, u"L_CS"_s).value(0), u" 3份"_s);
    }

    // Letters in several currencies and contract rows in several units: each group prints one line
    // per currency and unit, each summed apart, as SQL sums them.
    void statisticsSumPerCurrency_data()
    {
        QTest::addColumn<bool>("byBeneficiary");
        QTest::newRow("by beneficiary") << true;
        QTest::newRow("by customer") << false;
    }

    void statisticsSumPerCurrency()
    {
        QFETCH(bool, byBeneficiary);
        open();
        // Inserted after the window opened, so only the search below brings this EUR letter in. It
        // joins 东方公司 and ACME LTD in both groupings.
        QVERIFY(m_db->exec(u"insert into yy_xyz_nh (xyzh, kzrq, xyzyxq, syr, khmc, bizh, kzje) "
                           "values (?, ?, ?, ?, ?, ?, ?)"_s,
            { u"XY250300009"_s, QDate(2025, 3, 5).startOfDay(), QDate(2025, 8, 1).startOfDay(), u"东方公司"_s,
                u"ACME LTD"_s, u"EUR"_s, 500 }));
        // Three rows: the PC rows 300.1 and 0.15 sum to 300.25, and the SET row 199.9 stays apart.
        QVERIFY(m_db->exec(u"insert into yy_xyz_nb (xyzh, htbh, sl, dw, je) values (?, ?, ?, ?, ?), "
                           "(?, ?, ?, ?, ?), (?, ?, ?, ?, ?)"_s,
            { u"XY250300009"_s, u"X250100009"_s, 4, u"PC"_s, 300.1, u"XY250300009"_s, u"X250100010"_s, 2,
                u"SET"_s, 199.9, u"XY250300009"_s, u"X250100011"_s, 1, u"PC"_s, 0.15 }));
        search(QDate(2025, 3, 1), QDate(2025, 4, 30), false, QDate(2025, 1, 1), QDate(2025, 1, 2), {}, {});
        const ReportDocument document = print(byBeneficiary);

        const QString group = byBeneficiary ? u"h.syr"_s : u"h.khmc"_s;
        QSqlQuery query(m_db->database().sql());
        // The expected lines come from SQL grouped by the group column, currency and unit. kzrq <
        // 5/1 takes in the whole of 4/30.
        QVERIFY(Sql::exec(query,
            u"select %1, h.bizh, b.dw, sum(b.sl), sum(b.je) from yy_xyz_nb b inner join yy_xyz_nh h "
            "on b.xyzh = h.xyzh where h.kzrq >= ? and h.kzrq < ? group by %1, h.bizh, b.dw "
            "order by %1, h.bizh, b.dw"_s.arg(group),
            { QDate(2025, 3, 1), QDate(2025, 5, 1) }));
        QStringList groups;
        // Four parallel columns (sum of sl, dw, bizh, and je to two decimals), holding one entry
        // per group.
        QList<QStringList> expected(4);
        while (query.next()) {
            const QString name = query.value(0).toString();
            // A new group name opens an empty entry in each column; further rows of the same group
            // are appended to that entry, separated by newlines.
            if (groups.isEmpty() || groups.last() != name) {
                groups << name;
                for (QStringList &column : expected)
                    column << QString();
            }
            const QStringList values { Sql::text(query.value(3)), query.value(2).toString(),
                query.value(1).toString(), QString::number(query.value(4).toDouble(), 'f', 2) };
            for (int c = 0; c < 4; ++c)
                expected[c].last() += (expected[c].last().isEmpty() ? QString() : u"\n"_s) + values.at(c);
        }
        QCOMPARE(itemTexts(document, u"GroupName"_s), groups);
        QCOMPARE(itemTexts(document, u"SumDw1"_s), expected.at(1));
        QCOMPARE(itemTexts(document, u"SumBizh1"_s), expected.at(2));
        QCOMPARE(itemTexts(document, u"SumJe1"_s), expected.at(3));
        // 东方公司 and ACME LTD each hold both currencies: never one figure over two currencies.
        const QStringList currencies = itemTexts(document, u"SumBizh1"_s);
        QCOMPARE(currencies.value(0), u"EUR\nEUR\nUSD"_s);
        QCOMPARE(itemTexts(document, u"SumJe1"_s).value(0), u"300.25\n199.90\n401.00"_s);
        // Four letters now have contracts, so four are counted.
        QCOMPARE(itemTexts(document, u"L_CS"_s).value(0), u" 4份"_s);
    }

    void statisticsRefuseAReversedRange()
    {
        open();
        search(QDate(2025, 3, 1), QDate(2025, 4, 30), false, QDate(2025, 1, 1), QDate(2025, 12, 31), {}, {});
        // Check1 is still unticked from the search, yet the reversed pickers refuse the print,
        // with a message different from the period's.
        setPicker(u"DTPicker3"_s, QDate(2025, 8, 1));
        setPicker(u"DTPicker4"_s, QDate(2025, 7, 1));
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        QCOMPARE(m_prompter->lastMessage(), u"起始日不能晚于截止日，请核对。"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        // The refused print leaves Cmdprint enabled.
        QVERIFY(WindowDriver::isEnabled(m_window, u"Cmdprint"_s));
    }
};

QTEST_MAIN(tst_YY_XYz_CxTj)
#include "tst_yy_xyz_cxtj.moc"
