/*
 * Runs a looping picture carousel. A paged scroll view holds one image view per entry plus a copy
 * of the first at the end, a page control counts the real pictures, and a timer steps one page
 * every five seconds. When the offset reaches the copy, it jumps back to the true first picture
 * without animation, so the loop seems endless. Dragging or leaving the window stops the timer,
 * and ending a drag restarts it. A tap reports the current page through the block set by
 * touchImageIndexBlock.
 */
#include "content/ZKImgRunLoopView.h"

#include "platform/foundation/RunLoopMode.h"
#include "platform/http/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewFrameAccessors.h"

#include <QUrl>

namespace {

constexpr double kStepInterval = 5.0;

} // namespace

std::shared_ptr<ZKImgRunLoopView> ZKImgRunLoopView::initWithFrame(const ui::Rect& frame, ui::ImagePtr placeholderImg)
{
    // Both subviews are made here, after make_shared, because scrollView() hands the view's shared
    // pointer to the scroll view as its delegate, which the constructor cannot yet do.
    auto view = std::make_shared<ZKImgRunLoopView>(Passkey{}, frame, std::move(placeholderImg));
    view->scrollView();
    view->pageControl();
    return view;
}

ZKImgRunLoopView::ZKImgRunLoopView(Passkey, const ui::Rect& frame, ui::ImagePtr placeholderImg)
    : View(frame)
    , m_placeholderImg(std::move(placeholderImg))
{
}

ZKImgRunLoopView::~ZKImgRunLoopView()
{
    stopTimer();
}

std::shared_ptr<ui::ScrollView> ZKImgRunLoopView::scrollView()
{
    if (!m_scrollView) {
        m_scrollView = ui::ScrollView::create(bounds());
        m_scrollView->setContentOffset({0, 0});
        m_scrollView->setShowsHorizontalScrollIndicator(false);
        m_scrollView->setShowsVerticalScrollIndicator(false);
        m_scrollView->setPagingEnabled(true);
        m_scrollView->setDelegate(std::static_pointer_cast<ZKImgRunLoopView>(shared_from_this()));
        addSubview(m_scrollView);
    }
    return m_scrollView;
}

std::shared_ptr<ui::PageControl> ZKImgRunLoopView::pageControl()
{
    if (!m_pageControl) {
        // A 4-point strip, 13 points above the bottom edge, across the whole width.
        m_pageControl = ui::PageControl::create({0, ui::height(*this) - 13, ui::width(*this), 4});
        m_pageControl->setCurrentPage(0);
        m_pageControl->setCurrentPageIndicatorTintColor(ui::Color::fromRgb(1, 1, 0));
        m_pageControl->setPageIndicatorTintColor(ui::Color::white());
        addSubview(m_pageControl);
    }
    return m_pageControl;
}

void ZKImgRunLoopView::setImgArray(QStringList imgArray)
{
    m_imgArray = showPictures(std::move(imgArray), [](ui::ImageView& view, const QString& name) {
        view.setImage(ui::Image::imageNamed(name));
    });
}

void ZKImgRunLoopView::setImgUrlArray(QStringList imgUrlArray)
{
    m_imgUrlArray = showPictures(std::move(imgUrlArray), [this](ui::ImageView& view, const QString& url) {
        platform::http::ImageLoader::shared().setImage(view, QUrl(url), m_placeholderImg);
    });
}

QStringList ZKImgRunLoopView::showPictures(QStringList entries, const Fill& fill)
{
    // A new list replaces the pictures of an earlier one.
    stopTimer();
    for (const auto& view : m_pictureViews)
        view->removeFromSuperview();
    m_pictureViews.clear();
    // An empty list clears the carousel and leaves the timer stopped.
    if (entries.isEmpty()) {
        m_imgCount = 0;
        scrollView()->setContentSize({0, 0});
        pageControl()->setNumberOfPages(0);
        return entries;
    }

    // The copy of the first entry lets the loop wrap. For [a, b, c], four views sit at 0, w, 2w
    // and 3w, the content is 4w wide and the page control shows three dots. The returned list
    // keeps the copy.
    entries.append(entries.first());
    m_imgCount = entries.size();
    const double w = ui::width(*this);
    const double h = ui::height(*this);
    for (long i = 0; i < m_imgCount; ++i) {
        auto view = std::make_shared<ui::ImageView>(ui::Rect(i * w, 0, w, h));
        fill(*view, entries[i]);
        scrollView()->addSubview(view);
        m_pictureViews.push_back(view);
    }
    scrollView()->setContentSize({w * m_imgCount, 0});
    pageControl()->setNumberOfPages(m_imgCount - 1);
    addImgClick();
    startTimer();
    return entries;
}

