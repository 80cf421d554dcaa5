/*
 * Drives the operators window, opened as the main window opens it, on a temporary database that
 * init creates for each backend row. Operators are seeded straight into qv_pass with SQL, then
 * buttons and permission boxes are used through WindowDriver. Checks compare what the window
 * shows, what it stores and what the prompter reports. Several tests also log in through frmLogin
 * over a fresh main window, to see which tools a stored operator ends up with. The known password
 * is hashed once in initTestCase, and addOperator reuses that hash, so every seeded operator logs
 * in with s_knownPassword.
 */
#include "frame/appglobals.h"
#include "frame/loginwindow.h"
#include "frame/mainwindow.h"
#include "frame/passwordhash.h"
#include "frame/tooltable.h"
#include "platform/db/sql.h"
#include "forms/recordform.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using namespace Qt::StringLiterals;

// The operators window as the main window opens it, on a real temporary database, and the login
// that reads what it stores.
class tst_Operators : public QObject
{
    Q_OBJECT

private:
    // Opened again in init for every test, and handed to cleanup together with the window and the
    // prompter.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Being a QPointer, it reads null once the window object has been destroyed, instead of
    // dangling.
    QPointer<RecordForm> m_window;
    QString m_knownHash; // of s_knownPassword, made once: hashing is slow on purpose
    static inline const QString s_knownPassword = u"old-secret"_s;

    // An operator stored with s_knownPassword and the given granted columns (the others false).
    void addOperator(const QString &name, const QList<int> &granted)
    {
        // The insert has 30 placeholders: name, the hash, then t1 to t28, each bound to whether
        // its number was granted; granted {1, 21} stores t1 and t21 true and the other 26 false.
        QStringList columns { u"name"_s, u"pass"_s };
        QStringList marks { u"?"_s, u"?"_s };
        QVariantList values { name, m_knownHash };
        for (int i = 1; i <= 28; ++i) {
            columns.append(u"t%1"_s.arg(i));
            marks.append(u"?"_s);
            values.append(granted.contains(i));
        }
        QVERIFY(m_db->exec(
            u"insert into qv_pass ("_s + columns.join(u',') + u") values ("_s + marks.join(u',') + u')',
            values));
    }

    void openWindow() { SettingsTestSupport::openWindow(m_window, u"sys_QXSZ"_s); }

    // Clicks a button, or a permission box on its tick mark (the box must be usable).
    void click(const QString &name)
    {
        // Names starting with Check1( are permission boxes; everything else goes through
        // WindowDriver::click.
        if (!name.startsWith(u"Check1("_s)) {
            QVERIFY2(WindowDriver::click(m_window, name), qPrintable(name));
            return;
        }
        // A disabled widget ignores the mouse, so checking first turns a locked box into a failure
        // rather than a click that quietly does nothing.
        QVERIFY2(WindowDriver::isEnabled(m_window, name), qPrintable(name));
        clickTickMark(name);
    }

