/*
 * Declares the user record as a QObject with one text property per back-end key. The getters,
 * setters and members are produced by one macro, so a field's property name, accessor and member
 * all share one spelling. The object is kept behind shared pointers by the session store.
 */
#pragma once

#include <QObject>
#include <QString>

// The signed-in user's record, fields named like the keys of the back end's user object.
// A field is absent (a null QString) when the stored object had no key of its name.
class UserModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString userID READ userID WRITE setUserID)
    Q_PROPERTY(QString userName READ userName WRITE setUserName)
    Q_PROPERTY(QString userPhone READ userPhone WRITE setUserPhone)
    Q_PROPERTY(QString userGender READ userGender WRITE setUserGender)
    Q_PROPERTY(QString userIcon READ userIcon WRITE setUserIcon)
    Q_PROPERTY(QString userToken READ userToken WRITE setUserToken)
    Q_PROPERTY(QString userProvinceId READ userProvinceId WRITE setUserProvinceId)
    Q_PROPERTY(QString userProvince READ userProvince WRITE setUserProvince)
    Q_PROPERTY(QString userCityId READ userCityId WRITE setUserCityId)
    Q_PROPERTY(QString userCity READ userCity WRITE setUserCity)
    Q_PROPERTY(QString userHouseArea READ userHouseArea WRITE setUserHouseArea)
    Q_PROPERTY(QString userCommunityName READ userCommunityName WRITE setUserCommunityName)
    Q_PROPERTY(QString userBedroomQty READ userBedroomQty WRITE setUserBedroomQty)
    Q_PROPERTY(QString userLivingroomQty READ userLivingroomQty WRITE setUserLivingroomQty)
    Q_PROPERTY(QString userBathroomQty READ userBathroomQty WRITE setUserBathroomQty)
    Q_PROPERTY(QString userCollectQty READ userCollectQty WRITE setUserCollectQty)

public:
    // Every field starts as a null QString until a setter or clear() runs.
    UserModel() = default;

// Token pasting ties each accessor to its member. For example, (userID, setUserID) reads and
// writes m_userID, so the getter's name must match a declared m_ member exactly.
#define HALVERN_USER_FIELD(getter, setter) \
    QString getter() const { return m_##getter; } \
    void setter(const QString& value) { m_##getter = value; }

    // Adding a field takes a line here, a Q_PROPERTY entry, a member below and a setter call in
    // clear().
    HALVERN_USER_FIELD(userID, setUserID)
    HALVERN_USER_FIELD(userName, setUserName)
    HALVERN_USER_FIELD(userPhone, setUserPhone)
    HALVERN_USER_FIELD(userGender, setUserGender)
    HALVERN_USER_FIELD(userIcon, setUserIcon)
    HALVERN_USER_FIELD(userToken, setUserToken)
    HALVERN_USER_FIELD(userProvinceId, setUserProvinceId)
    HALVERN_USER_FIELD(userProvince, setUserProvince)
    HALVERN_USER_FIELD(userCityId, setUserCityId)
    HALVERN_USER_FIELD(userCity, setUserCity)
    HALVERN_USER_FIELD(userHouseArea, setUserHouseArea)
    HALVERN_USER_FIELD(userCommunityName, setUserCommunityName)
    HALVERN_USER_FIELD(userBedroomQty, setUserBedroomQty)
    HALVERN_USER_FIELD(userLivingroomQty, setUserLivingroomQty)
    HALVERN_USER_FIELD(userBathroomQty, setUserBathroomQty)
    HALVERN_USER_FIELD(userCollectQty, setUserCollectQty)
#undef HALVERN_USER_FIELD

    // Every field becomes the empty text.
    void clear();

private:
    QString m_userID, m_userName, m_userPhone, m_userGender, m_userIcon, m_userToken;
    QString m_userProvinceId, m_userProvince, m_userCityId, m_userCity, m_userHouseArea;
    QString m_userCommunityName, m_userBedroomQty, m_userLivingroomQty, m_userBathroomQty;
    QString m_userCollectQty;
};
