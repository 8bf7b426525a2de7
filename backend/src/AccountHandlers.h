#pragma once

#include "HttpResponse.h"
#include "RecordedRequest.h"

namespace backend {

class Router;
class Store;

// SMS codes, registration, sign-in, sign-out and password reset.
class AccountHandlers
{
public:
    explicit AccountHandlers(Store& store);
    void addRoutes(Router& router);

    static constexpr int kCodeLifetimeSeconds = 10 * 60;

private:
    HttpResponse sendMessage(const RecordedRequest& request);
    HttpResponse registerUser(const RecordedRequest& request);
    HttpResponse login(const RecordedRequest& request);
    HttpResponse logout(const RecordedRequest& request);
    HttpResponse resetPassword(const RecordedRequest& request);

    // Whether vcode is the live, unused code sent to phone for that purpose.
    bool isValidCode(const QString& phone, const QString& vcode, int type) const;
    // Whether vcode is the code just spent on registering or resetting that phone.
    bool isJustUsedCode(const QString& phone, const QString& vcode) const;

    Store& m_store;
};

} // namespace backend
