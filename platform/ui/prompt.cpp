/*
 * Routes every operator dialog through dispatch(), which marks a modal loop for as long as the
 * request runs and hands the request either to an installed responder or to a Qt dialog. The
 * public functions fill in a PromptRequest and reduce the reply to a plain return value. Message
 * and input boxes are heap dialogs run by runModal(), which shows them to the observer and deletes
 * them afterwards. File and folder dialogs use QFileDialog's static functions instead. The
 * responder, fallback parent, application title and observer are file-wide state shared by every
 * call.
 */
#include "platform/ui/prompt.h"

#include "platform/ui/modalloop.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// This pointer is not owned. While it is set, no Qt dialog is built for any request.
PromptResponder *s_responder = nullptr;
// A QPointer, so a fallback window that has been destroyed reads as nullptr rather than dangling.
QPointer<QWidget> s_parent;
QString s_applicationTitle = u"Corvane"_s;
// Empty by default, in which case the call in runModal() is skipped.
Prompt::DialogObserver s_observer;

// Runs a dialog built on the heap modally and deletes it; its owner may close (and delete it)
// while it is up, which counts as rejected.
int runModal(QDialog *dialog)
{
    // The guard notices when the owner deletes the dialog during exec().
    const QPointer<QDialog> guard(dialog);
    if (s_observer)
        s_observer(dialog);
    const int result = dialog->exec();
    // When the owner has already deleted the dialog, the guard is null and this delete does
    // nothing.
    delete guard.data();
    return result;
}

PromptReply showMessage(const PromptRequest &request)
{
    auto *box = new QMessageBox(Prompt::dialogOwner());
    box->setWindowTitle(request.title);
    box->setText(request.text);
    // The style holds icon bits and button bits. For example, 36 & 0x70 is 32, a question icon,
    // and 36 & 0x7 is 4, Yes/No. Likewise, 68 gives an information icon with Yes/No.
    switch (request.style & 0x70) {
    case 16: box->setIcon(QMessageBox::Critical); break;
    case 32: box->setIcon(QMessageBox::Question); break;
    case 48: box->setIcon(QMessageBox::Warning); break;
    case 64: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    // Button values 2, 6 and 7 are not listed, so they fall back to a single OK.
    switch (request.style & 0x7) {
    case 1: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case 3: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case 4: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case 5: box->setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    default: box->setStandardButtons(QMessageBox::Ok); break;
    }
    PromptReply reply;
    // Any result not matched here, including OK, comes back as PromptAnswer::Ok.
    switch (runModal(box)) {
    case QMessageBox::Yes: reply.answer = PromptAnswer::Yes; break;
    case QMessageBox::No: reply.answer = PromptAnswer::No; break;
    case QMessageBox::Cancel: reply.answer = PromptAnswer::Cancel; break;
    case QMessageBox::Retry: reply.answer = PromptAnswer::Retry; break;
    default: reply.answer = PromptAnswer::Ok; break;
    }
    return reply;
}

PromptReply showDialog(const PromptRequest &request)
{
    PromptReply reply;
    QString chosen;
    // ok starts true, so a beep replies Ok with empty text.
    bool ok = true;
    switch (request.kind) {
    case PromptRequest::Kind::Message:
        return showMessage(request);
    case PromptRequest::Kind::Input: {
        auto *dialog = new QInputDialog(Prompt::dialogOwner());
        dialog->setWindowTitle(request.title);
        dialog->setLabelText(request.text);
        dialog->setInputMode(QInputDialog::TextInput);
        dialog->setTextEchoMode(request.masked ? QLineEdit::Password : QLineEdit::Normal);
        dialog->setTextValue(request.defaultText);
        // The text is taken when OK accepts it, before the dialog goes; a dialog that went with
        // its owner reads as cancelled.
        QObject::connect(dialog, &QInputDialog::textValueSelected, dialog,
            [&chosen](const QString &text) { chosen = text; });
        // The result is Accepted only when OK was pressed and the dialog was still alive.
        ok = runModal(dialog) == QDialog::Accepted;
        break;
    }
    case PromptRequest::Kind::OpenFile: {
        QString selected = request.selectedFilter;
        chosen = QFileDialog::getOpenFileName(
            Prompt::dialogOwner(), request.title, request.defaultText, request.filter, &selected);
        // The static file dialogs signal a cancel with an empty path.
        ok = !chosen.isEmpty();
        break;
    }
    case PromptRequest::Kind::SaveFile:
        chosen = QFileDialog::getSaveFileName(
            Prompt::dialogOwner(), request.title, request.defaultText, request.filter);
        ok = !chosen.isEmpty();
        break;
    case PromptRequest::Kind::Folder:
        chosen = QFileDialog::getExistingDirectory(Prompt::dialogOwner(), request.title, request.defaultText);
        ok = !chosen.isEmpty();
        break;
    case PromptRequest::Kind::Beep:
        QApplication::beep();
        break;
    }
    reply.answer = ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
    // A cancelled reply never carries text.
    reply.text = ok ? chosen : QString();
    return reply;
}

} // namespace

