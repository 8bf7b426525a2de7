#include "platform/services/CustomerChatClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/services/ServiceCallLog.h"

namespace platform::services {

namespace {
const QString kService = QStringLiteral("customerChat");
} // namespace

CustomerChatClient& CustomerChatClient::shared()
{
    static CustomerChatClient client;
    return client;
}

void CustomerChatClient::initWithAppKey(const QString& appKey, std::function<void(bool ok)> completion)
{
    ServiceCallLog::instance().record(kService, QStringLiteral("initWithAppKey"), {appKey}, {0});
    const bool ok = !appKey.isEmpty();
    if (!ok)
        qCWarning(lcServices) << "customerChat: cannot initialise without an app key";
    m_initialized = ok;
    m_serviceOpen = ok;
    MainQueue::async([this, generation = m_generation, ok, done = std::move(completion)] {
        if (generation == m_generation && done)
            done(ok);
    });
}

void CustomerChatClient::closeService()
{
    ServiceCallLog::instance().record(kService, QStringLiteral("closeService"));
    m_serviceOpen = false;
}

void CustomerChatClient::openService()
{
    ServiceCallLog::instance().record(kService, QStringLiteral("openService"));
    if (!m_initialized)
        qCWarning(lcServices) << "customerChat: service stays closed, the client is not initialised";
    m_serviceOpen = m_initialized;
}

void CustomerChatClient::setChatScreenPresenter(std::function<void(const ChatScreenStyle&)> presenter)
{
    m_presenter = std::move(presenter);
}

bool CustomerChatClient::showChatScreen(const ChatScreenStyle& style)
{
    ServiceCallLog::instance().record(kService, QStringLiteral("showChatScreen"),
                                      {style.navigationBarTint.name()});
    if (!m_initialized) {
        qCWarning(lcServices) << "customerChat: no chat screen, the client is not initialised";
        return false;
    }
    if (m_presenter)
        m_presenter(style);
    return true;
}

void CustomerChatClient::reset()
{
    ++m_generation;
    m_initialized = false;
    m_serviceOpen = false;
    m_presenter = nullptr;
}

} // namespace platform::services
