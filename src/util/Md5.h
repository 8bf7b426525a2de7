#pragma once

#include <QString>

// The password hash sent by sign-in, registration and password reset.
// 32 lower-case hexadecimal digits of the MD5 digest of the text's UTF-8 bytes before the first
// zero byte (the text taken as a zero-terminated C string).
QString md5(const QString& text);
