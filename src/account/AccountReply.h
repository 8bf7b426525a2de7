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
    // What a refused registration or reset shows: the reply's "msg", or a general notice when
    // it has none (an empty overlay would tell the user nothing).
    static QString refusalText(const QVariant& reply);
    static inline const QString kGeneralFailureText = QStringLiteral("操作失败，请稍后再试");
    // Stores "data", when the reply has it, unchanged as the signed-in user's record.
    static void storeData(const QVariant& reply);
};
