#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace platform {

// Where the app finds the back end and how it runs: compiled-in defaults pointing at the
// stand-in back end on loopback, overridden by environment variables and then by command-line
// options of the same names (--service-base-url, --user-base-url, --image-base-url, --kefu-url,
// --screen WxH, --home PATH).
class Config {
public:
    static QString serviceBaseUrl();   // ends with "/"
    static QString userBaseUrl();      // no trailing "/"
    static QString imageBaseUrl();     // ends with "/"
    static QString kefuUrl();
    static QSize screenSize();         // points; 375 x 667 unless set

    static void setServiceBaseUrl(const QString& url);
    static void setUserBaseUrl(const QString& url);
    static void setImageBaseUrl(const QString& url);
    static void setKefuUrl(const QString& url);
    static void setScreenSize(const QSize& size);

    // Reads the environment, then the options in `arguments` (argv without the program name).
    // Returns the options it did not recognise.
    static QStringList load(const QStringList& arguments);

    static QSize parseScreen(const QString& text);
};

} // namespace platform
