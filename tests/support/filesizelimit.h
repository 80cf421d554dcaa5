#pragma once

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

// While it lives, no file of this process may grow past the given size: a write beyond it fails
// with EFBIG, as a full disk fails with ENOSPC, so tests can see what a writer reports then.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a failing write instead of the signal
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // The system's words for the failure the limit causes.
    static QString reason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
};
