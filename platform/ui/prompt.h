#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

// The one place that talks to the operator in boxes: message boxes, input boxes, file and folder
// dialogs, and the warning beep. Production shows Qt dialogs; tests install a PromptResponder that
// answers from a script and records what was asked.
//
// A production dialog belongs to the window that asks: the active modal dialog, else the active
// window (the one the operator just clicked in), else the fallback set with setDialogParent().
// The window manager keeps a dialog above its owner and returns to that owner when it closes.
// Every box runs as a ModalLoop: a window asked to close while it is up closes after it.
//
// Message styles are the classic message-box style numbers the windows use:
//   0 plain OK, 16 critical OK, 20 critical Yes/No, 36 question Yes/No, 48 exclamation OK,
//   64 information OK, 68 information Yes/No. Other combinations of the button bits (0 OK,
//   1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel) and icon bits (16, 32, 48, 64) work too.

enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

struct PromptRequest
{
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Beep };

    Kind kind = Kind::Message;
    QString text;          // message or input prompt
    QString title;         // window title
    int style = 0;         // message style (Message only)
    QString defaultText;   // input box default, or the starting folder / file of a file dialog
    QString filter;        // file dialogs: filters separated by ";;"
    QString selectedFilter;
    bool masked = false;   // input box shows "*" for each character (passwords)
};

struct PromptReply
{
    PromptAnswer answer = PromptAnswer::Ok; // Message: the button; Input and dialogs: Ok or Cancel
    QString text;                           // Input: typed text; dialogs: the chosen path
};

class PromptResponder
{
public:
    virtual ~PromptResponder() = default;
    virtual PromptReply respond(const PromptRequest &request) = 0;
};

class Prompt
{
public:
    // Shows a message box; returns the button chosen.
    static PromptAnswer message(const QString &text, int style = 0, const QString &title = QString());
    // Shorthand for a Yes/No question; true on Yes.
    static bool ask(const QString &text, int style, const QString &title);
    // Input box. Returns the typed text; on Cancel returns an empty string and sets *cancelled.
    static QString input(const QString &promptText, const QString &title, const QString &defaultText = {},
                         bool *cancelled = nullptr);
    // Input box for a password: typed characters are not shown.
    static QString password(const QString &promptText, const QString &title, bool *cancelled = nullptr);
    // Open-file dialog. Returns the chosen file, or an empty string when cancelled.
    // filter: "Name (*.a *.b);;Other (*.c)"; selectedFilter: one of them, preselected.
    static QString openFile(const QString &title, const QString &filter, const QString &selectedFilter = {},
                            const QString &startDir = {});
    // Save-file dialog. Returns the chosen file, or an empty string when cancelled.
    static QString saveFile(const QString &title, const QString &filter, const QString &startPath = {});
    // Folder dialog. Returns the chosen folder, or an empty string when cancelled.
    static QString folder(const QString &title, const QString &startDir = {});
    // The warning beep.
    static void beep();

    // Title used when a caller passes none ("系统提示").
    static QString defaultTitle();
    // The application's title for plain error boxes.
    static void setApplicationTitle(const QString &title);
    static QString applicationTitle();

    // The owner of the production dialogs when no window of the program is active (the main
    // window, once it is up); not owned. A window that is active always owns the dialogs it asks.
    static void setDialogParent(QWidget *parent);
    // The owner a production dialog raised now would get, or nullptr for none.
    static QWidget *dialogOwner();

    // Called with every message box and input box of the production path when it is built,
    // just before it runs modally: its parent, texts and buttons can be read there, and a queued
    // call can answer it. For tests of what the operator is shown; an empty function removes it.
    using DialogObserver = std::function<void(QDialog *dialog)>;
    static void setDialogObserver(DialogObserver observer);

    // Installs a responder (not owned); nullptr restores the production dialogs.
    static void setResponder(PromptResponder *responder);
    static PromptResponder *responder();

private:
    static PromptReply dispatch(const PromptRequest &request);
};
