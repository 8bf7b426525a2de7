/*
 * Drives the app's screens in a window of a given size and checks that the last row of each list
 * and the last link of each web page can be scrolled to rest above the tab bar or the window's
 * bottom. Each test gets a fresh sandbox in init, fills a back-end store through useSmallStore or
 * by hand, and shows the tab shell with showShell. It then taps and drags through TouchDriver and
 * ScrollDriver while Clock::advance moves time on. The data functions run each check at two window
 * sizes. cleanup drops window and shell, waits for network and image loads to drain, and only then
 * drops the back end and the sandbox.
 */
#include "TestSupport.h"

#include "Server.h"
#include "app/MainTabbarController.h"
#include "content/BanNerActivityViewController.h"
#include "content/DetialContentViewController.h"
#include "content/FavorTableViewCell.h"
#include "content/FavoritesViewController.h"
#include "content/MyMainViewController.h"
#include "content/MyServiceViewController.h"
#include "content/SDAdScrollView.h"
#include "content/ServiceShareViewController.h"
#include "content/ServiceTableViewCell.h"
#include "platform/foundation/Clock.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/AutoRefreshFooter.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <QtTest>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using platform::Clock;
using ui::ScrollDriver;
using ui::TouchDriver;

namespace {

// Its userID "1" matches the user whose favourites favouritesEnd adds to the store.
const QVariantMap kDemoUser{{"userID", "1"}, {"userToken", "token-1"}, {"userPhone", "13800138000"}};
// Milliseconds given to page loads and to the end-of-page script, longer than the 5 second default
// of the QTRY macros.
constexpr int kLoadTimeout = 20000;

// Where a view lies in the window.
ui::Rect inWindow(const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

// The view lies wholly between the top of the window and `bottom` (window coordinates).
bool liesAbove(const ui::View& view, double bottom)
{
    // Passing nullptr as the target view converts the rect into window coordinates.
    const ui::Rect r = inWindow(view);
    // The 1e-6 margins absorb rounding in the conversion, so a view flush with the window's top or
    // with `bottom` still counts as lying inside.
    return r.y() >= -1e-6 && r.maxY() <= bottom + 1e-6;
}

// Data rows shared by the list tests: each test function runs once per window size, given in
// points.
void addSizeRows()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("320x568") << 320.0 << 568.0;
    QTest::newRow("375x667") << 375.0 << 667.0;
}

} // namespace

