#include "content/SDAdScrollView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoopMode.h"
#include "platform/http/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewFrameAccessors.h"
#include "util/TimerAddition.h"

#include <QUrl>

using platform::http::ImageLoader;

std::shared_ptr<SDAdScrollView> SDAdScrollView::initWithFrame(const ui::Rect& frame)
{
    auto carousel = std::make_shared<SDAdScrollView>(Passkey{}, frame);
    const double w = frame.width();
    const double h = frame.height();
    carousel->m_currentImageView = std::make_shared<ui::ImageView>(ui::Rect(w, 0, w, h));
    carousel->m_leftImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, h));
    carousel->m_rightImageView = std::make_shared<ui::ImageView>(ui::Rect(2 * w, 0, w, h));
    carousel->scrollView()->addSubview(carousel->m_currentImageView);
    carousel->scrollView()->addSubview(carousel->m_leftImageView);
    carousel->scrollView()->addSubview(carousel->m_rightImageView);

    carousel->makeTimer();

    std::weak_ptr<SDAdScrollView> weak = carousel;
    carousel->observeBackground();
    carousel->scrollView()->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->onGesture();
    }));
    return carousel;
}

SDAdScrollView::SDAdScrollView(Passkey, const ui::Rect& frame)
    : View(frame)
{
}

SDAdScrollView::~SDAdScrollView()
{
    stopTimer();
}

std::shared_ptr<ui::ScrollView> SDAdScrollView::scrollView()
{
    if (!m_scrollView) {
        m_scrollView = ui::ScrollView::create(bounds());
        m_scrollView->setDelegate(std::static_pointer_cast<SDAdScrollView>(shared_from_this()));
        m_scrollView->setBounces(false);
        m_scrollView->setShowsHorizontalScrollIndicator(false);
        m_scrollView->setShowsVerticalScrollIndicator(false);
        m_scrollView->setPagingEnabled(true);
        m_scrollView->setScrollsToTop(false);
        m_scrollView->setContentSize({3 * bounds().width(), 0});
        addSubview(m_scrollView);
    }
    return m_scrollView;
}

std::shared_ptr<ui::PageControl> SDAdScrollView::pageControl()
{
    if (!m_pageControl) {
        const ui::Rect b = bounds();
        m_pageControl = ui::PageControl::create({40, b.height() - 20, b.width() - 80, 10});
        m_pageControl->setHidesForSinglePage(true);
        m_pageControl->setPageIndicatorTintColor(ui::Color::gray());
        m_pageControl->setCurrentPageIndicatorTintColor(ui::Color::white());
        // The dots only show where the carousel is: a tap on them would move the dots alone,
        // and the next page change would then take them for already settled. The tap goes to
        // the picture underneath instead.
        m_pageControl->setUserInteractionEnabled(false);
        addSubview(m_pageControl);
    }
    return m_pageControl;
}

void SDAdScrollView::setAdList(AdList adList)
{
    m_adList = std::move(adList);
    const long count = long(m_adList.size());
    pageControl()->setNumberOfPages(count);
    pageControl()->setCurrentPage(0);
    m_currentPage = 0;
    const double w = pageWidth();
    if (count > 1) {
        scrollView()->setContentSize({3 * w, 0});
        resumeTimerAfterTimeInterval(m_timer, m_animationDuration);
    } else {
        scrollView()->setContentSize({w, 0});
        // A single picture has nowhere to go: a tick would slide it out of sight.
        pauseTimer(m_timer);
    }
    refreshImageView();
}

void SDAdScrollView::setAdList(const QStringList& adList)
{
    setAdList(AdList(adList.begin(), adList.end()));
}

void SDAdScrollView::layoutSubviews()
{
    View::layoutSubviews();
    const ui::Rect b = bounds();
    const double w = b.width();
    m_leftImageView->setFrame({0, 0, w, b.height()});
    m_currentImageView->setFrame({w, 0, w, b.height()});
    m_rightImageView->setFrame({2 * w, 0, w, b.height()});
}

// Off screen the timer goes: the feed makes a new carousel whenever its header comes back
// into sight, and an old one must neither tick nor be kept alive by its timer.
void SDAdScrollView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (!superview())
        stopTimer();
}

void SDAdScrollView::didMoveToWindow()
{
    View::didMoveToWindow();
    if (!window()) {
        stopTimer();
    } else if (!m_timer) {
        makeTimer();
        if (m_adList.size() > 1)
            resumeTimerAfterTimeInterval(m_timer, m_animationDuration);
    }
}

