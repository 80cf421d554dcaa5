/*
 * Drives the supplier and customer record windows on a real database: each test seeds lookup and
 * partner rows, opens the named window, then clicks, types and prints through WindowDriver while a
 * scripted prompter answers and records every message box. open() records which window the row
 * targets, and insert, stored and count resolve table and key columns from that name through
 * partner(), so open() must come first and show() must follow the seeding. Most tests are
 * data-driven over both windows, so one body checks both, with each row carrying the expected
 * messages, stored values or printed texts. After each row, cleanup hands the window, prompter and
 * database to SettingsTestSupport.
 */
#include "frame/mainwindow.h"
#include "frame/tooltable.h"
#include "masterdata/masterdatawindows.h"
#include "masterdata/partnerwindow.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/windowregistry.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What the tests need to know of each partner window (names of our own schema, never input).
struct Partner
{
    // Class name and registry name of the window; partner() matches on it, and tests compare the
    // window's class name with it.
    QString window;
    // Table the window edits, concatenated into SQL text by insert, stored, count and the index
    // drop.
    QString table;
    // Key column; stored() looks rows up by it and the duplicate tests expect its values unique.
    QString key;
    // Column holding the partner's name, the text typed into Text1(1).
    QString name;
};

// The match is exact and case-sensitive, and any name other than the supplier window's, an empty
// one included, yields the customer entry.
const Partner &partner(const QString &window)
{
    // Function-local statics are built on the first call, so the returned references stay valid
    // for the whole run.
    static const Partner supplier { u"yy_GYszl"_s, u"yy_gyszl"_s, u"gfbh"_s, u"zwmc"_s };
    static const Partner customer { u"YY_GWKH_ZL"_s, u"yy_gwkh_zl"_s, u"khbh"_s, u"khmc"_s };
    return window == supplier.window ? supplier : customer;
}

// Takes the list by value, so the caller's list is left unsorted; used to compare recordset keys
// with expected keys whatever the row order.
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// The supplier and customer windows as the main window opens them, on a real database.
class tst_PartnerWindows : public QObject
{
    Q_OBJECT

private:
    // Set by SettingsTestSupport::openDatabase in open() and handed to
    // SettingsTestSupport::cleanup after each row.
    std::unique_ptr<TestDatabase> m_db;
    // Holds queued answers to prompts and records each message and input request shown; tests
    // queue an answer before the click that raises the prompt, then read messages(), last() and
    // requests().
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer reads null once the window is destroyed, as after the explicit delete in
    // toolsOpenTheWindows, so cleanup never sees a dangling pointer.
    QPointer<RecordForm> m_window;

    // Null when no window is open or the open one is not a PartnerWindow; tests call isAdding()
    // and recordset() through it only after show().
    PartnerWindow *window() const { return qobject_cast<PartnerWindow *>(m_window.data()); }

    // Seeds two currencies, whose USD rate 7.1234 is the value the add test expects copied, and
    // two staff with different posts; the window name is recorded last because every later helper
    // resolves its table and columns from it.
    void open(const QString &name)
    {
        SettingsTestSupport::openDatabase(m_db);
        QVERIFY(m_db->exec(u"insert into sys_bzsz (bzbh, bizh, bzcode, hl) values (?, ?, ?, ?)"_s,
            { u"$0001"_s, u"USD"_s, u"美元"_s, 7.1234 }));
        QVERIFY(m_db->exec(u"insert into sys_bzsz (bzbh, bizh, bzcode, hl) values (?, ?, ?, ?)"_s,
            { u"$0002"_s, u"EUR"_s, u"欧元"_s, 7.8 }));
        // A multi-row VALUES clause binds the four values in order: name, then post, for each
        // staff member.
        QVERIFY(m_db->exec(u"insert into sys_gzry (name, zhwu) values (?, ?), (?, ?)"_s,
            { u"王文员"_s, u"文员"_s, u"李经理"_s, u"经理"_s }));
        m_name = name;
    }

    // Adds one partner row with its key, its name, the first list column and a fixed phone; the
    // customer list print groups by that list column.
    void insert(const QString &key, const QString &name, const QString &firstList = {})
    {
        const Partner &p = partner(m_name);
        // Compared against the table name, so the supplier table gets sheng and the customer table
        // gets gb.
        const QString listColumn = p.table == u"yy_gyszl" ? u"sheng"_s : u"gb"_s;
        // Table and column names come from the fixed Partner entries, while the values are bound
        // parameters, so keys such as O'K1 or 50%OFF are stored as given. A null firstList is
        // bound as a typed null string, so the column holds SQL NULL rather than empty text; K4 in
        // prints() depends on this for its group without a country.
        QVERIFY(m_db->exec(u"insert into "_s + p.table + u" ("_s + p.key + u", "_s + p.name + u", "_s + listColumn
                + u", phone) values (?, ?, ?, ?)"_s,
            { key, name, firstList.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(firstList),
                u"021-1234"_s }));
    }

    // Opens the window registered under m_name into m_window; it must run after seeding, since
    // tests read the first stored record right away.
    void show() { SettingsTestSupport::openWindow(m_window, m_name); }

    // Types into a box as an operator would, Chinese text included (key clicks carry only Latin).
    bool enter(const QString &name, const QString &text)
    {
        // Controls that are not a QLineEdit, such as the combo boxes, fall through to
        // WindowDriver::type.
        auto *edit = qobject_cast<QLineEdit *>(WindowDriver::find(m_window, name));
        if (!edit)
            return WindowDriver::type(m_window, name, text);
        // A read-only or disabled box refuses, so the caller's QVERIFY fails instead of the text
        // vanishing.
        if (edit->isReadOnly() || !edit->isEnabled())
            return false;
        // Focus comes first so the window sees the box entered, and selectAll lets insert()
        // replace the old text instead of appending. The box is left only when a later enter()
        // moves focus elsewhere, which is when the windows check a key.
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
        // False when the box does not end up holding exactly the text, so a box that alters input
        // fails the caller's check.
        return edit->text() == text;
    }

    // Reads one column of the row whose key equals key, bound as a parameter, and returns it as
    // text through Sql::text; tests expect an empty QString for a column never set.
    QString stored(const QString &column, const QString &key) const
    {
        const Partner &p = partner(m_name);
        return Sql::text(Sql::scalar(m_db->database(),
            u"select "_s + column + u" from "_s + p.table + u" where "_s + p.key + u" = ?"_s, { key }));
    }