// Whatever the screens show can be scrolled into sight: the end of each list and of each web
// page comes to rest above the shell's bottom bar, or above the bottom of the window.
class tst_Reachable : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls this before the application object exists, which is the only time Qt
    // accepts this attribute.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // A new sandbox for every test function and every data row, so no stored state carries over
    // from one run to the next.
    void init() { m_sandbox = std::make_unique<AppSandbox>(); }

    void cleanup()
    {
        // Window and shell are released first, so their screens go before the counts below are
        // awaited.
        m_window.reset();
        m_shell.reset();
        ui::Animator::finishAll();
        // The back end is dropped only once no connection and no image load is still running
        // against it.
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        platform::http::ImageLoader::shared().fileCount();
        // The back end goes before the sandbox it was created inside.
        m_backend.reset();
        m_sandbox.reset();
    }

    void feedEnd_data() { addSizeRows(); }

    void feedEnd()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        useSmallStore(width, height);
        showShell();
        auto feed = screenOfTab<MyMainViewController>(0);
        // The first page of the feed holds ten of the twelve articles in the small store.
        QTRY_COMPARE(feed->ConModelArray().size(), size_t(10));
        ui::TableView& table = *feed->MyHomeTableView();
        // Reaching the end of the table makes the feed load the remaining two articles, checked
        // next.
        QVERIFY(scrollToEnd(table));
        QTRY_COMPARE(feed->ConModelArray().size(), size_t(12));
        // Lets the remaining requests finish, so the second scroll reaches the end of the final
        // layout.
        waitForReplies();
        // At the end again: all is listed, and the footer says so.
        QVERIFY(scrollToEnd(table));
        QCOMPARE(table.footer()->state(), kit::RefreshState::NoMoreData);

        // The bar's top in window coordinates; its height scales with width, 49 at 375 wide, so at
        // 320x568 the top is 568 - 49 * 320 / 375 ≈ 526.19, and at 375x667 it is 618.
        const double barTop = inWindow(*m_shell->myView()).y();
        QCOMPARE(barTop, height - 49 * width / 375);
        // Lays out the rows before asking for a cell, so the cell of the last row exists after the
        // scroll.
        table.layoutIfNeeded();
        // Row 11 of section 0 is the twelfth article, whose summary useSmallStore sets to 简介12.
        auto last = std::dynamic_pointer_cast<FavorTableViewCell>(table.cellForRowAtIndexPath({0, 11}));
        QVERIFY(last);
        QCOMPARE(last->subTitleLabel()->text(), QString("简介12"));
        QVERIFY(liesAbove(*last->subTitleLabel(), barTop));
        QCOMPARE(table.footer()->stateLabel()->text(), QString("已经全部加载完毕"));
        QVERIFY(liesAbove(*table.footer()->stateLabel(), barTop));
        // Saved to the temporary directory for looking at by hand; the width in the name keeps the
        // two rows apart.
        savePicture(QStringLiteral("feed-end-%1.png").arg(width));
    }

    void serviceListEnd_data() { addSizeRows(); }

    void serviceListEnd()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        useSmallStore(width, height);
        showShell();
        // Taps the second tab's button; the clock second after it lets the switch to that tab
        // finish.
        QVERIFY(TouchDriver::tap(*m_shell->buttonArray()[1]));
        Clock::advance(1);
        auto list = screenOfTab<MyServiceViewController>(1);
        // Five of the seven services come first; reaching the end of the table loads the other
        // two.
        QTRY_COMPARE(list->SerViceModelArray().size(), size_t(5));
        ui::TableView& table = *list->ServiceTableView();
        QVERIFY(scrollToEnd(table));
        QTRY_COMPARE(list->SerViceModelArray().size(), size_t(7));
        waitForReplies();
        QVERIFY(scrollToEnd(table));
        QCOMPARE(table.footer()->state(), kit::RefreshState::NoMoreData);

        const double barTop = inWindow(*m_shell->myView()).y();
        table.layoutIfNeeded();
        // Row 6 is the seventh and last service.
        auto last = std::dynamic_pointer_cast<ServiceTableViewCell>(table.cellForRowAtIndexPath({0, 6}));
        QVERIFY(last);
        QVERIFY(liesAbove(*last->SBG_Imageview(), barTop));
        QVERIFY(liesAbove(*table.footer()->stateLabel(), barTop));
        savePicture(QStringLiteral("service-list-end-%1.png").arg(width));
    }

    void favouritesEnd_data() { addSizeRows(); }

    void favouritesEnd()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        // Unlike useSmallStore, this test builds the default back end and adds to its store.
        halverntest::resetPlatform(width, height);
        m_backend = std::make_unique<BackendFixture>();
        for (qint64 article : {2, 4, 5})
            (*m_backend)->store().addFavourite(1, article);
        halverntest::signIn(kDemoUser);
        showShell();
        // Selects the third tab and pushes the favourites screen onto that tab's navigation stack.
        m_shell->setSelectedButton(2);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[2]);
        auto favourites = ui::makeViewController<FavoritesViewController>();
        stack->pushViewController(favourites, true);
        Clock::advance(1);
        // The clock second above lets the push finish; the list must then hold five rows.
        QTRY_COMPARE(favourites->list().size(), size_t(5));
        ui::TableView& table = *favourites->favorTableView();
        QVERIFY(scrollToEnd(table));

        table.layoutIfNeeded();
        auto last = std::dynamic_pointer_cast<FavorTableViewCell>(table.cellForRowAtIndexPath({0, 4}));
        QVERIFY(last);
        QVERIFY(!last->subTitleLabel()->text().isEmpty());
        // Measured against the window's height rather than the top of the tab bar.
        QVERIFY(liesAbove(*last->subTitleLabel(), height));
    }

    // The end of each web page, longer than the screen: its last link scrolls into sight above
    // the window's bottom.
    void webPageEnd_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // Three kinds times two sizes: six rows, named by kind and size.
        for (const char* kind : {"article", "advert", "service"}) {
            QTest::addRow("%s 320x568", kind) << QString::fromLatin1(kind) << 320.0 << 568.0;
            QTest::addRow("%s 375x667", kind) << QString::fromLatin1(kind) << 375.0 << 667.0;
        }
    }

    void webPageEnd()
    {
        QFETCH(QString, kind);
        QFETCH(double, width);
        QFETCH(double, height);
        useSmallStore(width, height);
        showShell();
        // Opens the page by tapping through the screens, as openPage describes; null means a step
        // failed.
        web::WebView* webView = openPage(kind);
        QVERIFY(webView);
        // The page counts as loaded once loading has stopped and it has a title.
        QTRY_VERIFY_WITH_TIMEOUT(!webView->isLoading() && !webView->documentTitle().isEmpty(), kLoadTimeout);

        // Scrolled to its end, the page's last link lies inside the web view's viewport...
        QVariantList end;
        // Retries the script until it answers with three numbers and the page's viewport height
        // matches the web view's height to within a point; each retry scrolls again, but the
        // spacer is added only once.
        QTRY_VERIFY_WITH_TIMEOUT(
            (end = scrollPageToEnd(*webView)).size() == 3 && qAbs(end[2].toDouble() - webView->bounds().height()) < 1,
            kLoadTimeout);
        const double top = end[0].toDouble(), bottom = end[1].toDouble();
        // The link's top is at or below the viewport's top and its bottom at most half a pixel
        // below the viewport's bottom.
        QVERIFY(top >= 0 && bottom <= end[2].toDouble() + 0.5);
        // ...and the viewport inside the window, under the navigation bar.
        const ui::Rect viewport = inWindow(*webView);
        // The link's bottom in window terms: a view at y 64 in a 568-high window passes while the
        // link ends at or above 504.5.
        QVERIFY2(viewport.y() + bottom <= height + 0.5,
                 qPrintable(QStringLiteral("the link ends at %1 in a window %2 high").arg(viewport.y() + bottom).arg(height)));
        // The link's top may not lie above window y 64, with half a point of slack.
        QVERIFY(viewport.y() + top >= 64 - 0.5);
    }

