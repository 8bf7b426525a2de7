/*
 * Holds the process-wide settings in a function-local static that starts from compiled-in
 * defaults. load applies environment variables first and then command-line options, so an option
 * overrides the same setting from the environment. Each setting's variable name, option name and
 * setter share one table row. The setters normalise their input: the service and image bases gain
 * a trailing slash when it is missing, and the user base loses every trailing slash.
 */
#include "platform/foundation/Config.h"

#include "platform/foundation/AppHome.h"

#include <QRegularExpression>

namespace platform {

namespace {

struct Values {
    QString serviceBase = QStringLiteral("http://127.0.0.1:8686/");
    QString userBase = QStringLiteral("http://127.0.0.1:8686");
    QString imageBase = QStringLiteral("http://127.0.0.1:8686/images/");
    QString kefu = QStringLiteral("http://127.0.0.1:8686/appservice/resource/app/clientserver.html");
    QSize screen{375, 667};
};

Values& values()
{
    static Values v;
    return v;
}

QString withSlash(QString url)
{
    // Adds one slash only when none is there: "a" becomes "a/", and "a/" is left as it is.
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

QString withoutSlash(QString url)
{
    // Strips every trailing slash, so "a//" becomes "a".
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

QString Config::serviceBaseUrl() { return values().serviceBase; }
QString Config::userBaseUrl() { return values().userBase; }
QString Config::imageBaseUrl() { return values().imageBase; }
QString Config::kefuUrl() { return values().kefu; }
QSize Config::screenSize() { return values().screen; }

void Config::setServiceBaseUrl(const QString& url) { values().serviceBase = withSlash(url); }
void Config::setUserBaseUrl(const QString& url) { values().userBase = withoutSlash(url); }
void Config::setImageBaseUrl(const QString& url) { values().imageBase = withSlash(url); }
void Config::setKefuUrl(const QString& url) { values().kefu = url; }
void Config::setScreenSize(const QSize& size)
{
    // Invalid or empty sizes leave the previous value in place. This includes the default QSize
    // that parseScreen returns when its text does not match.
    if (size.isValid() && !size.isEmpty())
        values().screen = size;
}

QSize Config::parseScreen(const QString& text)
{
    // Each side takes two to four digits, with 'x' or 'X' between them and spaces allowed around.
    // " 414 x 896 " gives 414 by 896; "9x9" does not match.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{2,4})\s*[xX]\s*(\d{2,4})\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    return QSize(m.captured(1).toInt(), m.captured(2).toInt());
}

QStringList Config::load(const QStringList& arguments)
{
    struct Setting {
        const char* env;
        const char* option;
        void (*apply)(const QString&);
    };
    static const Setting settings[] = {
        {"HALVERN_SERVICE_BASE_URL", "--service-base-url", [](const QString& v) { setServiceBaseUrl(v); }},
        {"HALVERN_USER_BASE_URL", "--user-base-url", [](const QString& v) { setUserBaseUrl(v); }},
        {"HALVERN_IMAGE_BASE_URL", "--image-base-url", [](const QString& v) { setImageBaseUrl(v); }},
        {"HALVERN_KEFU_URL", "--kefu-url", [](const QString& v) { setKefuUrl(v); }},
        {"HALVERN_SCREEN", "--screen", [](const QString& v) { setScreenSize(parseScreen(v)); }},
        {"HALVERN_HOME", "--home", [](const QString& v) { AppHome::setPath(v); }},
    };
    // Empty variables are skipped, so they never clear a default.
    for (const Setting& s : settings) {
        const QString v = qEnvironmentVariable(s.env);
        if (!v.isEmpty())
            s.apply(v);
    }
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        bool used = false;
        for (const Setting& s : settings) {
            const QString option = QString::fromLatin1(s.option);
            // "--screen 414x896" consumes the following argument. A final "--screen" with no value
            // after it matches nothing and is kept in rest.
            if (arg == option && i + 1 < arguments.size()) {
                s.apply(arguments.at(++i));
                used = true;
            } else if (arg.startsWith(option + QLatin1Char('='))) {
                s.apply(arg.mid(option.size() + 1));
                used = true;
            }
            if (used)
                break;
        }
        // Unrecognised arguments are returned in their original order.
        if (!used)
            rest.append(arg);
    }
    return rest;
}

} // namespace platform
