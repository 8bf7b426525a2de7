/*
 * Builds the share sheet's full-screen content once, right after the sheet is made. It holds a
 * clear container with a 60% black backdrop, the title, the two share buttons with their labels
 * and the cancel button, all placed by constraints on the container and on each other. Taps reach
 * shareFriendb or cancleClick through closures that hold the sheet weakly. Those two only call the
 * stored blocks, if set, so the sheet never shares or removes itself.
 */
#include "content/ShareWebView.h"

#include "platform/kit/Constraints.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

std::shared_ptr<ui::Label> whiteLabel(const QString& text, double fontSize)
{
    auto label = ui::Label::create();
    label->setText(text);
    label->setTextColor(ui::Color::white());
    label->setFont(ui::Font::systemFontOfSize(fontSize));
    return label;
}

// The tag is what shareFriendb passes on, and it picks the share target.
std::shared_ptr<ui::Button> shareButton(long tag, const QString& imageName)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setTag(tag);
    button->setImage(ui::Image::imageNamed(imageName));
    button->setImageEdgeInsets({10, 10, 10, 10});
    return button;
}

} // namespace

ShareWebView::ShareWebView(const ui::Rect& frame)
    : ui::View(frame)
{
}

std::shared_ptr<ShareWebView> ShareWebView::create() { return initWithFrame({}); }

// Only this path builds the content: the constructor alone leaves the sheet empty, because
// buildContent needs the sheet already owned by a shared pointer.
std::shared_ptr<ShareWebView> ShareWebView::initWithFrame(const ui::Rect& frame)
{
    auto sheet = std::make_shared<ShareWebView>(frame);
    sheet->buildContent();
    return sheet;
}

void ShareWebView::buildContent()
{
    // Sized by the main screen, not by the sheet's frame, so create()'s zero frame still gives
    // full-screen content.
    const ui::Rect screen = ui::Screen::main().bounds();
    const ui::Rect full(0, 0, screen.width(), screen.height());
    auto container = ui::View::create(full);
    auto backdrop = ui::View::create(full);
    backdrop->setBackgroundColor(ui::Color::black());
    backdrop->setAlpha(0.6);
    container->addSubview(backdrop);
    container->setBackgroundColor(ui::Color::clear());
    addSubview(container);

    // Weak, so the buttons the sheet owns do not keep it alive through their actions.
    std::weak_ptr<ShareWebView> weakSelf = std::static_pointer_cast<ShareWebView>(shared_from_this());
    auto share = [weakSelf](ui::Control& sender) {
        if (auto self = weakSelf.lock())
            self->shareFriendb(sender);
    };

    m_titlelable = whiteLabel(QStringLiteral("分享到"), 20);
    m_titlelable->setTextAlignment(ui::TextAlignment::Center);
    container->addSubview(m_titlelable);

    m_friendsBut = shareButton(kFriendTag, QStringLiteral("img20"));
    // Both share buttons use this one action; the sender's tag tells which was tapped.
    m_friendsBut->addTarget(this, share, ui::ControlEvent::TouchUpInside);
    container->addSubview(m_friendsBut);

    m_friendLable = whiteLabel(QStringLiteral("微信好友"), 14);
    m_friendLable->setTextAlignment(ui::TextAlignment::Center);
    container->addSubview(m_friendLable);

    m_friendScircleBut = shareButton(kFriendScircleTag, QStringLiteral("img21"));
    m_friendScircleBut->addTarget(this, share, ui::ControlEvent::TouchUpInside);
    container->addSubview(m_friendScircleBut);

    // Left in the label's default alignment, unlike the chat target's label.
    m_friendScircleLable = whiteLabel(QStringLiteral("微信朋友圈"), 14);
    container->addSubview(m_friendScircleLable);

    m_cancleBut = ui::Button::create(ui::ButtonType::Custom);
    m_cancleBut->setTitle(QStringLiteral("取消"));
    m_cancleBut->setTintColor(ui::Color::white());
    m_cancleBut->setBackgroundColor(ui::Color::black());
    m_cancleBut->setAlpha(0.7);
    m_cancleBut->layer().setCornerRadius(4);
    m_cancleBut->titleLabel()->setFont(ui::Font::systemFontOfSize(18));
    m_cancleBut->addTarget(
        this,
        [weakSelf](ui::Control& sender) {
            if (auto self = weakSelf.lock())
                self->cancleClick(sender);
        },
        ui::ControlEvent::TouchUpInside);
    container->addSubview(m_cancleBut);

    // Runs after every view is in the container, because the constraints relate the views to the
    // container and to one another.
    layoutContent(*container);
}

void ShareWebView::layoutContent(const ui::View& container)
{
    // Fixed points, except the two share columns, which start at a fifth of the screen.
    const double fifth = ui::Screen::main().bounds().width() / 5;
    const ui::View& title = *m_titlelable;
    const ui::View& friends = *m_friendsBut;
    const ui::View& circle = *m_friendScircleBut;
    const ui::View& circleLabel = *m_friendScircleLable;
    // On a 375-point screen, fifth is 75. The chat button spans x 75 to 160 and the timeline
    // button 220 to 305. The title runs from y 190 to 220, both buttons from 260 to 345, their
    // labels from 363 to 393, and the cancel button starts at 468.
    kit::Constraints::makeConstraints(*m_titlelable, [&](kit::ConstraintMaker& make) {
        make.width().equalTo(120);
        make.height().equalTo(30);
        make.centerX().equalTo(container);
        make.top().equalTo(container).offset(190);
    });
    kit::Constraints::makeConstraints(*m_friendsBut, [&](kit::ConstraintMaker& make) {
        make.width().equalTo(85);
        make.height().equalTo(85);
        make.left().equalTo(container).offset(fifth);
        make.top().equalTo(kit::bottomOf(title)).offset(40);
    });
    kit::Constraints::makeConstraints(*m_friendLable, [&](kit::ConstraintMaker& make) {
        make.width().equalTo(100);
        make.height().equalTo(30);
        make.left().equalTo(container).offset(fifth);
        make.top().equalTo(kit::bottomOf(friends)).offset(18);
    });
    kit::Constraints::makeConstraints(*m_friendScircleBut, [&](kit::ConstraintMaker& make) {
        make.width().equalTo(85);
        make.height().equalTo(85);
        make.left().equalTo(kit::rightOf(friends)).offset(60);
        make.top().equalTo(kit::bottomOf(title)).offset(40);
    });
    kit::Constraints::makeConstraints(*m_friendScircleLable, [&](kit::ConstraintMaker& make) {
        make.width().equalTo(100);
        make.height().equalTo(30);
        make.left().equalTo(kit::rightOf(friends)).offset(60);
        make.top().equalTo(kit::bottomOf(circle)).offset(18);
    });
    kit::Constraints::makeConstraints(*m_cancleBut, [&](kit::ConstraintMaker& make) {
        make.width().equalTo(140);
        make.height().equalTo(40);
        make.centerX().equalTo(container);
        // Only the timeline label anchors the cancel button; both labels end at the same height.
        make.top().equalTo(kit::bottomOf(circleLabel)).offset(75);
    });
}

void ShareWebView::shareFriendb(ui::Control& sender)
{
    // Reports true with the button's tag, 101 or 102; with no block set, the tap does nothing.
    if (m_friendBlock)
        m_friendBlock(true, sender.tag());
}

void ShareWebView::cancleClick(ui::Control&)
{
    // With no block set, the cancel tap leaves the sheet on screen.
    if (m_cancleblock)
        m_cancleblock(true);
}