    // Counts every row of the current window's table; a refused save must leave the count
    // unchanged.
    int count() const
    {
        return Sql::scalar(m_db->database(), u"select count(*) from "_s + partner(m_name).table).toInt();
    }

    // The OK button is enabled only between Add or Edit and a successful save or cancel, so its
    // state stands for edit mode.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    // Prints with the given answer to the print question and hands back the preview's pages.
    ReportDocument printed(bool yes, std::function<void(ReportWindow *)> more = {})
    {
        // The answer is queued before the click because the print button asks a yes/no question
        // first: Yes prints the current record's sheet and No the list.
        m_prompter->answer(yes ? PromptAnswer::Yes : PromptAnswer::No);
        // more receives the opened preview window; prints() reads its state and Excel tool caption
        // through it, and customerListExportsToExcel exports from it.
        return ReportCapture::clicked(m_window, u"Cmdprint"_s, more);
    }

    // Window name of the current row, set last in open(); partner(m_name) picks the table and
    // columns for insert, stored and count.
    QString m_name;

private Q_SLOTS:
    // Global data rows, so every test runs once per database backend; textsWithANul branches on
    // the backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        // Registers the master-data windows once for the whole run, so WindowRegistry and the main
        // window's tool dispatch can create them by name.
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerMasterdataWindows();
        // Report layouts are read from the layouts folder under CORVANE_SOURCE_DIR; if the
        // variable is unset, qEnvironmentVariable yields an empty string and the folder becomes
        // /layouts.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    // Runs before each data row and prepares m_prompter.
    void init() { SettingsTestSupport::init(m_prompter); }

