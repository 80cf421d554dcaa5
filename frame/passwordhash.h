#pragma once

#include <QString>
#include <QVariant>

// Operator passwords are stored as salted Argon2id hashes (libsodium's crypto_pwhash_str format),
// never as typed.
namespace PasswordHash {

// The stored form of a password; empty on failure (out of memory).
QString hash(const QString &password);
// True when the typed password matches the stored hash. A stored value that is not a hash
// (NULL, empty, or plain text from elsewhere) never matches.
bool verify(const QVariant &stored, const QString &typed);
bool isHash(const QString &stored);

} // namespace PasswordHash
