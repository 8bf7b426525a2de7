/*
 * Turns the MD5 text a client sends into the value "pbkdf2-sha256$<iterations>$<salt>$<key>" and
 * checks text against such a value. derive draws 16 random bytes of salt and runs PBKDF2 over
 * SHA-256 for 10000 rounds into a 32-byte key. matches splits the stored value, rebuilds the key
 * from the salt and iteration count stored in it, and compares the two.
 */
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace backend {

namespace {
// "pbkdf2-sha256$<iterations>$<salt>$<key>", salt and key in base64.
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 10000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

QByteArray key(const QString& passwordMd5, const QByteArray& salt, int iterations)
{
    // The digits are lowered first, so an MD5 sent in upper case derives the same key as the same
    // MD5 in lower case.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, passwordMd5.toLower().toLatin1(), salt,
                                              iterations, kKeyBytes);
}

QString encode(const QByteArray& salt, int iterations, const QByteArray& derived)
{
    return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derived.toBase64())}
        .join(QLatin1Char('$'));
}
} // namespace

namespace PasswordHash {

QString derive(const QString& passwordMd5)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return encode(salt, kIterations, key(passwordMd5, salt, kIterations));
}

bool matches(const QString& stored, const QString& passwordMd5)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // A bare MD5 string has no '$', so it splits into one part and never matches here.
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // An empty salt or a decoded key of other than 32 bytes fails before any derivation is run.
    return !salt.isEmpty() && expected.size() == kKeyBytes && key(passwordMd5, salt, iterations) == expected;
}

bool isDerived(const QString& stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

} // namespace PasswordHash

} // namespace backend