    // Qt Test calls this after each row, failed ones included, so the next row starts without this
    // row's window.
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void windows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("movable");
        // The supplier window is expected fixed in place and the customer window movable.
        QTest::newRow("suppliers") << u"yy_GYszl"_s << u"国内厂商资料登记_表"_s << false;
        QTest::newRow("customers") << u"YY_GWKH_ZL"_s << u"国外客户录入窗口"_s << true;
    }

    // Checks each window's class name, title and movability, every control the other tests address
    // by name, and that the seeded record is shown.
    void windows()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(bool, movable);
        open(name);
        insert(u"P1"_s, u"甲"_s);
        show();
        QCOMPARE(QString::fromLatin1(m_window->metaObject()->className()), name);
        QCOMPARE(m_window->windowTitle(), title);
        QCOMPARE(m_window->isMovable(), movable);
        // Text1(0) through Text1(18), nineteen boxes; keys() relies on Text1(18) being the last.
        for (int i = 0; i <= 18; ++i)
            QVERIFY(WindowDriver::find(m_window, u"Text1(%1)"_s.arg(i)));
        // Combo1(0) through Combo1(4); keys() treats Combo1(4) as the last box.
        for (int i = 0; i <= 4; ++i)
            QVERIFY(WindowDriver::get<QComboBox>(m_window, u"Combo1(%1)"_s.arg(i)));
        for (const QString &control : { u"TDBGrid3"_s, u"Text2"_s, u"Cmd_find"_s, u"Cmdprint"_s, u"cmdqd"_s,
                 u"cmdxq"_s, u"cmdnext"_s, u"cmdmd"_s, u"Cmdadd"_s, u"Cmddelete"_s, u"Cmdedit"_s, u"CmdOK"_s,
                 u"Cmdcancel"_s, u"Cmdreturn"_s })
            QVERIFY(WindowDriver::find(m_window, control));
        // The first stored record is displayed on opening, with its key in Text1(0).
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"P1"_s);
        // The look-up lists: currencies, and only the staff whose post has 文.
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo1(1)"_s)->count(), 2);
        // Of the two staff rows open() seeds, only 王文员 qualifies, so exactly one item is expected.
        QComboBox *clerks = WindowDriver::get<QComboBox>(m_window, u"Combo1(3)"_s);
        QCOMPARE(clerks->count(), 1);
        QCOMPARE(clerks->itemText(0), u"王文员"_s);
    }

    void toolsOpenTheWindows_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("permission");
        QTest::addColumn<QString>("name");
        // Each row pairs a permission number with the tool name toolForPermission must return and
        // the window that tool opens.
        QTest::newRow("国内厂家") << u"Tool98"_s << 2 << u"yy_GYszl"_s;
        QTest::newRow("国外客户") << u"Tool84"_s << 1 << u"YY_GWKH_ZL"_s;
    }

    // Dispatching the tool through a real main window must create, register and show the window
    // under its class name.
    void toolsOpenTheWindows()
    {
        QFETCH(QString, tool);
        QFETCH(int, permission);
        QFETCH(QString, name);
        open(name);
        QCOMPARE(toolForPermission(permission), tool);
        // The main window lives on the stack; the partner window it opens is found through
        // WindowRegistry instead of being read from the main window.
        main_FRM mainWindow;
        mainWindow.dispatch(tool);
        m_window = qobject_cast<RecordForm *>(WindowRegistry::instance().existing(name));
        QVERIFY(m_window);
        QCOMPARE(QString::fromLatin1(m_window->metaObject()->className()), name);
        QVERIFY(m_window->isVisible());
        // Deleted before mainWindow goes out of scope; as a QPointer, m_window then reads null, so
        // cleanup has no window to close.
        delete m_window;
    }

    void addsWithDateAndCurrency_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("suppliers") << u"yy_GYszl"_s;
        QTest::newRow("customers") << u"YY_GWKH_ZL"_s;
    }

    // Adds a record through the window: OK saves the typed code and name, the currency picked from
    // the list with its rate and name, and the date the window fills in.
    void addsWithDateAndCurrency()
    {
        QFETCH(QString, name);
        open(name);
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(editing());
        QVERIFY(window()->isAdding());
        const QDate today = QDate::currentDate();
        // The date box is prefilled with today in yyyy.MM.dd form, e.g. 2025.03.05.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(6)"_s), today.toString(u"yyyy.MM.dd"_s));
        // While a record is pending, nothing may reload or leave it.
        for (const QString &control : { u"Text2"_s, u"Cmd_find"_s, u"Cmdprint"_s, u"TDBGrid3"_s, u"cmdqd"_s,
                 u"cmdnext"_s, u"Cmdreturn"_s })
            QVERIFY2(!WindowDriver::isEnabled(m_window, control), qPrintable(control));

        // The name contains a quote, which must survive the save unchanged.
        QVERIFY(enter(u"Text1(0)"_s, u"N-01"_s));
        QVERIFY(enter(u"Text1(1)"_s, u"O'Neil 贸易"_s));
        // Text typed into Combo1(0) that is not in its list becomes a list entry once the record
        // is saved.
        QVERIFY(enter(u"Combo1(0)"_s, u"新值"_s));
        // Typing a symbol copies nothing; picking it from the list copies rate and name.
        auto *currency = WindowDriver::get<QComboBox>(m_window, u"Combo1(1)"_s);
        QVERIFY(enter(u"Combo1(1)"_s, u"USD"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(7)"_s), QString());
        // activated is emitted by hand because setCurrentIndex raises only currentIndexChanged;
        // the window copies rate and name on activated, as an operator's pick would raise it.
        currency->setCurrentIndex(currency->findText(u"USD"_s));
        Q_EMIT currency->activated(currency->currentIndex());
        // The rate 7.1234 seeded for USD appears as text.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(7)"_s), u"7.1234"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        QVERIFY(!window()->isAdding());

        // Read back by the key N-01; the name keeps its quote and Chinese text.
        QCOMPARE(stored(partner(name).name, u"N-01"_s), u"O'Neil 贸易"_s);
        QCOMPARE(stored(u"bizh"_s, u"N-01"_s), u"USD"_s);
        // bzcode is copied from the chosen currency row, 美元 for USD.
        QCOMPARE(stored(u"bzcode"_s, u"N-01"_s), u"美元"_s);
        // No where clause is needed because the table holds only the new record.
        QCOMPARE(Sql::scalar(m_db->database(), u"select hl from "_s + partner(name).table).toDouble(), 7.1234);
        // djrq is read back through FieldFormat::toDate and must equal the prefilled date.
        QCOMPARE(FieldFormat::toDate(Sql::scalar(m_db->database(), u"select djrq from "_s + partner(name).table)),
            today);
        // The new value is offered from now on.
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo1(0)"_s)->findText(u"新值"_s), 0);
        // The rate stays displayed after the save reloads the record.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(7)"_s), u"7.1234"_s);
    }

    void okRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("partnerName");
        QTest::addColumn<QString>("message"); // empty: saved
        // For suppliers, a missing name and a missing code both give the same message.
        QTest::newRow("supplier without name") << u"yy_GYszl"_s << u"S1"_s << QString() << u"所有名称不能为空"_s;
        QTest::newRow("supplier without code") << u"yy_GYszl"_s << QString() << u"甲"_s << u"所有名称不能为空"_s;
        QTest::newRow("customer without code") << u"YY_GWKH_ZL"_s << QString() << u"ACME"_s << u"编号不能为空"_s;
        // Customers need only a code: this row saves with no name at all.
        QTest::newRow("customer with only its code") << u"YY_GWKH_ZL"_s << u"C1"_s << QString() << QString();
        // Codes are saved trimmed: a code of blanks would be an empty code.
        QTest::newRow("customer code of spaces") << u"YY_GWKH_ZL"_s << u"   "_s << u"ACME"_s << u"编号不能为空"_s;
        QTest::newRow("customer code of a tab") << u"YY_GWKH_ZL"_s << u"\t"_s << u"ACME"_s << u"编号不能为空"_s;
        QTest::newRow("customer code of ideographic spaces")
            << u"YY_GWKH_ZL"_s << u"\u3000\u3000"_s << u"ACME"_s << u"编号不能为空"_s;
        QTest::newRow("supplier code of blanks mixed")
            << u"yy_GYszl"_s << u" \t\u3000 "_s << u"甲"_s << u"所有名称不能为空"_s;
        QTest::newRow("supplier name of ideographic spaces")
            << u"yy_GYszl"_s << u"S1"_s << u"\u3000"_s << u"所有名称不能为空"_s;
    }

    // Only non-empty values are typed, so a null code or name leaves the box as Add left it.
    void okRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, partnerName);
        QFETCH(QString, message);
        open(name);
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        if (!code.isEmpty())
            QVERIFY(enter(u"Text1(0)"_s, code));
        if (!partnerName.isEmpty())
            QVERIFY(enter(u"Text1(1)"_s, partnerName));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // An empty message marks a row expected to save: no prompt, edit mode left, one row
        // written, and the name column unset.
        if (message.isEmpty()) {
            QCOMPARE(m_prompter->messages().size(), 0);
            QVERIFY(!editing());
            QCOMPARE(count(), 1);
            // Looked up by the typed code C1; no name was typed, so the column reads empty.
            QCOMPARE(stored(partner(name).name, code), QString());
            return;
        }
        // The refusal is one message with title 提示 and style 48, a different style from the 16
        // that the invalid-value and duplicate-key refusals use.
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->lastMessage(), message);
        QCOMPARE(m_prompter->last()->title, u"提示"_s);
        QCOMPARE(m_prompter->last()->style, 48);
        // Refused: still editing, with what was typed.
        QVERIFY(editing());
        // The refusal keeps the record open and nothing is written.
        QCOMPARE(count(), 0);
        // The typed name stays in its box, even one made only of blanks such as a single
        // ideographic space.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(1)"_s), partnerName);
    }

    void datesAndNumbersAreChecked_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // part of the message; empty: saved
        QTest::addColumn<QString>("shown"); // after the save
        // Month 13 is outside the calendar, so the date is refused even though its shape matches
        // yyyy.MM.dd.
        QTest::newRow("date outside the calendar") << u"Text1(6)"_s << u"2026.13.01"_s << u"不是有效的日期"_s << QString();
        // For words, the message is expected to contain the format yyyy.MM.dd.
        QTest::newRow("date as words") << u"Text1(6)"_s << u"yesterday"_s << u"yyyy.MM.dd"_s << QString();
        // Dashes and one-digit month and day are accepted and normalised: 2025-3-5 shows as
        // 2025.03.05.
        QTest::newRow("date with other separators") << u"Text1(6)"_s << u"2025-3-5"_s << QString() << u"2025.03.05"_s;
        // An emptied date saves as NULL and shows empty.
        QTest::newRow("date emptied") << u"Text1(6)"_s << QString() << QString() << QString();
        // A comma with trailing letters is refused.
        QTest::newRow("rate with letters") << u"Text1(7)"_s << u"7,25x"_s << u"不是有效的数字"_s << QString();
        QTest::newRow("rate not a number") << u"Text1(7)"_s << u"nan"_s << u"不是有效的数字"_s << QString();
        QTest::newRow("rate infinite") << u"Text1(7)"_s << u"inf"_s << u"不是有效的数字"_s << QString();
        // Trailing zeros drop: 6.50 is shown and stored as 6.5.
        QTest::newRow("rate in the general format") << u"Text1(7)"_s << u"6.50"_s << QString() << u"6.5"_s;
        // Exponent notation is refused, even though a general number parser would read 1e3 as
        // 1000.
        QTest::newRow("rate with an exponent") << u"Text1(7)"_s << u"1e3"_s << u"不是有效的数字"_s << QString();
        QTest::newRow("rate with a unit") << u"Text1(7)"_s << u"7.25 元"_s << u"不是有效的数字"_s << QString();
        // Thousands separators are accepted and removed: 1,234.5 becomes 1234.5.
        QTest::newRow("rate with thousands separators") << u"Text1(7)"_s << u"1,234.5"_s << QString() << u"1234.5"_s;
        // Full-width digits and point are read as their ASCII counterparts, giving 6.5.
        QTest::newRow("rate in full-width digits") << u"Text1(7)"_s << u"６．５"_s << QString() << u"6.5"_s;
    }

    // Edits the one seeded supplier, types into the date box Text1(6) or the rate box Text1(7),
    // and checks both the refused and the accepted path.
    void datesAndNumbersAreChecked()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        open(u"yy_GYszl"_s);
        insert(u"S1"_s, u"甲"_s);
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(enter(field, typed));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // Text1(6) maps to djrq and any other field to hl.
        const QString column = field == u"Text1(6)" ? u"djrq"_s : u"hl"_s;
        if (!refusal.isEmpty()) {
            QCOMPARE(m_prompter->messages().size(), 1);
            QVERIFY2(m_prompter->lastMessage().contains(refusal), qPrintable(m_prompter->lastMessage()));
            // These refusals use style 16, unlike the 48 of the required-field refusal.
            QCOMPARE(m_prompter->last()->style, 16);
            QVERIFY(editing());
            // The refused text stays in the box for correction.
            QCOMPARE(WindowDriver::text(m_window, field), typed);
            // The seeded row never had a date or rate, so the column is still empty.
            QCOMPARE(stored(column, u"S1"_s), QString());
            // Cancel brings back what is stored.
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
            // The box is empty because the stored column is, which shows that Cancel reloaded the
            // record.
            QCOMPARE(WindowDriver::text(m_window, field), QString());
            return;
        }
        QCOMPARE(m_prompter->messages().size(), 0);
        QVERIFY(!editing());
        QCOMPARE(WindowDriver::text(m_window, field), shown);
        // Requerying reloads the record from the table, so the second comparison checks how the
        // stored value is displayed, not the box's leftover text.
        window()->recordset()->requery();
        QCOMPARE(WindowDriver::text(m_window, field), shown);
        // Only one supplier exists, so no where clause is needed.
        const QVariant value = Sql::scalar(m_db->database(), u"select "_s + column + u" from yy_gyszl"_s);
        // An empty shown means the column is expected to hold NULL.
        if (shown.isEmpty())
            QVERIFY(value.isNull());
        else if (column == u"hl")
            QCOMPARE(value.toDouble(), shown.toDouble());
        else
            QCOMPARE(FieldFormat::toDate(value), QDate::fromString(shown, u"yyyy.MM.dd"_s));
    }

    void duplicateKeyRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key"); // typed for K1: keys are one without regard to case and blanks
        // Each window has its own duplicate message; both get three ways of reaching the check
        // with the exact key K1, then a lower-case and a trailing-blank variant.
        for (const auto &[name, message] : { std::pair { u"yy_GYszl"_s, u"客户编号，不能重复，请核对！"_s },
                 std::pair { u"YY_GWKH_ZL"_s, u"客户编码，不能重复，请核对！"_s } }) {
            for (const QString &how : { u"leaving the key box"_s, u"after a refused OK"_s, u"in an edit"_s })
                QTest::addRow("%s %s", qPrintable(name), qPrintable(how)) << name << how << message << u"K1"_s;
            // k1 must collide with the stored K1 as soon as the key box is left.
            QTest::addRow("%s lower case", qPrintable(name)) << name << u"leaving the key box"_s << message << u"k1"_s;
            // K1 with a trailing blank collides on OK, and the box then shows the trimmed K1.
            QTest::addRow("%s trailing blank", qPrintable(name))
                << name << u"after a refused OK"_s << message << u"K1 "_s;
        }
    }

    // Seeds K1 and K2, then tries either to add a record keyed like K1 or to edit K1 so that it
    // takes K2's key.
    void duplicateKeyRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, how);
        QFETCH(QString, message);
        QFETCH(QString, key);
        open(name);
        insert(u"K1"_s, u"甲"_s);
        insert(u"K2"_s, u"乙"_s);
        show();
        // The window opens on K1, the record whose name is later found changed, so giving it K2
        // collides with the other seeded row.
        if (how == u"in an edit") {
            QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
            QVERIFY(enter(u"Text1(0)"_s, u"K2"_s));
            QVERIFY(enter(u"Text1(1)"_s, u"甲改"_s));
        } else {
            QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
            if (how == u"after a refused OK") {
                // A refused OK ends the addition's test on leaving the key box; OK still tests.
                QVERIFY(enter(u"Text1(1)"_s, u"丙"_s));
                // Clearing the code makes the OK below refuse for a missing code.
                QVERIFY(enter(u"Text1(0)"_s, QString()));
                QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
                // The supplier window gives its missing-name message for a missing code as well.
                if (name == u"yy_GYszl")
                    QCOMPARE(m_prompter->lastMessage(), u"所有名称不能为空"_s);
                else
                    QCOMPARE(m_prompter->lastMessage(), u"编号不能为空"_s);
                // Clears the recorded messages so the later counts start from zero.
                m_prompter->clear();
                // After the refused OK the window no longer reports an addition, yet its boxes
                // still take typing.
                QVERIFY(!window()->isAdding());
            }
            // Typing the name next moves focus out of the key box, which is where the add-time key
            // check runs.
            QVERIFY(enter(u"Text1(0)"_s, key));
            QVERIFY(enter(u"Text1(1)"_s, u"丙"_s));
            // Leaving the box refuses at once, with title 系统提示, and clears the key box, so no OK
            // is attempted.
            if (how == u"leaving the key box") {
                QCOMPARE(m_prompter->messages().size(), 1);
                QCOMPARE(m_prompter->lastMessage(), message);
                QCOMPARE(m_prompter->last()->style, 16);
                QCOMPARE(m_prompter->last()->title, u"系统提示"_s);
                QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), QString());
                return;
            }
            // No check on leaving the key box here, so no message yet; only the OK below catches
            // the duplicate.
            QCOMPARE(m_prompter->messages().size(), 0);
        }
        // Every remaining path relies on OK checking the key on save.
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->lastMessage(), message);
        QCOMPARE(m_prompter->last()->style, 16);
        QVERIFY(editing());
        // The key box keeps the edited K2 or, for an add, the trimmed key: 'K1 ' shows as K1.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), how == u"in an edit" ? u"K2"_s : key.trimmed());
        // Still the two seeded rows, with K1's name untouched.
        QCOMPARE(count(), 2);
        QCOMPARE(stored(partner(name).name, u"K1"_s), u"甲"_s);
        // Keeping its own key is no duplicate.
        if (how == u"in an edit") {
            QVERIFY(enter(u"Text1(0)"_s, u"K1"_s));
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QVERIFY(!editing());
            // The name typed before the refusal is what gets saved.
            QCOMPARE(stored(partner(name).name, u"K1"_s), u"甲改"_s);
        }
    }

    // Codes stored before they were compared without regard to case (their unique key left out at
    // the upgrade) stay usable: a record that keeps its code saves, whatever else changes; a new code
    // is compared with every letter's case, not only A-Z's.
    void storedLookAlikesStayEditable_data() { addsWithDateAndCurrency_data(); }

    void storedLookAlikesStayEditable()
    {
        QFETCH(QString, name);
        open(name);
        const Partner &p = partner(name);
        // Dropping the table_key_ci index lets the database accept S001 and 's001 ' side by side.
        QVERIFY(m_db->exec(u"drop index "_s + p.table + u"_"_s + p.key + u"_ci"_s));
        insert(u"S001"_s, u"宁波北仑远东进出口贸易有限公司第一分公司"_s);
        // Differs from S001 only in case and a trailing blank.
        insert(u"s001 "_s, u"宁波北仑远东进出口贸易有限公司第二分公司"_s);
        // A non-ASCII capital; the later add must match it without regard to case.
        insert(u"ÄB1"_s, u"Hamburg Ostsee Handelsgesellschaft mbH"_s);
        show();
        // Edits each of the three records in turn, changing only the name; each save must pass
        // even though its code looks like another stored one.
        for (int record = 0; record < 3; ++record) {
            // The code is read before Edit; the new name and the lookup use its trimmed form,
            // since codes are saved trimmed.
            const QString code = WindowDriver::text(m_window, u"Text1(0)"_s);
            QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
            QVERIFY(enter(u"Text1(1)"_s, u"改过的名称 "_s + code.trimmed()));
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
            QCOMPARE(stored(p.name, code.trimmed()), u"改过的名称 "_s + code.trimmed());
            // Steps to the next stored record for the next round.
            m_window->moveNext();
        }
        QCOMPARE(m_prompter->messages().size(), 0);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // äb1 differs from ÄB1 only in the case of a non-ASCII letter and must collide.
        QVERIFY(enter(u"Text1(0)"_s, u"äb1"_s));
        QVERIFY(enter(u"Text1(1)"_s, u"丙"_s)); // leaving the key box tests it
        QCOMPARE(m_prompter->lastMessage(),
            name == u"yy_GYszl" ? u"客户编号，不能重复，请核对！"_s : u"客户编码，不能重复，请核对！"_s);
        // The refused key is cleared and no fourth row is written.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), QString());
        QCOMPARE(count(), 3);
    }

    // A text an earlier version stored with a NUL (only the embedded database could hold one) is
    // corrected and deleted through the window; a NUL typed or pasted is refused on both databases.
    void textsWithANul_data() { addsWithDateAndCurrency_data(); }

    void textsWithANul()
    {
        QFETCH(QString, name);
        open(name);
        const Partner &p = partner(name);
        // QChar(0) puts a NUL between two characters; the QString keeps all three.
        const QString withNul = u"甲"_s + QChar(0) + u"乙"_s;
        // Named stored, this flag shadows the stored() helper inside this method, so the later
        // calls go through this->stored.
        const bool stored = m_db->backend() == TestDatabase::Backend::Sqlite;
        if (stored) {
            insert(u"K1"_s, withNul);
            // The phone gets a NUL too, in a field the test never types into.
            QVERIFY(m_db->exec(u"update "_s + p.table + u" set phone = ? where "_s + p.key + u" = 'K1'"_s,
                { u"021"_s + QChar(0) }));
            // K2 exists only to be deleted later, with its NUL name still in place.
            insert(u"K2"_s, withNul);
        } else {
            insert(u"K1"_s, u"甲乙"_s);
        }
        show();
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"K1"_s);
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // A NUL typed into the name is refused on save with Sql::nulRefusal's message, and edit
        // mode stays on.
        QVERIFY(enter(u"Text1(1)"_s, u"甲"_s + QChar(0) + u"丙"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QCOMPARE(m_prompter->lastMessage(), Sql::nulRefusal());
        // Plain text in the name lets the save through, even though the phone still holds a NUL.
        QVERIFY(enter(u"Text1(1)"_s, u"甲乙"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(this->stored(p.name, u"K1"_s), u"甲乙"_s);
        if (!stored)
            return;
        // The phone's NUL was not typed: it stays until someone corrects it.
        QCOMPARE(this->stored(u"phone"_s, u"K1"_s), u"021"_s + QChar(0));
        // The second seeded record, K2, still carries its NUL name; deleting it must work.
        m_window->moveNext();
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"K2"_s);
        // Yes is queued because the delete button asks for confirmation first.
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(count(), 1);
    }

    void databaseRefusesDuplicateKeys_data() { addsWithDateAndCurrency_data(); }

    // Goes around the window: the table itself must refuse a second K1 inserted with Sql::execute.
    void databaseRefusesDuplicateKeys()
    {
        QFETCH(QString, name);
        open(name);
        insert(u"K1"_s, u"甲"_s);
        const Partner &p = partner(name);
        QString error;
        // The error text is collected but not compared; only the failure and the unchanged count
        // are checked.
        QVERIFY(!Sql::execute(m_db->database(), u"insert into "_s + p.table + u" ("_s + p.key + u") values (?)"_s,
            { u"K1"_s }, &error));
        QCOMPARE(count(), 1);
    }

    void quickSearch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        // Every seeded key; the empty search must list all six.
        const QStringList all { u"50%OFF"_s, u"AB-1"_s, u"O'K1"_s, u"XAY"_s, u"X_Y"_s, u"ab-2"_s };
        for (const QString &name : { u"yy_GYszl"_s, u"YY_GWKH_ZL"_s }) {
            // Adds a row named after the window and the case and returns the QTestData so the
            // values can be streamed on.
            auto row = [&name](const char *what) -> QTestData & { return QTest::addRow("%s: %s", qPrintable(name), what); };
            // aB matches AB-1 and ab-2 whatever the case.
            row("case is ignored") << name << u"aB"_s << QStringList { u"AB-1"_s, u"ab-2"_s };
            row("a quote") << name << u"'"_s << QStringList { u"O'K1"_s };
            // % and _ match only themselves, not as wildcards: _ lists X_Y but not XAY.
            row("a percent sign is a character") << name << u"%"_s << QStringList { u"50%OFF"_s };
            row("an underscore is a character") << name << u"_"_s << QStringList { u"X_Y"_s };
            row("nothing typed lists all") << name << QString() << all;
            row("no match") << name << u"zz"_s << QStringList();
        }
        // The supplier window keeps the leading blank, so ' ab' matches no key, while the customer
        // window trims it.
        QTest::newRow("supplier: blanks count") << u"yy_GYszl"_s << u" ab"_s << QStringList();
        QTest::newRow("customer: blanks are trimmed")
            << u"YY_GWKH_ZL"_s << u" ab "_s << QStringList { u"AB-1"_s, u"ab-2"_s };
    }

    void quickSearch()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        open(name);
        for (const QString &key : { u"AB-1"_s, u"ab-2"_s, u"O'K1"_s, u"50%OFF"_s, u"X_Y"_s, u"XAY"_s })
            insert(key, u"名"_s);
        show();
        // An x is typed first, so that even the empty search changes the box's text.
        QVERIFY(enter(u"Text2"_s, u"x"_s));
        QVERIFY(enter(u"Text2"_s, typed));
        // Reads the keys straight from the window's recordset, one per loaded row.
        const Recordset *rs = m_window->recordset();
        QStringList keys;
        for (int row = 0; row < rs->recordCount(); ++row)
            keys << Sql::text(rs->valueAt(row, rs->columnIndex(partner(name).key)));
        // Both sides are sorted because row order is not under test.
        QCOMPARE(sorted(keys), sorted(listed));
        // A search must never raise a prompt, even with a quote or wildcard characters.
        QCOMPARE(m_prompter->messages().size(), 0);
    }

    void find_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("search"); // typed into the quick search first
        QTest::addColumn<QString>("answer"); // null: cancelled
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("told");
        for (const QString &name : { u"yy_GYszl"_s, u"YY_GWKH_ZL"_s }) {
            auto row = [&name](const char *what) -> QTestData & { return QTest::addRow("%s: %s", qPrintable(name), what); };
            // current is the key displayed after Find; told is whether the 没有查到该客户 message
            // appears.
            row("found") << name << QString() << u"O'K1"_s << u"O'K1"_s << false;
            // A prefix of O'K1 finds nothing, because Find matches whole keys only.
            row("exact only") << name << QString() << u"O'K"_s << u"A1"_s << true;
            // An empty answer is treated as not found and is told.
            row("empty answer") << name << QString() << u""_s << u"A1"_s << true;
            row("cancelled") << name << QString() << QString() << u"A1"_s << true;
            // After the quick search A only A1 is listed, so O'K1 is not found even though it is
            // stored.
            row("outside the quick search") << name << u"A"_s << u"O'K1"_s << u"A1"_s << true;
            // With zz nothing is listed, so the key box ends empty.
            row("nothing listed") << name << u"zz"_s << u"A1"_s << QString() << true;
        }
    }

    void find()
    {
        QFETCH(QString, name);
        QFETCH(QString, search);
        QFETCH(QString, answer);
        QFETCH(QString, current);
        QFETCH(bool, told);
        open(name);
        for (const QString &key : { u"A1"_s, u"O'K1"_s, u"Z9"_s })
            insert(key, u"名"_s);
        show();
        if (!search.isEmpty())
            QVERIFY(enter(u"Text2"_s, search));
        // Moves to the last record first so that a successful Find visibly moves; an empty
        // recordset has no last record, hence the alternative.
        QVERIFY(m_window->recordset()->moveLast() || m_window->recordset()->isEmpty());
        // A null answer cancels the input prompt; otherwise the text is given as the input.
        if (answer.isNull())
            m_prompter->cancelNext();
        else
            m_prompter->answerInput(answer);
        QVERIFY(WindowDriver::click(m_window, u"Cmd_find"_s));
        // Both windows ask with the same text and title.
        QCOMPARE(m_prompter->requests().first().text, u"请输入客户编号:"_s);
        QCOMPARE(m_prompter->requests().first().title, u"系统操作提示"_s);
        // A failed or cancelled Find ends on the first listed record, A1, not on the Z9 that
        // moveLast selected.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), current);
        QCOMPARE(m_prompter->messages().size(), told ? 1 : 0);
        if (told) {
            QCOMPARE(m_prompter->lastMessage(), u"没有查到该客户"_s);
            QCOMPARE(m_prompter->last()->style, 64);
            QCOMPARE(m_prompter->last()->title, u"系统操作提示"_s);
        }
    }

    // A colleague inserts and deletes customers while the list is open (in the _paged run, read in
    // pages of 5): Find still finds a customer the list shows, and a customer whose code the
    // window changes so that it leaves the quick search stays current for the next Edit.
    void colleaguesWriteWhileTheListIsOpen()
    {
        open(u"YY_GWKH_ZL"_s);
        // Sixty customers, K0001 to K0060, zero-padded to four digits by arg(i, 4, 10, '0').
        for (int i = 1; i <= 60; ++i)
            insert(u"K%1"_s.arg(i, 4, 10, QChar(u'0')), u"客户 %1"_s.arg(i));
        show();
        // K001 matches K0010 to K0019, which is ten rows.
        QVERIFY(enter(u"Text2"_s, u"K001"_s));
        QCOMPARE(m_window->recordset()->recordCount(), 10);
        QString error;
        // A second connection writes as the colleague, outside the window's own view.
        const Database colleague = m_db->openAnother(&error);
        QVERIFY2(colleague.isValid(), qPrintable(error));
        // K0010A falls inside the quick search and K0001A outside it.
        QVERIFY(Sql::execute(colleague, u"insert into yy_gwkh_zl (khbh, khmc) values ('K0010A', 'NEW'), ('K0001A', 'NEW')"_s));
        // Two listed customers disappear underneath the window.
        QVERIFY(Sql::execute(colleague, u"delete from yy_gwkh_zl where khbh in ('K0011', 'K0012')"_s));
        // Each wanted key is still listed and must be found despite the colleague's changes.
        for (const QString &wanted : { u"K0018"_s, u"K0013"_s, u"K0016"_s }) {
            m_prompter->answerInput(wanted);
            QVERIFY(WindowDriver::click(m_window, u"Cmd_find"_s));
            QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), wanted);
        }
        QCOMPARE(m_prompter->messages().size(), 0);
        // Changing the code to X0016 takes the record out of the K001 search, yet it must remain
        // current.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(enter(u"Text1(0)"_s, u"X0016"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"X0016"_s);
        // The second edit must hit the same record, which the name 客户 16 under X0016B confirms.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(enter(u"Text1(0)"_s, u"X0016B"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(stored(u"khmc"_s, u"X0016B"_s), u"客户 16"_s);
        // The neighbouring record is untouched.
        QCOMPARE(stored(u"khmc"_s, u"K0017"_s), u"客户 17"_s);
        // Still ten rows counted, the figure from before the colleague's writes.
        QCOMPARE(m_window->recordset()->recordCount(), 10);
    }

    void prints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("groups"); // the gb group headers, customer list only
        QTest::addColumn<QString>("excelCaption");
        // yes answers the print question: Yes gives the sheet of the current record and No the
        // list of all partners.
        QTest::newRow("supplier sheet") << u"yy_GYszl"_s << true << u"国内厂家详细资料"_s << u"国内厂家详细资料表"_s
                                        << QStringList { u"K2"_s } << QStringList() << u"转换EXCEL文档"_s;
        QTest::newRow("supplier list") << u"yy_GYszl"_s << false << u"国内供应厂家资料（简表）"_s
                                       << u"国内厂家简明资料统计表"_s
                                       << QStringList { u"K1"_s, u"K2"_s, u"K3"_s, u"K4"_s } << QStringList()
                                       << u"转换EXCEL文档"_s;
        // The customer sheet shows only K2's country, 美国, in gb.
        QTest::newRow("customer sheet") << u"YY_GWKH_ZL"_s << true << u"国外客外详细资料表"_s
                                        << u"国外客户详细资料表"_s << QStringList { u"K2"_s } << QStringList { u"美国"_s }
                                        << u"转换Exel文档"_s;
        // By code: a country that comes back heads a second group, no country a group of its own.
        QTest::newRow("customer list") << u"YY_GWKH_ZL"_s << false << u"客户资料统计表"_s
                                       << u"国外客户简明资料统计表"_s
                                       << QStringList { u"K1"_s, u"K2"_s, u"K3"_s, u"K4"_s }
                                       << QStringList { u"日本"_s, u"美国"_s, u"日本"_s, u""_s }
                                       << u"转换EXCEL文档"_s;
    }

    void prints()
    {
        QFETCH(QString, name);
        QFETCH(bool, yes);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, groups);
        QFETCH(QString, excelCaption);
        open(name);
        insert(u"K1"_s, u"甲"_s, u"日本"_s);
        insert(u"K2"_s, u"乙"_s, u"美国"_s);
        insert(u"K3"_s, u"丙"_s, u"日本"_s);
        // K4 is inserted without a country, so its list column is NULL.
        insert(u"K4"_s, u"丁"_s);
        show();
        // With only K2 listed, the sheets print K2.
        QVERIFY(enter(u"Text2"_s, u"2"_s)); // the list prints every partner anyway
        bool maximized = false;
        QString toolCaption;
        // The callback sees the preview while it is open and captures whether it is maximized and
        // the caption of its Excel tool.
        const ReportDocument document = printed(yes, [&maximized, &toolCaption](ReportWindow *preview) {
            maximized = preview->windowState().testFlag(Qt::WindowMaximized);
            toolCaption = WindowDriver::text(preview, u"ExcelTool"_s);
        });
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->lastMessage(),
            name == u"yy_GYszl" ? u"是否打印当前厂家资料？否则打印国内厂家简表。"_s
                                : u"是否打印当前客户资料？否则打印全部客户简表。"_s);
        QCOMPARE(m_prompter->last()->style, 68);
        QCOMPARE(document.caption, caption);
        QVERIFY(maximized);
        QCOMPARE(toolCaption, excelCaption);
        // Only the first Title item is compared; value(0) gives an empty string if there is none.
        QCOMPARE(itemTexts(document, u"Title"_s).value(0), title);
        QCOMPARE(itemTexts(document, partner(name).key), keys);
        // One header per group; an empty country prints no text.
        const bool customerList = !yes && name == u"YY_GWKH_ZL";
        // CountryCaption appears once per group, four times for the customer list (日本, 美国, 日本,
        // empty), and never elsewhere.
        QCOMPARE(itemTexts(document, u"CountryCaption"_s).size(), customerList ? groups.size() : 0);
        // The filter on '.' drops empty entries, so the expected gb texts are the non-empty group
        // names, for the list 日本, 美国, 日本.
        QCOMPARE(itemTexts(document, u"gb"_s), groups.filter(QRegularExpression(u"."_s)));
        // The print time, and on the lists the page numbers.
        const QDate today = QDate::currentDate();
        // Date parts print without zero padding, e.g. 3月 for March.
        QCOMPARE(itemTexts(document, u"p_year"_s), QStringList { QString::number(today.year()) + u"年"_s });
        QCOMPARE(itemTexts(document, u"p_month"_s), QStringList { QString::number(today.month()) + u"月"_s });
        QCOMPARE(itemTexts(document, u"p_day"_s), QStringList { QString::number(today.day()) + u"日"_s });
        QCOMPARE(itemTexts(document, u"p_week"_s).size(), 1);
        // Sheets carry no page number; a one-page list shows 1 both as p_number and as Field33.
        QCOMPARE(itemTexts(document, u"p_number"_s), yes ? QStringList() : QStringList { u"1"_s });
        QCOMPARE(itemTexts(document, u"Field33"_s), yes ? QStringList() : QStringList { u"1"_s });
    }

    void longListNumbersItsPages()
    {
        open(u"YY_GWKH_ZL"_s);
        // Ninety customers, C000 to C089, alternating between two countries, enough to need more
        // than one page.
        for (int i = 0; i < 90; ++i)
            insert(u"C%1"_s.arg(i, 3, 10, QChar(u'0')), u"名"_s, i % 2 ? u"日本"_s : u"美国"_s);
        show();
        const ReportDocument document = printed(false);
        const int pages = int(document.pages.size());
        QVERIFY(pages > 1);
        QStringList numbers;
        // Expected page numbers run 1 to pages, one per page.
        for (int i = 1; i <= pages; ++i)
            numbers << QString::number(i);
        QCOMPARE(itemTexts(document, u"p_number"_s), numbers);
        // Field33 carries the total on every page, e.g. 3 on each of three pages.
        QCOMPARE(itemTexts(document, u"Field33"_s), QStringList(pages, QString::number(pages)));
        // Every customer is printed once across the pages.
        QCOMPARE(itemTexts(document, u"khbh"_s).size(), 90);
    }

    void printNeedsARecord_data() { addsWithDateAndCurrency_data(); }

    void printNeedsARecord()
    {
        QFETCH(QString, name);
        open(name);
        insert(u"K1"_s, u"甲"_s);
        show();
        // zz lists nothing, leaving no current record.
        QVERIFY(enter(u"Text2"_s, u"zz"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->lastMessage(), u"没有当前记录，不能打印！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
    }

    void customerListExportsToExcel()
    {
        open(u"YY_GWKH_ZL"_s);
        // A name with a quote, an ampersand and a percent sign must reach the workbook unchanged.
        insert(u"C1"_s, u"O'Brien & 100% 贸易"_s, u"爱尔兰"_s);
        insert(u"C2"_s, u"東京商事"_s, u"日本"_s);
        show();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Stays Failed unless the export inside the preview callback reports otherwise.
        ReportXlsResult result = ReportXlsResult::Failed;
        printed(false, [this, &folder, &result](ReportWindow *preview) {
            // The export runs while the preview is open; the file name contains a space and
            // Chinese characters.
            result = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"客户 list"_s);
        });
        QCOMPARE(result, ReportXlsResult::Written);
        bool readable = false;
        // workbookCells reads the .xls back and sets readable if the file parsed.
        const QStringList cells = workbookCells(folder.filePath(u"客户 list.xls"_s), &readable);
        QVERIFY(readable);
        // The title, both names, a country, a key and the phone that insert() seeds must all be
        // cells.
        for (const QString &text : { u"国外客户简明资料统计表"_s, u"O'Brien & 100% 贸易"_s, u"東京商事"_s,
                 u"爱尔兰"_s, u"C2"_s, u"021-1234"_s })
            QVERIFY2(cells.contains(text), qPrintable(text));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("to");
        for (const QString &name : { u"yy_GYszl"_s, u"YY_GWKH_ZL"_s }) {
            auto row = [&name](const char *what) -> QTestData & { return QTest::addRow("%s: %s", qPrintable(name), what); };
            // Down in the last box, Text1(18), keeps focus there.
            row("down in the last field stays") << name << u"Text1(18)"_s << int(Qt::Key_Down) << false << u"Text1(18)"_s;
            // Up in the first box wraps around to the last.
            row("up in the first field wraps") << name << u"Text1(0)"_s << int(Qt::Key_Up) << false << u"Text1(18)"_s;
            row("down by index") << name << u"Text1(5)"_s << int(Qt::Key_Down) << false << u"Text1(6)"_s;
            // Return in Combo1(0) moves on to Text1(1).
            row("enter in a list box") << name << u"Combo1(0)"_s << int(Qt::Key_Return) << true << u"Text1(1)"_s;
        }
        // Return in the last box while editing goes to a different button per window: Cmdcancel
        // for suppliers, CmdOK for customers.
        QTest::newRow("supplier: enter in the last box while editing")
            << u"yy_GYszl"_s << u"Combo1(4)"_s << int(Qt::Key_Return) << true << u"Cmdcancel"_s;
        QTest::newRow("customer: enter in the last box while editing")
            << u"YY_GWKH_ZL"_s << u"Combo1(4)"_s << int(Qt::Key_Return) << true << u"CmdOK"_s;
    }

    void keys()
    {
        QFETCH(QString, name);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(bool, edit);
        QFETCH(QString, to);
        open(name);
        insert(u"K1"_s, u"甲"_s);
        show();
        // Edit mode comes first for the rows whose boxes must be enabled.
        if (edit)
            QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // The key is held as int in the data table and cast back to Qt::Key.
        QVERIFY(WindowDriver::key(m_window, from, Qt::Key(key)));
        // Compares the name of the widget that has focus in the application.
        QCOMPARE(WindowDriver::focusName(), to);
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, with each _data slot
// supplying its test's rows.
QTEST_MAIN(tst_PartnerWindows)
#include "tst_partnerwindows.moc"
