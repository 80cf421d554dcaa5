#pragma once

#include "platform/ui/prompt.h"

#include <QList>

// Answers the prompt layer from a script while installed, and records every request.
// Unscripted messages are answered with their default button (OK, or No for Yes/No boxes);
// unscripted input boxes and dialogs are cancelled.
class ScriptedPrompter : public PromptResponder
{
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void answer(PromptAnswer answer);                  // next message box
    void answerInput(const QString &text);             // next input box (OK with this text)
    void answerPath(const QString &path);              // next file or folder dialog
    void cancelNext();                                 // next input box or dialog is cancelled

    PromptReply respond(const PromptRequest &request) override;

    const QList<PromptRequest> &requests() const { return m_requests; }
    QList<PromptRequest> messages() const;             // message boxes only
    int beeps() const;
    QString lastMessage() const;
    const PromptRequest *last() const;
    int pending() const { return int(m_script.size()); }
    void clear();

private:
    QList<PromptReply> m_script;
    QList<PromptRequest> m_requests;
    PromptResponder *m_previous = nullptr;
};
