#include "TestSupport.h"

#include "Server.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UserDefaults.h"

#include "platform/kit/KeyboardManager.h"
#include "platform/services/AnalyticsConfig.h"
#include "platform/services/AnalyticsReporter.h"
#include "platform/services/CustomerChatClient.h"
#include "platform/services/MessagingClient.h"
#include "platform/services/PushClient.h"
#include "platform/services/ServiceCallLog.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace halverntest {

AppSandbox::AppSandbox(bool manualClock)
{
    // The home is pointed at this sandbox's temporary folder before the shared session and
    // defaults are dropped.
    platform::AppHome::setPath(m_dir.path());
    restart();
    platform::Clock::setManual(manualClock);
}

AppSandbox::~AppSandbox()
{
    // The destructor's steps mirror the constructor's: the overlay set by overlayPropertyList is
    // removed, then the shared stores are dropped, then the home path is emptied.
    platform::Bundle::main().setOverlayFolder(QString());
    UserInfoManager::resetSharedManager();
    platform::UserDefaults::resetStandard();
    platform::AppHome::setPath(QString());
}

void AppSandbox::restart()
{
    UserInfoManager::resetSharedManager();
    platform::UserDefaults::resetStandard();
}

BackendFixture::BackendFixture(bool demoContent)
{
    backend::Server::Options options;
    options.demoContent = demoContent;
    m_server = std::make_unique<backend::Server>(options);
    // Port 0 takes any free loopback port. A server that cannot listen makes every test
    // meaningless, so qFatal ends the whole program.
    if (!m_server->listen(0))
        qFatal("the stand-in back end could not listen");
    // The URLs are read only after listening has succeeded.
    platform::Config::setServiceBaseUrl(m_server->baseUrl());
    platform::Config::setUserBaseUrl(m_server->userBaseUrl());
    platform::Config::setImageBaseUrl(m_server->imageBaseUrl());
    platform::Config::setKefuUrl(m_server->kefuUrl());
}

BackendFixture::~BackendFixture() = default;

void resetPlatform(double screenWidth, double screenHeight)
{
    using namespace platform::services;
    // The defaults give a 375 x 667 point screen; the system version is always set to 10.3.
    ui::Application::shared().reset();
    MessagingClient::shared().reset();
    PushClient::shared().reset();
    AnalyticsConfig::instance().reset();
    AnalyticsReporter::reset();
    CustomerChatClient::shared().reset();
    ServiceCallLog::instance().clear();
    kit::KeyboardManager::sharedManager().reset();
    ui::Device::current().setSystemVersion(QStringLiteral("10.3"));
    ui::Screen::setMainBounds({screenWidth, screenHeight});
}

namespace {

// Works recursively: lists become <array>, maps become <dict> with an escaped <key> before each
// value (in QVariantMap's key order), and every other value becomes a <string> of its toString
// text, numbers included. For example {"a": ["x"]} gives
// <dict><key>a</key><array><string>x</string></array></dict>.
void writePlistValue(QByteArray& out, const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantList) {
        out += "<array>";
        for (const QVariant& item : value.toList())
            writePlistValue(out, item);
        out += "</array>";
    } else if (value.typeId() == QMetaType::QVariantMap) {
        out += "<dict>";
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out += "<key>" + it.key().toHtmlEscaped().toUtf8() + "</key>";
            writePlistValue(out, it.value());
        }
        out += "</dict>";
    } else {
        out += "<string>" + value.toString().toHtmlEscaped().toUtf8() + "</string>";
    }
}

} // namespace

void AppSandbox::overlayPropertyList(const QString& name, const QVariant& value)
{
    // Creates the "bundle-overlay" folder inside the sandbox if needed. A failed open or a short
    // write fails the test through QVERIFY, which returns before the overlay folder is set.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    writePlistValue(xml, value);
    xml += "</plist>\n";
    const QString folder = m_dir.filePath(QStringLiteral("bundle-overlay"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/") + name + QStringLiteral(".plist"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(xml) == xml.size());
    file.close();
    platform::Bundle::main().setOverlayFolder(folder);
}

void signIn(const QVariantMap& user)
{
    // The user object is stored under the session's key first, and only then is login called, in
    // the same order the account screens use.
    platform::UserDefaults::standard().setObject(user, UserInfoManager::kUserMessageKey);
    UserInfoManager::sharedManager().login();
}

} // namespace halverntest
