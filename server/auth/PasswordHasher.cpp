/*
 * Wraps libsodium's Argon2id string hashing: the constructor picks the cost once, hash encodes
 * passwords at it, and verify checks against whatever cost the stored string names.
 */
#include "auth/PasswordHasher.h"

#include <sodium.h>
#include <stdexcept>

PasswordHasher::PasswordHasher(Strength strength)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
    if (strength == Strength::Interactive) {
        m_opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        m_memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    } else {
        m_opsLimit = crypto_pwhash_OPSLIMIT_MIN;
        m_memLimit = crypto_pwhash_MEMLIMIT_MIN;
    }
    // The decoy is hashed at the chosen strength, so verifyNothing costs what verifying this
    // server's own hashes costs.
    m_decoyHash = hash(QStringLiteral("decoy password that nobody has"));
}

QString PasswordHasher::hash(const QString &password) const
{
    const QByteArray utf8 = password.toUtf8();
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(encoded, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              m_opsLimit, m_memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The encoded string is ASCII and ends with a NUL inside crypto_pwhash_STRBYTES, so fromLatin1
    // reads it up to that NUL.
    return QString::fromLatin1(encoded);
}

bool PasswordHasher::verify(const QString &encodedHash, const QString &password) const
{
    const QByteArray stored = encodedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    // Any nonzero result, from a wrong password or a malformed stored string, reads as false.
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

void PasswordHasher::verifyNothing(const QString &password) const
{
    verify(m_decoyHash, password);
}
