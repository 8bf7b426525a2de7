#pragma once

#include "HttpResponse.h"
#include "RecordedRequest.h"
#include "StoreRecords.h"
#include "UploadedPicture.h"

namespace backend {

class Router;
class Store;

// What a signed-in user reads and changes of their record through a token: the record itself,
// the house, the city and the avatar.
class ProfileHandlers
{
public:
    explicit ProfileHandlers(Store& store);
    void addRoutes(Router& router);

private:
    HttpResponse userInfo(const QString& token);
    HttpResponse updateHouse(const RecordedRequest& request);
    HttpResponse updateCity(const RecordedRequest& request);
    HttpResponse uploadAvatar(const RecordedRequest& request, const QString& token);
    HttpResponse storeAvatar(const QString& token, const UploadedPicture& picture);

    HttpResponse userReply(const UserRecord& user, const QString& token, const QString& msg) const;

    Store& m_store;
};

} // namespace backend
