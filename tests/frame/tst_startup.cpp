/*
 * Tests the program's start path: each test points the program at an empty temporary folder,
 * scripts the prompts with ScriptedPrompter, and calls Startup::Main, which returns the main
 * window or null when the start ends. Dialogs that Main shows are driven by whenModal, which is
 * armed before Main is called and acts once the dialog is up. cleanup closes the shared connection
 * after every test so the next one starts on its own folder's database. The last test drives the
 * settings dialog directly, without Main.
 */
#include "frame/appglobals.h"
#include "frame/mainwindow.h"
#include "frame/serversettingsdialog.h"
#include "frame/startup.h"
#include "platform/db/connectionsettings.h"
#include "platform/db/sql.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testdatabase.h"
#include "tests/support/windowdriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class tst_Startup : public QObject
{
    Q_OBJECT

private:
    // Runs what a modal dialog needs once it is up.
    static void whenModal(std::function<void(QWidget *)> action)
    {
        // The timer has no parent and deletes itself with deleteLater after acting; until a modal
        // widget is active it keeps checking every 20 ms.
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // Stopped before the action runs, so a tick that arrives while the action types
                // into or clicks the dialog cannot run it a second time.
                timer->stop();
                timer->deleteLater();
                action(modal);
            }
        });
        timer->start();
    }

    // Used after a failed start to confirm that no main window was left behind among the top-level
    // widgets.
    static bool anyMainWindow()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.cbegin(), windows.cend(),
                           [](QWidget *w) { return qobject_cast<main_FRM *>(w) != nullptr; });
    }

