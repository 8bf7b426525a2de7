/*
 * Qt Test suite for an advertisement carousel (SDAdScrollView), a looping picture view
 * (ZKImgRunLoopView) and a picture feed cell (MyMainTableViewCell). Before each test, init builds
 * a fresh sandbox, resets the platform to a 375-wide screen, clears the image cache, shows a white
 * window and records how many timers the main run loop holds. cleanup takes these down in reverse
 * order, after waiting for image loads to drain. Time moves only through Clock::advance, and
 * ScrollDriver::settle runs any scroll the timer started, so timer ticks and swipes are stepped by
 * the test rather than by waiting. The helpers showCarousel and tick put a carousel on screen and
 * run one two-second interval of its timer.
 */
#include "TestSupport.h"

#include "Server.h"
#include "content/MyMainTableViewCell.h"
#include "content/SDAdScrollView.h"
#include "content/ZKImgRunLoopView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/ImageLoader.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <QtTest>

namespace ui {
// Lives in namespace ui beside Rect and Size so that QCOMPARE finds it by argument-dependent
// lookup and prints both values when a comparison of frames or sizes fails.
char* toString(const Rect& r)
{
    return QTest::toString(QStringLiteral("Rect(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
}
char* toString(const Size& s) { return QTest::toString(QStringLiteral("Size(%1, %2)").arg(s.width).arg(s.height)); }
} // namespace ui

using namespace ui;
using platform::Clock;
using platform::RunLoop;
using platform::http::ImageLoader;

namespace {

// W and H are the carousel's frame in points. W is also the screen width that init passes to
// resetPlatform, so one carousel page spans the whole screen.
constexpr double W = 375;
constexpr double H = 175;

// Bundle pictures "1", "2"... as carousel items.
SDAdScrollView::AdList bundleItems(int count)
{
    // Names run from "1" up to count. A count of 0 gives an empty list, which the "none" row uses.
    SDAdScrollView::AdList items;
    for (int i = 1; i <= count; ++i)
        items.emplace_back(QString::number(i));
    return items;
}

QString nameOf(const ImageView& view)
{
    // An image view that displays nothing yields "", so shown() can report empty side slots.
    const auto image = view.displayedImage();
    return image ? image->name() : QString();
}

// What the left, middle and right image views show, by bundle name ("" for none).
QStringList shown(const SDAdScrollView& carousel)
{
    return {nameOf(*carousel.leftImageView()), nameOf(*carousel.currentImageView()),
            nameOf(*carousel.rightImageView())};
}

// The previous, current and next bundle names around `page` of `count` pictures.
QStringList around(int page, int count)
{
    // Bundle names are 1-based and pages are 0-based. Adding count before subtracting keeps the
    // modulo non-negative at page 0: page 0 of 3 gives {"3","1","2"}, page 2 of 3 gives
    // {"2","3","1"}, and page 0 of 2 gives {"2","1","2"}.
    return {QString::number((page + count - 1) % count + 1), QString::number(page + 1),
            QString::number((page + 1) % count + 1)};
}

QString advertUrl(int n)
{
    // The backend fixture's requestsTo() is queried by the trailing file name "advert-N.jpg", not
    // by the full URL.
    return platform::Config::imageBaseUrl() + QStringLiteral("pictures/advert-%1.jpg").arg(n);
}

} // namespace

class tst_Carousel : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it constructs the application object, and Qt requires
    // AA_ShareOpenGLContexts to be set before that point.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // The sandbox is created first and destroyed last in cleanup, so all platform and
        // image-loader work of a test happens while it exists.
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        halverntest::resetPlatform(W, 667);
        // Clearing the memory cache keeps a picture loaded by an earlier test from being served at
        // once to this one.
        ImageLoader::shared().clearMemory();
        m_window = Window::create();
        m_window->setBackgroundColor(Color::white());
        m_window->makeKeyAndVisible();
        // This baseline lets tests check that a carousel adds exactly one run-loop timer and
        // leaves none behind once it is gone.
        m_timersBefore = RunLoop::main().scheduledTimerCount();
    }

