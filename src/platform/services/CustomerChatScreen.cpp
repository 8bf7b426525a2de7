/*
 * Builds the chat screen's view when it loads: a white background, a centred grey message and a
 * back button that dismisses the screen.
 */
#include "platform/services/CustomerChatScreen.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace platform::services {

void CustomerChatScreen::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(ui::Color::white());

    const ui::Rect bounds = view()->bounds();
    // Inset 20 on each side and a third of the way down; on a 375 by 667 view this gives (20,
    // 222.3, 335, 60).
    m_message = ui::Label::create(ui::Rect(20, bounds.height() / 3, bounds.width() - 40, 60));
    m_message->setNumberOfLines(0);
    m_message->setTextAlignment(ui::TextAlignment::Center);
    m_message->setFont(ui::Font::systemFontOfSize(15));
    m_message->setTextColor(ui::Color::gray());
    m_message->setText(kNotConnectedText);
    view()->addSubview(m_message);

    // Captured weakly, so the button's action does not keep the screen alive; once the screen is
    // gone, a tap does nothing.
    std::weak_ptr<CustomerChatScreen> weakSelf = sharedAs<CustomerChatScreen>();
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withTitle(kBackTitle, ui::BarButtonItem::Style::Plain, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->dismissViewControllerAnimated(true);
    }));
}

} // namespace platform::services
