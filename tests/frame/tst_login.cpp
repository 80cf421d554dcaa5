/*
 * Tests the login dialog against a fresh test database for each backend row. It covers offering
 * the first operator on an empty operator table, accepting or refusing typed name and password
 * pairs, and switching off main window tools by the operator's t1..t28 flags. Each test builds
 * operators in qv_pass through addOperator, which hashes the password unless told not to. It then
 * builds a main_FRM with a frmLogin parented to it, types into the dialog's name and password
 * boxes, and checks OperatorName, the prompter's messages and which tools the window disabled.
 */
#include "frame/appglobals.h"
#include "frame/loginwindow.h"
#include "frame/mainwindow.h"
#include "frame/passwordhash.h"
#include "frame/tooltable.h"
#include "platform/db/sql.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testdatabase.h"
#include "tests/support/windowdriver.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_Login : public QObject
{
    Q_OBJECT

private:
    // Database for the current backend row; init builds it and makes it shared so the dialog and
    // window read it, and cleanup drops it.
    std::unique_ptr<TestDatabase> m_db;

    // An operator with a password (NULL when pass is a null QString) and flags t1..t28 (default granted).
    void addOperator(const QString &name, const QString &password, const QHash<int, QVariant> &flags = {},
                     bool storeHashed = true)
    {
        // Columns, placeholders and values grow in step: name, pass, then t1..t28 with one
        // placeholder each; storeHashed false writes the password as typed, which the plain text
        // row relies on.
        QStringList columns{u"name"_s, u"pass"_s};
        QStringList marks{u"?"_s, u"?"_s};
        QVariantList values{name, password.isNull() ? QVariant() : QVariant(storeHashed ? PasswordHash::hash(password) : password)};
        // Flags missing from the hash default to true; an entry holding a null QVariant writes
        // NULL, as permissionsSwitchOffExactlyTheirTools does for t5.
        for (int i = 1; i <= 28; ++i) {
            columns.append(u"t"_s + QString::number(i));
            marks.append(u"?"_s);
            values.append(flags.value(i, true));
        }
        QVERIFY(m_db->exec(u"insert into qv_pass ("_s + columns.join(u',') + u") values ("_s + marks.join(u',') + u')', values));
    }

    // Walks the program's tool table and keeps each tool whose action exists and is disabled; a
    // tool with no action is skipped, not counted as off.
    static QStringList disabledTools(const main_FRM &window)
    {
        QStringList off;
        for (const ToolEntry &entry : mainWindowTools()) {
            const QAction *a = window.tool(entry.tool);
            if (a && !a->isEnabled())
                off.append(entry.tool);
        }
        return off;
    }

    // Setting the combo's current text lets a name outside its list be typed, such as the
    // injection row; both child boxes must exist.
    static void typeLogin(frmLogin &login, const QString &name, const QString &password)
    {
        login.findChild<QComboBox *>(u"C_NA"_s)->setCurrentText(name);
        login.findChild<QLineEdit *>(u"txtPassword"_s)->setText(password);
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    // OperatorName is cleared for every row so a refused login can be seen to leave it empty;
    // CompanyName has surrounding blanks, and the status text check expects them gone at the
    // start.
    void init()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        m_db = std::make_unique<TestDatabase>(backend);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        m_db->makeShared();
        OperatorName.clear();
        CompanyName = u"  远航进出口公司 "_s;
    }
    void cleanup() { m_db.reset(); }

    // The script answers Ok, then the name and the password twice; requests().at(3) is the fourth
    // request, in this order the repeated password, which must be masked.
    void firstOperatorIsOfferedOnANewDatabase()
    {
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        prompter.answerInput(u"admin"_s);
        prompter.answerInput(u"s3cret!"_s);
        prompter.answerInput(u"s3cret!"_s);
        main_FRM window;
        frmLogin login(&window);
        QVERIFY(login.offerFirstOperator());
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(OperatorName, u"admin"_s);
        QVERIFY(disabledTools(window).isEmpty());
        QVERIFY(window.statusText().startsWith(u"远航进出口公司     操作员 :admin          操作时间:"_s));
        QVERIFY(prompter.requests().at(3).masked);

        // The stored password must be a hash that does not contain the typed text, and the new
        // operator gets every flag up to t28.
        const QString stored = Sql::scalar(m_db->database(), u"select pass from qv_pass"_s).toString();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(u"s3cret"_s));
        QVERIFY(Sql::scalar(m_db->database(), u"select t28 from qv_pass"_s).toBool());

        // Once an operator exists nothing is offered.
        frmLogin again(&window);
        QVERIFY(!again.offerFirstOperator());
    }

    // Two different password entries end the offer with a message and leave qv_pass with no rows.
    void mismatchedFirstPasswordsCreateNothing()
    {
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        prompter.answerInput(u"admin"_s);
        prompter.answerInput(u"one"_s);
        prompter.answerInput(u"two"_s);
        main_FRM window;
        frmLogin login(&window);
        QVERIFY(!login.offerFirstOperator());
        QCOMPARE(prompter.lastMessage(), u"两次输入的口令不一致，请重新建立。"_s);
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from qv_pass"_s).toInt(), 0);
    }

    // Each row types a name and password against the four operators attempts adds; an empty
    // message means the login must succeed.
    void attempts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("right") << u"clerk"_s << u"pw"_s << QString();
        QTest::newRow("unknown name") << u"nobody"_s << u"pw"_s << u"没有此用户名，请重新选择！"_s;
        QTest::newRow("injection") << u"x' or '1'='1"_s << u"pw"_s << u"没有此用户名，请重新选择！"_s;
        QTest::newRow("wrong password") << u"clerk"_s << u"PW"_s << u"密码错误，请重新确认!"_s;
        QTest::newRow("trailing blank") << u"clerk"_s << u"pw "_s << u"密码错误，请重新确认!"_s;
        QTest::newRow("null password never matches") << u"nopass"_s << u""_s << u"密码错误，请重新确认!"_s;
        QTest::newRow("plain text stored never matches") << u"plain"_s << u"pw"_s << u"密码错误，请重新确认!"_s;
        QTest::newRow("empty password matches empty") << u"empty"_s << u""_s << QString();
    }

    void attempts()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        addOperator(u"clerk"_s, u"pw"_s);
        addOperator(u"nopass"_s, QString());
        addOperator(u"plain"_s, u"pw"_s, {}, false);
        addOperator(u"empty"_s, u""_s);
        // Counted first so the last check proves no attempt, right or wrong, adds or removes
        // operator rows.
        const int before = Sql::scalar(m_db->database(), u"select count(*) from qv_pass"_s).toInt();

        ScriptedPrompter prompter;
        main_FRM window;
        frmLogin login(&window);
        // The name box lists the four operators added above.
        QCOMPARE(login.findChild<QComboBox *>(u"C_NA"_s)->count(), 4);
        typeLogin(login, name, password);
        // login() returns true exactly when the row expects no message.
        QCOMPARE(login.login(), message.isEmpty());
        QCOMPARE(prompter.lastMessage(), message);
        if (!message.isEmpty()) {
            QCOMPARE(prompter.messages().last().style, 16);
            QCOMPARE(OperatorName, QString());
            // The box that was wrong is emptied.
            if (message.startsWith(u"没有"_s))
                QCOMPARE(WindowDriver::text(&login, u"C_NA"_s), QString());
            else
                QCOMPARE(WindowDriver::text(&login, u"txtPassword"_s), QString());
        } else {
            QCOMPARE(OperatorName, name);
        }
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from qv_pass"_s).toInt(), before);
    }

    // Per the table in eachFlagGovernsItsOwnTool, t3 is Tool94, t5 is Tool96 and t21 is Tool55;
    // t26 withheld switches off nothing, so the sorted list is exactly these three.
    void permissionsSwitchOffExactlyTheirTools()
    {
        // t3 and t21 withheld, t5 NULL (withheld too), t24..t28 grant nothing either way.
        addOperator(u"limited"_s, u"pw"_s, {{3, false}, {21, false}, {5, QVariant()}, {26, false}});
        ScriptedPrompter prompter;
        main_FRM window;
        frmLogin login(&window);
        typeLogin(login, u"limited"_s, u"pw"_s);
        QVERIFY(login.login());
        QStringList off = disabledTools(window);
        off.sort();
        QCOMPARE(off, (QStringList{u"Tool55"_s, u"Tool94"_s, u"Tool96"_s}));
    }

    // Each flag withheld alone switches off its own tool and no other; the table is the documented
    // one, written out here, so that two flags swapped in the program's table fail.
    void eachFlagGovernsItsOwnTool()
    {
        // tools[flag - 1] is the tool of that flag; for example flag 13 reads tools[12], "Tool8".
        // Only flags 1 to 23 have a tool here.
        const char *tools[] = {"Tool84",  "Tool98",  "Tool94",  "Tool95",  "Tool96", "Tool93", "Tool114", "Tool107",
                               "Tool103", "Tool101", "Tool104", "Tool105", "Tool8",  "Tool86", "Tool88",  "Tool87",
                               "Tool85",  "Tool89",  "Tool97",  "Tool54",  "Tool55", "Tool56", "Tool57"};
        // One operator per flag, named "without t" plus the number, with only that flag false.
        for (int flag = 1; flag <= 23; ++flag)
            addOperator(u"without t"_s + QString::number(flag), u"pw"_s, {{flag, false}});
        ScriptedPrompter prompter;
        for (int flag = 1; flag <= 23; ++flag) {
            // A fresh main window for each login, so tools switched off for one operator do not
            // carry into the next check.
            main_FRM window;
            frmLogin login(&window);
            typeLogin(login, u"without t"_s + QString::number(flag), u"pw"_s);
            QVERIFY(login.login());
            QCOMPARE(disabledTools(window), QStringList{QString::fromLatin1(tools[flag - 1])});
        }
    }

    // Both rows share the name "twin"; "second" is refused although a row holds it, and only the
    // first inserted row's password logs in.
    void onlyTheFirstOfTwoNamesesakesCounts()
    {
        addOperator(u"twin"_s, u"first"_s);
        addOperator(u"twin"_s, u"second"_s);
        ScriptedPrompter prompter;
        main_FRM window;
        frmLogin login(&window);
        typeLogin(login, u"twin"_s, u"second"_s);
        QVERIFY(!login.login());
        typeLogin(login, u"twin"_s, u"first"_s);
        QVERIFY(login.login());
    }

    // close() is refused and leaves the dialog shown; only Escape rejects it and hides it.
    void closeIsRefusedAndCancelEnds()
    {
        addOperator(u"clerk"_s, u"pw"_s);
        main_FRM window;
        frmLogin login(&window);
        login.show();
        QVERIFY(!login.close());
        QVERIFY(login.isVisible());
        QTest::keyClick(&login, Qt::Key_Escape);
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QVERIFY(!login.isVisible());
    }
};

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