    void cleanup()
    {
        // Running animations to their end before the window is released means no animation
        // outlives the views it moves.
        Animator::finishAll();
        m_window.reset();
        // Puts the main run loop back in Default mode, so the next test does not start in whatever
        // mode a drag or scroll left behind.
        RunLoop::main().setCurrentMode(platform::RunLoopMode::Default);
        // Waits in real time for every image request to finish before the backend fixture and
        // sandbox that serve them are destroyed.
        QTRY_COMPARE(ImageLoader::shared().pendingLoadCount(), 0);
        ImageLoader::shared().fileCount(); // lets queued disk work finish inside this home
        m_backend.reset();
        m_sandbox.reset();
    }

    // --- advertisement carousel: timer and pages ----------------------------------------

    void timerStartsPausedAndRunsOnlyWithSeveralPictures_data()
    {
        // The overARunningList flag first sets a three-picture list. With one picture set over it,
        // the row expects the side views to keep "3" and "2" from the earlier list, while a fresh
        // one-picture carousel shows nothing beside its middle.
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("overARunningList");
        QTest::addColumn<QStringList>("pictures");
        QTest::newRow("none") << 0 << false << QStringList{"", "", ""};
        QTest::newRow("one") << 1 << false << QStringList{"", "1", ""};
        QTest::newRow("one, over a running list") << 1 << true << QStringList{"3", "1", "2"};
        QTest::newRow("two") << 2 << false << QStringList{"2", "1", "2"};
        QTest::newRow("three") << 3 << false << QStringList{"3", "1", "2"};
    }

    void timerStartsPausedAndRunsOnlyWithSeveralPictures()
    {
        QFETCH(int, count);
        QFETCH(bool, overARunningList);
        QFETCH(QStringList, pictures);
        auto carousel = SDAdScrollView::initWithFrame({0, 0, W, H});
        // A new carousel already owns a timer, but the timer starts paused at the distant future.
        QCOMPARE(carousel->timer()->fireDate(), Clock::distantFuture);
        if (overARunningList)
            carousel->setAdList(bundleItems(3));
        carousel->setAdList(bundleItems(count));
        m_window->addSubview(carousel);

        QCOMPARE(carousel->currentPage(), 0L);
        // Three pages of content (3 × 375 = 1125) exist only with two or more pictures; one
        // picture gets a single page. Any picture puts the offset at W, on the middle view; an
        // empty list leaves it at 0.
        QCOMPARE(carousel->scrollView()->contentSize(), (Size{count > 1 ? 3 * W : W, 0}));
        QCOMPARE(carousel->scrollView()->contentOffset().x, count ? W : 0.0);
        QCOMPARE(shown(*carousel), pictures);
        QCOMPARE(carousel->pageControl()->numberOfPages(), long(count));
        QCOMPARE(carousel->pageControl()->isShowingPageIndicators(), count > 1);
        // The dots sit 40 points in from each side, are 10 high and start 20 above the bottom:
        // Rect(40, 155, 295, 10).
        QCOMPARE(carousel->pageControl()->frame(), Rect(40, H - 20, W - 80, 10));
        // This is an exact comparison, so it relies on the clock standing still between setAdList
        // scheduling the timer and this line.
        QCOMPARE(carousel->timer()->fireDate(), count > 1 ? Clock::now() + 2.0 : Clock::distantFuture);

        tick(*carousel);
        // After one tick the page advances only when there are several pictures, and the offset is
        // back at W either way.
        QCOMPARE(carousel->currentPage(), count > 1 ? 1L : 0L);
        QCOMPARE(carousel->scrollView()->contentOffset().x, count ? W : 0.0);
    }