    void clickTickMark(const QString &name)
    {
        auto *box = WindowDriver::get<QCheckBox>(m_window, name);
        QVERIFY(box);
        QStyleOptionButton option;
        option.initFrom(box);
        // The indicator rectangle comes from the box's own style, so the click lands on the tick
        // mark whatever style is in use.
        const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, mark.center());
    }

    void type(const QString &name, const QString &text)
    {
        QVERIFY2(WindowDriver::type(m_window, name, text), qPrintable(name));
    }

    // Operations in order: "NAME=TEXT" types into a box, "NAME" clicks.
    void perform(const QStringList &operations)
    {
        for (const QString &op : operations) {
            if (op.contains(u'='))
                type(op.section(u'=', 0, 0), op.section(u'=', 1));
            else
                click(op);
        }
    }

    QString shownName() const { return WindowDriver::text(m_window, u"Text1(0)"_s); }
    // The tests treat an enabled OK button as the window being in add or edit mode.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    QVariant storedValue(const QString &column, const QString &name) const
    {
        return Sql::scalar(
            m_db->database(), u"select "_s + column + u" from qv_pass where name = ?"_s, { name });
    }

    QString storedNames() const
    {
        return Sql::column(m_db->database(), u"select name from qv_pass order by name"_s).join(u',');
    }

    // A stored flag as the login reads it (a yes/no value on one database, 0 or 1 on the other).
    static bool isGranted(const QVariant &value)
    {
        const QString text = Sql::text(value);
        // Anything else, including a null or empty value, counts as not granted.
        return text == u"True" || text == u"1";
    }

    QList<int> storedGrants(const QString &name) const
    {
        // Collected in column order, so the list ascends, for example {1, 21}.
        QList<int> grants;
        for (int i = 1; i <= 28; ++i) {
            if (isGranted(storedValue(u"t%1"_s.arg(i), name)))
                grants.append(i);
        }
        return grants;
    }

    QString permissionHolders() const
    {
        QStringList names;
        QSqlQuery query(m_db->database().sql());
        if (!Sql::exec(query, u"select name, t21 from qv_pass order by name"_s))
            return u"unreadable"_s;
        while (query.next()) {
            if (isGranted(query.value(1)))
                names.append(query.value(0).toString());
        }
        return names.join(u',');
    }

    // Logs in through the login window over a fresh main window; the tools left switched off, or
    // "refused" when the login fails.
    QStringList logIn(const QString &name, const QString &password)
    {
        ScriptedPrompter prompter;
        // A new main window each time, so tools switched off by an earlier login in the same test
        // do not carry over.
        main_FRM mainWindow;
        frmLogin login(&mainWindow);
        login.findChild<QComboBox *>(u"C_NA"_s)->setCurrentText(name);
        login.findChild<QLineEdit *>(u"txtPassword"_s)->setText(password);
        if (!login.login())
            return { u"refused"_s };
        QStringList off;
        for (const ToolEntry &entry : mainWindowTools()) {
            const QAction *action = mainWindow.tool(entry.tool);
            // Tools whose action the main window does not have are skipped, not counted as off.
            if (action && !action->isEnabled())
                off.append(entry.tool);
        }
        // Sorted to match governedToolsExcept, which builds the expected list the same way.
        off.sort();
        return off;
    }

    static QStringList governedToolsExcept(QStringList granted)
    {
        QStringList off;
        for (const ToolEntry &entry : mainWindowTools()) {
            // Only tools with a permission above zero are governed; granting {Tool84, Tool98}
            // expects every other governed tool to be off.
            if (entry.permission > 0 && !granted.contains(entry.tool))
                off.append(entry.tool);
        }
        off.sort();
        return off;
    }

