#pragma once

#include <QString>

// Text validators by regular expression. Each pattern must match the whole text, as the
// platform's "SELF MATCHES %@" predicate (ICU syntax, \d any Unicode decimal digit).
// Only checkTelNumber is called by the system (the SMS-code steps of registration and reset).
class ZhengZePanDuan {
public:
    ZhengZePanDuan() = delete;

    // "^1+[34578]+\d{9}"
    static bool checkTelNumber(const QString& telNumber);
    // "^(?![0-9]+$)(?![a-zA-Z]+$)[a-zA-Z0-9]{6,18}"
    static bool checkPassword(const QString& password);
    // "^[a-zA-Z一-龥]{1,20}"
    static bool checkUserName(const QString& userName);
    // "(^[0-9]{15}$)|([0-9]{17}([0-9]|X)$)"
    static bool checkUserIdCard(const QString& idCard);
    // "^[0-9]{12}"
    static bool checkEmployeeNumber(const QString& number);
    // "^[0-9A-Za-z]{1,50}"
    static bool checkURL(const QString& url);
};