private:
    // Twelve articles, two advertisements and seven services.
    void useSmallStore(double width, double height)
    {
        // Resets the platform to the window size before the back end is built.
        halverntest::resetPlatform(width, height);
        m_backend = std::make_unique<BackendFixture>(false);
        backend::Store& store = (*m_backend)->store();
        // Each record gets a numbered title, summary, picture and page path, so checks can match
        // rows by number; article 12 carries summary 简介12.
        for (int i = 1; i <= 12; ++i)
            store.addArticle({0, QString("文章%1").arg(i), QString("简介%1").arg(i),
                              QString("pictures/article-%1.jpg").arg(i), QString("pages/article/%1.html").arg(i), {}});
        for (int i = 1; i <= 2; ++i)
            store.addAdvert({0, QString("广告%1").arg(i), QString("说明%1").arg(i), QString("pictures/advert-%1.jpg").arg(i),
                             QString("pages/advert/%1.html").arg(i)});
        for (int i = 1; i <= 7; ++i)
            store.addService({0, QString("服务%1").arg(i), QString(), QString("pictures/service-%1.jpg").arg(i),
                              QString("pages/service/%1.html").arg(i)});
    }

    void showShell()
    {
        // The shell becomes the root of a new window; the clock second lets it appear before tests
        // look at its screens.
        m_shell = MainTabbarController::create();
        m_window = ui::Window::create();
        m_window->setRootViewController(m_shell);
        m_window->makeKeyAndVisible();
        Clock::advance(1);
    }

    template <typename Screen>
    std::shared_ptr<Screen> screenOfTab(int tab) const
    {
        // Each tab holds a navigation controller, and the screen on top of its stack is cast to
        // Screen; a different screen on top gives null.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[size_t(tab)]);
        return std::dynamic_pointer_cast<Screen>(stack->topViewController());
    }

    // Opens the page as a user does: a feed row, the carousel, or a row of the service list.
    web::WebView* openPage(const QString& kind)
    {
        auto feed = screenOfTab<MyMainViewController>(0);
        // Returns null when the feed's first ten rows do not arrive within qWaitFor's default
        // wait.
        if (!QTest::qWaitFor([&] { return feed->ConModelArray().size() == 10; }))
            return nullptr;
        waitForReplies();
        ui::TableView& table = *feed->MyHomeTableView();
        table.layoutIfNeeded();
        // An article opens by tapping the first row's image, which pushes the detail screen onto
        // the first tab's stack.
        if (kind == "article") {
            auto cell = std::dynamic_pointer_cast<FavorTableViewCell>(table.cellForRowAtIndexPath({0, 0}));
            if (!cell || !TouchDriver::tap(*cell->imgView()))
                return nullptr;
            Clock::advance(1);
            auto page = screenOfTab<DetialContentViewController>(0);
            return page ? page->mian_W().get() : nullptr;
        }
        if (kind == "advert") {
            // The carousel is the header of section 0, tapped at its centre in window coordinates.
            auto carousel = table.headerViewForSection(0);
            if (!carousel)
                return nullptr;
            TouchDriver::tapAt(*m_window, carousel->convertPointToView(carousel->bounds().center(), nullptr));
            Clock::advance(1);
            auto page = screenOfTab<BanNerActivityViewController>(0);
            return page ? page->mian_W().get() : nullptr;
        }
        // Any other kind opens the second tab and taps the first row of the service list.
        if (!TouchDriver::tap(*m_shell->buttonArray()[1]))
            return nullptr;
        Clock::advance(1);
        auto list = screenOfTab<MyServiceViewController>(1);
        if (!QTest::qWaitFor([&] { return list->SerViceModelArray().size() == 5; }))
            return nullptr;
        waitForReplies();
        list->ServiceTableView()->layoutIfNeeded();
        auto cell = list->ServiceTableView()->cellForRowAtIndexPath({0, 0});
        if (!cell || !TouchDriver::tap(*cell))
            return nullptr;
        Clock::advance(1);
        auto page = screenOfTab<ServiceShareViewController>(1);
        return page ? page->Service_W().get() : nullptr;
    }

    // Makes the page longer than any screen, scrolls it to its end and gives the top and bottom
    // of its last link and the height of the viewport, in the page's pixels (empty when the
    // script gave nothing).
    static QVariantList scrollPageToEnd(web::WebView& webView)
    {
        // Shared with the callback, so a result that arrives after this function has given up
        // still writes to live storage.
        auto result = std::make_shared<std::optional<QVariant>>();
        // The spacer's id check keeps repeated calls, such as webPageEnd's retries, from adding a
        // second spacer; the scroll then goes to the document's full height before the rect of the
        // element with id "more" is measured.
        webView.evaluateJavaScript(
            QStringLiteral("if (!document.getElementById('spacer')) {"
                           " var d = document.createElement('div'); d.id = 'spacer'; d.style.height = '2000px';"
                           " document.body.insertBefore(d, document.body.firstChild); }"
                           "window.scrollTo(0, document.documentElement.scrollHeight);"
                           "(function() { var r = document.getElementById('more').getBoundingClientRect();"
                           " return [r.top, r.bottom, window.innerHeight]; })()"),
            [result](const QVariant& value) { *result = value; });
        // Waits up to 5 seconds; an empty list tells the caller to try again.
        if (!QTest::qWaitFor([&] { return result->has_value(); }, 5000))
            return {};
        // A result that is not a list converts to an empty list, which the caller treats as a
        // failed try.
        return (*result)->toList();
    }

    // Waits until no connection is running, up to the QTRY default of 5 seconds.
    void waitForReplies() { QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0); }

    bool scrollToEnd(ui::TableView& table)
    {
        // At most 40 drags; each moves the finger 400 points up over 0.1 s, and the loop stops
        // once the offset is within half a point of the maximum.
        for (int i = 0; i < 40; ++i) {
            if (qAbs(table.contentOffset().y - table.maximumContentOffset().y) < 0.5)
                return true;
            ScrollDriver::drag(table, {0, -400}, 0.1);
            // A drag whose scrolling does not settle ends the attempt as a failure.
            if (!ScrollDriver::settle(table))
                return false;
        }
        // Forty drags without reaching the end also fail, as when loaded rows keep lengthening the
        // content.
        return false;
    }

    void savePicture(const QString& name)
    {
        // Waits for the pictures so the image shows them rather than empty image views.
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        m_window->renderToImage().save(QDir::temp().filePath(QStringLiteral("halvern-") + name));
    }

    // cleanup releases these in reverse: window and shell first, then back end, then sandbox.
    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MainTabbarController> m_shell;
};

QTEST_MAIN(tst_Reachable)
#include "tst_reachable.moc"