    void ticksStepForwardWithWrapAround_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("two alternate") << 2;
        QTest::newRow("three") << 3;
    }

    void ticksStepForwardWithWrapAround()
    {
        QFETCH(int, count);
        auto carousel = showCarousel(bundleItems(count));
        // Goes around the list twice. For three pictures, steps 1–6 give pages 1, 2, 0, 1, 2, 0.
        // Each tick scrolls to the right view and then re-centres at W with new pictures.
        for (int step = 1; step <= 2 * count; ++step) {
            tick(*carousel);
            const int page = step % count;
            QCOMPARE(carousel->currentPage(), long(page));
            QCOMPARE(carousel->pageControl()->currentPage(), long(page));
            QCOMPARE(carousel->scrollView()->contentOffset().x, W);
            QCOMPARE(shown(*carousel), around(page, count));
        }
    }

    void swipesWrapAroundAndPauseTheTimer_data()
    {
        QTest::addColumn<QList<double>>("moves");
        QTest::addColumn<QList<int>>("pages");
        // A negative dx drags content left, which is forward. Half a page is 187.5 points, so -250
        // turns the page and -100 does not. 250 from page 0 wraps back to page 2.
        QTest::newRow("forward") << QList<double>{-250} << QList<int>{1};
        QTest::newRow("back from the first to the last") << QList<double>{250} << QList<int>{2};
        QTest::newRow("forward from the last to the first") << QList<double>{250, -250} << QList<int>{2, 0};
        QTest::newRow("under half a page springs back") << QList<double>{-100} << QList<int>{0};
        // Held right at the edge of the three pages, nothing is left to decelerate.
        QTest::newRow("a whole page, resting at the edge") << QList<double>{-W} << QList<int>{1};
        QTest::newRow("a whole page back, resting at the edge") << QList<double>{W} << QList<int>{2};
    }

    void swipesWrapAroundAndPauseTheTimer()
    {
        QFETCH(QList<double>, moves);
        QFETCH(QList<int>, pages);
        auto carousel = showCarousel(bundleItems(3));
        ScrollView& scrollView = *carousel->scrollView();
        for (int i = 0; i < moves.size(); ++i) {
            // While a finger holds the scroll view, the timer is paused at the distant future. The
            // five seconds that pass while holding (more than two intervals) must not turn a page
            // either.
            ScrollDriver::dragAndHold(scrollView, {moves[i], 0}, 0.5, 10);
            QCOMPARE(carousel->timer()->fireDate(), Clock::distantFuture);
            Clock::advance(5);
            ScrollDriver::lift(scrollView);
            QVERIFY(ScrollDriver::settle(scrollView));
            QCOMPARE(carousel->currentPage(), long(pages[i]));
            QCOMPARE(carousel->pageControl()->currentPage(), long(pages[i]));
            QCOMPARE(scrollView.contentOffset().x, W);
            QCOMPARE(shown(*carousel), around(pages[i], 3));
        }
        // The ticks come back two seconds after the swipe came to rest.
        Clock::advance(1.9);
        QCOMPARE(scrollView.contentOffset().x, W);
        Clock::advance(0.1);
        QVERIFY(ScrollDriver::settle(scrollView));
        QCOMPARE(carousel->currentPage(), long((pages.last() + 1) % 3));
    }

    void quickSwipeUnderHalfAPageTurnsIt_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("pause");
        QTest::addColumn<int>("page");
        // pause is the time the finger stays still after the 80 ms drag and before lifting. Up to
        // about a frame it still counts as a flick, but holding for 0.2 s leaves page 0.
        QTest::newRow("forward, lifted at once") << -80.0 << 0.0 << 1;
        QTest::newRow("forward, lifted 6 ms later") << -80.0 << 0.006 << 1;
        QTest::newRow("back, lifted a frame later") << 80.0 << 0.017 << 2;
        QTest::newRow("held still before lifting") << -80.0 << 0.2 << 0;
    }

    void quickSwipeUnderHalfAPageTurnsIt()
    {
        // 80 points in 80 ms is a flick: the page turns though it moved less than half of it.
        QFETCH(double, dx);
        QFETCH(double, pause);
        QFETCH(int, page);
        auto carousel = showCarousel(bundleItems(3));
        ScrollView& scrollView = *carousel->scrollView();
        ScrollDriver::dragAndLiftAfter(scrollView, {dx, 0}, 0.08, 8, pause);
        QVERIFY(ScrollDriver::settle(scrollView));
        QCOMPARE(carousel->currentPage(), long(page));
        QCOMPARE(scrollView.contentOffset().x, W);
        QCOMPARE(shown(*carousel), around(page, 3));
    }

    void tapReportsTheCarouselAndItsCurrentPage_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("onTheDots");
        QTest::newRow("one picture") << 1 << 0 << false;
        QTest::newRow("three, after two ticks") << 3 << 2 << false;
        QTest::newRow("on the page control's dots") << 3 << 1 << true;
    }

    void tapReportsTheCarouselAndItsCurrentPage()
    {
        QFETCH(int, count);
        QFETCH(int, ticks);
        QFETCH(bool, onTheDots);
        auto carousel = showCarousel(bundleItems(count));
        // Each entry keeps the view pointer and its currentPage at the moment the block ran, so
        // later ticks cannot change what is checked.
        QList<QPair<SDAdScrollView*, long>> taps;
        carousel->setTapActionBlock([&taps](SDAdScrollView& view) { taps.append({&view, view.currentPage()}); });
        for (int i = 0; i < ticks; ++i)
            tick(*carousel);

        if (onTheDots) // right of the middle, where a live page control would turn a page
            TouchDriver::tapAt(*m_window, {W / 2 + 25, H - 15});
        else
            QVERIFY(TouchDriver::tap(*carousel));
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps[0].first, carousel.get());
        // The reported page equals the number of ticks. A tap on the dots leaves the page
        // control's page where it was as well.
        QCOMPARE(taps[0].second, long(ticks));
        QCOMPARE(carousel->pageControl()->currentPage(), long(ticks));

        if (count > 1) { // and the carousel goes on from the page it showed
            tick(*carousel);
            QCOMPARE(carousel->currentPage(), long((ticks + 1) % count));
            QCOMPARE(shown(*carousel), around((ticks + 1) % count, count));
        }
    }

    void layoutFollowsTheBounds()
    {
        auto carousel = showCarousel(bundleItems(3));
        // Changing the frame to 320 × 140 must re-lay the three image views side by side at x = 0,
        // 320 and 640, each as large as the new bounds.
        carousel->setFrame({0, 0, 320, 140});
        carousel->layoutIfNeeded();
        QCOMPARE(carousel->leftImageView()->frame(), Rect(0, 0, 320, 140));
        QCOMPARE(carousel->currentImageView()->frame(), Rect(320, 0, 320, 140));
        QCOMPARE(carousel->rightImageView()->frame(), Rect(640, 0, 320, 140));
    }

    // --- advertisement carousel: kinds of pictures --------------------------------------

    void picturesOfEveryKindAreShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("image") << "image";
        QTest::newRow("URL") << "url";
        QTest::newRow("bundle name") << "bundle";
        QTest::newRow("name of no bundle picture") << "unknown";
        QTest::newRow("upper-case HTTP is a name") << "HTTP";
    }

    void picturesOfEveryKindAreShown()
    {
        QFETCH(QString, kind);
        m_backend = std::make_unique<halverntest::BackendFixture>();
        auto image = std::make_shared<Image>(QImage(8, 8, QImage::Format_RGB32));
        // AdItem is built here from a shared Image, a URL string or a bundle name string. The
        // upper-cased URL goes in as a string that the "HTTP" row expects to be treated as a name.
        const QMap<QString, SDAdScrollView::AdItem> items{
            {"image", image},
            {"url", advertUrl(1)},
            {"bundle", QStringLiteral("2")},
            {"unknown", QStringLiteral("noSuchPicture")},
            {"HTTP", advertUrl(1).toUpper()},
        };
        auto carousel = showCarousel({items[kind]});
        const ImageView& view = *carousel->currentImageView();

        // Only the URL kind waits for a picture to appear. The others wait for the loader to go
        // idle, so a stray request would still be counted before the check below.
        if (kind == "url") {
            QTRY_VERIFY(view.image());
        } else {
            QTRY_COMPARE(ImageLoader::shared().pendingLoadCount(), 0);
        }
        // Exactly one backend request is expected, and only for the URL kind.
        QCOMPARE((*m_backend)->requestsTo("advert-1.jpg").size(), kind == "url" ? 1 : 0);
        if (kind == "image")
            QCOMPARE(view.image(), image);
        if (kind == "bundle")
            QCOMPARE(nameOf(view), QStringLiteral("2"));
        if (kind == "unknown" || kind == "HTTP")
            QVERIFY(!view.image());
    }

    void aLatePictureDoesNotCoverANewerOne()
    {
        m_backend = std::make_unique<halverntest::BackendFixture>();
        (*m_backend)->setFault("advert-1.jpg", backend::Fault{200, 300});
        auto carousel = showCarousel({advertUrl(1), QStringLiteral("2")});
        tick(*carousel); // before the picture has come
        QCOMPARE(nameOf(*carousel->currentImageView()), QStringLiteral("2"));

        // Once the download lands, the middle view must still show "2". With two pictures on page
        // 1, around(1, 2) is {"1","2","1"}, so both side views hold the downloaded picture.
        QTRY_COMPARE(ImageLoader::shared().pendingLoadCount(), 0);
        QCOMPARE(nameOf(*carousel->currentImageView()), QStringLiteral("2"));
        QVERIFY(carousel->leftImageView()->image());
        QVERIFY(carousel->rightImageView()->image());
    }

    void rendersAdvertisementsFromTheBackEnd()
    {
        m_backend = std::make_unique<halverntest::BackendFixture>();
        auto carousel = SDAdScrollView::initWithFrame({0, 0, W, H});
        // The grey background lets the centre-pixel check tell a drawn picture apart from both the
        // carousel's background and the white window.
        carousel->setBackgroundColor(colorWithHexString("f0f0f0"));
        carousel->setAdList(QStringList{advertUrl(1), advertUrl(2), advertUrl(3)});
        m_window->addSubview(carousel);
        QTRY_COMPARE(ImageLoader::shared().pendingLoadCount(), 0);
        tick(*carousel);

        const QImage shot = m_window->renderToImage();
        const QColor picture = shot.pixelColor(int(W / 2), int(H / 2));
        QVERIFY2(picture != QColor(0xf0, 0xf0, 0xf0) && picture != Qt::white, qPrintable(picture.name()));
        PageControl& dots = *carousel->pageControl();
        // Maps a dot's indicator rectangle into the window's coordinates, which match the pixels
        // of the rendered shot.
        auto dotColour = [&](long page) {
            const Rect r = dots.convertRectToView(dots.indicatorRect(page), nullptr);
            return shot.pixelColor(int(r.midX()), int(r.midY()));
        };
        // After one tick page 1 is current: its dot is white and the others are grey (128, 128,
        // 128).
        QCOMPARE(dotColour(1), QColor(Qt::white));
        QCOMPARE(dotColour(0), QColor(128, 128, 128));
        QCOMPARE(dotColour(2), QColor(128, 128, 128));
    }

    // --- advertisement carousel: leaving the screen -------------------------------------

    void timerStopsWhenTheCarouselLeavesTheScreen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("removed from its superview") << "removed";
        QTest::newRow("its band leaves the window") << "band";
        QTest::newRow("released without being shown") << "unseen";
    }

    void timerStopsWhenTheCarouselLeavesTheScreen()
    {
        QFETCH(QString, how);
        // The carousel sits in an intermediate band view, so the "band" row can take away an
        // ancestor instead of the carousel itself.
        auto band = View::create({0, 0, W, H});
        m_window->addSubview(band);
        std::weak_ptr<SDAdScrollView> weak;
        {
            auto carousel = SDAdScrollView::initWithFrame({0, 0, W, H});
            carousel->setAdList(bundleItems(3));
            weak = carousel;
            // Setting a list of three schedules the carousel's timer even before the carousel is
            // in any view.
            QCOMPARE(RunLoop::main().scheduledTimerCount(), m_timersBefore + 1);
            if (how != "unseen")
                band->addSubview(carousel);
        }
        if (how == "removed")
            weak.lock()->removeFromSuperview();
        if (how == "band") {
            band->removeFromSuperview();
            // In the "band" row the carousel stays alive inside the band, which is still held
            // locally, yet once it is out of the window it has dropped its timer entirely.
            QVERIFY(!weak.lock()->timer());
        }
        // The timer never kept it alive.
        QCOMPARE(weak.expired(), how != "band");
        QCOMPARE(RunLoop::main().scheduledTimerCount(), m_timersBefore);
        // The clock runs on for five intervals with the carousel gone or detached.
        Clock::advance(10);
    }

    void aCarouselBackOnScreenTicksAgain()
    {
        auto carousel = showCarousel(bundleItems(3));
        // Leaving the window removes the timer, and coming back schedules one again. The first
        // tick afterwards moves from page 0 to 1.
        carousel->removeFromSuperview();
        QCOMPARE(RunLoop::main().scheduledTimerCount(), m_timersBefore);
        m_window->addSubview(carousel);
        QCOMPARE(RunLoop::main().scheduledTimerCount(), m_timersBefore + 1);
        tick(*carousel);
        QCOMPARE(carousel->currentPage(), 1L);
    }

    // A hidden or minimised window is the application in the background: the carousel waits
    // there, and moves on again its usual two seconds after the window is back.
    void carouselWaitsWhileTheWindowIsAway_data()
    {
        QTest::addColumn<bool>("minimise");
        QTest::newRow("hidden") << false;
        QTest::newRow("minimised") << true;
    }

    void carouselWaitsWhileTheWindowIsAway()
    {
        QFETCH(bool, minimise);
        auto carousel = showCarousel(bundleItems(3));
        // Hiding or minimising the widget that hosts the window switches the application state.
        // Each switch is checked right after it happens.
        QWidget* host = m_window->hostWidget();
        minimise ? host->showMinimized() : host->hide();
        QCOMPARE(Application::shared().applicationState(), ApplicationState::Background);
        // Ten seconds is five intervals. The page must stay 0 while the application is in the
        // background.
        Clock::advance(10);
        QVERIFY(ScrollDriver::settle(*carousel->scrollView()));
        QCOMPARE(carousel->currentPage(), 0L);
        QCOMPARE(shown(*carousel), around(0, 3));

        minimise ? host->showNormal() : host->show();
        QCOMPARE(Application::shared().applicationState(), ApplicationState::Active);
        // After becoming active, the carousel waits a full two seconds again before it turns a
        // page.
        Clock::advance(1.9);
        QCOMPARE(carousel->currentPage(), 0L);
        Clock::advance(0.1);
        QVERIFY(ScrollDriver::settle(*carousel->scrollView()));
        QCOMPARE(carousel->currentPage(), 1L);
    }

    // --- picture loop view --------------------------------------------------------------

    void loopViewRunsOnThroughTheRepeatedFirstPicture()
    {
        auto loop = ZKImgRunLoopView::initWithFrame({0, 0, W, H});
        QStringList names{"1", "2", "3"};
        loop->setImgArray(names);
        m_window->addSubview(loop);
        // setImgArray appends a copy of the first name, so the content holds four pages (4 × 375
        // wide) while the dots count only the three real pictures.
        QCOMPARE(loop->imgArray(), (QStringList{"1", "2", "3", "1"}));
        QCOMPARE(loop->imgCount(), 4L);
        QCOMPARE(loop->scrollView()->contentSize(), (Size{4 * W, 0}));
        QCOMPARE(loop->pageControl()->numberOfPages(), 3L);
        // The loop view's dots span the full width, 4 high and 13 above the bottom: Rect(0, 162,
        // 375, 4).
        QCOMPARE(loop->pageControl()->frame(), Rect(0, H - 13, W, 4));
        long tapped = -1;
        loop->touchImageIndexBlock([&tapped](long index) { tapped = index; });

        // Every five seconds a page on; from the last, through the repeat, back to the first.
        const QList<double> offsets{W, 2 * W, 0};
        for (int i = 0; i < offsets.size(); ++i) {
            Clock::advance(5);
            QVERIFY(ScrollDriver::settle(*loop->scrollView()));
            QCOMPARE(loop->scrollView()->contentOffset().x, offsets[i]);
            QCOMPARE(loop->pageControl()->currentPage(), long((i + 1) % 3));
        }
        QVERIFY(TouchDriver::tap(*loop));
        // Back on the first picture, a tap reports index 0.
        QCOMPARE(tapped, 0L);

        // A swipe back from the first picture lands on the last; the timer waits meanwhile.
        ScrollDriver::dragAndHold(*loop->scrollView(), {250, 0}, 0.5, 10);
        // Unlike the carousel, which parks its timer at the distant future, the loop view has no
        // timer at all while dragged. It creates one again after the swipe settles at 2W, page 2.
        QVERIFY(!loop->timer());
        ScrollDriver::lift(*loop->scrollView());
        QVERIFY(ScrollDriver::settle(*loop->scrollView()));
        QCOMPARE(loop->scrollView()->contentOffset().x, 2 * W);
        QCOMPARE(loop->pageControl()->currentPage(), 2L);
        QVERIFY(loop->timer());

        loop->removeFromSuperview();
        // Leaving the window removes the loop view's timer, back to the baseline count.
        QCOMPARE(RunLoop::main().scheduledTimerCount(), m_timersBefore);
    }

    void loopViewWithNoPicturesShowsNothing()
    {
        auto loop = ZKImgRunLoopView::initWithFrame({0, 0, W, H});
        loop->setImgArray({});
        m_window->addSubview(loop);
        // An empty list gets no repeated first picture and no timer. An offset of 10 set by hand
        // stays as it is, with no wrap or snap moving it.
        QCOMPARE(loop->imgCount(), 0L);
        QVERIFY(!loop->timer());
        loop->scrollView()->setContentOffset({10, 0});
        QCOMPARE(loop->scrollView()->contentOffset().x, 10.0);
    }

    // --- picture feed cell --------------------------------------------------------------

    void pictureCellLaysOutItsCard_data()
    {
        QTest::addColumn<double>("screenWidth");
        QTest::addColumn<double>("titleSize");
        // The title's point size depends on the screen width: 15 at 375, 16 at 414.
        QTest::newRow("375") << 375.0 << 15.0;
        QTest::newRow("414") << 414.0 << 16.0;
    }

    void pictureCellLaysOutItsCard()
    {
        QFETCH(double, screenWidth);
        QFETCH(double, titleSize);
        // Overrides the 375-wide screen set in init with the row's width before the cell is built.
        halverntest::resetPlatform(screenWidth, 736);
        auto cell = MyMainTableViewCell::initWithStyle(TableViewCellStyle::Default, "Cell");
        cell->setFrame({0, 0, screenWidth, 290});
        cell->layoutIfNeeded();
        // Content insets are 10 on each side, so a 375-wide screen gives 355.
        const double inner = screenWidth - 20;

        QCOMPARE(cell->BgView()->superview(), cell.get());
        // The background card is offset by half a point and is 279.5 high inside a 290-high cell.
        QCOMPARE(cell->BgView()->frame(), Rect(0.5, 0.5, screenWidth, 279.5));
        QCOMPARE(cell->BgView()->backgroundColor(), Color::white());
        QCOMPARE(cell->TitleLable()->frame(), Rect(10, 10, inner, 25));
        QCOMPARE(cell->TitleLable()->font().pointSize(), titleSize);
        QCOMPARE(cell->TitleLable()->textColor(), colorWithHexString("333333"));
        QCOMPARE(cell->MainBgImageView()->frame(), Rect(10, 45, inner, 175));
        QCOMPARE(cell->MainBgImageView()->layer().cornerRadius(), 4.0);
        QVERIFY(cell->MainBgImageView()->clipsToBounds());
        QCOMPARE(cell->contentLab()->frame(), Rect(10, 230, inner, 25));
        QCOMPARE(cell->contentLab()->font().pointSize(), 13.0);
        QCOMPARE(cell->contentLab()->textColor(), colorWithHexString("666666"));

        // The heart lies over the picture's top-right corner and shows nothing of its own.
        Button& heart = *cell->HeartBut();
        // For a 375-wide screen the heart is at x = 315, y = 50: 5 below the picture's top at 45,
        // with its right edge at 360, inside the picture's right edge at 365.
        QCOMPARE(heart.frame(), Rect(screenWidth - 60, 50, 45, 45));
        QCOMPARE(heart.buttonType(), ButtonType::Custom);
        QCOMPARE(heart.imageEdgeInsets(), (EdgeInsets{10, 10, 10, 10}));
        QVERIFY(!heart.currentImage());
        // A hit test at the heart's centre must return the heart itself, so no view laid over it
        // takes the touch.
        QCOMPARE(cell->hitTest(heart.convertPointToView(heart.bounds().center(), cell.get())), &heart);

        // The grey line tops the card.
        const View& line = *cell->subviews().back();
        QCOMPARE(line.frame(), Rect(0, 0, screenWidth, 0.5));
        QCOMPARE(line.backgroundColor(), colorWithHexString("d1d1d1"));
    }

private:
    std::shared_ptr<SDAdScrollView> showCarousel(SDAdScrollView::AdList items)
    {
        auto carousel = SDAdScrollView::initWithFrame({0, 0, W, H});
        carousel->setAdList(std::move(items));
        m_window->addSubview(carousel);
        carousel->layoutIfNeeded();
        return carousel;
    }

    // One interval of the timer, and the step it starts run to its end.
    static void tick(SDAdScrollView& carousel)
    {
        // Two seconds is one carousel interval. settle then runs the scroll the timer started to
        // its end. A failing QVERIFY returns only from this helper, and the calling test goes on.
        Clock::advance(2.0);
        QVERIFY(ScrollDriver::settle(*carousel.scrollView()));
    }

    // The sandbox is created in every test. m_backend is set only by tests that talk to the
    // backend, so resetting it in cleanup does nothing in the others.
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    std::unique_ptr<halverntest::BackendFixture> m_backend;
    std::shared_ptr<Window> m_window;
    int m_timersBefore = 0;
};

// The moc include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Carousel)
#include "tst_carousel.moc"
