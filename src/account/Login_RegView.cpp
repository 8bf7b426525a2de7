/*
 * Builds the register panel entirely in its constructor, with absolute frames scaled from a
 * 375-wide design. It keeps only a weak pointer to the button, which is owned as a subview. Each
 * part's x is taken from the frame of the part to its left, so moving one part shifts those after
 * it.
 */
#include "account/Login_RegView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "util/ColorHex.h"

Login_RegView::Login_RegView()
{
    const double W = ui::Screen::main().bounds().width();
    // Single-precision, as the layout always had it.
    const float p = float(W * 30 / 375);
    const ui::Color grey = colorWithHexString(QStringLiteral("d1d1d1"));

    // At W = 375 the panel starts at y 275 and is 150 tall, and like the form it spans from x -0.5
    // with a width of W + 1.
    setFrame(ui::Rect(-0.5, W * 275 / 375, W + 1, W * 150 / 375));
    setBackgroundColor(ui::Color::white());
    layer().setBorderWidth(0.5);
    layer().setBorderColor(grey);

    auto leftRule = ui::View::create(ui::Rect(p, W * 25 / 375, W * 50 / 375, W * 0.5 / 375));
    leftRule->setBackgroundColor(grey);
    addSubview(leftRule);
    const ui::Rect left = leftRule->frame();

    auto hint = ui::Label::create(ui::Rect(p + left.width() + W * 10 / 375, W * 15 / 375, W * 195 / 375, W * 20 / 375));
    hint->setText(QStringLiteral("如果您没有账号请先注册"));
    hint->setFont(ui::Font::systemFontOfSize(13));
    hint->setTextAlignment(ui::TextAlignment::Center);
    hint->setTextColor(grey);
    addSubview(hint);
    const ui::Rect h = hint->frame();

    // At W = 375 the left rule runs from 30 to 80, the hint from 90 to 285 and the right rule from
    // 295 to 345, leaving 30 at the right.
    auto rightRule = ui::View::create(ui::Rect(h.x() + h.width() + W * 10 / 375, W * 25 / 375, W * 50 / 375, W * 0.5 / 375));
    rightRule->setBackgroundColor(grey);
    addSubview(rightRule);

    auto regist = ui::Button::create(ui::ButtonType::Custom);
    // The button's y is p plus the left rule's y, which is 30 + 25 = 55 at W = 375.
    regist->setFrame(ui::Rect(p, p + left.y(), W - 2 * p, W * 50 / 375));
    regist->setTitle(QStringLiteral("注册"));
    regist->setTitleColor(colorWithHexString(QStringLiteral("000000")));
    regist->layer().setBorderWidth(1);
    regist->layer().setBorderColor(colorWithHexString(QStringLiteral("ac9c65")));
    regist->layer().setCornerRadius(2);
    regist->titleLabel()->setFont(ui::Font::systemFontOfSize(W > 375 ? 16 : 15));
    addSubview(regist);
    m_registBtn = regist;
}
