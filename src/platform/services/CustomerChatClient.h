#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

namespace platform::services {

// How the hosted chat screen is to look.
struct ChatScreenStyle {
    QColor navigationBarTint;
};

// Client of the hosted customer-service chat: initialised with the app key at launch, its
// service closed while the app is in the background and opened on return, and its chat screen
// shown from the personal page.
//
// Does not reach: any hosted chat service. No connection is made and no message is exchanged;
// the chat screen it shows only says that the service is not connected here.
class CustomerChatClient {
public:
    static CustomerChatClient& shared();

    // Recorded as (appKey), masked in the log. `completion` runs later on the main queue, with
    // false for an empty key; on success the service is open.
    void initWithAppKey(const QString& appKey, std::function<void(bool ok)> completion);
    // Recorded with no arguments.
    void closeService();
    // Recorded with no arguments; the service opens only once initialised.
    void openService();
    bool isInitialized() const { return m_initialized; }
    bool isServiceOpen() const { return m_serviceOpen; }

    // Presents the chat screen in a navigation stack of its own over `from`, its bar tinted as
    // the style says. Recorded as (navigation bar tint as "#rrggbb"). False, with nothing shown,
    // until initialised or without a screen to present from.
    bool showChatScreen(const ChatScreenStyle& style, const std::shared_ptr<ui::ViewController>& from);

    // Back to a freshly started process; a completion still queued is dropped.
    void reset();

private:
    CustomerChatClient() = default;

    bool m_initialized = false;
    bool m_serviceOpen = false;
    quint64 m_generation = 0;
};

} // namespace platform::services
