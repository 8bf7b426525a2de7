#pragma once

#include "platform/ui/ViewController.h"

#include <QString>

namespace ui {
class Label;
}

namespace platform::services {

// The chat client's own screen. No chat service is reachable here, so it says so and offers
// the way back ("返回" closes it).
class CustomerChatScreen : public ui::ViewController {
public:
    static inline const QString kTitle = QStringLiteral("在线客服");
    static inline const QString kNotConnectedText = QStringLiteral("在线客服聊天服务在此未连接。");
    static inline const QString kBackTitle = QStringLiteral("返回");

    void viewDidLoad() override;

    std::shared_ptr<ui::Label> messageLabel() const { return m_message; }

private:
    std::shared_ptr<ui::Label> m_message;
};

} // namespace platform::services
