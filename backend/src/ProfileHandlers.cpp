/*
 * Serves the routes through which a signed-in user reads and edits their profile. Each handler
 * reads a token and its fields, and rejects bad fields before it looks the user up in Store. It
 * then changes the record, writes it back with updateUser and replies through userReply. An avatar
 * upload runs in two steps: uploadAvatar checks the token and hands the parsing to a worker
 * through HttpResponse::afterWork, and storeAvatar then receives the parsed picture, checks the
 * token again and saves it.
 */
#include "ProfileHandlers.h"

#include "Messages.h"
#include "MultipartParser.h"
#include "Router.h"
#include "Store.h"
#include "UserObject.h"
#include "Validation.h"

namespace backend {

namespace {
QString fieldText(const RecordedRequest& request, const QString& key)
{
    // An absent field and an empty one both come back as an empty string, and surrounding spaces
    // are dropped, so "  3 " reads as "3".
    return request.field(key).value_or(QString()).trimmed();
}

// A room count: the "...Qty" key when the client sent it, else the plain one.
std::optional<QString> roomCount(const RecordedRequest& request, const QString& qtyKey, const QString& key)
{
    const QString qty = fieldText(request, qtyKey);
    // The Qty key wins only when it is non-empty after trimming: with bedroomQty="" and
    // bedroom="2", the count is 2.
    const QString text = qty.isEmpty() ? fieldText(request, key) : qty;
    // Text that is not a number from 0 to 99 gives nullopt, which the caller rejects. A valid
    // count is stored as QString::number of the parsed value, not as it was typed.
    const std::optional<int> value = Validation::boundedNumber(text, 0, 99);
    if (!value)
        return std::nullopt;
    return QString::number(*value);
}
} // namespace

ProfileHandlers::ProfileHandlers(Store& store)
    : m_store(store)
{
}

void ProfileHandlers::addRoutes(Router& router)
{
    // The token is the last path segment, and [^/]* lets an empty segment through to the store
    // lookup.
    router.get(QStringLiteral("/services/user/info/1\\.0/([^/]*)"),
               [this](const RecordedRequest&, const QStringList& captures) { return userInfo(captures[0]); });
    router.post(QStringLiteral("/appservice/user/v1/updateHouse"),
                [this](const RecordedRequest& request, const QStringList&) { return updateHouse(request); });
    router.post(QStringLiteral("/appservice/user/v1/updateCity"),
                [this](const RecordedRequest& request, const QStringList&) { return updateCity(request); });
    // Unlike updateHouse and updateCity, which read the token from the fields, this route takes it
    // from the path.
    router.post(QStringLiteral("/appservice/user/v1/update/([^/]*)"),
                [this](const RecordedRequest& request, const QStringList& captures) {
                    return uploadAvatar(request, captures[0]);
                });
}

HttpResponse ProfileHandlers::userInfo(const QString& token)
{
    const std::optional<UserRecord> user = m_store.userByToken(token);
    if (!user)
        return HttpResponse::failure(Messages::tokenInvalid());
    return userReply(*user, token, QStringLiteral("成功"));
}

HttpResponse ProfileHandlers::updateHouse(const RecordedRequest& request)
{
    const QString token = fieldText(request, QStringLiteral("token"));
    const std::optional<QString> bedrooms = roomCount(request, QStringLiteral("bedroomQty"), QStringLiteral("bedroom"));
    const std::optional<QString> livingRooms = roomCount(request, QStringLiteral("livingroomQty"), QStringLiteral("lroom"));
    const std::optional<QString> bathrooms = roomCount(request, QStringLiteral("bathroomQty"), QStringLiteral("broom"));
    // The area is kept as typed; only its presence and a sane length are checked.
    const QString area = fieldText(request, QStringLiteral("area"));
    // These checks come before the token lookup, so a request with both bad fields and an unknown
    // token is answered as bad parameters.
    if (token.isEmpty() || !bedrooms || !livingRooms || !bathrooms || area.isEmpty() || area.size() > 32)
        return HttpResponse::failure(Messages::badParameters());
    std::optional<UserRecord> user = m_store.userByToken(token);
    if (!user)
        return HttpResponse::failure(Messages::tokenInvalid());
    // All four fields are assigned only after every check has passed, so a rejected request never
    // leaves a partly changed record.
    user->bedroomQty = *bedrooms;
    user->livingroomQty = *livingRooms;
    user->bathroomQty = *bathrooms;
    user->houseArea = area;
    m_store.updateUser(*user);
    return userReply(*user, token, Messages::saved());
}

HttpResponse ProfileHandlers::updateCity(const RecordedRequest& request)
{
    const QString token = fieldText(request, QStringLiteral("token"));
    const QString name = fieldText(request, QStringLiteral("city"));
    if (token.isEmpty() || name.isEmpty() || name.size() > 64)
        return HttpResponse::failure(Messages::badParameters());
    std::optional<UserRecord> user = m_store.userByToken(token);
    if (!user)
        return HttpResponse::failure(Messages::tokenInvalid());
    // cityNamed returns a record, not an optional, so any name that passes the length check is
    // accepted here.
    const CityRecord city = m_store.cityNamed(name);
    user->city = city.name;
    // The client sends the city by name and shows "userCityId"; the field keeps that name.
    user->cityId = name;
    user->province = city.province;
    user->provinceId = city.provinceId;
    m_store.updateUser(*user);
    return userReply(*user, token, Messages::saved());
}

HttpResponse ProfileHandlers::uploadAvatar(const RecordedRequest& request, const QString& token)
{
    // Checking the token first means an unknown token never costs a worker parse of the upload.
    if (!m_store.userByToken(token))
        return HttpResponse::failure(Messages::tokenInvalid());
    // Reading a large upload and decoding its picture take long enough to hold other requests
    // back: that is done on a worker thread, and the avatar stored once it is known good.
    const QByteArray body = request.body;
    const QByteArray boundary = MultipartParser::boundaryOf(request.header("Content-Type"));
    // The work lambda captures only copies and runs on a worker. The second lambda captures this
    // and the token, and it builds the reply from the UploadedPicture carried in the QVariant.
    return HttpResponse::afterWork(
        [body, boundary] { return QVariant::fromValue(UploadedPicture::read(body, boundary)); },
        [this, token](const QVariant& picture) { return storeAvatar(token, picture.value<UploadedPicture>()); });
}

HttpResponse ProfileHandlers::storeAvatar(const QString& token, const UploadedPicture& picture)
{
    // The user may have signed out while the picture was read.
    std::optional<UserRecord> user = m_store.userByToken(token);
    if (!user)
        return HttpResponse::failure(Messages::tokenInvalid());
    // An empty picture is answered as bad parameters. Data with no recognised format gets its own
    // message.
    if (picture.data.isEmpty())
        return HttpResponse::failure(Messages::badParameters());
    if (picture.format.isEmpty())
        return HttpResponse::failure(QStringLiteral("图片格式错误"));
    // "jpeg" and "jpg" both become the extension "jpg" with type image/jpeg, while "png" becomes
    // "png" with image/png.
    const bool isJpeg = picture.format == "jpeg" || picture.format == "jpg";
    const QString extension = isJpeg ? QStringLiteral("jpg") : QString::fromLatin1(picture.format);
    const QByteArray contentType = "image/" + (isJpeg ? QByteArray("jpeg") : picture.format);

    // Whatever saveAvatar returns becomes the user's icon, and the record is then written back so
    // that the reply and later reads show it.
    user->icon = m_store.saveAvatar(user->id, picture.data, contentType, extension, picture.thumbnail);
    m_store.updateUser(*user);
    return userReply(*user, token, QStringLiteral("头像上传成功"));
}

HttpResponse ProfileHandlers::userReply(const UserRecord& user, const QString& token, const QString& msg) const
{
    // The reply carries the user object built with the same token the request used.
    return HttpResponse::success(userObject(m_store, user, token), msg);
}

} // namespace backend
