/*
 * Handles the account routes on top of Store: sending a six-digit SMS code, registering, signing
 * in, signing out and resetting the password. sendMessage saves a code with its purpose and an
 * expiry kCodeLifetimeSeconds ahead. registerUser and resetPassword accept that code only while it
 * is live, unused and of their purpose, and mark it used once they succeed. login accepts either
 * the password or a code already spent by one of those two routes, as long as it has not expired,
 * which lets a phone sign in with the code it has just registered or reset with. Successful
 * sign-in and reset issue a fresh token and answer with the user object.
 */
#include "AccountHandlers.h"

#include "BackendLog.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "Router.h"
#include "Store.h"
#include "UserObject.h"
#include "Validation.h"

#include <QRandomGenerator>

namespace backend {

namespace {
constexpr int kRegistration = 1;
constexpr int kReset = 2;

// A missing field reads as empty, and surrounding whitespace is dropped, so a type sent as " 1"
// counts as "1".
QString fieldText(const RecordedRequest& request, const QString& key)
{
    return request.field(key).value_or(QString()).trimmed();
}
} // namespace

AccountHandlers::AccountHandlers(Store& store)
    : m_store(store)
{
}

void AccountHandlers::addRoutes(Router& router)
{
    // Adapts a member function to the router's handler signature; the QStringList argument is
    // ignored because none of these routes uses it.
    const auto bind = [this](HttpResponse (AccountHandlers::*handler)(const RecordedRequest&)) {
        return [this, handler](const RecordedRequest& request, const QStringList&) {
            return (this->*handler)(request);
        };
    };
    router.post(QStringLiteral("/appservice/user/v1/sendmessage"), bind(&AccountHandlers::sendMessage));
    router.post(QStringLiteral("/appservice/user/v1/register"), bind(&AccountHandlers::registerUser));
    router.post(QStringLiteral("/appservice/user/v1/login"), bind(&AccountHandlers::login));
    router.post(QStringLiteral("/appservice/user/v1/loginout"), bind(&AccountHandlers::logout));
    router.post(QStringLiteral("/appservice/user/v1/resetpwd"), bind(&AccountHandlers::resetPassword));
}

HttpResponse AccountHandlers::sendMessage(const RecordedRequest& request)
{
    const QString phone = fieldText(request, QStringLiteral("phone"));
    const QString typeText = fieldText(request, QStringLiteral("type"));
    if (!Validation::isPhone(phone))
        return HttpResponse::failure(QStringLiteral("手机号码格式不正确"));
    // Only the exact texts "1" and "2" pass, so toInt below cannot fail and type is always
    // kRegistration or kReset.
    if (typeText != QLatin1String("1") && typeText != QLatin1String("2"))
        return HttpResponse::failure(Messages::badParameters());
    const int type = typeText.toInt();
    const bool known = m_store.userByPhone(phone).has_value();
    if (type == kRegistration && known)
        return HttpResponse::failure(QStringLiteral("该手机号已注册"));
    if (type == kReset && !known)
        return HttpResponse::failure(QStringLiteral("该手机号未注册"));

    // The upper bound is exclusive, so the code runs from 100000 to 999999 and always has six
    // digits.
    const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
    // The expiry is taken in UTC, matching the UTC comparisons in isValidCode and isJustUsedCode;
    // with a lifetime of 600 seconds, a code sent at 12:00:00 expires at 12:10:00.
    m_store.saveSmsCode({phone, code, type, QDateTime::currentDateTimeUtc().addSecs(kCodeLifetimeSeconds), false});
    // Logging is the only way the code leaves this handler; the reply does not carry it.
    qCInfo(lcBackend).noquote() << QStringLiteral("SMS code for %1 (type %2): %3").arg(phone, typeText, code);
    return HttpResponse::success(QJsonValue::Null, QStringLiteral("验证码已发送"));
}

HttpResponse AccountHandlers::registerUser(const RecordedRequest& request)
{
    const QString phone = fieldText(request, QStringLiteral("phone"));
    const QString vcode = fieldText(request, QStringLiteral("vcode"));
    const QString password = fieldText(request, QStringLiteral("password"));
    if (!Validation::isPhone(phone) || vcode.isEmpty() || !Validation::isMd5(password))
        return HttpResponse::failure(Messages::badParameters());
    if (m_store.userByPhone(phone))
        return HttpResponse::failure(QStringLiteral("该手机号已注册"));
    if (!isValidCode(phone, vcode, kRegistration))
        return HttpResponse::failure(QStringLiteral("验证码错误或已过期"));
    // createUser yields an optional record, so an empty result means the user was not created.
    if (!m_store.createUser(phone, password))
        return HttpResponse::failure(QStringLiteral("注册失败，请稍后再试"));
    // The code is marked used only after the user exists, so a failed creation leaves it valid for
    // a retry.
    m_store.markSmsCodeUsed(phone);
    return HttpResponse::success(QJsonValue::Null, QStringLiteral("注册成功"));
}

HttpResponse AccountHandlers::login(const RecordedRequest& request)
{
    const QString phone = fieldText(request, QStringLiteral("phone"));
    const QString password = fieldText(request, QStringLiteral("password"));
    const QString vcode = fieldText(request, QStringLiteral("vcode"));
    // Unlike registration, the password only has to be non-empty here; whether it matches is left
    // to PasswordHash::matches.
    if (phone.isEmpty() || password.isEmpty())
        return HttpResponse::failure(Messages::badParameters());
    const std::optional<UserRecord> user = m_store.userByPhone(phone);
    const bool passwordMatches = user && PasswordHash::matches(user->passwordHash, password);
    // Both flags require a user, so when either is true the dereferences of user below are valid;
    // an unknown phone always ends in the generic failure.
    const bool codeMatches = user && !vcode.isEmpty() && isJustUsedCode(phone, vcode);
    if (!passwordMatches && !codeMatches)
        return HttpResponse::failure(QStringLiteral("账号或密码错误"));
    const QString token = m_store.issueToken(user->id);
    return HttpResponse::success(userObject(m_store, *user, token), QStringLiteral("登录成功"));
}

HttpResponse AccountHandlers::logout(const RecordedRequest& request)
{
    const QString token = fieldText(request, QStringLiteral("token"));
    if (token.isEmpty())
        return HttpResponse::failure(Messages::badParameters());
    // A false result from revokeToken means no such token was live, which is reported as an
    // invalid token rather than a bad request.
    if (!m_store.revokeToken(token))
        return HttpResponse::failure(Messages::tokenInvalid());
    return HttpResponse::success(QJsonValue::Null, QStringLiteral("退出成功"));
}

HttpResponse AccountHandlers::resetPassword(const RecordedRequest& request)
{
    const QString phone = fieldText(request, QStringLiteral("phone"));
    const QString vcode = fieldText(request, QStringLiteral("vcode"));
    const QString password = fieldText(request, QStringLiteral("password"));
    if (!Validation::isPhone(phone) || vcode.isEmpty() || !Validation::isMd5(password))
        return HttpResponse::failure(Messages::badParameters());
    std::optional<UserRecord> user = m_store.userByPhone(phone);
    if (!user)
        return HttpResponse::failure(QStringLiteral("该手机号未注册"));
    if (!isValidCode(phone, vcode, kReset))
        return HttpResponse::failure(QStringLiteral("验证码错误或已过期"));
    // The stored hash is derived from the submitted value, and the user is saved before the code
    // is marked used and a new token is issued.
    user->passwordHash = PasswordHash::derive(password);
    m_store.updateUser(*user);
    m_store.markSmsCodeUsed(phone);
    const QString token = m_store.issueToken(user->id);
    return HttpResponse::success(userObject(m_store, *user, token), QStringLiteral("密码重置成功"));
}

bool AccountHandlers::isValidCode(const QString& phone, const QString& vcode, int type) const
{
    const std::optional<SmsCodeRecord> code = m_store.smsCode(phone);
    // The expiry comparison is strict: a code that expires at 12:10:00 is already refused at
    // exactly 12:10:00.
    return code && !code->used && code->type == type && code->code == vcode
        && code->expiresAt > QDateTime::currentDateTimeUtc();
}

bool AccountHandlers::isJustUsedCode(const QString& phone, const QString& vcode) const
{
    const std::optional<SmsCodeRecord> code = m_store.smsCode(phone);
    // The purpose is not checked, so a code spent on either registration or reset counts until its
    // expiry.
    return code && code->used && code->code == vcode && code->expiresAt > QDateTime::currentDateTimeUtc();
}

} // namespace backend
