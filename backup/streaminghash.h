#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The SHA-256 of a file's bytes, taken while the file is written: the writer hands over each
// piece in file order and goes on writing while a thread of its own hashes, so that a backup's
// seal costs no second pass over the file and little time beside the writing. The writer waits
// only when the thread is more than a few megabytes behind.
class StreamingHash
{
public:
    StreamingHash();
    ~StreamingHash();
    StreamingHash(const StreamingHash &) = delete;
    StreamingHash &operator=(const StreamingHash &) = delete;

    // The next bytes of the file.
    void add(QByteArray bytes);
    // Bytes handed over so far.
    qint64 size() const { return m_size; }
    // Waits for the thread and returns the digest (raw, 32 bytes) of everything handed over.
    QByteArray result();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_pending;
    qint64 m_pendingBytes = 0;
    qint64 m_size = 0;
    bool m_done = false;
    QByteArray m_result;
    std::thread m_thread;
};
