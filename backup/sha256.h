#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct evp_md_ctx_st;

// SHA-256 through OpenSSL's libcrypto, which uses the processor's SHA instructions where it has
// them: some ten times the speed of QCryptographicHash's portable code, which would otherwise cost
// a backup or a restore more time than the copy itself.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView bytes);
    // The digest (raw, 32 bytes) of everything added; the hash is spent.
    QByteArray result();

private:
    evp_md_ctx_st *m_context;
};