PromptReply Prompt::dispatch(const PromptRequest &request)
{
    // The asking code waits for the answer, and its window with it: a box is a modal loop, whoever
    // answers it.
    const ModalLoop loop;
    // A responder bypasses both the observer and the Qt dialogs.
    if (s_responder)
        return s_responder->respond(request);
    return showDialog(request);
}

PromptAnswer Prompt::message(const QString &text, int style, const QString &title)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Message;
    request.text = text;
    request.style = style;
    // Messages fall back to defaultTitle(), whereas input boxes fall back to applicationTitle().
    request.title = title.isEmpty() ? defaultTitle() : title;
    return dispatch(request).answer;
}

bool Prompt::ask(const QString &text, int style, const QString &title)
{
    // Only Yes gives true. No, Cancel, and any style without a Yes button all give false.
    return message(text, style, title) == PromptAnswer::Yes;
}

QString Prompt::input(const QString &promptText, const QString &title, const QString &defaultText, bool *cancelled)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Input;
    request.text = promptText;
    request.title = title.isEmpty() ? applicationTitle() : title;
    request.defaultText = defaultText;
    const PromptReply reply = dispatch(request);
    // Any answer other than Ok, including a responder's Yes or Retry, counts as cancelled and
    // clears the text.
    const bool wasCancelled = reply.answer != PromptAnswer::Ok;
    if (cancelled)
        *cancelled = wasCancelled;
    return wasCancelled ? QString() : reply.text;
}

QString Prompt::password(const QString &promptText, const QString &title, bool *cancelled)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Input;
    request.text = promptText;
    request.title = title.isEmpty() ? applicationTitle() : title;
    // showDialog() turns this into password echo mode.
    request.masked = true;
    const PromptReply reply = dispatch(request);
    const bool wasCancelled = reply.answer != PromptAnswer::Ok;
    if (cancelled)
        *cancelled = wasCancelled;
    return wasCancelled ? QString() : reply.text;
}

QString Prompt::openFile(const QString &title, const QString &filter, const QString &selectedFilter,
                         const QString &startDir)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::OpenFile;
    request.title = title;
    request.filter = filter;
    request.selectedFilter = selectedFilter;
    // defaultText carries the starting folder for the file and folder dialogs.
    request.defaultText = startDir;
    const PromptReply reply = dispatch(request);
    return reply.answer == PromptAnswer::Ok ? reply.text : QString();
}

QString Prompt::saveFile(const QString &title, const QString &filter, const QString &startPath)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::SaveFile;
    request.title = title;
    request.filter = filter;
    request.defaultText = startPath;
    const PromptReply reply = dispatch(request);
    return reply.answer == PromptAnswer::Ok ? reply.text : QString();
}

QString Prompt::folder(const QString &title, const QString &startDir)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Folder;
    request.title = title;
    request.defaultText = startDir;
    const PromptReply reply = dispatch(request);
    return reply.answer == PromptAnswer::Ok ? reply.text : QString();
}

void Prompt::beep()
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Beep;
    // The reply is discarded; a responder still sees the beep request.
    dispatch(request);
}

QString Prompt::defaultTitle()
{
    return u"系统提示"_s;
}

void Prompt::setApplicationTitle(const QString &title)
{
    s_applicationTitle = title;
}

QString Prompt::applicationTitle()
{
    return s_applicationTitle;
}

void Prompt::setDialogParent(QWidget *parent)
{
    // Because s_parent is a QPointer, it clears itself if this window is destroyed.
    s_parent = parent;
}

QWidget *Prompt::dialogOwner()
{
    // The asking window is the one the operator is working in: a modal dialog while one is up,
    // otherwise the active window. The fallback only serves when the program has no active window
    // (at start, or while another program has the focus).
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // This may be nullptr, in which case the dialog has no owner.
    return s_parent;
}

void Prompt::setDialogObserver(DialogObserver observer)
{
    // Moving in an empty function turns the observer off.
    s_observer = std::move(observer);
}

void Prompt::setResponder(PromptResponder *responder)
{
    // The responder is not owned, so it must outlive every dispatch() made while it is set.
    s_responder = responder;
}

PromptResponder *Prompt::responder()
{
    return s_responder;
}