void ZKImgRunLoopView::startTimer()
{
    // Restarting replaces the running timer rather than leaving it ticking unowned.
    stopTimer();
    std::weak_ptr<ZKImgRunLoopView> weak = std::static_pointer_cast<ZKImgRunLoopView>(shared_from_this());
    m_timer = platform::Timer::scheduledTimer(
        kStepInterval, true,
        [weak](platform::Timer&) {
            if (auto self = weak.lock())
                self->nextPage();
        },
        platform::RunLoopMode::Common);
}

void ZKImgRunLoopView::stopTimer()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void ZKImgRunLoopView::nextPage()
{
    const double w = ui::width(*this);
    // From the last real page the step lands on the copy, at 3w for [a, b, c], and
    // scrollViewDidScroll then moves the offset back to 0.
    scrollView()->setContentOffset({double(pageControl()->currentPage() + 1) * w, 0}, true);
}

// Off screen the loop stops, so that a view nobody shows neither ticks nor is kept alive.
void ZKImgRunLoopView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (!superview())
        stopTimer();
}

void ZKImgRunLoopView::didMoveToWindow()
{
    View::didMoveToWindow();
    // When the view is put back into a window and has pictures, the loop starts again.
    if (!window())
        stopTimer();
    else if (!m_timer && m_imgCount > 0)
        startTimer();
}

void ZKImgRunLoopView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    const double x = scrollView.contentOffset().x;
    const double old = m_oldContentOffsetX;
    m_oldContentOffsetX = float(x);
    const long n = m_imgCount;
    const double w = ui::width(*this);
    // There is nothing to do with no pictures or no width, and the page reckoning divides by w.
    if (n < 2 || w <= 0)
        return;

    // The page is the nearest whole page, except that the copy of the first picture counts as page
    // 0. With n = 4 and w = 100: a drag past 250 with the timer stopped gives 0, a timed step
    // moving right past 200 gives 0, and x = 140 gives (140 + 50) / 100, which is page 1.
    long page;
    if (x > (n - 2) * w + w / 2 && !m_timer)
        page = 0; // a swipe onto the repeated first picture
    else if (x > (n - 2) * w && x > old && m_timer)
        page = 0; // an automatic step onto it
    else
        page = long((x + w / 2) / w);
    pageControl()->setCurrentPage(page);

    // Reaching the copy at x = 300 moves the offset to 0, and pulling before the start to x = -20
    // moves it to 280, so both ends wrap.
    if (x >= (n - 1) * w)
        scrollView.setContentOffset({x - (n - 1) * w, 0});
    else if (x < 0)
        scrollView.setContentOffset({x + (n - 1) * w, 0});
}

void ZKImgRunLoopView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // Stops the automatic steps while the finger moves; the stopped timer also marks the move as a
    // swipe for the page reckoning.
    stopTimer();
}

void ZKImgRunLoopView::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    if (m_imgCount > 0)
        startTimer();
}

void ZKImgRunLoopView::touchImageIndexBlock(std::function<void(long)> block)
{
    std::weak_ptr<ZKImgRunLoopView> weak = std::static_pointer_cast<ZKImgRunLoopView>(shared_from_this());
    // The wrapper reports the page control's page, an index into the list without the copy, and
    // holds the view weakly.
    m_block = [weak, block = std::move(block)] {
        auto self = weak.lock();
        if (self && block)
            block(self->pageControl()->currentPage());
    };
}

void ZKImgRunLoopView::addImgClick()
{
    // Only the first non-empty list adds the tap recognizer; later lists reuse it.
    if (m_tapAdded)
        return;
    m_tapAdded = true;
    std::weak_ptr<ZKImgRunLoopView> weak = std::static_pointer_cast<ZKImgRunLoopView>(shared_from_this());
    scrollView()->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->imgClick();
    }));
}

void ZKImgRunLoopView::imgClick()
{
    if (m_block) {
        // Called through a copy, so the callable stays alive even if it replaces m_block while it
        // runs.
        const Block block = m_block;
        block();
    }
}
