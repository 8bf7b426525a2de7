/*
 * Builds a paged, full-screen picture guide with one closing button. create makes the view first
 * and only then runs build, because build takes a weak reference to the guide, and that reference
 * is empty until a shared pointer owns the guide. showGuide does the same over the key window and
 * adds the guide there. build puts one image view per name side by side in a paging scroll view
 * and places the button on the last page; a tap on it runs dismiss, which fades the guide out and
 * removes it.
 */
#include "platform/kit/GuidePages.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace kit {

std::shared_ptr<GuidePages> GuidePages::create(const ui::Rect& frame, const QStringList& imageNames,
                                               const ButtonLook& look)
{
    auto guide = std::make_shared<GuidePages>(frame);
    guide->build(imageNames, look);
    return guide;
}

std::shared_ptr<GuidePages> GuidePages::showGuide(const QStringList& imageNames, const ButtonLook& look)
{
    const auto window = ui::Window::keyWindow();
    if (!window)
        return nullptr;
    auto guide = create(window->bounds(), imageNames, look);
    window->addSubview(guide);
    return guide;
}

void GuidePages::build(const QStringList& imageNames, const ButtonLook& look)
{
    m_imageNames = imageNames;
    const ui::Rect b = bounds();
    const double w = b.width(), h = b.height();
    setBackgroundColor(ui::Color::white());

    m_scrollView = ui::ScrollView::create(b);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(false);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    // The content is as wide as all pages together, so paging stops at each multiple of the width:
    // 3 names on a 375-point screen give 1125 points.
    m_scrollView->setContentSize({w * m_imageNames.size(), h});
    addSubview(m_scrollView);

    for (qsizetype i = 0; i < m_imageNames.size(); ++i) {
        auto page = ui::ImageView::create(ui::Image::imageNamed(m_imageNames[i]));
        // Page i starts i widths in, so the second page sits at x = 375.
        page->setFrame(ui::Rect(w * i, 0, w, h));
        page->setContentMode(ui::ContentMode::ScaleAspectFill);
        page->setClipsToBounds(true);
        m_scrollView->addSubview(page);
    }

    // On the last page, centred near the bottom.
    const double lastPage = w * std::max<qsizetype>(0, m_imageNames.size() - 1);
    // With no names the last-page offset clamps to 0, so the button sits on the empty first screen
    // rather than at a negative x.
    m_button = ui::Button::create(ui::ButtonType::Custom);
    // On a 375 by 667 screen with 3 pages, x = 750 + 117.5 = 867.5 and y = 667 - 60 - 40 = 567.
    m_button->setFrame(ui::Rect(lastPage + (w - kButtonWidth) / 2, h - kButtonBottomMargin - kButtonHeight,
                                kButtonWidth, kButtonHeight));
    m_button->setTitle(look.title);
    m_button->setTitleColor(look.titleColor);
    m_button->setBackgroundColor(look.backgroundColor);
    m_button->layer().setBorderColor(look.borderColor);
    m_button->layer().setBorderWidth(1);
    m_button->layer().setCornerRadius(5);
    // The guide owns the button, so the handler holds the guide weakly to avoid keeping it alive;
    // a tap after the guide is gone does nothing.
    const std::weak_ptr<ui::View> weakSelf = weak_from_this();
    m_button->addTarget(
        this,
        [weakSelf](ui::Control&) {
            if (const auto self = std::static_pointer_cast<GuidePages>(weakSelf.lock()))
                self->dismiss();
        },
        ui::ControlEvent::TouchUpInside);
    // The button goes in the scroll view, not the guide, so it scrolls along with the last page.
    m_scrollView->addSubview(m_button);
}

void GuidePages::dismiss()
{
    // The animation blocks hold this strong reference, which keeps the guide alive until it has
    // faded and left its superview.
    const auto keep = std::static_pointer_cast<GuidePages>(shared_from_this());
    // Blocks further taps, so a second tap during the fade does not start the fade again.
    setUserInteractionEnabled(false);
    ui::View::animateWithDuration(
        kFadeDuration, [keep] { keep->setAlpha(0); }, [keep](bool) { keep->removeFromSuperview(); });
}

} // namespace kit
