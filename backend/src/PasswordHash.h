#pragma once

#include <QString>

namespace backend {

// What the store keeps of a password. The client sends the MD5 of the password (32 hexadecimal
// digits); the store keeps a salted, slow derivation of that text (PBKDF2 over SHA-256), with
// the salt and the iteration count in the same value, so that the file holds nothing a client
// could send. One derivation takes some 15 ms: sign-ins are answered on the event loop.
namespace PasswordHash {

// A derivation of passwordMd5 under a fresh salt.
QString derive(const QString& passwordMd5);
// Whether stored is a derivation of passwordMd5 (the digits' case does not matter).
bool matches(const QString& stored, const QString& passwordMd5);
// Whether stored is a derivation at all; an older store kept the MD5 itself.
bool isDerived(const QString& stored);

} // namespace PasswordHash

} // namespace backend
