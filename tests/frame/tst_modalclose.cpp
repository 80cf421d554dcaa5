#include "forms/queryform.h"
#include "forms/recordform.h"
#include "frame/mainwindow.h"
#include "platform/db/backgroundread.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"
#include "platform/ui/windowregistry.h"
#include "tests/frame/everywindow.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The button an operator closes the window with (返回, 退出, or the dialog's own).
QString returnButton(const QString &name, QWidget *window)
{
    static const QHash<QString, QString> others { { u"CY_HXD_Djb"_s, u"Cmdreturn(0)"_s },
        { u"YY_spZl_CXTjB"_s, u"CmdEXIT"_s }, { u"frmAbout"_s, u"cmdOK"_s },
        { u"frmODBCLogon"_s, u"cmdCancel"_s } };
    if (others.contains(name))
        return others.value(name);
    if (qobject_cast<RecordForm *>(window))
        return u"Cmdreturn"_s;
    if (qobject_cast<QueryForm *>(window))
        return u"CmdEXIT"_s;
    return {};
}

// Runs a modal dialog over window as its own code does: a print's preview (the preview belongs to
// the window), or a message box of the prompt layer's production path (asked while the window is
// active, so that it belongs to it). inside runs once the dialog is up, in its loop; the dialog is
// then closed.
void runDialog(const QString &modal, QWidget *window, const std::function<void(QWidget *dialog)> &inside)
{
    if (modal == u"preview") {
        const std::optional<ReportDocument> shown = ReportCapture::shown(
            [window] { ShowReport({ .layout = u"Sys_SjkSjJl_Rpt"_s, .labels = {}, .parent = window }); },
            [&inside](ReportWindow *preview) { inside(preview); });
        QVERIFY(shown);
        return;
    }
    PromptResponder *scripted = Prompt::responder();
    Prompt::setResponder(nullptr);
    bool raised = false;
    Prompt::setDialogObserver([&](QDialog *dialog) {
        if (raised)
            return;
        raised = true;
        // What is asked while the box is up is answered from the script.
        Prompt::setResponder(scripted);
        QCOMPARE(dialog->parentWidget(), window);
        QTimer::singleShot(0, dialog, [dialog, &inside] {
            const QPointer<QDialog> box(dialog);
            inside(dialog);
            if (box)
                box->reject();
        });
    });
    Prompt::message(u"所有名称不能为空"_s, 48, Prompt::defaultTitle());
    Prompt::setDialogObserver({});
    Prompt::setResponder(scripted);
    QVERIFY(raised);
}

} // namespace

// Every window the program opens, asked to close while a modal dialog runs over it (a print's
// preview or a message box): by its return button pressed through the accessibility bus, as a
// screen reader or test tool does, or by a close from outside. It stays, whole and shown, while
// the dialog runs, and closes once the dialog has. The main window's exit waits the same way.
class tst_ModalClose : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;

    // The windows only need a database to open on; what is tested here touches none.
    void openDatabase()
    {
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        m_db->makeShared();
    }

private Q_SLOTS:
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        EveryWindow::registerAll();
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup()
    {
        BackgroundRead::waitForAll();
        WindowRegistry::instance().closeAll();
        QTest::qWait(0);
        m_prompter.reset();
        m_db.reset();
    }

    void windowClosesAfterItsDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("modal");
        QTest::addColumn<QString>("how");
        QStringList names = WindowRegistry::instance().names();
        names.sort();
        names.removeAll(u"frmSplash"_s);
        for (const QString &name : std::as_const(names)) {
            for (const QString &modal : { u"preview"_s, u"message"_s }) {
                for (const QString &how : { u"return"_s, u"close"_s })
                    QTest::newRow(qPrintable(u"%1, %2, %3"_s.arg(name, modal, how))) << name << modal << how;
            }
        }
    }
    void windowClosesAfterItsDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, modal);
        QFETCH(QString, how);
        openDatabase();
        QPointer<QWidget> window;
        SettingsTestSupport::openWindow(window, name);
        QVERIFY(window);
        const QString button = how == u"return" ? returnButton(name, window) : QString();
        QVERIFY2(how != u"return" || !button.isEmpty(), qPrintable(u"no return button known for "_s + name));
        bool stayed = false;
        runDialog(modal, window, [&](QWidget *dialog) {
            const QPointer<QWidget> running(dialog);
            if (how == u"return")
                QVERIFY(WindowDriver::press(window, button));
            else
                window->close();
            QTest::qWait(20);
            stayed = window && window->isVisible() && running && running->isVisible();
        });
        QVERIFY(stayed);
        QTRY_VERIFY(window.isNull());
        QVERIFY(!WindowRegistry::instance().existing(name));
    }

    // While a window's dialog runs the main window's exit tools and its close ask nothing and end
    // nothing; once the dialog has closed the exit question comes, and Yes ends the program with the
    // window as it was (the exit does not close the windows).
    void mainWindowExitWaitsForTheDialog_data()
    {
        QTest::addColumn<QString>("tool"); // empty: the main window's close
        QTest::addColumn<QString>("modal");
        QTest::newRow("Tool129 (退出系统), preview") << u"Tool129"_s << u"preview"_s;
        QTest::newRow("Tool7 (退出系统), message") << u"Tool7"_s << u"message"_s;
        QTest::newRow("main window closed, preview") << QString() << u"preview"_s;
        QTest::newRow("main window closed, message") << QString() << u"message"_s;
    }
    void mainWindowExitWaitsForTheDialog()
    {
        QFETCH(QString, tool);
        QFETCH(QString, modal);
        openDatabase();
        main_FRM mainWindow;
        int exits = 0;
        mainWindow.setExitHandler([&exits] { ++exits; });
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
        QPointer<QWidget> window;
        SettingsTestSupport::openWindow(window, u"YY_DZ_MXB"_s);
        QVERIFY(window);
        m_prompter->answer(PromptAnswer::Yes);
        bool waited = false;
        runDialog(modal, window, [&](QWidget *dialog) {
            const QPointer<QWidget> running(dialog);
            if (tool.isEmpty())
                mainWindow.close();
            else
                mainWindow.dispatch(tool);
            QTest::qWait(20);
            waited = exits == 0 && m_prompter->requests().isEmpty() && mainWindow.isVisible() && window
                && window->isVisible() && running && running->isVisible();
        });
        QVERIFY(waited);
        QTRY_COMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->lastMessage(), u"是否真的退出系统？"_s);
        if (tool.isEmpty())
            QTRY_VERIFY(!mainWindow.isVisible());
        else
            QTRY_COMPARE(exits, 1);
        QVERIFY(window && window->isVisible());
    }
};

QTEST_MAIN(tst_ModalClose)
#include "tst_modalclose.moc"