private Q_SLOTS:
    // A zero pause keeps Main from waiting on the splash in every test.
    void initTestCase() { Startup::setSplashPause(0); }
    void cleanup()
    {
        // Closing the shared connection here means a later test's start cannot reuse the database
        // from an earlier test's folder.
        Database db = Database::shared();
        db.close();
    }

    void freshMachineStartsOnTheEmbeddedDatabase()
    {
        QTemporaryDir folder;
        setProgramFolder(folder.path());
        ScriptedPrompter prompter;
        // The scripted answers are consumed in order: the Ok, then the operator name and the
        // password entered twice.
        prompter.answer(PromptAnswer::Ok);
        prompter.answerInput(u"boss"_s);
        prompter.answerInput(u"pw"_s);
        prompter.answerInput(u"pw"_s);
        main_FRM *window = Startup::Main();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // With no settings file, the start creates the embedded database in the program folder and
        // installs its schema, which is why sys_gsmc exists.
        QVERIFY(QFileInfo::exists(folder.filePath(u"corvane.db"_s)));
        QCOMPARE(DbConnectionString,
                 u"Provider=SQLOLEDB.1;Persist Security Info=True;password=;User ID=;Initial Catalog=;Data Source="_s);
        QCOMPARE(OperatorName, u"boss"_s);
        QCOMPARE(CompanyName, QString());
        QVERIFY(Database::shared().sql().tables().contains(u"sys_gsmc"_s, Qt::CaseInsensitive));
        // A no-op exit handler is set before the delete, so destroying the window does not run the
        // program's exit path.
        window->setExitHandler([] {});
        delete window;
    }

    void companyNameComesFromTheFirstCompany()
    {
        QTemporaryDir folder;
        setProgramFolder(folder.path());
        {
            // The database is prepared inside a block, and both handles are closed before Main so
            // that Main opens the file itself.
            Database db = Database::openSqlite(folder.filePath(u"corvane.db"_s));
            Database::setShared(db);
            QVERIFY(Startup::OpenDatabase());
            QVERIFY(Sql::execute(Database::shared(), u"insert into sys_gsmc (gsmc) values ('First Co'), ('Second Co')"_s));
            // With a user row present, the start shows a login dialog, and pressing Escape cancels
            // it.
            QVERIFY(Sql::execute(Database::shared(), u"insert into qv_pass (name, pass) values ('x', null)"_s));
            Database::shared().close();
            db.close();
        }
        ScriptedPrompter prompter;
        whenModal([](QWidget *login) { QTest::keyClick(login, Qt::Key_Escape); });
        QVERIFY(!Startup::Main()); // the login was cancelled: the program ends
        // Two companies are inserted, and the name is taken from the first row, not the second.
        QCOMPARE(CompanyName, u"First Co"_s);
    }

    void unreachableServerShowsTheSettingsDialogAndEnds()
    {
        QTemporaryDir folder;
        setProgramFolder(folder.path());
        // The fields are server, database, user and password; port 1 on the loopback address gives
        // a server that cannot be reached.
        QVERIFY(SettingsFile::write(SettingsFile::pathIn(folder.path()),
                                    {u"127.0.0.1:1"_s, u"trade"_s, u"sa"_s, u"secret"_s}));
        ScriptedPrompter prompter;
        QString dialogServer;
        bool masked = false;
        whenModal([&](QWidget *dialog) {
            dialogServer = WindowDriver::text(dialog, u"txtServer"_s);
            masked = WindowDriver::get<QLineEdit>(dialog, u"txtPWD"_s)->echoMode() == QLineEdit::Password;
            WindowDriver::click(dialog, u"cmdCancel"_s);
        });
        QVERIFY(!Startup::Main());
        QCOMPARE(prompter.messages().size(), 1);
        QCOMPARE(prompter.lastMessage(), u"服务器设置有问题,点确认,设置."_s);
        // The message is shown once, before the dialog, and its style is checked.
        QCOMPARE(prompter.messages().first().style, 48);
        QCOMPARE(dialogServer, u"127.0.0.1:1"_s);
        QVERIFY(masked);
        QVERIFY(!Database::shared().isValid());
        QVERIFY(!anyMainWindow());
    }

    // Settings that cannot be used are a settings problem: the message and the dialog, never a
    // start on a new, empty local database.
    void unusableSettingsShowTheSettingsDialog_data()
    {
        // A file of "-" writes settings that hold only a database name, "/" puts a folder where
        // the settings file goes, and any other value is written as the file's raw bytes.
        QTest::addColumn<QByteArray>("settingsFile");
        QTest::addColumn<QString>("database");
        QTest::newRow("zero-length settings file") << QByteArray("") << QString();
        QTest::newRow("settings file not a database") << QByteArray("garbage, not sqlite") << QString();
        QTest::newRow("settings file is a folder") << QByteArray("/") << QString();
        QTest::newRow("mistyped embedded name") << QByteArray("-") << u"tarde"_s;
        QTest::newRow("name outside the folder") << QByteArray("-") << u"../trade"_s;
    }

    void unusableSettingsShowTheSettingsDialog()
    {
        QFETCH(QByteArray, settingsFile);
        QFETCH(QString, database);
        QTemporaryDir folder;
        setProgramFolder(folder.path());
        const QString path = SettingsFile::pathIn(folder.path());
        if (settingsFile == "-") {
            QVERIFY(SettingsFile::write(path, {QString(), database, QString(), QString()}));
        } else if (settingsFile == "/") {
            QVERIFY(QDir(folder.path()).mkdir(SettingsFile::fileName()));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(settingsFile);
        }
        ScriptedPrompter prompter;
        bool dialogShown = false;
        whenModal([&](QWidget *dialog) {
            dialogShown = dialog->objectName() == u"frmODBCLogon";
            WindowDriver::click(dialog, u"cmdCancel"_s);
        });
        QVERIFY(!Startup::Main());
        QVERIFY(dialogShown);
        QCOMPARE(prompter.messages().size(), 1);
        QCOMPARE(prompter.lastMessage(), u"服务器设置有问题,点确认,设置."_s);
        QVERIFY(!Database::shared().isValid());
        QVERIFY(!anyMainWindow());
        // A failed start must not leave any .db file behind in the folder.
        const QStringList databases = QDir(folder.path()).entryList({u"*.db"_s}, QDir::Files);
        QVERIFY2(databases.isEmpty(), qPrintable(databases.join(u' ')));
    }

    void settingsDialogTestsWithoutSavingAndSavesWithoutTesting()
    {
        QTemporaryDir folder;
        setProgramFolder(folder.path());
        ScriptedPrompter prompter;
        // The dialog is built directly, so no start has opened a database.
        frmODBCLogon dialog;
        QCOMPARE(WindowDriver::text(&dialog, u"txtServer"_s), QString()); // no file: a new, empty record
        // An empty server means the embedded database; a test never creates it.
        QVERIFY(!dialog.testConnection());
        QCOMPARE(prompter.lastMessage(), u"服务器设置有问题，请重新核对。"_s);
        QVERIFY(!QFileInfo::exists(folder.filePath(u"corvane.db"_s)));
        // Opening with empty settings creates the embedded file, and after that the same test
        // succeeds.
        Database::open({}, folder.path()).close(); // the program's first start creates it
        QVERIFY(dialog.testConnection());
        QCOMPARE(prompter.lastMessage(), u"连接成功 ！"_s);
        QCOMPARE(prompter.messages().last().style, 64);
        // A mistyped name is a failure, and leaves no file behind.
        WindowDriver::type(&dialog, u"txtDatabase"_s, u"corvnae"_s);
        QVERIFY(!dialog.testConnection());
        QVERIFY(!QFileInfo::exists(folder.filePath(u"corvnae.db"_s)));
        // Clearing the name sends the dialog back to the embedded database.
        WindowDriver::type(&dialog, u"txtDatabase"_s, QString());
        // Testing the connection never writes the settings file and never replaces the shared
        // connection.
        QVERIFY(!QFileInfo::exists(SettingsFile::pathIn(folder.path())));
        QVERIFY(!Database::shared().isValid()); // the test never replaces the program's connection

        WindowDriver::type(&dialog, u"txtServer"_s, u"127.0.0.1:1"_s);
        WindowDriver::type(&dialog, u"txtPWD"_s, u" pw "_s);
        QVERIFY(!dialog.testConnection());
        QCOMPARE(prompter.lastMessage(), u"服务器设置有问题，请重新核对。"_s);
        // OK saves the settings without testing them, so even the unreachable server is stored.
        QVERIFY(WindowDriver::click(&dialog, u"cmdok"_s));
        const ConnectionSettings saved = SettingsFile::read(SettingsFile::pathIn(folder.path()));
        QCOMPARE(saved.dataSource, u"127.0.0.1:1"_s);
        QCOMPARE(saved.password, u"pw"_s); // stored as typed, read back trimmed
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
