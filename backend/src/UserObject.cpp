/*
 * Builds the user object for account replies from a stored user and a token.
 */
#include "UserObject.h"

#include "Store.h"

namespace backend {

QJsonObject userObject(const Store& store, const UserRecord& user, const QString& token)
{
    // The id and the favourite count are turned into strings, and the count comes from the store
    // on each call rather than from the record.
    return QJsonObject{
        {"userID", QString::number(user.id)},
        {"userName", user.name},
        {"userPhone", user.phone},
        {"userGender", user.gender},
        {"userIcon", user.icon},
        {"userToken", token},
        {"userProvinceId", user.provinceId},
        {"userProvince", user.province},
        {"userCityId", user.cityId},
        {"userCity", user.city},
        {"userHouseArea", user.houseArea},
        {"userCommunityName", user.communityName},
        {"userBedroomQty", user.bedroomQty},
        {"userLivingroomQty", user.livingroomQty},
        {"userBathroomQty", user.bathroomQty},
        {"userCollectQty", QString::number(store.favouriteCount(user.id))},
    };
}

} // namespace backend
