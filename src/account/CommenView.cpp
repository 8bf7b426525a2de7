/*
 * Lays out the two-row account form in absolute frames, each one the screen width W times a design
 * number over 375. initViewWithInfo creates the view before build runs, because build takes a weak
 * pointer from shared_from_this, and that needs an owning shared_ptr. The bands' tap handlers and
 * the field delegate go through that weak pointer, so they never keep the form alive. The stored
 * parts are weak too and are owned as subviews.
 */
#include "account/CommenView.h"

#include "account/LgoinModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "util/ColorHex.h"

namespace {

const QString kForgetPassword = QStringLiteral("忘记密码");
const QString kGetCode = QStringLiteral("获取验证码");

std::shared_ptr<ui::View> plainView(const ui::Rect& frame, const ui::Color& background)
{
    auto view = ui::View::create(frame);
    view->setBackgroundColor(background);
    return view;
}

std::shared_ptr<ui::TextField> field(const ui::Rect& frame, const QString& placeholder, const ui::Font& font)
{
    auto textField = ui::TextField::create(frame);
    textField->setPlaceholder(placeholder);
    textField->setTintColor(colorWithHexString(QStringLiteral("333333")));
    textField->setFont(font);
    return textField;
}

std::shared_ptr<ui::ImageView> icon(const ui::Rect& frame, const QString& name)
{
    auto imageView = ui::ImageView::create(ui::Image::imageNamed(name));
    imageView->setFrame(frame);
    return imageView;
}

} // namespace

std::shared_ptr<CommenView> CommenView::initViewWithInfo(const std::shared_ptr<LgoinModel>& info)
{
    // A null model is swapped for a default one whose texts are null, which gives empty
    // placeholders and titles and no secondary button.
    const LgoinModel empty;
    auto form = std::make_shared<CommenView>();
    form->build(info ? *info : empty);
    return form;
}

void CommenView::build(const LgoinModel& info)
{
    const double W = ui::Screen::main().bounds().width();
    // The margin, icon width and row height are single-precision, as the layout always had
    // them; sums of them stay single-precision, sums with W do not.
    const float m = float(W * 30 / 375);
    const float s = float(W * 16.5 / 375);
    const float r = float(W * 20 / 375);
    const ui::Font fieldFont = ui::Font::systemFontOfSize(W > 375 ? 16 : 15);
    const ui::Color rule = colorWithHexString(QStringLiteral("d1d1d1"));
    const std::weak_ptr<CommenView> weakSelf = std::static_pointer_cast<CommenView>(shared_from_this());

    layer().setBorderWidth(0.5);
    layer().setBorderColor(rule);

    // The band runs from y = r for 35 design units, which is 20 to 55 at W = 375. That surrounds
    // the first row at 30 to 51, so a tap beside the field still reaches it.
    auto band = plainView(ui::Rect(0, r, W, W * 35 / 375), ui::Color::clear());
    band->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer& g) {
        if (const auto self = weakSelf.lock())
            self->tapAction(g);
    }));
    addSubview(band);

    auto first = field(ui::Rect(m + s + 8, m + 1, W - 2 * m - s, r), info.fristLine(), fieldFont);
    first->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(weakSelf.lock()));
    first->setKeyboardType(ui::KeyboardType::PhonePad);
    addSubview(first);
    m_firstTF = first;

    auto firstIcon = icon(ui::Rect(m, m, s, r), info.fristPic());
    addSubview(firstIcon);
    m_firstImg = firstIcon;

    // 4r puts the second band at 80 to 115, around the second row at 90 to 112 (W = 375).
    auto band1 = plainView(ui::Rect(0, 4 * r, W, W * 35 / 375), ui::Color::clear());
    band1->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer& g) {
        if (const auto self = weakSelf.lock())
            self->tap1Action(g);
    }));
    addSubview(band1);

    auto second = field(ui::Rect(m + s + 8, 3 * m + 2, W - 2 * m - s, r), info.secondLine(), fieldFont);
    addSubview(second);
    m_secondTF = second;

    auto secondIcon = icon(ui::Rect(m, 3 * m, s, r), info.secondPic());
    addSubview(secondIcon);
    m_secondImg = secondIcon;

    // These are the rules under each row, at y 57 and 117 when W = 375, each half a design unit
    // thick.
    addSubview(plainView(ui::Rect(m, m + r + 7, W - 2 * m, W * 0.5 / 375), rule));
    auto lowerRule = plainView(ui::Rect(m, m + 4 * r + 7, W - 2 * m, W * 0.5 / 375), rule);
    addSubview(lowerRule);

    auto confirm = ui::Button::create(ui::ButtonType::Custom);
    // The button sits one margin below the lower rule: at W = 375 it starts at y 147 and is 50
    // tall.
    confirm->setFrame(ui::Rect(m, lowerRule->frame().y() + m, W - 2 * m, W * 50 / 375));
    confirm->setTitle(info.buttonTitle());
    confirm->setTitleColor(ui::Color::white());
    confirm->setBackgroundColor(colorWithHexString(QStringLiteral("ac9c65")));
    confirm->titleLabel()->setFont(ui::Font::systemFontOfSize(16));
    confirm->layer().setCornerRadius(2);
    addSubview(confirm);
    m_confirmBtn = confirm;
    const ui::Rect c = confirm->frame();

    // Exact matches only: "忘记密码" under the confirm button, "获取验证码" over the right of
    // the second field.
    const QString subTitle = info.subTitle();
    if (subTitle == kForgetPassword || subTitle == kGetCode) {
        const bool forget = subTitle == kForgetPassword;
        auto sub = ui::Button::create(ui::ButtonType::Custom);
        const double x = W - m - W * 150 / 375;
        // At W = 375 the button is 150 wide at x = 195, so it ends at the right margin. For 忘记密码
        // it sits 15 below the confirm button (y 212). For 获取验证码 it starts 5 above the second
        // field's top (y 87) and is r + 10 tall, so it overlaps the field's right side.
        sub->setFrame(forget ? ui::Rect(x, c.y() + c.height() + W * 15 / 375, W * 150 / 375, r)
                             : ui::Rect(x, second->frame().y() - W * 5 / 375, W * 150 / 375, r + 10));
        sub->setTitle(subTitle);
        sub->setTitleColor(rule);
        sub->titleLabel()->setFont(forget ? ui::Font::systemFontOfSize(13) : fieldFont);
        sub->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
        addSubview(sub);
        m_subBtn = sub;
    }

    // An x of -0.5 and a width of W + 1 put the 0.5 side borders off-screen, so only the top and
    // bottom borders show. The height is c.y plus 110 design units, which is 257 at W = 375.
    setFrame(ui::Rect(-0.5, W * 10 / 375, W + 1, c.y() + W * 110 / 375));
    setBackgroundColor(ui::Color::white());
}

void CommenView::tapAction(ui::GestureRecognizer&)
{
    // firstTF() locks a weak pointer, so a field that has already been released is skipped.
    if (const auto textField = firstTF())
        textField->becomeFirstResponder();
}

void CommenView::tap1Action(ui::GestureRecognizer&)
{
    if (const auto textField = secondTF())
        textField->becomeFirstResponder();
}

void CommenView::touchesBegan(const std::vector<ui::Touch>&)
{
    endEditing(true);
}

bool CommenView::textFieldShouldReturn(ui::TextField& textField)
{
    textField.resignFirstResponder();
    return true;
}
