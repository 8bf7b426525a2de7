/*
 * Keeps the chat client's state in one shared instance: an initialised flag, an open-service flag
 * and a generation counter. initWithAppKey sets both flags from whether the key is empty and
 * queues its completion on the main queue. closeService and openService change the open flag, and
 * showChatScreen needs the initialised flag. Every public call except shared and reset is recorded
 * in the service call log before any check.
 */
#include "platform/services/CustomerChatClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/services/CustomerChatScreen.h"
#include "platform/services/ServiceCallLog.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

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
    // A failing init also closes a service that an earlier init had opened.
    m_serviceOpen = ok;
    MainQueue::async([this, generation = m_generation, ok, done = std::move(completion)] {
        // reset increments m_generation, so a completion queued before the reset sees a different
        // value and is skipped.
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

bool CustomerChatClient::showChatScreen(const ChatScreenStyle& style, const std::shared_ptr<ui::ViewController>& from)
{
    ServiceCallLog::instance().record(kService, QStringLiteral("showChatScreen"),
                                      {style.navigationBarTint.name()});
    if (!m_initialized) {
        qCWarning(lcServices) << "customerChat: no chat screen, the client is not initialised";
        return false;
    }
    if (!from) {
        qCWarning(lcServices) << "customerChat: no chat screen, nothing to present it from";
        return false;
    }
    auto stack = ui::NavigationController::create(ui::makeViewController<CustomerChatScreen>());
    // A default, invalid QColor leaves the bar's tint unchanged.
    if (style.navigationBarTint.isValid())
        stack->navigationBar()->setTintColor(ui::Color::fromRgb(style.navigationBarTint.redF(), style.navigationBarTint.greenF(),
                                                                style.navigationBarTint.blueF(), style.navigationBarTint.alphaF()));
    // Presented with animation, as a new stack whose root is a fresh CustomerChatScreen.
    from->presentViewController(stack, true);
    return true;
}

void CustomerChatClient::reset()
{
    ++m_generation;
    m_initialized = false;
    m_serviceOpen = false;
}

} // namespace platform::services
