#pragma once

#include <QString>
#include <QVariant>

// Reading the envelope of an account reply ("status", "msg", "data"). A body that was no JSON
// object has no "status" and counts as refused.
class AccountReply {
public:
    AccountReply() = delete;

    // "status" is 1, as a number or a numeric text.
    static bool accepted(const QVariant& reply);
    static QString message(const QVariant& reply);
    // Stores "data", when the reply has it, unchanged as the signed-in user's record.
    static void storeData(const QVariant& reply);
};
