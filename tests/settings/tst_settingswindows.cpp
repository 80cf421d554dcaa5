/*
 * Tests the five code-table windows opened by name, as the main window opens them, checking what
 * each does differently from the standard units window. That covers class and title, the proposed
 * next code, where Return moves focus, which record shows after a delete, and a wrapping name box.
 * It also covers field colours, how empty optional fields are stored, rate validation, refused
 * saves, and whether the window can be dragged. tableOf maps a window name to its table and its
 * code and name columns, so insert and stored can build SQL for any of the windows. m_window is a
 * QPointer, so a test can see it go null once the window is destroyed.
 */
#include "platform/db/sql.h"
#include "platform/ui/windowregistry.h"
#include "forms/recordform.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The table and the code and name columns behind one window, used to build the SQL in insert and
// stored.
struct CodeTable
{
    QString table;
    QString codeColumn;
    QString nameColumn;
};

// The table each window keeps (names of our own schema, never input).
CodeTable tableOf(const QString &window)
{
    // Settlement and payment methods share the code column name fkbh but live in separate tables,
    // so their code sequences are counted apart.
    static const QHash<QString, CodeTable> tables {
        { u"sys_JLDW"_s, { u"sys_jldw"_s, u"jlbh"_s, u"jldw"_s } },
        { u"sys_bzsz"_s, { u"sys_bzsz"_s, u"bzbh"_s, u"bizh"_s } },
        { u"sys_fkfs"_s, { u"sys_fkfs"_s, u"fkbh"_s, u"fkfs"_s } },
        { u"sys_zffs"_s, { u"sys_zffs"_s, u"fkbh"_s, u"zffs"_s } },
        { u"Sys_GKSZ"_s, { u"sys_gksz"_s, u"gkbh"_s, u"gkmc"_s } },
    };
    return tables.value(window);
}

} // namespace

