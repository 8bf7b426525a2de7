#pragma once

#include "model/UserModel.h"

#include <QString>
#include <QVariant>

#include <memory>

// The session store: one per process, over the user-defaults key "USERMSG", which holds the back
// end's user object of the signed-in user.
class UserInfoManager {
public:
    static UserInfoManager& sharedManager();
    // Drops the shared instance; the next sharedManager() starts afresh from the user defaults
    // (what a restart of the process does).
    static void resetSharedManager();

    static inline const QString kUserMessageKey = QStringLiteral("USERMSG");

    // The record; made from "USERMSG" (or empty) when there is none yet.
    std::shared_ptr<UserModel> userInfo();
    void setUserInfo(std::shared_ptr<UserModel> userInfo) { m_userInfo = std::move(userInfo); }

    bool isLogin() const { return m_isLogin; }
    void setIsLogin(bool isLogin) { m_isLogin = isLogin; }

    QString userToken();
    QString userPhone();
    QString userID();
    // The image base URL followed by the record's avatar path.
    QString userIcon();

    void login();
    void logOut();
    void updateUserInfo();

    // Whether a reply's "data" is a user object that names a user: a non-empty "userID" and
    // "userToken", each a text or a number.
    static bool namesUser(const QVariant& data);
    // The record refresh with a reply's "data": logOut, "data" stored under "USERMSG", login.
    // Runs only when `data` names a user, since anything else would end the sign-in for good;
    // returns whether it ran.
    bool refreshWithUserObject(const QVariant& data);

private:
    UserInfoManager() = default;
    static std::shared_ptr<UserModel> storedRecord();

    std::shared_ptr<UserModel> m_userInfo;
    bool m_isLogin = false;
};
