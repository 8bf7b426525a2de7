/*
 * Keeps the one session store and its record, both built lazily from the "USERMSG" user default.
 * Sign-in state follows the stored object: login re-reads it, logOut empties the record and
 * removes the key, and refreshWithUserObject chains the two around a write of new data.
 */
#include "model/UserInfoManager.h"

#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/DictionaryMapper.h"

namespace {

// A function-local static, so resetSharedManager can destroy the instance and the next
// sharedManager builds a fresh one.
std::unique_ptr<UserInfoManager>& instance()
{
    static std::unique_ptr<UserInfoManager> p;
    return p;
}

// The text of an identifying field: a text, or a number as its decimal text. Lists, objects
// and booleans identify nobody.
QString identifyingText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return platform::json::textValue(value);
    default:
        return {};
    }
}

} // namespace

UserInfoManager& UserInfoManager::sharedManager()
{
    auto& p = instance();
    if (!p) {
        p.reset(new UserInfoManager());
        // The record is read before the sign-in check. When the key is absent, storedRecord gives
        // no record, and userInfo() then supplies an empty one whose empty userID leaves m_isLogin
        // false.
        p->m_userInfo = storedRecord();
        if (p->userInfo()->userID().length() > 0)
            p->m_isLogin = true;
    }
    return *p;
}

void UserInfoManager::resetSharedManager() { instance().reset(); }

std::shared_ptr<UserModel> UserInfoManager::storedRecord()
{
    return kit::DictionaryMapper::objectWithKeyValues<UserModel>(
        platform::UserDefaults::standard().objectForKey(kUserMessageKey));
}

std::shared_ptr<UserModel> UserInfoManager::userInfo()
{
    if (m_userInfo)
        return m_userInfo;
    // An absent key gives a kept empty record. A present key that maps to nothing is retried on
    // every call.
    const QVariant stored = platform::UserDefaults::standard().objectForKey(kUserMessageKey);
    if (!stored.isValid()) {
        m_userInfo = std::make_shared<UserModel>();
        return m_userInfo;
    }
    m_userInfo = storedRecord();
    // A stored value that is no dictionary gives no record: readers get empty fields, and the
    // next read tries the key again.
    return m_userInfo ? m_userInfo : std::make_shared<UserModel>();
}

QString UserInfoManager::userToken() { return userInfo()->userToken(); }
QString UserInfoManager::userPhone() { return userInfo()->userPhone(); }
QString UserInfoManager::userID() { return userInfo()->userID(); }

QString UserInfoManager::userIcon()
{
    return platform::Config::imageBaseUrl() + userInfo()->userIcon();
}

void UserInfoManager::login()
{
    m_userInfo = storedRecord();
    m_isLogin = true;
}

void UserInfoManager::logOut()
{
    // The record is emptied in place, so every holder of the same shared pointer also sees the
    // emptied fields.
    auto record = userInfo();
    record->clear();
    m_userInfo = record;
    platform::UserDefaults::standard().removeObjectForKey(kUserMessageKey);
    m_isLogin = false;
}

void UserInfoManager::updateUserInfo() { m_userInfo = storedRecord(); }

bool UserInfoManager::namesUser(const QVariant& data)
{
    if (!platform::json::isObject(data))
        return false;
    const QVariantMap user = data.toMap();
    // A boolean or nested userID fails here even when it is present.
    return !identifyingText(user.value(QStringLiteral("userID"))).isEmpty()
        && !identifyingText(user.value(QStringLiteral("userToken"))).isEmpty();
}

bool UserInfoManager::refreshWithUserObject(const QVariant& data)
{
    if (!namesUser(data))
        return false;
    // logOut comes first so the old record is emptied before the new object is stored. login then
    // reads the object stored just before it.
    logOut();
    platform::UserDefaults::standard().setObject(data, kUserMessageKey);
    login();
    return true;
}
