/*
 * Hashes the queued pieces on a thread started at construction. add and run share one
 * mutex-guarded queue, and a single condition variable wakes both sides on each change. result
 * marks the end, joins the thread and returns the digest, as the destructor also does.
 */
#include "backup/streaminghash.h"

#include "backup/sha256.h"

namespace {
// How far the hashing may fall behind the writing before the writer waits.
constexpr qint64 MaxPending = 32 << 20;
}

StreamingHash::StreamingHash()
    : m_thread([this] { run(); })
{
}

StreamingHash::~StreamingHash()
{
    result();
}

void StreamingHash::add(QByteArray bytes)
{
    if (bytes.isEmpty())
        return;
    std::unique_lock lock(m_mutex);
    // A piece is let in whenever less than 32 MiB is waiting, so the queue can pass the limit by
    // one piece.
    m_changed.wait(lock, [this] { return m_pendingBytes < MaxPending; });
    m_size += bytes.size();
    m_pendingBytes += bytes.size();
    m_pending.push_back(std::move(bytes));
    m_changed.notify_all();
}

QByteArray StreamingHash::result()
{
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

void StreamingHash::run()
{
    Sha256 hash;
    for (;;) {
        QByteArray bytes;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_pending.empty() || m_done; });
            // Stops only once done and drained, so every piece added before result is hashed.
            if (m_pending.empty())
                break;
            bytes = std::move(m_pending.front());
            m_pending.pop_front();
        }
        hash.add(bytes);
        {
            const std::lock_guard lock(m_mutex);
            m_pendingBytes -= bytes.size();
            m_changed.notify_all();
        }
    }
    m_result = hash.result();
}