private Q_SLOTS:
    // Every test function runs once for each backend row added here.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        m_knownHash = PasswordHash::hash(s_knownPassword);
        QVERIFY(PasswordHash::isHash(m_knownHash));
    }

    void init()
    {
        SettingsTestSupport::init(m_prompter);
        SettingsTestSupport::openDatabase(m_db);
        // If the database did not open, the test has already failed and is left as it is.
        if (QTest::currentTestFailed())
            return;
        // Cleared so the check after a login sees the name that login set, not one left by an
        // earlier test.
        OperatorName.clear();
    }

    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void opensBrowsingInNameOrder()
    {
        // Inserted out of order, so the window showing alice first proves it browses in name
        // order.
        addOperator(u"carol"_s, { 1, 21 });
        addOperator(u"alice"_s, { 2, 5 });
        addOperator(u"bob"_s, {});
        openWindow();
        QCOMPARE(m_window->windowTitle(), u"系统权限分配管理"_s);
        QCOMPARE(shownName(), u"alice"_s);
        QCOMPARE(WindowDriver::focusName(), u"cmdmd"_s);

        auto *password = WindowDriver::get<QLineEdit>(m_window, u"Text1(1)"_s);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->text(), QString()); // the stored hash is never shown
        QVERIFY(password->isReadOnly());
        QVERIFY(WindowDriver::get<QLineEdit>(m_window, u"Text1(0)"_s)->isReadOnly());
        for (int i = 0; i < 28; ++i) {
            auto *box = WindowDriver::get<QCheckBox>(m_window, u"Check1(%1)"_s.arg(i));
            QVERIFY(!box->isEnabled());
            // alice holds t2 and t5, which show as boxes 1 and 4.
            QCOMPARE(box->isChecked(), i == 1 || i == 4);
        }

        click(u"cmdnext"_s);
        QCOMPARE(shownName(), u"bob"_s);
        click(u"Cmdedit"_s);
        QVERIFY(!password->isReadOnly());
        QVERIFY(WindowDriver::get<QCheckBox>(m_window, u"Check1(27)"_s)->isEnabled());
        // No key handling: Enter leaves the focus in the name box.
        QVERIFY(WindowDriver::key(m_window, u"Text1(0)"_s, Qt::Key_Return));
        QCOMPARE(WindowDriver::focusName(), u"Text1(0)"_s);
        // After Cancel the window shows alice again rather than bob, and the boxes are locked once
        // more.
        click(u"Cmdcancel"_s);
        QCOMPARE(shownName(), u"alice"_s);
        QVERIFY(!WindowDriver::get<QCheckBox>(m_window, u"Check1(27)"_s)->isEnabled());
    }

    void createdOperatorLogsInWithItsTools_data()
    {
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QStringList>("grantedTools");

        // Each row pairs the ticked boxes with the tools that login is expected to leave switched
        // on.
        QTest::newRow("customers, regions and permissions")
            << QList<int> { 0, 15, 20 } << QStringList { u"Tool84"_s, u"Tool85"_s, u"Tool55"_s };
        QTest::newRow("nothing ticked") << QList<int> {} << QStringList {};
        QTest::newRow("statistics boxes grant nothing")
            << QList<int> { 23, 24, 25, 26, 27 } << QStringList {};
    }

    void createdOperatorLogsInWithItsTools()
    {
        QFETCH(QList<int>, boxes);
        QFETCH(QStringList, grantedTools);
        // An operator holding t21 already exists before the new one is added.
        addOperator(u"admin"_s, { 21 });
        openWindow();

        click(u"Cmdadd"_s);
        // A new record starts with every box clear.
        for (int i = 0; i < 28; ++i)
            QVERIFY(!WindowDriver::get<QCheckBox>(m_window, u"Check1(%1)"_s.arg(i))->isChecked());
        type(u"Text1(0)"_s, u"clerk"_s);
        type(u"Text1(1)"_s, u"pa55word"_s);
        for (const int box : boxes)
            click(u"Check1(%1)"_s.arg(box));
        click(u"CmdOK"_s);
        QVERIFY(!editing());
        QCOMPARE(m_prompter->messages().size(), 0);
        // After saving, the password box is emptied rather than left showing what was typed.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(1)"_s), QString());

        const QString stored = storedValue(u"pass"_s, u"clerk"_s).toString();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(u"pa55word"_s));
        for (int i = 1; i <= 28; ++i) // every flag stored, none left NULL
            QVERIFY(!storedValue(u"t%1"_s.arg(i), u"clerk"_s).isNull());

        // With the new password, exactly the governed tools not granted by the ticked boxes are
        // switched off.
        QCOMPARE(logIn(u"clerk"_s, u"pa55word"_s), governedToolsExcept(grantedTools));
        QCOMPARE(OperatorName, u"clerk"_s);
        // A wrong password is refused.
        QCOMPARE(logIn(u"clerk"_s, u"wrong"_s), QStringList { u"refused"_s });
    }

    void boxesEditTheirColumns_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("column");

        QTest::newRow("box 0 grants t1") << 0 << u"国外客户"_s << 1;
        QTest::newRow("box 14 grants t15") << 14 << u"币制设置"_s << 15;
        // The mapping from box to column is not a plain shift: boxes 15, 16 and 17 edit t17, t18
        // and t16.
        QTest::newRow("box 15 grants t17") << 15 << u"区域设置"_s << 17;
        QTest::newRow("box 16 grants t18") << 16 << u"口岸设置"_s << 18;
        QTest::newRow("box 17 grants t16") << 17 << u"结算方式"_s << 16;
        QTest::newRow("box 18 grants t19") << 18 << u"计量设置"_s << 19;
        QTest::newRow("box 27 grants t28") << 27 << u"信用证接收情况"_s << 28;
    }

    void boxesEditTheirColumns()
    {
        QFETCH(int, box);
        QFETCH(int, column);
        addOperator(u"admin"_s, { 21 });
        openWindow();
        const QString name = u"Check1(%1)"_s.arg(box);
        QTEST(WindowDriver::text(m_window, name), "caption");

        // While browsing a click changes nothing.
        QVERIFY(!WindowDriver::isEnabled(m_window, name));
        // Clicked directly, because click() would fail on a disabled box.
        clickTickMark(name);
        QVERIFY(!WindowDriver::get<QCheckBox>(m_window, name)->isChecked());
        click(u"Cmdedit"_s);
        click(name);
        click(u"CmdOK"_s);
        // admin starts with t21 alone, and ticking adds one column; box 0 gives {1, 21}, box 27
        // gives {21, 28}, with min and max putting them in ascending order.
        QCOMPARE(storedGrants(u"admin"_s), (QList<int> { std::min(column, 21), std::max(column, 21) }));
    }

    // Without an operator who holds t21 (权限分配) nobody could hand out permissions again.
    void lastPermissionHolderIsKept_data()
    {
        QTest::addColumn<QList<int>>("otherGrants"); // of the second operator, "zed"
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // names that hold t21
        QTest::addColumn<bool>("editing");

        const QString keepSave = u"不能保存：系统中至少要保留一个拥有“权限分配”权限的操作员。"_s;
        const QString keepDelete = u"不能删除：系统中至少要保留一个拥有“权限分配”权限的操作员。"_s;
        // zed holds only t1 here, so admin is the only holder of t21.
        QTest::newRow("the only holder cannot be deleted")
            << QList<int> { 1 } << QStringList { u"Cmddelete"_s } << keepDelete << u"admin"_s << false;
        QTest::newRow("the only holder cannot lose t21")
            << QList<int> { 1 } << QStringList { u"Cmdedit"_s, u"Check1(20)"_s, u"CmdOK"_s } << keepSave
            << u"admin"_s << true;
        // Moving to the next record saves the edit through the same check, so it is refused and
        // the window stays in edit mode.
        QTest::newRow("nor by moving off the edited record")
            << QList<int> { 1 } << QStringList { u"Cmdedit"_s, u"Check1(20)"_s, u"cmdnext"_s } << keepSave
            << u"admin"_s << true;
        // With zed also holding t21, admin may go, and zed is left as the only holder.
        QTest::newRow("another holder lets one be deleted")
            << QList<int> { 21 } << QStringList { u"Cmddelete"_s } << QString() << u"zed"_s << false;
        QTest::newRow("another holder lets one lose t21")
            << QList<int> { 21 } << QStringList { u"Cmdedit"_s, u"Check1(20)"_s, u"CmdOK"_s } << QString()
            << u"zed"_s << false;
        // cmdnext moves to zed, who holds no t21, so deleting it leaves admin's grant untouched.
        QTest::newRow("an operator without t21 is deleted freely")
            << QList<int> { 1 } << QStringList { u"cmdnext"_s, u"Cmddelete"_s } << QString() << u"admin"_s
            << false;
    }

    void lastPermissionHolderIsKept()
    {
        QFETCH(QList<int>, otherGrants);
        QFETCH(QStringList, operations);
        QFETCH(QString, message);
        addOperator(u"admin"_s, { 1, 21 });
        addOperator(u"zed"_s, otherGrants);
        openWindow();
        for (const QString &button : operations)
            click(button);

        QCOMPARE(m_prompter->lastMessage(), message);
        if (!message.isEmpty()) {
            // Both messages must use the same style and title as the other refusals.
            QCOMPARE(m_prompter->messages().last().style, 16);
            QCOMPARE(m_prompter->messages().last().title, u"系统提示"_s);
            // The refused record stays on screen as it was.
            QCOMPARE(shownName(), u"admin"_s); // the refused record stays on screen as it was
        }
        QTEST(permissionHolders(), "stored");
        QTEST(editing(), "editing");
    }

    void duplicateNameIsRefused_data()
    {
        QTest::addColumn<QStringList>("operations"); // button, or box=text
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");

        // Each row ends either refused, with the window still editing, or saved, with no message.
        QTest::newRow("a new operator with a taken name") << QStringList { u"Cmdadd"_s, u"Text1(0)=bob"_s,
            u"Text1(1)=x"_s, u"CmdOK"_s } << true << u"admin,bob"_s;
        QTest::newRow("renaming to a taken name")
            << QStringList { u"Cmdedit"_s, u"Text1(0)=bob"_s, u"CmdOK"_s } << true << u"admin,bob"_s;
        QTest::newRow("renaming to a taken name and moving off")
            << QStringList { u"Cmdedit"_s, u"Text1(0)=bob"_s, u"cmdnext"_s } << true << u"admin,bob"_s;
        // Saving under its own name is not a clash, so the check leaves out the record being
        // edited.
        QTest::newRow("keeping one's own name")
            << QStringList { u"Cmdedit"_s, u"Check1(3)"_s, u"CmdOK"_s } << false << u"admin,bob"_s;
        // A free name is stored in place of admin.
        QTest::newRow("a name no one has")
            << QStringList { u"Cmdedit"_s, u"Text1(0)=ann"_s, u"CmdOK"_s } << false << u"ann,bob"_s;
    }

    void duplicateNameIsRefused()
    {
        QFETCH(QStringList, operations);
        QFETCH(bool, refused);
        addOperator(u"admin"_s, { 21 });
        addOperator(u"bob"_s, {});
        openWindow();
        perform(operations);
        QCOMPARE(editing(), refused);
        QTEST(storedNames(), "stored");
        if (refused) {
            QCOMPARE(m_prompter->lastMessage(), u"用户名称“bob”已经有其他操作员使用，请换一个名称。"_s);
            QCOMPARE(m_prompter->messages().last().style, 16);
            // What was typed stays, to be corrected or cancelled.
            QCOMPARE(shownName(), u"bob"_s);
            // Only the row that adds a new operator types a password, and that text must survive
            // the refusal.
            if (operations.contains(u"Text1(1)=x"_s))
                QCOMPARE(WindowDriver::text(m_window, u"Text1(1)"_s), u"x"_s);
            // Cancel discards the refused edit, and the stored names stay as they were.
            click(u"Cmdcancel"_s);
            QCOMPARE(storedNames(), u"admin,bob"_s);
        } else {
            QCOMPARE(m_prompter->messages().size(), 0);
        }
    }

    void passwordIsKeptOrReplacedOnEdit()
    {
        addOperator(u"admin"_s, { 21 });
        addOperator(u"clerk"_s, { 1 });
        openWindow();
        click(u"cmdnext"_s);
        QCOMPARE(shownName(), u"clerk"_s);

        // An untouched box keeps the stored hash: the old password still logs in.
        click(u"Cmdedit"_s);
        // Box 1 adds t2, so clerk then holds t1 and t2, which leave Tool84 and Tool98 switched on.
        click(u"Check1(1)"_s);
        click(u"CmdOK"_s);
        // The stored value is exactly the seeded hash, not a hash of an empty box.
        QCOMPARE(storedValue(u"pass"_s, u"clerk"_s).toString(), m_knownHash);
        QCOMPARE(logIn(u"clerk"_s, s_knownPassword), governedToolsExcept({ u"Tool84"_s, u"Tool98"_s }));

        // A password typed on its own is written, hashed, by OK.
        click(u"Cmdedit"_s);
        type(u"Text1(1)"_s, u"new-secret"_s);
        click(u"CmdOK"_s);
        const QString stored = storedValue(u"pass"_s, u"clerk"_s).toString();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(stored != m_knownHash);
        QVERIFY(!stored.contains(u"new-secret"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(1)"_s), QString());
        // Once replaced, the old password no longer logs in.
        QCOMPARE(logIn(u"clerk"_s, s_knownPassword), QStringList { u"refused"_s });
        QVERIFY(logIn(u"clerk"_s, u"new-secret"_s) != QStringList { u"refused"_s });
        QCOMPARE(m_prompter->messages().size(), 0);
    }

    void deleteEndsOnTheSecondOperator_data()
    {
        QTest::addColumn<QStringList>("operators");
        QTest::addColumn<QStringList>("operations"); // before the delete: button, or box=text
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");

        const QStringList four { u"A"_s, u"B"_s, u"C"_s, u"D"_s };
        // Each row gives the record shown after the delete and the names left; the window shows
        // the second remaining name, or the only one when a single operator is left.
        QTest::newRow("A of four") << four << QStringList {} << u"C"_s << u"B,C,D"_s;
        QTest::newRow("B of four") << four << QStringList { u"cmdnext"_s } << u"C"_s << u"A,C,D"_s;
        QTest::newRow("C of four") << four << QStringList { u"cmdnext"_s, u"cmdnext"_s } << u"B"_s
                                   << u"A,B,D"_s;
        // cmdmd reaches D, the last of the four.
        QTest::newRow("D of four") << four << QStringList { u"cmdmd"_s } << u"B"_s << u"A,B,C"_s;
        QTest::newRow("first of two") << QStringList { u"A"_s, u"B"_s } << QStringList {} << u"B"_s << u"B"_s;
        QTest::newRow("second of two")
            << QStringList { u"A"_s, u"B"_s } << QStringList { u"cmdnext"_s } << u"A"_s << u"A"_s;
        // Renamed to the end of the order but still first in the window until the delete reads again.
        QTest::newRow("after a rename, in the new name order")
            << four << QStringList { u"Cmdedit"_s, u"Text1(0)=E"_s, u"CmdOK"_s, u"cmdnext"_s } << u"D"_s
            << u"C,D,E"_s;
    }

    void deleteEndsOnTheSecondOperator()
    {
        QFETCH(QStringList, operators);
        QFETCH(QStringList, operations);
        // Inserted in reverse, so the name order seen in the window cannot come from insertion
        // order; every operator holds t21, so no delete is refused.
        for (auto it = operators.crbegin(); it != operators.crend(); ++it)
            addOperator(*it, { 21 });
        openWindow();
        perform(operations);
        click(u"Cmddelete"_s); // no question
        QTEST(shownName(), "shown");
        QTEST(storedNames(), "stored");
        QCOMPARE(m_prompter->messages().size(), 0);
        // The window's recordset holds one record fewer after the delete.
        QCOMPARE(m_window->recordset()->recordCount(), operators.size() - 1);
    }
};

// Widgets are created here, so this test needs the full application object.
QTEST_MAIN(tst_Operators)
#include "tst_operators.moc"
