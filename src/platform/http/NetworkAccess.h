#pragma once

class QNetworkAccessManager;

namespace platform::http {

// The main thread's one network access manager. Certificates are verified as usual.
QNetworkAccessManager& networkAccess();

} // namespace platform::http