// The code-table windows as the main window opens them, by name, each checked for what sets it
// apart from the standard record window.
class tst_SettingsWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads as null once Return has destroyed the window.
    QPointer<RecordForm> m_window;

    void openDatabase() { SettingsTestSupport::openDatabase(m_db); }

    // Table and column names come from tableOf, and the code and name are bound as parameters; the
    // name defaults to "X" when only codes matter.
    void insert(const QString &window, const QString &code, const QString &name = u"X"_s)
    {
        const CodeTable t = tableOf(window);
        QVERIFY(m_db->exec(u"insert into "_s + t.table + u" ("_s + t.codeColumn + u", "_s + t.nameColumn
                + u") values (?, ?)"_s,
            { code, name }));
    }

    void openWindow(const QString &name) { SettingsTestSupport::openWindow(m_window, name); }

    // columns is an SQL expression, such as a concatenation, evaluated for each row and ordered by
    // its first result.
    QString stored(const QString &window, const QString &columns) const
    {
        const CodeTable t = tableOf(window);
        return Sql::column(
            m_db->database(), u"select "_s + columns + u" from "_s + t.table + u" order by 1"_s)
            .join(u',');
    }

    // Treats an enabled OK button alone as the sign of Editing.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase() { SettingsTestSupport::initTestCase(); }

    void init() { SettingsTestSupport::init(m_prompter); }

    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void registration_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("units") << u"sys_JLDW"_s << u"计量单位设置"_s;
        // The expected currencies title ends in a blank, and QCOMPARE requires it exactly.
        QTest::newRow("currencies") << u"sys_bzsz"_s << u"币制设置 "_s;
        QTest::newRow("settlement methods") << u"sys_fkfs"_s << u"结算方式设置"_s;
        QTest::newRow("payment methods") << u"sys_zffs"_s << u"付款方式设置窗口"_s;
        QTest::newRow("ports") << u"Sys_GKSZ"_s << u"常用港口设置"_s;
    }

    // The class name must equal the registry name, and a second show returns the same object.
    // Return then destroys the window, with QTRY waiting for the deferred deletion, and reopening
    // shows a count of 2, so the new window loads afresh.
    void registration()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        openDatabase();
        insert(name, u"C0001"_s);
        openWindow(name);
        QCOMPARE(QString::fromLatin1(m_window->metaObject()->className()), name);
        QCOMPARE(m_window->windowTitle(), title);
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), u"C0001"_s);
        QCOMPARE(WindowRegistry::instance().show(name), m_window.data()); // a single instance

        // Return closes and destroys it; the next show loads a new one.
        QVERIFY(WindowDriver::click(m_window, u"Cmdreturn"_s));
        QTRY_VERIFY(m_window.isNull());
        insert(name, u"C0000"_s);
        openWindow(name);
        QCOMPARE(m_window->recordset()->recordCount(), 2);
    }

    // Each existing entry is "window:code", so a row can seed a table other than the one under
    // test.
    void proposedCodes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("existing"); // "window:code"
        QTest::addColumn<QString>("proposed");

        QTest::newRow("units after J0999")
            << u"sys_JLDW"_s << QStringList { u"sys_JLDW:J0999"_s } << u"J1000"_s;
        QTest::newRow("units after J1000")
            << u"sys_JLDW"_s << QStringList { u"sys_JLDW:J1000"_s, u"sys_JLDW:J0999"_s } << u"J1001"_s;
        // J0007 sorts above J0003 even though it was inserted first, and the proposal follows the
        // greatest code: J0008.
        QTest::newRow("units greatest in sort order, not last in the list")
            << u"sys_JLDW"_s << QStringList { u"sys_JLDW:J0007"_s, u"sys_JLDW:J0003"_s } << u"J0008"_s;
        // Only the leading digits after the letter count: J12ab reads as 12, giving J0013.
        QTest::newRow("units leading digits count")
            << u"sys_JLDW"_s << QStringList { u"sys_JLDW:J12ab"_s } << u"J0013"_s;
        // With no digits to read, the count restarts at J0001.
        QTest::newRow("units no digits") << u"sys_JLDW"_s << QStringList { u"sys_JLDW:JX"_s } << u"J0001"_s;
        QTest::newRow("currencies empty") << u"sys_bzsz"_s << QStringList {} << u"$0001"_s;
        QTest::newRow("currencies after $0009")
            << u"sys_bzsz"_s << QStringList { u"sys_bzsz:$0009"_s } << u"$0010"_s;
        // Three settlement codes do not affect payment methods, which still propose F0001.
        QTest::newRow("payment methods apart from settlement methods")
            << u"sys_zffs"_s << QStringList { u"sys_fkfs:F0001"_s, u"sys_fkfs:F0002"_s, u"sys_fkfs:F0003"_s }
            << u"F0001"_s;
        QTest::newRow("settlement methods apart from payment methods")
            << u"sys_fkfs"_s << QStringList { u"sys_zffs:F0001"_s, u"sys_zffs:F0002"_s } << u"F0001"_s;
        QTest::newRow("settlement methods after F0009")
            << u"sys_fkfs"_s << QStringList { u"sys_fkfs:F0009"_s } << u"F0010"_s;
        QTest::newRow("ports empty") << u"Sys_GKSZ"_s << QStringList {} << u"P0001"_s;
        QTest::newRow("ports after P0041")
            << u"Sys_GKSZ"_s << QStringList { u"Sys_GKSZ:P0041"_s } << u"P0042"_s;
        QTest::newRow("ports after P1234")
            << u"Sys_GKSZ"_s << QStringList { u"Sys_GKSZ:P1234"_s } << u"P1235"_s;
        // PX12 sorts above P0001 but has no digits, which would give P0001; the proposal skips
        // that existing code and gives P0002.
        QTest::newRow("ports: a hand-typed greatest code never brings back an existing one")
            << u"Sys_GKSZ"_s << QStringList { u"Sys_GKSZ:P0001"_s, u"Sys_GKSZ:PX12"_s } << u"P0002"_s;
    }

    // Each seed goes into its own window's table; after Add, the proposal must be in the code box
    // and the code box must hold focus.
    void proposedCodes()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, existing);
        openDatabase();
        for (const QString &entry : existing)
            insert(entry.section(u':', 0, 0), entry.section(u':', 1));
        openWindow(window);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QTEST(WindowDriver::text(m_window, u"Text(0)"_s), "proposed");
        QCOMPARE(m_window->focusWidget()->objectName(), u"Text(0)"_s);
    }

    // Return is sent from the given box in each window, and focus must reach the "to" widget.
    void keys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");

        QTest::newRow("currencies: rate to last") << u"sys_bzsz"_s << false << u"Text(3)"_s << u"cmdmd"_s;
        QTest::newRow("currencies: code to symbol") << u"sys_bzsz"_s << true << u"Text(0)"_s << u"Text(1)"_s;
        QTest::newRow("settlement: name while editing passes the disabled return")
            << u"sys_fkfs"_s << true << u"Text(1)"_s << u"Cmdcancel"_s;
        QTest::newRow("settlement: name while browsing")
            << u"sys_fkfs"_s << false << u"Text(1)"_s << u"Cmdreturn"_s;
        QTest::newRow("settlement: remark to the list")
            << u"sys_fkfs"_s << false << u"Text(2)"_s << u"TDBGrid3"_s;
        QTest::newRow("payment: name to last") << u"sys_zffs"_s << true << u"Text(1)"_s << u"cmdmd"_s;
        QTest::newRow("payment: remark to code") << u"sys_zffs"_s << false << u"Text(2)"_s << u"Text(0)"_s;
        QTest::newRow("ports: code to name") << u"Sys_GKSZ"_s << false << u"Text(0)"_s << u"Text(1)"_s;
        QTest::newRow("ports: kind to remark") << u"Sys_GKSZ"_s << true << u"Text(3)"_s << u"Text(4)"_s;
        QTest::newRow("ports: remark to last while browsing")
            << u"Sys_GKSZ"_s << false << u"Text(4)"_s << u"cmdmd"_s;
        QTest::newRow("ports: remark to last while editing")
            << u"Sys_GKSZ"_s << true << u"Text(4)"_s << u"cmdmd"_s;
    }

    // These windows open with focus on the code box, unlike the units window, which opens on its
    // remark box.
    void keys()
    {
        QFETCH(QString, window);
        QFETCH(bool, editing);
        QFETCH(QString, from);
        openDatabase();
        insert(window, u"C0001"_s, u"first"_s);
        openWindow(window);
        QCOMPARE(m_window->focusWidget()->objectName(), u"Text(0)"_s);
        if (editing)
            QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Only Return is tested here; the units tests cover the other keys.
        QVERIFY(WindowDriver::key(m_window, from, Qt::Key_Return));
        QTEST(WindowDriver::focusName(), "to");
    }

    // Rows F0001 to F000n are inserted and cmdnext is pressed "deleted" times to reach the row to
    // delete. The two windows differ: after the first record is deleted, settlement shows the last
    // and payment shows the next.
    void deleteEnding_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("deleted"); // row of F0001, F0002, F0003
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("current");

        QTest::newRow("settlement: first deleted, last shown") << u"sys_fkfs"_s << 0 << 3 << u"F0003"_s;
        QTest::newRow("settlement: last deleted, new last shown") << u"sys_fkfs"_s << 2 << 3 << u"F0002"_s;
        QTest::newRow("settlement: the only record") << u"sys_fkfs"_s << 0 << 1 << QString();
        QTest::newRow("payment: first deleted, next shown") << u"sys_zffs"_s << 0 << 3 << u"F0002"_s;
        QTest::newRow("payment: last deleted, first shown") << u"sys_zffs"_s << 2 << 3 << u"F0001"_s;
        QTest::newRow("payment: the only record") << u"sys_zffs"_s << 0 << 1 << QString();
    }

    void deleteEnding()
    {
        QFETCH(QString, window);
        QFETCH(int, deleted);
        QFETCH(int, rows);
        openDatabase();
        for (int i = 1; i <= rows; ++i)
            insert(window, u"F000%1"_s.arg(i));
        openWindow(window);
        for (int i = 0; i < deleted; ++i)
            QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QTEST(WindowDriver::text(m_window, u"Text(0)"_s), "current");
        // Whatever is shown, the recordset must have lost exactly one record.
        QCOMPARE(m_window->recordset()->recordCount(), rows - 1);
    }

    // The settlement name box is a QPlainTextEdit that wraps at its width. Return moves focus to
    // Cmdcancel instead of adding a line, so the long text is stored exactly as typed.
    void settlementNameRunsOverLines()
    {
        openDatabase();
        openWindow(u"sys_fkfs"_s);
        auto *name = WindowDriver::get<QPlainTextEdit>(m_window, u"Text(1)"_s);
        QVERIFY(name);
        QCOMPARE(name->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        const QString terms = u"月结60天，货到后凭发票付款，逾期按日计息"_s;
        QVERIFY(WindowDriver::type(m_window, u"Text(1)"_s, terms));
        QVERIFY(WindowDriver::key(m_window, u"Text(1)"_s, Qt::Key_Return));
        QCOMPARE(WindowDriver::focusName(), u"Cmdcancel"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(stored(u"sys_fkfs"_s, u"fkbh || '|' || fkfs"_s), u"F0001|"_s + terms);
    }

    void fieldBackground_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("paleCyan");
        QTest::newRow("settlement methods") << u"sys_fkfs"_s << true;
        QTest::newRow("payment methods") << u"sys_zffs"_s << false;
    }

    // Each of the three boxes is either exactly that pale cyan or not, as the data row expects.
    void fieldBackground()
    {
        QFETCH(QString, window);
        QFETCH(bool, paleCyan);
        openDatabase();
        openWindow(window);
        for (int i = 0; i < 3; ++i) {
            QWidget *box = WindowDriver::find(m_window, u"Text(%1)"_s.arg(i));
            QCOMPARE(box->palette().color(QPalette::Base) == QColor(0xc0, 0xff, 0xff), paleCyan);
        }
    }

    // Empty optional columns of a port, such as the English name and the remark, are stored as two
    // blanks. The kind box typed as one blank keeps that single blank, and after the save the box
    // shows two blanks.
    void portsFillEmptyOptionalFieldsWithTwoBlanks()
    {
        openDatabase();
        openWindow(u"Sys_GKSZ"_s);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(1)"_s, u"SHANGHAI"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(3)"_s, u" "_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        QCOMPARE(
            stored(u"Sys_GKSZ"_s, u"gkbh || '|' || gkmc || '|' || gkmc_en || '|' || gkxz || '|' || beizhu"_s),
            u"P0001|SHANGHAI|  | |  "_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text(2)"_s), u"  "_s);
    }

    // An empty rate is stored as NULL, shown as -1 through coalesce, and bzcode stays NULL, shown
    // as '~'. A rate of 7.25 becomes 725 when multiplied by 100 and cast. The same symbol USD is
    // accepted twice.
    void currenciesKeepOptionalFieldsEmpty()
    {
        openDatabase();
        openWindow(u"sys_bzsz"_s);
        for (const QString &rate : { QString(), u"7.25"_s }) {
            QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
            QVERIFY(WindowDriver::type(m_window, u"Text(1)"_s, u"USD"_s));
            QVERIFY(WindowDriver::type(m_window, u"Text(3)"_s, rate));
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QVERIFY(!editing());
        }
        // Two currencies of one symbol are both kept; an empty name and rate stay empty.
        QCOMPARE(
            stored(u"sys_bzsz"_s,
                u"bzbh || '|' || bizh || '|' || coalesce(bzcode, '~') || '|' || coalesce(cast(hl * 100 as "
                "integer), -1)"_s),
            u"$0001|USD|~|-1,$0002|USD|~|725"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text(3)"_s).toDouble(), 7.25);
    }

    // Words, NaN and infinities are rejected as not numbers, while huge values are rejected as out
    // of range. The grouped value with commas is parsed as a number and is refused only for its
    // size.
    void currencyRateMustBeANumber_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        const QString notANumber = u"汇率必须是数字，如 7.25。"_s;
        const QString outOfRange = u"汇率的数值超出范围，请重新输入！"_s;
        QTest::newRow("a word") << u"seven"_s << notANumber;
        QTest::newRow("not a number") << u"NaN"_s << notANumber;
        QTest::newRow("infinity") << u"inf"_s << notANumber;
        QTest::newRow("minus infinity") << u"-infinity"_s << notANumber;
        // Stored as 1e+23 on both databases, where a line grid refuses it.
        QTest::newRow("23 digits") << u"99999999999999999999999"_s << outOfRange;
        QTest::newRow("10^15") << u"1,000,000,000,000,000"_s << outOfRange;
    }

    // After the refusal the window stays in Editing and nothing is stored. The rate " 0.92 " with
    // surrounding blanks is then accepted and stored as 0.92, which reads back as 92.
    void currencyRateMustBeANumber()
    {
        QFETCH(QString, rate);
        openDatabase();
        openWindow(u"sys_bzsz"_s);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(1)"_s, u"EUR"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(3)"_s, rate));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QTEST(m_prompter->lastMessage(), "message");
        QCOMPARE(stored(u"sys_bzsz"_s, u"bizh"_s), QString());
        QVERIFY(WindowDriver::type(m_window, u"Text(3)"_s, u" 0.92 "_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        QCOMPARE(stored(u"sys_bzsz"_s, u"cast(hl * 100 as integer)"_s), u"92"_s);
    }

    // Every window reports a record the database refuses and keeps it as typed, in Editing, to be
    // corrected; several of them once switched to Browsing in silence as if it had been saved.
    void refusedSaveKeepsTheTypedRecord_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("units") << u"sys_JLDW"_s;
        QTest::newRow("currencies") << u"sys_bzsz"_s;
        QTest::newRow("settlement methods") << u"sys_fkfs"_s;
        QTest::newRow("payment methods") << u"sys_zffs"_s;
        QTest::newRow("ports") << u"Sys_GKSZ"_s;
    }

    // The same refusal is installed on each window's name column: a trigger on SQLite or a CHECK
    // constraint elsewhere. Only one message may result, and it must never show the SQL text.
    void refusedSaveKeepsTheTypedRecord()
    {
        QFETCH(QString, window);
        openDatabase();
        const CodeTable t = tableOf(window);
        if (m_db->backend() == TestDatabase::Backend::Sqlite)
            QVERIFY(m_db->exec(u"create trigger refuse_bad before insert on "_s + t.table + u" when new."_s
                + t.nameColumn + u" = 'BAD' begin select raise(abort, 'refused'); end"_s));
        else
            QVERIFY(m_db->exec(u"alter table "_s + t.table + u" add constraint refuse_bad check ("_s
                + t.nameColumn + u" <> 'BAD')"_s));
        openWindow(window);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        const QString code = WindowDriver::text(m_window, u"Text(0)"_s);
        QVERIFY(WindowDriver::type(m_window, u"Text(1)"_s, u"BAD"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(2)"_s, u"kept"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));

        QCOMPARE(m_prompter->messages().size(), 1);
        const PromptRequest message = m_prompter->messages().first();
        // A rule of our own says its words; the server's constraint is told in the window's words.
        if (m_db->backend() == TestDatabase::Backend::Sqlite) {
            QCOMPARE(message.style, 0);
            QCOMPARE(message.title, u"Corvane"_s);
        } else {
            QCOMPARE(message.style, 16);
            QCOMPARE(message.text, u"该记录的内容不符合要求，未能保存，请核对后再确认。"_s);
        }
        QVERIFY(!message.text.isEmpty());
        QVERIFY2(!message.text.contains(u"insert into"_s, Qt::CaseInsensitive), qPrintable(message.text));
        QVERIFY(editing());
        // Code, name and remark all stay as typed, and close() is refused while the record is
        // pending.
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), code);
        QCOMPARE(WindowDriver::text(m_window, u"Text(1)"_s), u"BAD"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text(2)"_s), u"kept"_s);
        QVERIFY(!m_window->close());
        QCOMPARE(stored(window, t.codeColumn), QString());

        // Corrected, the same record is saved.
        QVERIFY(WindowDriver::type(m_window, u"Text(1)"_s, u"GOOD"_s));
        // Replacing BAD with GOOD and pressing OK saves the record under the code proposed at Add.
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        QCOMPARE(stored(window, t.codeColumn + u" || '|' || "_s + t.nameColumn), code + u"|GOOD"_s);
    }

    void movingTheWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("movable");
        QTest::newRow("units stay") << u"sys_JLDW"_s << false;
        QTest::newRow("currencies move") << u"sys_bzsz"_s << true;
        QTest::newRow("settlement methods stay") << u"sys_fkfs"_s << false;
        QTest::newRow("payment methods move") << u"sys_zffs"_s << true;
        QTest::newRow("ports stay") << u"Sys_GKSZ"_s << false;
    }

    // After move(), a movable window keeps the new position once pending events are processed. The
    // others must go back to where they were placed, and QTRY waits for that.
    void movingTheWindow()
    {
        QFETCH(QString, window);
        QFETCH(bool, movable);
        openDatabase();
        openWindow(window);
        const QPoint placed = m_window->pos();
        const QPoint dragged = placed + QPoint(40, 30);
        m_window->move(dragged);
        if (movable) {
            QCoreApplication::processEvents();
            QCOMPARE(m_window->pos(), dragged);
        } else {
            QTRY_COMPARE(m_window->pos(), placed);
        }
    }
};

// The .moc include is required for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(tst_SettingsWindows)
#include "tst_settingswindows.moc"
