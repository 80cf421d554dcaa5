/*
 * Stands in for the prompt layer. Construction installs the object as the responder and the
 * destructor restores the previous one, so instances nest and must end in reverse order. Queued
 * replies go out first in, first out to every non-beep request whatever its kind, and each request
 * is logged for the query methods.
 */
#include "tests/support/scriptedprompter.h"

ScriptedPrompter::ScriptedPrompter()
    : m_previous(Prompt::responder())
{
    Prompt::setResponder(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    Prompt::setResponder(m_previous);
}

void ScriptedPrompter::answer(PromptAnswer answer)
{
    m_script.append({answer, {}});
}

void ScriptedPrompter::answerInput(const QString &text)
{
    m_script.append({PromptAnswer::Ok, text});
}

void ScriptedPrompter::answerPath(const QString &path)
{
    m_script.append({PromptAnswer::Ok, path});
}

void ScriptedPrompter::cancelNext()
{
    m_script.append({PromptAnswer::Cancel, {}});
}

PromptReply ScriptedPrompter::respond(const PromptRequest &request)
{
    m_requests.append(request);
    // Beeps are logged but never consume a scripted reply.
    if (request.kind == PromptRequest::Kind::Beep)
        return {};
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    PromptReply reply;
    if (request.kind == PromptRequest::Kind::Message) {
        // The low three bits of style pick the button set: sets 3 and 4 default to No, and any
        // other set defaults to OK.
        const int buttons = request.style & 0x7;
        reply.answer = (buttons == 3 || buttons == 4) ? PromptAnswer::No : PromptAnswer::Ok;
    } else {
        reply.answer = PromptAnswer::Cancel;
    }
    return reply;
}

QList<PromptRequest> ScriptedPrompter::messages() const
{
    QList<PromptRequest> result;
    for (const PromptRequest &r : m_requests) {
        if (r.kind == PromptRequest::Kind::Message)
            result.append(r);
    }
    return result;
}

int ScriptedPrompter::beeps() const
{
    int n = 0;
    for (const PromptRequest &r : m_requests)
        n += r.kind == PromptRequest::Kind::Beep ? 1 : 0;
    return n;
}

QString ScriptedPrompter::lastMessage() const
{
    const QList<PromptRequest> all = messages();
    return all.isEmpty() ? QString() : all.last().text;
}

const PromptRequest *ScriptedPrompter::last() const
{
    return m_requests.isEmpty() ? nullptr : &m_requests.last();
}

void ScriptedPrompter::clear()
{
    m_script.clear();
    m_requests.clear();
}
