/*
 * Sends the account and version requests. POSTs form-encode a dictionary and go to the service
 * base plus "appservice/", while GETs take a whole URL. Every request is built with httpRequest,
 * started, and then given a completion block. When the transfer finishes, that block parses the
 * bytes, rewrites null object members to empty texts, logs the result and calls the caller's
 * callback.
 */
#include "net/Login_RegisterAPI.h"

#include "model/UserInfoManager.h"
#include "net/httpRequest.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"


namespace {

const QString kServicePrefix = QStringLiteral("appservice/");

// Works on the UTF-8 bytes. For example, "a b&c" becomes "a%20b%26c".
QByteArray formEncode(const QString& text)
{
    // Everything but the unreserved characters is escaped, spaces included, so that "&", "=",
    // "+" and spaces inside values arrive as typed.
    return QUrl::toPercentEncoding(text);
}

// Recurses through objects and lists. A null or invalid member of an object becomes the empty
// text. A null directly inside a list is not an object member, so it is returned unchanged.
QVariant withoutNulls(const QVariant& value)
{
    if (platform::json::isObject(value)) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.value().typeId() == QMetaType::Nullptr || !it.value().isValid())
                it.value() = QString(QLatin1String(""));
            else
                it.value() = withoutNulls(it.value());
        }
        return map;
    }
    if (platform::json::isArray(value)) {
        QVariantList list = value.toList();
        for (QVariant& item : list)
            item = withoutNulls(item);
        return list;
    }
    return value;
}

// Logs the reply as the callback receives it (after the null rewrite) and hands it on.
void handleReply(const QByteArray& data, const QByteArray& contentType, const Login_RegisterAPI::Finished& finished)
{
    const QVariant reply = Login_RegisterAPI::parseReply(data);
    // When the bytes parsed, the rewritten JSON is logged, so the log matches what the callback
    // sees. Otherwise the raw bytes are logged with the reply's own content type.
    const QString logged = reply.isValid()
        ? platform::loggedBody(platform::json::serialize(reply), "application/json")
        : platform::loggedBody(data, contentType);
    qCInfo(lcNet).noquote() << QStringLiteral("data = %1").arg(logged);
    // An empty callback is allowed, and the reply is then only logged.
    if (finished)
        finished(reply);
}

// The completion block of a request: the block belongs to the request, which is alive
// whenever it runs.
httpRequest::Block completion(const std::shared_ptr<httpRequest>& request, Login_RegisterAPI::Finished finished)
{
    // The request stores this block, so capturing it weakly keeps the request from owning itself.
    // If the lock fails, the content type passed on is empty.
    return [weak = std::weak_ptr<httpRequest>(request), finished = std::move(finished)](const QByteArray& data) {
        const auto request = weak.lock();
        handleReply(data, request ? request->responseContentType() : QByteArray(), finished);
    };
}

void post(const QString& path, const QVariantMap& dic, Login_RegisterAPI::Finished finished)
{
    Login_RegisterAPI::startPOSTRequest(Login_RegisterAPI::dicToString(dic), path, std::move(finished));
}

} // namespace

// QVariantMap iterates in ascending key order. For example, {"phone": "1 2", "code": "9"} gives
// "code=9&phone=1%202".
QString Login_RegisterAPI::dicToString(const QVariantMap& dic)
{
    QByteArray text;
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
        if (!text.isEmpty())
            text += '&';
        text += formEncode(it.key()) + '=' + formEncode(platform::json::textValue(it.value()));
    }
    // After percent-encoding, every byte is ASCII, so Latin-1 decoding keeps the text unchanged.
    return QString::fromLatin1(text);
}

void Login_RegisterAPI::startPOSTRequest(const QString& body, const QString& path, Finished finished)
{
    // For example, the path "user/v1/login" gives the service base followed by
    // "appservice/user/v1/login".
    auto request = httpRequest::requestWithURL(
        QUrl(platform::Config::serviceBaseUrl() + kServicePrefix + path));
    request->setHTTPMethod("POST");
    request->setHTTPBody(body.toUtf8());
    request->setValueForHTTPHeaderField("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
    request->startAsynrc();
    // The block is set after the start, which relies on the connection reporting on a later turn
    // of the event loop.
    request->setBlock(completion(request, std::move(finished)));
}

void Login_RegisterAPI::startPOSTRequests(const QString& url, Finished finished)
{
    auto request = httpRequest::requestWithURL(QUrl(url));
    // Despite the method's name, this sends a GET with no body.
    request->setHTTPMethod("GET");
    request->startAsynrc();
    request->setBlock(completion(request, std::move(finished)));
}

QVariant Login_RegisterAPI::parseReply(const QByteArray& data)
{
    const QVariant parsed = platform::json::parse(data);
    if (!parsed.isValid())
        return {};
    return withoutNulls(parsed);
}

void Login_RegisterAPI::appSendMessageByDic(const QVariantMap& dic, Finished finished)
{
    post(QStringLiteral("user/v1/sendmessage"), dic, std::move(finished));
}

void Login_RegisterAPI::appRegisterByDic(const QVariantMap& dic, Finished finished)
{
    post(QStringLiteral("user/v1/register"), dic, std::move(finished));
}

void Login_RegisterAPI::appLoginByDic(const QVariantMap& dic, Finished finished)
{
    post(QStringLiteral("user/v1/login"), dic, std::move(finished));
}

void Login_RegisterAPI::appLoginOutByDic(const QVariantMap& dic, Finished finished)
{
    post(QStringLiteral("user/v1/loginout"), dic, std::move(finished));
}

void Login_RegisterAPI::appChangpwdByDic(const QVariantMap& dic, Finished finished)
{
    post(QStringLiteral("user/v1/resetpwd"), dic, std::move(finished));
}

void Login_RegisterAPI::appFaverListByDic(const QVariantMap& dic, Finished finished)
{
    post(QStringLiteral("collection/v1/list"), dic, std::move(finished));
}

void Login_RegisterAPI::appUpdateInfoByDic(const QVariantMap& dic, Finished finished)
{
    post(QStringLiteral("user/v1/updateHouse"), dic, std::move(finished));
}

void Login_RegisterAPI::appUpdateCityInfoByDic(const QVariantMap& dic, Finished finished)
{
    post(QStringLiteral("user/v1/updateCity"), dic, std::move(finished));
}

void Login_RegisterAPI::appRefreshUserInfoByDic(const QVariantMap&, Finished finished)
{
    // The token comes from the session store. For example, with token "t" the URL is userBase +
    // "/services/user/info/1.0/t". Without a signed-in user the token is empty and the URL ends in
    // "/".
    const QString url = QStringLiteral("%1/%2/%3/%4")
                            .arg(platform::Config::userBaseUrl(), QStringLiteral("services/user/info"),
                                 QStringLiteral("1.0"), UserInfoManager::sharedManager().userToken());
    startPOSTRequests(url, std::move(finished));
}

void Login_RegisterAPI::appGetVersonInfoByDic(const QVariantMap&, Finished finished)
{
    const QString url = platform::Config::serviceBaseUrl() + kServicePrefix
        + QStringLiteral("app/getVersion?appId=com.Halvern.kq&device=ios");
    startPOSTRequests(url, std::move(finished));
}
