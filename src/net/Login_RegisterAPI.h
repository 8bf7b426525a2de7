#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// The REST client of the account operations and the version check: one stateless operation per
// endpoint. Each returns at once; its callback later receives the parsed reply (the envelope
// with "status", "msg" and "data"), or an invalid QVariant when the reply was no JSON. A
// transfer that fails calls nothing back.
class Login_RegisterAPI {
public:
    using Finished = std::function<void(const QVariant& reply)>;

    static void appSendMessageByDic(const QVariantMap& dic, Finished finished);
    static void appRegisterByDic(const QVariantMap& dic, Finished finished);
    static void appLoginByDic(const QVariantMap& dic, Finished finished);
    static void appLoginOutByDic(const QVariantMap& dic, Finished finished);
    static void appChangpwdByDic(const QVariantMap& dic, Finished finished);
    static void appFaverListByDic(const QVariantMap& dic, Finished finished);
    static void appUpdateInfoByDic(const QVariantMap& dic, Finished finished);
    static void appUpdateCityInfoByDic(const QVariantMap& dic, Finished finished);
    // GETs; the dictionary is not used.
    static void appRefreshUserInfoByDic(const QVariantMap& dic, Finished finished);
    static void appGetVersonInfoByDic(const QVariantMap& dic, Finished finished);

    // The form body of a dictionary: key=value pairs joined by "&", in the dictionary's order,
    // each percent-encoded as application/x-www-form-urlencoded.
    static QString dicToString(const QVariantMap& dic);
    // POST of a form body to a path under the service base's "appservice/".
    static void startPOSTRequest(const QString& body, const QString& path, Finished finished);
    // GET of a whole URL.
    static void startPOSTRequests(const QString& url, Finished finished);

    // Turns reply bytes into the value handed to callbacks: parsed JSON whose object members
    // that are null become empty texts.
    static QVariant parseReply(const QByteArray& data);
};
