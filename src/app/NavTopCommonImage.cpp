/*
 * Builds a header bar from fixed frames: a centred title, plus back and right buttons that are
 * added only on request and pass their taps to blocks set by the owning screen. The button
 * handlers hold the header weakly through a small adapter, so a tap that arrives after the header
 * is gone does nothing. The header must already be owned by a shared pointer, as initWithTitle
 * makes it, before either load method runs, because both take weak_from_this.
 */
#include "app/NavTopCommonImage.h"

#include "platform/kit/ConstraintMaker.h"
#include "platform/kit/Constraints.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

// Turns a member action into a control handler. The weak pointer keeps a button's handler from
// keeping its own header alive. The static_pointer_cast assumes the pointer came from a
// NavTopCommonImage.
std::function<void(ui::Control&)> call(std::weak_ptr<ui::View> weakHeader, void (NavTopCommonImage::*action)())
{
    return [weakHeader, action](ui::Control&) {
        if (auto header = std::static_pointer_cast<NavTopCommonImage>(weakHeader.lock()))
            ((*header).*action)();
    };
}

} // namespace

std::shared_ptr<NavTopCommonImage> NavTopCommonImage::initWithTitle(const QString& title)
{
    const double W = ui::Screen::main().bounds().width();
    auto header = std::make_shared<NavTopCommonImage>();
    header->setUserInteractionEnabled(true);
    header->setFrame({0, 0, W, 64});
    header->setBackgroundColor(ui::Color::white());

    // Centred by its frame alone: on a 375-point screen, x is (375 - 100) / 2 = 137.5.
    auto label = ui::Label::create({(W - 100) * 0.5, 30, 100, 35});
    label->setText(title);
    label->setFont(ui::Font::systemFontOfSize(18));
    label->setTextAlignment(ui::TextAlignment::Center);
    header->addSubview(label);
    return header;
}

void NavTopCommonImage::loadBackButton()
{
    auto back = ui::Button::create(ui::ButtonType::System);
    back->setFrame({10, 33, 35, 20});
    // A right inset of 25 on a 35-wide button squeezes the image toward its left edge.
    back->setImageEdgeInsets({0, 0, 0, 25});
    back->setImage(ui::Image::imageNamed(QStringLiteral("img03")), ui::ControlState::Normal);
    back->addTarget(this, call(weak_from_this(), &NavTopCommonImage::backBtnAction), ui::ControlEvent::TouchUpInside);
    addSubview(back);
}

void NavTopCommonImage::loadRightButton()
{
    m_rightBut = ui::Button::create(ui::ButtonType::Custom);
    m_rightBut->setImageEdgeInsets({0, 0, 0, 0});
    m_rightBut->setTitleColor(ui::Color::black(), ui::ControlState::Normal);
    m_rightBut->setImage(ui::Image::imageNamed(QStringLiteral("img02")), ui::ControlState::Normal);
    m_rightBut->addTarget(this, call(weak_from_this(), &NavTopCommonImage::rightBtnAction),
                          ui::ControlEvent::TouchUpInside);
    m_rightBut->titleLabel()->setTextColor(ui::Color::black());
    addSubview(m_rightBut);
    const ui::View& header = *this;
    kit::Constraints::makeConstraints(*m_rightBut, [&header](kit::ConstraintMaker& make) {
        // Placed by constraints rather than a frame: 33 below the header's top, 10 in from its
        // right edge, 20 wide and 35 high, so it follows the header's width.
        make.top().equalTo(kit::topOf(header)).offset(33);
        make.right().equalTo(kit::rightOf(header)).offset(-10);
        make.height().equalTo(35);
        make.width().equalTo(20);
    });
}

void NavTopCommonImage::backBtnAction()
{
    // Always passes true; a tap does nothing when no block is set.
    if (m_backsBlock)
        m_backsBlock(true);
}

void NavTopCommonImage::rightBtnAction()
{
    if (m_rightBlock)
        m_rightBlock(true);
}
