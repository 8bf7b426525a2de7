#include "TestSupport.h"

#include "Server.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/AppHome.h"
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

#include <QTest>

namespace halverntest {

AppSandbox::AppSandbox(bool manualClock)
{
    platform::AppHome::setPath(m_dir.path());
    restart();
    platform::Clock::setManual(manualClock);
}

AppSandbox::~AppSandbox()
{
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
    if (!m_server->listen(0))
        qFatal("the stand-in back end could not listen");
    platform::Config::setServiceBaseUrl(m_server->baseUrl());
    platform::Config::setUserBaseUrl(m_server->userBaseUrl());
    platform::Config::setImageBaseUrl(m_server->imageBaseUrl());
    platform::Config::setKefuUrl(m_server->kefuUrl());
}

BackendFixture::~BackendFixture() = default;

void resetPlatform(double screenWidth, double screenHeight)
{
    using namespace platform::services;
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

void signIn(const QVariantMap& user)
{
    platform::UserDefaults::standard().setObject(user, UserInfoManager::kUserMessageKey);
    UserInfoManager::sharedManager().login();
}

} // namespace halverntest
