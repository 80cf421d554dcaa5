/*
 * Hashes and checks operator passwords in libsodium's Argon2 string format. Both calls first make
 * sure the library was initialised. verify turns away any stored value that does not start like
 * such a hash before libsodium sees it.
 */
#include "frame/passwordhash.h"

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // The function-local static runs sodium_init only on the first call. A failure is remembered,
    // so every later hash returns empty and every verify returns false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

namespace PasswordHash {

QString hash(const QString &password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    // crypto_pwhash_str writes a NUL-terminated string, and fromLatin1 reads it up to that NUL.
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verify(const QVariant &stored, const QString &typed)
{
    if (stored.isNull() || !sodiumReady())
        return false;
    const QString text = stored.toString();
    if (!isHash(text))
        return false;
    const QByteArray hashed = text.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hashed.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace PasswordHash
