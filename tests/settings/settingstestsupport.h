#pragma once

#include "tests/support/scriptedprompter.h"
#include "tests/support/testdatabase.h"

#include <QPointer>
#include <QString>

#include <memory>

class QWidget;
class RecordForm;

// The set-up the settings window tests share. Each test class keeps its own database, prompter
// and window and hands them in; a failed check fails the running test and returns early, as a
// QVERIFY in the test's own helper would.
namespace SettingsTestSupport {

enum class Windows { Unregistered, Registered };

// For initTestCase: the C locale, the program's font, the application's title on prompts and, with
// Registered, the settings windows the main window opens by name.
void initTestCase(Windows windows = Windows::Registered);

// For init: an empty work area and a fresh prompter, so that nothing a former test scripted or
// placed is left.
void init(std::unique_ptr<ScriptedPrompter> &prompter);

// For cleanup: the window goes first, while the prompter and the database it uses are still there.
void cleanup(QPointer<RecordForm> &window, std::unique_ptr<ScriptedPrompter> &prompter,
    std::unique_ptr<TestDatabase> &db);
// The same for a window that is no record window (the query windows).
void cleanup(QPointer<QWidget> &window, std::unique_ptr<ScriptedPrompter> &prompter,
    std::unique_ptr<TestDatabase> &db);

// A fresh database of the running backend row, made the shared connection.
void openDatabase(std::unique_ptr<TestDatabase> &db);

// Shows the window registered under name, as the main window opens it, and waits until it is
// active.
void openWindow(QPointer<RecordForm> &window, const QString &name);
void openWindow(QPointer<QWidget> &window, const QString &name);

// On a fresh database of the running backend, dispatches tool as the main window does and checks
// that it shows the window registered under name, handed back in window.
void openThroughTool(std::unique_ptr<TestDatabase> &db, QPointer<QWidget> &window, const QString &tool,
    const QString &name);

} // namespace SettingsTestSupport
