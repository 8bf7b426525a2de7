#pragma once

class QNetworkAccessManager;

namespace platform::http {

// The main thread's one network access manager. Certificates are verified as usual.
QNetworkAccessManager& networkAccess();

// Deletes every cookie that replies have left in the manager's cookie jar.
void deleteAllCookies();

} // namespace platform::http
