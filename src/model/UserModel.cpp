/*
 * Empties the record in place: all sixteen fields become the empty text.
 */
#include "model/UserModel.h"

void UserModel::clear()
{
    const QString empty = QLatin1String("");
    setUserID(empty);
    setUserName(empty);
    setUserPhone(empty);
    setUserGender(empty);
    setUserIcon(empty);
    setUserToken(empty);
    setUserProvince(empty);
    setUserProvinceId(empty);
    setUserCity(empty);
    setUserCityId(empty);
    setUserHouseArea(empty);
    setUserCommunityName(empty);
    setUserBedroomQty(empty);
    setUserLivingroomQty(empty);
    setUserBathroomQty(empty);
    setUserCollectQty(empty);
}
