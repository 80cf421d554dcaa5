/*
 * Tests the units record window by driving it through the objectNames of its widgets, on a fresh
 * temporary database for each backend row. Each check then reads back what the boxes show, the
 * button and read-only state, the stored rows, the beeps and the prompt messages. Every test slot
 * seeds rows with openDatabase, then calls openWindow, and cleanup tears the objects down again.
 * The scenario table feeds string operations to run(). The other slots cover a busy database,
 * required fields, closing, key navigation, placement, and writes the database refuses. The
 * ScriptedPrompter records messages and beeps and hands out queued answers, so "yes" or "no" must
 * come before the click that asks.
 */
#include "frame/workarea.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"
#include "settings/sys_jldw.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// The standard record window, driven through the units window as an operator would: by the
// objectNames of its buttons, boxes and list, on a real temporary database.
//
// Scenario operations:
//   click:NAME        click a button (it must be enabled)
//   type:NAME=TEXT    type into a box (it must be unlocked)
//   grid:N            click row N of the list
//   yes / no          the answer to the next question
class tst_RecordForm : public QObject
{
    Q_OBJECT

private:
    // Reset last in cleanup, after the window and prompter that were opened against it.
    std::unique_ptr<TestDatabase> m_db;
    // Collects every message and beep the window produces and supplies the answers queued by run()
    // or by the tests.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Created directly by openWindow rather than through a registry, and destroyed first in
    // cleanup.
    std::unique_ptr<sys_JLDW> m_window;

