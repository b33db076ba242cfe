#pragma once

#include <QString>

// Argon2id password hashes (libsodium). Only the encoded hash is ever kept;
// it carries its own salt and cost, so hashes made at another strength still
// verify.
class PasswordHasher
{
public:
    enum class Strength
    {
        Interactive, // libsodium's interactive limits: for real use
        Minimal,     // the lowest limits: for tests, which hash many passwords
    };

    explicit PasswordHasher(Strength strength = Strength::Interactive);

    QString hash(const QString &password) const;
    bool verify(const QString &encodedHash, const QString &password) const;

    // Spends the time of a verification without a stored hash, so that an
    // unknown user name answers as slowly as a wrong password.
    void verifyNothing(const QString &password) const;

private:
    unsigned long long m_opsLimit;
    size_t m_memLimit;
    QString m_decoyHash;
};
