/*
 * A feedback screen: a text view for the message, a "发送" button in the navigation bar, a
 * confirmation alert, and a POST of the text to the back end. Control runs from the button to
 * feedBack(), which refuses an empty text or shows the alert with this screen as its delegate,
 * then to clickedButtonAtIndex(), which calls send() only for index 1, then to the request, whose
 * handlers report over the key window. The keyboard helper's automatic toolbar is turned on in
 * viewWillAppear and off in viewWillDisappear, so it is on only while this screen shows. The
 * button and the request handlers hold the screen weakly, so a screen already gone is neither kept
 * alive nor popped.
 */
#include "personal/FeedBackVC.h"

#include "account/AccountMessage.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/http/SessionClient.h"
#include "platform/kit/KeyboardManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <QUrl>

namespace {

// Results outlive the screen, which closes on success: they go over the key window.
void showOverKeyWindow(const QString& text)
{
    // With no key window the message is not shown anywhere.
    if (auto window = ui::Window::keyWindow())
        AccountMessage::show(*window, text);
}

} // namespace

void FeedBackVC::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initView();
}

void FeedBackVC::initView()
{
    const ui::Rect screen = ui::Screen::main().bounds();
    const double W = screen.width();
    // Sizes follow the screen width W against a 375-point design: on a 375 × 667 screen the view
    // starts 10 points down, spans the full width and is 266.8 points tall, two fifths of the
    // height.
    m_textView = ui::TextView::create(ui::Rect(0, W / 375 * 10, W, screen.height() * 2 / 5));
    m_textView->setBackgroundColor(ui::Color::white());
    // Only screens wider than 375 points get 16 points; 375 and narrower get 15.
    m_textView->setFont(ui::Font::systemFontOfSize(W > 375 ? 16 : 15));
    m_textView->setTintColor(colorWithHexString(QStringLiteral("333333")));
    m_textView->setPlaceholder(QStringLiteral("请输入您的意见"));
    view()->addSubview(m_textView);
}

void FeedBackVC::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    kit::KeyboardManager::sharedManager().setEnableAutoToolbar(true);
    view()->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    setTitle(QStringLiteral("意见"));
    auto sendItem = ui::BarButtonItem::withTitle(QStringLiteral("发送"), ui::BarButtonItem::Style::Plain);
    // The button's action holds the screen weakly so the bar item does not keep a closed screen
    // alive; the item is built again on every appearance.
    std::weak_ptr<FeedBackVC> weakSelf = sharedAs<FeedBackVC>();
    sendItem->setTarget(this, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->feedBack();
    });
    navigationItem().setRightBarButtonItem(sendItem);
}

void FeedBackVC::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Mirrors viewWillAppear, so the shared keyboard helper's toolbar does not stay on for the
    // screens that follow.
    kit::KeyboardManager::sharedManager().setEnableAutoToolbar(false);
}

void FeedBackVC::feedBack()
{
    // Only a wholly empty text is refused; a text made of spaces passes.
    if (m_textView->text().isEmpty()) {
        AccountMessage::show(*view(), QStringLiteral("意见为空！"));
        return;
    }
    auto alert = ui::AlertView::create(QStringLiteral("意见反馈"), QStringLiteral("确定提交?"),
                                       sharedAs<FeedBackVC>(), QStringLiteral("取消"), {QStringLiteral("确定")});
    alert->setTag(kConfirmAlertTag);
    alert->show();
}

void FeedBackVC::clickedButtonAtIndex(ui::AlertView&, int buttonIndex)
{
    // Any other index does nothing.
    if (buttonIndex == 1)
        send();
}

void FeedBackVC::send()
{
    // The path is appended straight after the configured base, with no separator added in between.
    const QString url = QUrl(QStringLiteral("%1appservice/suggestion/v1/add").arg(platform::Config::serviceBaseUrl()))
                            .toString();
    // The text is sent as typed; userId is added only for a known user, so feedback without one
    // goes out with the content alone.
    QVariantMap parameters{{QStringLiteral("content"), m_textView->text()}};
    const QString userID = UserInfoManager::sharedManager().userID();
    if (!userID.isEmpty())
        parameters.insert(QStringLiteral("userId"), userID);

    std::weak_ptr<FeedBackVC> weakSelf = sharedAs<FeedBackVC>();
    // Whatever the outcome, the screen is only reached weakly: a screen closed meanwhile is not
    // popped, while the message still shows over the key window.
    platform::http::SessionClient::manager()->POST(
        url, parameters, {},
        [weakSelf](platform::http::SessionTask&, const QByteArray&) {
            showOverKeyWindow(QStringLiteral("提交成功！"));
            if (auto self = weakSelf.lock())
                self->popBack();
        },
        [](platform::http::SessionTask&, const platform::http::NetworkError& error) {
            // A failure is only logged and reported; the screen stays open with the text, so the
            // user can send again.
            qCInfo(lcPersonal).noquote() << QStringLiteral("K%1").arg(error.toString());
            showOverKeyWindow(QStringLiteral("提交失败！"));
        });
}