    // Each seed row is "code|name": the code is the text before the first bar and the name is
    // everything after it, so "J0002|KG" inserts jlbh J0002 and jldw KG. A failed insert marks the
    // test failed but returns only from this helper.
    void openDatabase(const QStringList &rows = {})
    {
        SettingsTestSupport::openDatabase(m_db);
        for (const QString &row : rows)
            QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values (?, ?)"_s,
                { row.section(u'|', 0, 0), row.section(u'|', 1) }));
    }

    // Waiting for activation matters because the focus and key checks below depend on the window
    // holding keyboard focus.
    void openWindow()
    {
        m_window = std::make_unique<sys_JLDW>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Each row becomes code|name, with NULL shown as empty, sorted by that text and joined with
    // commas. An empty table gives an empty join, which the data rows write as QString().
    QString stored() const
    {
        return Sql::column(m_db->database(),
            u"select coalesce(jlbh, '') || '|' || coalesce(jldw, '') from sys_jldw order by 1"_s)
            .join(u',');
    }

    // Joins the code box and the name box with a bar, so "|" means both boxes are empty and
    // "J0002|" means a code with no name.
    QString shown() const
    {
        return WindowDriver::text(m_window.get(), u"Text(0)"_s) + u'|'
            + WindowDriver::text(m_window.get(), u"Text(1)"_s);
    }

    // The state as the operator sees it: which buttons can be used and whether the boxes take typing.
    QString state() const
    {
        const QWidget *w = m_window.get();
        // Browsing requires Add, Edit, Delete and Return to be enabled and OK and Cancel to be
        // disabled.
        const bool browsing = WindowDriver::isEnabled(w, u"Cmdadd"_s)
            && WindowDriver::isEnabled(w, u"Cmdedit"_s) && WindowDriver::isEnabled(w, u"Cmddelete"_s)
            && WindowDriver::isEnabled(w, u"Cmdreturn"_s) && !WindowDriver::isEnabled(w, u"CmdOK"_s)
            && !WindowDriver::isEnabled(w, u"Cmdcancel"_s);
        // Editing is the exact mirror of browsing, so no button pattern can satisfy both.
        const bool editing = !WindowDriver::isEnabled(w, u"Cmdadd"_s)
            && !WindowDriver::isEnabled(w, u"Cmdedit"_s) && !WindowDriver::isEnabled(w, u"Cmddelete"_s)
            && !WindowDriver::isEnabled(w, u"Cmdreturn"_s) && WindowDriver::isEnabled(w, u"CmdOK"_s)
            && WindowDriver::isEnabled(w, u"Cmdcancel"_s);
        // Both flags start true and each box can clear one of them, so a mix of read-only and
        // editable boxes leaves both false.
        bool locked = true;
        bool unlocked = true;
        // Only the three boxes Text(0) to Text(2) of the units window are inspected.
        for (int i = 0; i < 3; ++i) {
            const bool readOnly = WindowDriver::get<QLineEdit>(w, u"Text(%1)"_s.arg(i))->isReadOnly();
            locked = locked && readOnly;
            unlocked = unlocked && !readOnly;
        }
        if (browsing && locked)
            return u"Browsing"_s;
        if (editing && unlocked)
            return u"Editing"_s;
        // A half-switched window, such as editable boxes with browse buttons, lands here, and no
        // data row expects this value.
        return u"inconsistent"_s;
    }

    // Each recorded message becomes style|title|text and the messages are joined with semicolons.
    // With no messages the result is empty, matching QString() in the data rows.
    QString messages() const
    {
        QStringList texts;
        for (const PromptRequest &request : m_prompter->messages())
            texts.append(u"%1|%2|%3"_s.arg(request.style).arg(request.title, request.text));
        return texts.join(u';');
    }

    // Returns an empty name when the window has no focus widget.
    QString focusName() const
    {
        QWidget *focus = m_window->focusWidget();
        return focus ? focus->objectName() : QString();
    }

    // Clicks the centre of the row's first cell in the viewport, so the selection goes through the
    // view's own mouse handling. A row outside the model gives an invalid rect and fails the test.
    void clickGridRow(int row)
    {
        auto *grid = WindowDriver::get<QAbstractItemView>(m_window.get(), u"TDBGrid3"_s);
        QVERIFY(grid);
        const QRect rect = grid->visualRect(grid->model()->index(row, 0));
        QVERIFY(rect.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Operations run in order. For "type:Text(1)=BOX" the box is the text between "type:" and the
    // first '=', and the text is everything after it, so "type:Text(0)=" types nothing into the
    // code box. A failed step returns only from run, and the checks in the caller still execute.
    void run(const QStringList &operations)
    {
        for (const QString &op : operations) {
            if (op.startsWith(u"click:"_s)) {
                // mid(6) drops the six characters of "click:".
                QVERIFY2(WindowDriver::click(m_window.get(), op.mid(6)), qPrintable(op));
            } else if (op.startsWith(u"type:"_s)) {
                const QString name = op.mid(5).section(u'=', 0, 0);
                QVERIFY2(WindowDriver::type(m_window.get(), name, op.section(u'=', 1)), qPrintable(op));
            } else if (op.startsWith(u"grid:"_s)) {
                clickGridRow(op.mid(5).toInt());
            } else if (op == u"yes") {
                // The answer is queued before the click that raises the question; it is not a
                // reply to a question already on screen.
                m_prompter->answer(PromptAnswer::Yes);
            } else if (op == u"no") {
                m_prompter->answer(PromptAnswer::No);
            } else {
                QFAIL(qPrintable(u"unknown operation "_s + op));
            }
        }
    }

private Q_SLOTS:
    // Global data: every test function runs once for each backend row that addBackendRows adds.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase() { SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered); }

    // A fresh prompter for each test row, so messages and beeps never carry over between rows.
    void init() { SettingsTestSupport::init(m_prompter); }

    // The window is destroyed first, while the prompter and database it was opened with still
    // exist.
    void cleanup()
    {
        m_window.reset();
        m_prompter.reset();
        m_db.reset();
    }

    // Columns: rows to seed, operations to run, then the expected shown, state, stored, beeps and
    // messages.
    void scenarios_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("messages");

        const QStringList one { u"J0001|PCS"_s };
        const QStringList two { u"J0001|PCS"_s, u"J0002|KG"_s };
        const QStringList three { u"J0001|PCS"_s, u"J0002|KG"_s, u"J0003|M"_s };
        // Adds J0004 and J0005 after the three rows, giving the five-record list that the
        // cancel-after-edit row needs.
        const QStringList five = three + QStringList { u"J0004|L"_s, u"J0005|SET"_s };
        const QString threeStored = u"J0001|PCS,J0002|KG,J0003|M"_s;
        // These are the exact style|title|text strings the prompter records: the first for an
        // empty code or name, the second for the delete confirmation.
        const QString required = u"48|提示|编号或名称不能为空"_s;
        const QString question = u"36|系统提示|是否真的删除当前记录 ？"_s;
        const QString browsing = u"Browsing"_s;
        const QString editing = u"Editing"_s;

        // With no operations the window shows the first record by code, read-only, with the browse
        // buttons enabled.
        QTest::newRow("opens on the first record")
            << three << QStringList {} << u"J0001|PCS"_s << browsing << threeStored << 0 << QString();
        // cmdmd moves to the last record, J0003, and cmdxq steps back one, to J0002.
        QTest::newRow("last then previous") << three << QStringList { u"click:cmdmd"_s, u"click:cmdxq"_s }
                                            << u"J0002|KG"_s << browsing << threeStored << 0 << QString();
        // At J0003, cmdnext has nowhere to go: it beeps once and the record stays.
        QTest::newRow("next on the last record beeps and stays")
            << three << QStringList { u"click:cmdmd"_s, u"click:cmdnext"_s } << u"J0003|M"_s << browsing
            << threeStored << 1 << QString();
        // cmdnext then cmdxq returns to J0001, so only the second cmdxq is past the start and
        // beeps, giving exactly one beep.
        QTest::newRow("previous on the first record beeps and stays")
            << three << QStringList { u"click:cmdnext"_s, u"click:cmdxq"_s, u"click:cmdxq"_s }
            << u"J0001|PCS"_s << browsing << threeStored << 1 << QString();
        // On an empty table, first, previous, next and last neither beep nor prompt, and the boxes
        // stay empty.
        QTest::newRow("navigation on an empty table is silent")
            << QStringList {}
            << QStringList { u"click:cmdqd"_s, u"click:cmdxq"_s, u"click:cmdnext"_s, u"click:cmdmd"_s }
            << u"|"_s << browsing << QString() << 0 << QString();
        // With J0001 and J0002 stored, Add proposes J0003 in the code box, and OK stores it with
        // the typed name.
        QTest::newRow("add proposes the next code and OK stores it")
            << two << QStringList { u"click:Cmdadd"_s, u"type:Text(1)=BOX"_s, u"click:CmdOK"_s }
            << u"J0003|BOX"_s << browsing << u"J0001|PCS,J0002|KG,J0003|BOX"_s << 0 << QString();
        // With no rows to count from, the first proposal is J0001.
        QTest::newRow("add on an empty table proposes J0001")
            << QStringList {} << QStringList { u"click:Cmdadd"_s, u"type:Text(1)=KG"_s, u"click:CmdOK"_s }
            << u"J0001|KG"_s << browsing << u"J0001|KG"_s << 0 << QString();
        // The proposed code is only a default: typing J0100 over it stores J0100.
        QTest::newRow("the proposed code may be overwritten")
            << one
            << QStringList { u"click:Cmdadd"_s, u"type:Text(0)=J0100"_s, u"type:Text(1)=KG"_s,
                   u"click:CmdOK"_s }
            << u"J0100|KG"_s << browsing << u"J0001|PCS,J0100|KG"_s << 0 << QString();
        // Checked after trimming, as the text would be stored: blanks are no name.
        QTest::newRow("a name of blanks is empty")
            << QStringList {} << QStringList { u"click:Cmdadd"_s, u"type:Text(1)=  "_s, u"click:CmdOK"_s }
            << u"J0001|  "_s << editing << QString() << 0 << required;
        // Cancel discards the added record and shows J0001, not J0002, which was current before
        // Add.
        QTest::newRow("cancel after add removes the new record")
            << two
            << QStringList { u"click:cmdmd"_s, u"click:Cmdadd"_s, u"type:Text(1)=BOX"_s,
                   u"click:Cmdcancel"_s }
            << u"J0001|PCS"_s << browsing << u"J0001|PCS,J0002|KG"_s << 0 << QString();
        // Editing J0005 and cancelling discards BOX and shows J0001, the first record, instead of
        // the edited one.
        QTest::newRow("cancel after editing the fifth record shows the first")
            << five
            << QStringList { u"click:cmdmd"_s, u"click:Cmdedit"_s, u"type:Text(1)=BOX"_s,
                   u"click:Cmdcancel"_s }
            << u"J0001|PCS"_s << browsing << u"J0001|PCS,J0002|KG,J0003|M,J0004|L,J0005|SET"_s << 0
            << QString();
        // cmdnext moves to J0002, and Edit plus OK changes its name in place.
        QTest::newRow("edit and OK updates the record")
            << two
            << QStringList { u"click:cmdnext"_s, u"click:Cmdedit"_s, u"type:Text(1)=BOX"_s, u"click:CmdOK"_s }
            << u"J0002|BOX"_s << browsing << u"J0001|PCS,J0002|BOX"_s << 0 << QString();
        // At J0002, Yes deletes it and J0003, the following record, is shown; the question is
        // recorded once.
        QTest::newRow("delete answered Yes shows the next record")
            << three << QStringList { u"click:cmdnext"_s, u"yes"_s, u"click:Cmddelete"_s } << u"J0003|M"_s
            << browsing << u"J0001|PCS,J0003|M"_s << 0 << question;
        QTest::newRow("delete answered No keeps the record")
            << two << QStringList { u"no"_s, u"click:Cmddelete"_s } << u"J0001|PCS"_s << browsing
            << u"J0001|PCS,J0002|KG"_s << 0 << question;
        // With no record after J0003, deleting it wraps to J0001.
        QTest::newRow("deleting the last record of the list shows the first")
            << three << QStringList { u"click:cmdmd"_s, u"yes"_s, u"click:Cmddelete"_s } << u"J0001|PCS"_s
            << browsing << u"J0001|PCS,J0002|KG"_s << 0 << question;
        // Deleting the only record leaves both boxes empty while the window stays in Browsing.
        QTest::newRow("deleting the only record leaves empty fields")
            << one << QStringList { u"yes"_s, u"click:Cmddelete"_s } << u"|"_s << browsing << QString() << 0
            << question;
        // With no current record, Delete asks nothing, so the queued-answer list is never touched.
        QTest::newRow("delete on an empty table asks nothing")
            << QStringList {} << QStringList { u"click:Cmddelete"_s } << u"|"_s << browsing << QString() << 0
            << QString();
        // Moving with cmdqd while adding writes J0002|KG to the table, shows J0001 and keeps the
        // window in Editing.
        QTest::newRow("moving off an added record writes it and stays editing")
            << one << QStringList { u"click:Cmdadd"_s, u"type:Text(1)=KG"_s, u"click:cmdqd"_s }
            << u"J0001|PCS"_s << editing << u"J0001|PCS,J0002|KG"_s << 0 << QString();
        // Cancel after that move only drops the later BOX edit; the row written by the move stays
        // stored.
        QTest::newRow("what was written by moving stays after cancel")
            << one
            << QStringList { u"click:Cmdadd"_s, u"type:Text(1)=KG"_s, u"click:cmdqd"_s, u"type:Text(1)=BOX"_s,
                   u"click:Cmdcancel"_s }
            << u"J0001|PCS"_s << browsing << u"J0001|PCS,J0002|KG"_s << 0 << QString();
        // Clicking grid row 0 has the same effect as a move button: BOX is written as J0003 and
        // the window stays in Editing.
        QTest::newRow("choosing a row while adding writes the new record")
            << two << QStringList { u"click:Cmdadd"_s, u"type:Text(1)=BOX"_s, u"grid:0"_s } << u"J0001|PCS"_s
            << editing << u"J0001|PCS,J0002|KG,J0003|BOX"_s << 0 << QString();
        // Moving with an empty name is refused with the required message: the window stays on
        // J0002 and nothing is written.
        QTest::newRow("moving off an added record without a name is refused")
            << one << QStringList { u"click:Cmdadd"_s, u"click:cmdqd"_s } << u"J0002|"_s << editing
            << u"J0001|PCS"_s << 0 << required;
        // A grid click is refused in the same way, leaving the unnamed J0003 on screen.
        QTest::newRow("choosing a row while the added record has no name is refused")
            << two << QStringList { u"click:Cmdadd"_s, u"grid:0"_s } << u"J0003|"_s << editing
            << u"J0001|PCS,J0002|KG"_s << 0 << required;
        // Edit, then clearing J0001's code, makes cmdnext refuse to move; the stored row keeps its
        // old code.
        QTest::newRow("moving off an edited record emptied of its code is refused")
            << two << QStringList { u"click:Cmdedit"_s, u"type:Text(0)="_s, u"click:cmdnext"_s } << u"|PCS"_s
            << editing << u"J0001|PCS,J0002|KG"_s << 0 << required;
        // On an empty table, cmdxq while adding first writes J0001|KG and then beeps because
        // nothing comes before it. OK then returns the window to Browsing with that single row.
        QTest::newRow("previous past the first while adding beeps after the write")
            << QStringList {}
            << QStringList { u"click:Cmdadd"_s, u"type:Text(1)=KG"_s, u"click:cmdxq"_s, u"click:CmdOK"_s }
            << u"J0001|KG"_s << browsing << u"J0001|KG"_s << 1 << QString();
    }

    // Besides the table columns, each scenario checks that the grid shows as many rows as the
    // window's recordset holds.
    void scenarios()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, operations);
        openDatabase(rows);
        openWindow();
        run(operations);
        QTEST(shown(), "shown");
        QTEST(state(), "state");
        QTEST(stored(), "stored");
        QTEST(m_prompter->beeps(), "beeps");
        QTEST(messages(), "messages");
        auto *grid = WindowDriver::get<QAbstractItemView>(m_window.get(), u"TDBGrid3"_s);
        QCOMPARE(grid->model()->rowCount(), m_window->recordset()->recordCount());
    }

    // Another workstation keeps the embedded database's write for longer than a write waits: OK
    // is refused in the window's words, never with the driver's "database is locked", and the
    // record stays as typed, to be saved once the other has finished. (The server has no such
    // wait: a writer there waits for the lock.)
    void aBusyDatabaseIsToldInWords()
    {
        // The row is seeded before the backend check, and on non-SQLite backends the test ends
        // here and passes.
        openDatabase({ u"J0001|PCS"_s });
        if (m_db->backend() != TestDatabase::Backend::Sqlite)
            return;
        // Not the five seconds a workstation waits: the test needs only to outlast them.
        QSqlQuery(m_db->database().sql()).exec(u"pragma busy_timeout = 200"_s);
        openWindow();
        QString error;
        // A second connection to the same database file, so it can hold a transaction apart from
        // the window's connection.
        Database other = m_db->openAnother(&error);
        QVERIFY2(other.isValid(), qPrintable(error));
        // Kept in a unique_ptr so the transaction can be ended with reset() before the retry.
        auto holding = std::make_unique<Transaction>(other);
        QVERIFY2(holding->isActive(), qPrintable(holding->error()));
        run({ u"click:Cmdadd"_s, u"type:Text(1)=KG"_s, u"click:CmdOK"_s });
        // The title comes from Prompt::defaultTitle() rather than fixed text; the whole text must
        // match, so the driver's own wording cannot appear.
        QCOMPARE(messages(), u"16|%1|其他用户正在保存，数据库暂时繁忙，未能保存。请稍后再试。"_s.arg(Prompt::defaultTitle()));
        QCOMPARE(state(), u"Editing"_s);
        // The typed record survives the refusal: J0002 is still proposed and KG is still in the
        // name box.
        QCOMPARE(shown(), u"J0002|KG"_s);
        // The transaction ends before its connection is closed; OK is then retried with the same
        // on-screen record.
        holding.reset();
        other.close();
        run({ u"click:CmdOK"_s });
        QCOMPARE(state(), u"Browsing"_s);
        QCOMPARE(stored(), u"J0001|PCS,J0002|KG"_s);
    }

    // Each row leaves the code, the name or both empty or made only of blanks, including U+3000
    // ideographic spaces, which must count as empty too.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty code") << QString() << u"KG"_s;
        QTest::newRow("empty name") << u"J0002"_s << QString();
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("code of spaces") << u"   "_s << u"KG"_s;
        QTest::newRow("code of blanks mixed") << u" \u3000 "_s << u"KG"_s;
        QTest::newRow("name of ideographic spaces") << u"J0002"_s << u"\u3000\u3000"_s;
    }

    // After filling the boxes and a remark, OK must show the required message, put focus on the
    // code box whatever was missing, keep the remark and store nothing.
    void requiredFields()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        openDatabase({ u"J0001|PCS"_s });
        openWindow();
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdadd"_s));
        // Pasted, as a key press cannot give the ideographic space.
        for (const auto &[box, text] : { std::pair { u"Text(0)"_s, code }, std::pair { u"Text(1)"_s, name } }) {
            auto *edit = WindowDriver::get<QLineEdit>(m_window.get(), box);
            QVERIFY(edit);
            // selectAll followed by insert replaces the proposed code rather than appending to it.
            edit->selectAll();
            edit->insert(text);
            // Confirms the box took the text unchanged, so a refusal cannot come from the text
            // being filtered on entry.
            QCOMPARE(edit->text(), text);
        }
        QVERIFY(WindowDriver::type(m_window.get(), u"Text(2)"_s, u"remark"_s));
        QVERIFY(WindowDriver::click(m_window.get(), u"CmdOK"_s));
        QCOMPARE(messages(), u"48|提示|编号或名称不能为空"_s);
        QCOMPARE(focusName(), u"Text(0)"_s);
        QCOMPARE(state(), u"Editing"_s);
        QCOMPARE(WindowDriver::text(m_window.get(), u"Text(2)"_s), u"remark"_s);
        QCOMPARE(stored(), u"J0001|PCS"_s);
    }

    // close() returns false while editing and the window stays visible. After Cancel, Return hides
    // it and closes its recordset, and no prompt is recorded at any point.
    void closeIsRefusedWhileEditing()
    {
        openDatabase({ u"J0001|PCS"_s });
        openWindow();
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdedit"_s));
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdcancel"_s));
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdreturn"_s));
        QVERIFY(!m_window->isVisible());
        QVERIFY(!m_window->recordset()->isOpen());
        QVERIFY(m_prompter->messages().isEmpty());
    }

    // The units window's tab order: Text(2), Cmdreturn, Cmdcancel, Cmdedit, Cmddelete, CmdOK, Cmdadd,
    // cmdqd, cmdxq, cmdnext, cmdmd, Text(1), Text(0), TDBGrid3.
    void keys_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");

        // Enter moves focus along the tab order listed above; from the code box the next stop is
        // the list, TDBGrid3.
        QTest::newRow("Enter in the code goes to the list")
            << false << u"Text(0)"_s << int(Qt::Key_Return) << u"TDBGrid3"_s;
        QTest::newRow("Enter in the name goes to the code")
            << false << u"Text(1)"_s << int(Qt::Key_Return) << u"Text(0)"_s;
        // Run in Editing to show that keypad Enter follows the same path when the boxes are
        // editable.
        QTest::newRow("keypad Enter acts the same")
            << true << u"Text(1)"_s << int(Qt::Key_Enter) << u"Text(0)"_s;
        QTest::newRow("Enter in the remark while browsing goes to return")
            << false << u"Text(2)"_s << int(Qt::Key_Return) << u"Cmdreturn"_s;
        // Cmdreturn is disabled while editing, so focus skips past it to Cmdcancel, the next stop
        // in the tab order.
        QTest::newRow("Enter in the remark while editing passes the disabled return")
            << true << u"Text(2)"_s << int(Qt::Key_Return) << u"Cmdcancel"_s;
        // Up and Down cycle over the three boxes only, in box order rather than tab order,
        // wrapping at both ends.
        QTest::newRow("Down from the last box wraps to the first")
            << false << u"Text(2)"_s << int(Qt::Key_Down) << u"Text(0)"_s;
        QTest::newRow("Down goes to the next box")
            << true << u"Text(0)"_s << int(Qt::Key_Down) << u"Text(1)"_s;
        QTest::newRow("Up from the first box wraps to the last")
            << false << u"Text(0)"_s << int(Qt::Key_Up) << u"Text(2)"_s;
        QTest::newRow("Up goes to the previous box")
            << true << u"Text(2)"_s << int(Qt::Key_Up) << u"Text(1)"_s;
    }

    // The window must open with focus on Text(2), because the first key is sent from there.
    void keys()
    {
        QFETCH(bool, editing);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        openDatabase({ u"J0001|PCS"_s });
        openWindow();
        QCOMPARE(focusName(), u"Text(2)"_s); // the first of the tab order
        if (editing)
            QVERIFY(WindowDriver::click(m_window.get(), u"Cmdedit"_s));
        QVERIFY(WindowDriver::key(m_window.get(), from, Qt::Key(key)));
        QCOMPARE(WindowDriver::focusName(), to);
        // Enter never reaches the box itself.
        QCOMPARE(shown(), u"J0001|PCS"_s);
    }

    // Sets a known work area in twips before opening. Expected: left 300 + 15 = 315; top 600 × 2.5
    // − 50 = 1450; width 18000 − 30 = 17970; height 9300 − 300 = 9000.
    void placement()
    {
        WorkArea area;
        area.left = 300;
        area.top = 1200;
        area.width = 18000;
        area.height = 9300;
        area.toolbarBandHeight = 600;
        WorkArea::setCurrent(area);
        openDatabase();
        openWindow();

        // Inside the work area: width - 30, top = band * 2.5 - 50, height - 300, left + 15.
        const QRect expected = Twips::toPixels(315, 1450, 17970, 9000);
        QCOMPARE(m_window->geometry().size(), expected.size());
        QCOMPARE(m_window->pos(), expected.topLeft());
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());

        // The controls keep their place in proportion: the code box starts at 5325 of 9975 twips.
        QWidget *code = WindowDriver::find(m_window.get(), u"Text(0)"_s);
        const int left = code->mapTo(m_window.get(), QPoint(0, 0)).x();
        // Expected left edge = window width × 5325 / 9975 in integer pixels, with two pixels of
        // slack for rounding.
        QVERIFY2(qAbs(left - expected.width() * 5325 / 9975) <= 2, qPrintable(QString::number(left)));
        QWidget *bar = WindowDriver::find(m_window.get(), u"Frame2"_s);
        // The Frame2 bar must lie wholly inside the window after scaling.
        QVERIFY(m_window->rect().contains(QRect(bar->mapTo(m_window.get(), QPoint(0, 0)), bar->size())));
    }

    // Without its table, opening records exactly one message of style 0 with the title checked
    // here, and the window stays usable in Browsing.
    void unreadableTableGivesAnEmptyUsableWindow()
    {
        openDatabase();
        QVERIFY(m_db->exec(u"drop table sys_jldw"_s));
        openWindow();
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->messages().first().style, 0);
        QCOMPARE(m_prompter->messages().first().title, u"Corvane"_s);
        QCOMPARE(state(), u"Browsing"_s);

        // Add cannot work out a code: it says so and leaves the window as it was.
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdadd"_s));
        // Add adds a second message and does not switch to Editing; Return still hides the window.
        QCOMPARE(m_prompter->messages().size(), 2);
        QCOMPARE(state(), u"Browsing"_s);
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdreturn"_s));
        QVERIFY(!m_window->isVisible());
    }

    // On an empty table Edit has no record to act on, so the window stays in Browsing.
    void editWithoutRecordDoesNothing()
    {
        openDatabase();
        openWindow();
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdedit"_s));
        QCOMPARE(state(), u"Browsing"_s);
    }

    // A save with no current record would store nothing: OK refuses it and says so, whatever moved
    // the record away while editing.
    void okWithoutCurrentRecordIsRefused()
    {
        openDatabase({ u"J0001|PCS"_s });
        openWindow();
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdedit"_s));
        // moveLast followed by moveNext leaves the recordset past its end while the window is
        // still in Editing; both calls must return true.
        QVERIFY(m_window->recordset()->moveLast() && m_window->recordset()->moveNext()); // past the end
        // saveRecord is called directly because no button can move the record away like this.
        QVERIFY(!m_window->saveRecord());
        QCOMPARE(state(), u"Editing"_s);
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->messages().first().style, 48);
        // Cancel restores Browsing and reloads J0001.
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdcancel"_s));
        QCOMPARE(state(), u"Browsing"_s);
        QCOMPARE(shown(), u"J0001|PCS"_s);
    }

    // A database that refuses the record written by moving off it: the operator hears why, and
    // the record stays as typed, still pending.
    void refusedWriteOnMoveKeepsTheRecord()
    {
        openDatabase({ u"J0001|PCS"_s });
        // SQLite gets a trigger that aborts with its own text; other backends get a CHECK
        // constraint. Either way, only the name BAD is refused.
        if (m_db->backend() == TestDatabase::Backend::Sqlite)
            QVERIFY(m_db->exec(u"create trigger refuse_bad before insert on sys_jldw when new.jldw = 'BAD' "
                               "begin select raise(abort, 'unit refused'); end"_s));
        else
            QVERIFY(m_db->exec(u"alter table sys_jldw add constraint unit_not_bad check (jldw <> 'BAD')"_s));
        openWindow();
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window.get(), u"Text(1)"_s, u"BAD"_s));
        // Moving off the added record is what triggers the write here; OK is never clicked.
        QVERIFY(WindowDriver::click(m_window.get(), u"cmdqd"_s));
        QCOMPARE(m_prompter->messages().size(), 1);
        // A rule of our own says its words; the server's constraint is told in the window's words.
        if (m_db->backend() == TestDatabase::Backend::Sqlite) {
            QCOMPARE(m_prompter->messages().first().style, 0);
            QVERIFY(m_prompter->lastMessage().contains(u"unit refused"_s));
        } else {
            QCOMPARE(m_prompter->messages().first().style, 16);
            QCOMPARE(m_prompter->lastMessage(), u"该记录的内容不符合要求，未能保存，请核对后再确认。"_s);
        }
        // The refused record stays on screen as typed and pending: J0002|BAD, still in Editing,
        // with nothing written.
        QCOMPARE(shown(), u"J0002|BAD"_s);
        QCOMPARE(state(), u"Editing"_s);
        QCOMPARE(stored(), u"J0001|PCS"_s);
    }

    // A write a unique key refuses is told in the window's words, naming the value taken; the
    // database's own text is never shown, and the record stays in Editing as typed.
    void uniqueRefusalInTheWindowsWords()
    {
        openDatabase({ u"J0001|PCS"_s });
        // The index compares lower(trim(jldw)), so " pcs" collides with the stored "PCS".
        QVERIFY(m_db->exec(u"create unique index sys_jldw_jldw_ci on sys_jldw (lower(trim(jldw)))"_s));
        openWindow();
        QVERIFY(WindowDriver::click(m_window.get(), u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window.get(), u"Text(1)"_s, u" pcs"_s));
        QVERIFY(WindowDriver::click(m_window.get(), u"CmdOK"_s));
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->messages().first().style, 16);
        // The message quotes the trimmed value, "pcs", while the box keeps the leading blank as
        // typed.
        QCOMPARE(m_prompter->lastMessage(), u"“pcs”已被其他记录使用，不能重复，请修改后再确认。"_s);
        QCOMPARE(shown(), u"J0002| pcs"_s);
        QCOMPARE(state(), u"Editing"_s);
        QCOMPARE(stored(), u"J0001|PCS"_s);
    }
};

// QTEST_MAIN creates the application and runs each private slot; the .moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_RecordForm)
#include "tst_recordform.moc"
