/*
 * Implements the shared settings-test helpers; each takes the test's own pointers by reference, so
 * a helper can create, replace or clear them and the caller sees the result. The two cleanup and
 * two openWindow overloads forward to templates in an anonymous namespace, one instantiation for
 * RecordForm windows and one for plain QWidget ones.
 */
#include "tests/settings/settingstestsupport.h"

#include "forms/recordform.h"
#include "frame/mainwindow.h"
#include "frame/workarea.h"
#include "platform/db/backgroundread.h"
#include "platform/ui/prompt.h"
#include "platform/ui/screenfonts.h"
#include "platform/ui/windowregistry.h"
#include "settings/settingswindows.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

namespace SettingsTestSupport {

void initTestCase(Windows windows)
{
    QLocale::setDefault(QLocale::c());
    ScreenFonts::applyApplicationFont();
    Prompt::setApplicationTitle(u"Corvane"_s);
    if (windows == Windows::Registered)
        registerSettingsWindows();
}

void init(std::unique_ptr<ScriptedPrompter> &prompter)
{
    WorkArea::setCurrent(WorkArea {});
    prompter = std::make_unique<ScriptedPrompter>();
}

namespace {

template<typename Window>
void closeAll(
    QPointer<Window> &window, std::unique_ptr<ScriptedPrompter> &prompter, std::unique_ptr<TestDatabase> &db)
{
    // window is a QPointer, so if the window already destroyed itself it is null here and the
    // delete does nothing.
    delete window;
    prompter.reset();
    db.reset();
}

template<typename Window>
void show(QPointer<Window> &window, const QString &name)
{
    // qobject_cast yields null when the registry shows nothing or a window of another class, which
    // fails the QVERIFY; waitForAll then lets reads the new window started in the background
    // finish before the test inspects it.
    window = qobject_cast<Window *>(WindowRegistry::instance().show(name));
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    BackgroundRead::waitForAll();
}

} // namespace

void cleanup(QPointer<RecordForm> &window, std::unique_ptr<ScriptedPrompter> &prompter,
    std::unique_ptr<TestDatabase> &db)
{
    closeAll(window, prompter, db);
}

void cleanup(QPointer<QWidget> &window, std::unique_ptr<ScriptedPrompter> &prompter,
    std::unique_ptr<TestDatabase> &db)
{
    closeAll(window, prompter, db);
}

void openDatabase(std::unique_ptr<TestDatabase> &db)
{
    // The backend comes from the global data row the test's initTestCase_data adds, so each test
    // runs once per backend.
    QFETCH_GLOBAL(TestDatabase::Backend, backend);
    db = std::make_unique<TestDatabase>(backend);
    QVERIFY2(db->isValid(), qPrintable(db->error()));
    db->makeShared();
}

void openWindow(QPointer<RecordForm> &window, const QString &name)
{
    show(window, name);
}

void openWindow(QPointer<QWidget> &window, const QString &name)
{
    show(window, name);
}

void openThroughTool(std::unique_ptr<TestDatabase> &db, QPointer<QWidget> &window, const QString &tool,
    const QString &name)
{
    openDatabase(db);
    // main_FRM lives only for this call; the checks run while it still exists.
    main_FRM mainWindow;
    mainWindow.dispatch(tool);
    window = WindowRegistry::instance().existing(name);
    QVERIFY(window);
    QVERIFY(window->isVisible());
}

} // namespace SettingsTestSupport