// In the background (a hidden or minimised window) the carousel stands still, as the main run
// loop's timers do on the phone; back in front it moves on after its usual wait.
void SDAdScrollView::observeBackground()
{
    std::weak_ptr<SDAdScrollView> weak = std::static_pointer_cast<SDAdScrollView>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(weak, platform::ApplicationDidEnterBackgroundNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock())
            pauseTimer(self->m_timer);
    });
    center.addObserver(weak, platform::ApplicationWillEnterForegroundNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock(); self && self->m_adList.size() > 1)
            resumeTimerAfterTimeInterval(self->m_timer, self->m_animationDuration);
    });
}

void SDAdScrollView::makeTimer()
{
    std::weak_ptr<SDAdScrollView> weak = std::static_pointer_cast<SDAdScrollView>(shared_from_this());
    m_timer = platform::Timer::scheduledTimer(
        m_animationDuration, true,
        [weak](platform::Timer&) {
            if (auto self = weak.lock())
                self->onTimer();
        },
        platform::RunLoopMode::Default);
    pauseTimer(m_timer);
}

void SDAdScrollView::stopTimer()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void SDAdScrollView::onTimer()
{
    scrollView()->setContentOffset({2 * pageWidth(), 0}, true);
}

void SDAdScrollView::onGesture()
{
    if (m_tapActionBlock) {
        const auto keep = shared_from_this();
        const TapActionBlock block = m_tapActionBlock;
        block(*this);
    }
}

void SDAdScrollView::refreshImageView()
{
    const long count = long(m_adList.size());
    if (count == 0)
        return;
    formatImageView(*m_currentImageView, m_adList[size_t(m_currentPage)]);
    if (count > 1) {
        const long previous = m_currentPage == 0 ? count - 1 : m_currentPage - 1;
        const long next = m_currentPage == count - 1 ? 0 : m_currentPage + 1;
        formatImageView(*m_leftImageView, m_adList[size_t(previous)]);
        formatImageView(*m_rightImageView, m_adList[size_t(next)]);
    }
    scrollView()->setContentOffset({pageWidth(), 0}, false);
}

void SDAdScrollView::refreshCurrentPage()
{
    const long count = long(m_adList.size());
    if (count == 0)
        return;
    const double x = scrollView()->contentOffset().x;
    const double w = pageWidth();
    if (x >= 1.5 * w)
        m_currentPage = m_currentPage + 1 > count - 1 ? 0 : m_currentPage + 1;
    else if (x <= 0.5 * w)
        m_currentPage = m_currentPage == 0 ? count - 1 : m_currentPage - 1;
}

void SDAdScrollView::pageDidSettle()
{
    refreshCurrentPage();
    if (pageControl()->currentPage() != m_currentPage) {
        pageControl()->setCurrentPage(m_currentPage);
        refreshImageView();
    }
}

void SDAdScrollView::resumeAfterSwipe()
{
    if (m_adList.size() > 1)
        resumeTimerAfterTimeInterval(m_timer, m_animationDuration);
}

void SDAdScrollView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    pauseTimer(m_timer);
}

// A swipe that comes to rest on a page as the finger lifts (a full page to the edge of the
// three) has no deceleration to end: it ends here, or the carousel would keep the old page
// under a new picture and its timer would stay paused.
void SDAdScrollView::scrollViewDidEndDragging(ui::ScrollView&, bool decelerate)
{
    if (!decelerate) {
        pageDidSettle();
        resumeAfterSwipe();
    }
}

void SDAdScrollView::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    pageDidSettle();
    resumeAfterSwipe();
}

void SDAdScrollView::scrollViewDidEndScrollingAnimation(ui::ScrollView&)
{
    pageDidSettle();
}

void SDAdScrollView::formatImageView(ui::ImageView& imageView, const AdItem& imageData)
{
    if (const auto* image = std::get_if<ui::ImagePtr>(&imageData)) {
        if (*image) {
            // A picture still loading for an earlier item must not replace this one.
            ImageLoader::shared().cancelImageLoad(imageView);
            imageView.setImage(*image);
        }
        return;
    }
    const QString& text = std::get<QString>(imageData);
    if (text.startsWith(QLatin1String("http"))) {
        ImageLoader::shared().setImage(imageView, QUrl(text));
    } else {
        ImageLoader::shared().cancelImageLoad(imageView);
        imageView.setImage(ui::Image::imageNamed(text));
    }
}

double SDAdScrollView::pageWidth() const
{
    return ui::width(*this);
}
