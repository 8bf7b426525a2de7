#include "platform/http/NetworkAccess.h"

#include <QNetworkAccessManager>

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

} // namespace platform::http
