/*
 * Builds the about screen from fixed content: a logo, a version label, a description and two
 * footer lines. Every position and size is scaled from a 375-point-wide layout to the screen's
 * width.
 */
#include "personal/AboutVC.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "util/ColorHex.h"

#include <QTextEdit>

namespace {

const QString kDescription = QStringLiteral(
    "我们专注于整体家居服务，从量房设计、选材搭配到施工监理与售后维护，为每一个家庭提供一站式的装修解决方案。\n"
    "无论是新房装修还是旧房翻新，专业团队全程跟进，让您省心、放心、安心地住进理想的家。");

// Shared styling for the two footer lines: size 13, grey, centred.
std::shared_ptr<ui::Label> footerLabel(const ui::Rect& frame, const QString& text)
{
    auto label = ui::Label::create(frame);
    label->setFont(ui::Font::systemFontOfSize(13));
    label->setTextColor(colorWithHexString(QStringLiteral("999999")));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(text);
    return label;
}

} // namespace

void AboutVC::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The views are built once here, not in viewWillAppear, so returning to the screen adds no
    // duplicates.
    initView();
}

void AboutVC::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void AboutVC::initView()
{
    const double W = ui::Screen::main().bounds().width();
    // This is the scale factor. For example, on a 414-point screen s ≈ 1.104, so the logo is about
    // 173.3 wide and starts at x ≈ 207 − 86.7 = 120.3, which keeps it centred.
    const double s = W / 375;
    view()->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));

    auto logo = ui::ImageView::create(ui::Image::imageNamed(QStringLiteral("logo01")));
    logo->setFrame(ui::Rect(W / 2 - s * 78.5, s * 100, s * 157, s * 38.5));
    logo->setContentMode(ui::ContentMode::ScaleAspectFit);
    view()->addSubview(logo);

    // The version shown is fixed, whatever the bundle says.
    auto version = ui::Label::create(ui::Rect(W / 2 - s * 75, s * 150, s * 150, s * 20));
    version->setText(QStringLiteral("版本v%1").arg(QStringLiteral("1.0")));
    // Wider screens get the larger font, and exactly 375 points gets 15.
    version->setFont(ui::Font::systemFontOfSize(W > 375 ? 16 : 15));
    version->setTextColor(colorWithHexString(QStringLiteral("999999")));
    version->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(version);

    auto description = ui::TextView::create(ui::Rect(s * 20, s * 200, W - s * 40, s * 250));
    // Disabled so the text cannot be selected or edited.
    description->setUserInteractionEnabled(false);
    description->setBackgroundColor(ui::Color::clear());
    description->setAttributedText({kDescription, ui::Font::systemFontOfSize(13),
                                    colorWithHexString(QStringLiteral("999999")), ui::ParagraphStyle{8}});
    // A fixed text to read, not to scroll.
    description->textEdit()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    description->textEdit()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view()->addSubview(description);

    view()->addSubview(footerLabel(ui::Rect(W / 2 - s * 75, s * 530, s * 150, s * 20),
                                   QStringLiteral("© 2016 版权所有")));
    view()->addSubview(footerLabel(ui::Rect(W / 2 - s * 75, s * 550, s * 150, s * 20),
                                   QStringLiteral("家居整装服务平台")));
}

void AboutVC::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Runs on every appearance without animation, so the bar is shown even if a screen entered
    // before hid it. No navigation controller means nothing to show.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    setTitle(QStringLiteral("关于我们"));
}
