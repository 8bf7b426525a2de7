#include "platform/http/NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>

namespace platform::http {

QNetworkAccessManager& networkAccess()
{
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager();
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

void deleteAllCookies()
{
    // The manager deletes the jar it replaces, and with it every cookie.
    networkAccess().setCookieJar(new QNetworkCookieJar());
}

} // namespace platform::http
