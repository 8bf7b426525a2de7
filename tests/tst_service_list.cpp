/*
 * Drives the service list screen end to end through the app shell, checking paging, refresh,
 * failed replies, row taps, layout, logging and rendering. Each test gets a fresh AppSandbox and
 * BackendFixture in init(). showList() builds the tab bar shell in a window and taps the second
 * tab, which makes the list send its first request. From there the tests scroll or drag the table
 * with ScrollDriver, advance the Clock, and read back what the list holds and which requests
 * BackendFixture recorded for kServicesPath. cleanup() tears the screen down first and waits for
 * network and image work to finish before the back end and sandbox go.
 */
#include "TestSupport.h"

#include "Server.h"
#include "app/MainTabbarController.h"
#include "content/MyServiceViewController.h"
#include "content/ServiceShareViewController.h"
#include "content/ServiceTableViewCell.h"
#include "model/SerViceModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/AutoRefreshFooter.h"
#include "platform/kit/RefreshHeader.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <QtTest>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using platform::Clock;
using ui::ScrollDriver;
using ui::TouchDriver;

namespace {

// Path the list fetches its pages from; faults are set and recorded requests are filtered by this
// exact path.
const QString kServicesPath = QStringLiteral("/advert/v1/mktapp/services");

QString queryValue(const backend::RecordedRequest& request, const QString& key)
{
    // FullyDecoded yields the plain value, so comparisons such as "5" do not depend on how the
    // client encoded the query.
    return request.query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

class tst_ServiceList : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it creates the application object, which is the only point
    // at which Qt accepts this attribute.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // Each test gets its own sandbox and back end, so no stored sign-in, cache or recorded
        // request carries over between tests or data rows.
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        halverntest::resetPlatform();
    }

    void cleanup()
    {
        // The list, shell and window go before any waiting, so their connections and image loads
        // can end and the two counts below can reach zero.
        m_list.reset();
        m_shell.reset();
        m_window.reset();
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        platform::http::ImageLoader::shared().fileCount(); // lets queued disk work finish inside this home
        // The back end and the sandbox go last: outstanding requests and queued disk work must
        // finish while both still exist.
        m_backend.reset();
        m_sandbox.reset();
    }

    // Paging goes by offset, five at a time, whoever is signed in.
    void pagingByOffset_data()
    {
        QTest::addColumn<int>("services");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("more to load, signed out") << 12 << false;
        QTest::newRow("more to load, signed in") << 12 << true;
        // Ten services make the second page end exactly at the total, so the footer shows no more
        // data and a third page is never asked for.
        QTest::newRow("all loaded at 10") << 10 << false;
    }

    // Worked pages, five per request: 12 services come as 0–4, 5–9 and 10–11, with pageStart 0, 5
    // and 10. Ten services stop after the second page. The rows without useStoreWith rely on the
    // default BackendFixture holding 12 services, because toTalNumBeer is expected to be 12 there.
    void pagingByOffset()
    {
        QFETCH(int, services);
        QFETCH(bool, signedIn);
        // Twelve is the default back end's count, so the back end is only rebuilt for other
        // totals.
        if (services != 12)
            useStoreWith(services);
        if (signedIn)
            halverntest::signIn({{"userID", "1"}, {"userToken", "t"}});
        auto& list = showList();
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(5));
        // The request path and query are the same whether or not the user is signed in, which is
        // what the signed-in row checks.
        const auto first = requests().first();
        QCOMPARE(first.method, QByteArray("GET"));
        QCOMPARE(first.query.query(QUrl::FullyDecoded), QString("pageSize=5&pageStart=0"));
        // The reply carries a relative picture path and the model prefixes it with the configured
        // image base URL.
        QCOMPARE(list.SerViceModelArray()[0]->pictureUrl(),
                 platform::Config::imageBaseUrl() + "pictures/service-1.jpg");
        QCOMPARE(list.SerViceModelArray()[0]->ServiceId(), QString("1"));
        // toTalNumBeer holds the total as a JSON value, so it is compared through integerValue
        // rather than as a number directly.
        QCOMPARE(platform::json::integerValue(list.toTalNumBeer()), qint64(services));

        // Reaching the bottom triggers the footer's load-more, which sends pageStart 5, the count
        // of services already shown.
        QVERIFY(scrollToEnd());
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(10));
        QCOMPARE(queryValue(requests().last(), "pageStart"), QString("5"));
        // The next drag must not start while a page is still in flight, because a load-more is
        // only sent when none is running.
        waitForReplies();

        QVERIFY(scrollToEnd());
        auto footer = table().footer();
        if (services == 10) {
            QCOMPARE(footer->state(), kit::RefreshState::NoMoreData);
            waitForReplies();
            // Still two: at the total the footer refuses to load more, so scrolling to the end
            // sends nothing.
            QCOMPARE(requests().size(), 2);
        } else {
            QTRY_COMPARE(requests().size(), 3);
            QCOMPARE(queryValue(requests().last(), "pageStart"), QString("10"));
            QTRY_COMPARE(list.SerViceModelArray().size(), size_t(12));
            waitForReplies();
        }

        // A pull to refresh empties the list at once and starts again from 0.
        const int sent = requests().size();
        QVERIFY(scrollToTop());
        // Pulls 200 points down and holds there so the refresh header passes its trigger point
        // before the table is let go.
        ScrollDriver::dragAndHold(table(), {0, 200}, 0.5, 10);
        ScrollDriver::lift(table());
        QCOMPARE(list.SerViceModelArray().size(), size_t(0));
        // The refresh resets the footer from NoMoreData back to Idle, so paging can run again for
        // the new list.
        QCOMPARE(footer->state(), kit::RefreshState::Idle);
        QTRY_COMPARE(requests().size(), sent + 1);
        QCOMPARE(queryValue(requests().last(), "pageStart"), QString("0"));
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(5));
        // Waits for the bounce back after the refresh, so cleanup does not run during a scroll
        // animation.
        QVERIFY(ScrollDriver::settle(table()));
    }

    void loadMoreReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<bool>("overlay");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVariant>("total");
        // Both the text "0" and the number 0 for status count as a failure: the page is dropped,
        // the earlier five rows and the total of 12 stay, and the overlay shows.
        QTest::newRow("status text 0") << QByteArray(R"({"status":"0"})") << 200 << true << 5 << QVariant(12);
        QTest::newRow("status number 0") << QByteArray(R"({"status":0})") << 200 << true << 5 << QVariant(12);
        QTest::newRow("HTTP 500") << QByteArray() << 500 << true << 5 << QVariant(12);
        // A reply with no status field is read as a success: its one service is appended as the
        // sixth row and servicesTotal "6" replaces the earlier total.
        QTest::newRow("no status")
            << QByteArray(R"({"data":{"services":[{"id":40,"pictureUrl":"pictures/s.jpg","title":"新服务"}],"servicesTotal":"6"}})")
            << 200 << false << 6 << QVariant(6);
        // A body that is not JSON adds no rows and shows no overlay, but it leaves toTalNumBeer
        // invalid instead of keeping 12.
        QTest::newRow("not JSON") << QByteArray("oops") << 200 << false << 5 << QVariant();
    }

    void loadMoreReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(bool, overlay);
        QFETCH(int, rows);
        QFETCH(QVariant, total);
        auto& list = showList();
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(5));
        waitForReplies();

        backend::Fault fault;
        fault.body = body;
        fault.httpStatus = httpStatus;
        // The fault applies to the next request only, so the first page has already been served
        // normally before it is set.
        fault.times = 1;
        (*m_backend)->setFault(kServicesPath, fault);
        QVERIFY(scrollToEnd());
        QTRY_COMPARE(requests().size(), 2);
        waitForReplies();

        QCOMPARE(list.SerViceModelArray().size(), size_t(rows));
        // Comparing isValid first tells a cleared total apart from a total of 0, since
        // integerValue alone cannot separate the two.
        QCOMPARE(list.toTalNumBeer().isValid(), total.isValid());
        QCOMPARE(platform::json::integerValue(list.toTalNumBeer()), platform::json::integerValue(total));
        if (rows == 6) {
            QCOMPARE(list.SerViceModelArray()[5]->ServiceId(), QString("40"));
            QCOMPARE(list.SerViceModelArray()[5]->title(), QString("新服务"));
        }
        auto shown = kit::TextOverlay::overlayFor(*list.view());
        QCOMPARE(bool(shown), overlay);
        if (shown) {
            // The overlay on the list's view must be the one the controller keeps in ServiceHUD,
            // not one of its own making.
            QCOMPARE(shown, list.ServiceHUD());
            QCOMPARE(shown->labelText(), QString("网络连接错误!请检查您的网络"));
            QCOMPARE(shown->margin(), 10.0);
            QCOMPARE(shown->yOffset(), -20.0);
            // Shown for two seconds, then it fades and goes.
            Clock::advance(1.9);
            // At 1.9 s the overlay is still attached; by 2.4 s it has been removed from its
            // superview.
            QCOMPARE(shown->superview(), list.view().get());
            Clock::advance(0.5);
            QVERIFY(!shown->superview());
        }
    }

    void rowTapOpensTheService()
    {
        auto& list = showList();
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(5));
        auto navigation = list.navigationController();
        QVERIFY(navigation->isNavigationBarHidden());
        table().layoutIfNeeded();
        // Section 0, row 1 is the second service, so the opened page must hold the model at index
        // 1 and not at 0.
        auto cell = table().cellForRowAtIndexPath({0, 1});
        QVERIFY(cell);
        QVERIFY(TouchDriver::tap(*cell));
        // The push is animated, so the clock is advanced before the top view controller is read.
        Clock::advance(1);
        auto page = std::dynamic_pointer_cast<ServiceShareViewController>(navigation->topViewController());
        QVERIFY(page);
        QCOMPARE(page->serModel(), list.SerViceModelArray()[1]);

        navigation->setNavigationBarHidden(false);
        // The bar is shown and the tab bar hidden on purpose, to check that coming back to the
        // list hides the bar again and returns the tab bar view to alpha 1.
        m_shell->hidCBTabbar(true);
        navigation->popViewControllerAnimated(false);
        Clock::advance(1);
        QVERIFY(navigation->isNavigationBarHidden());
        QCOMPARE(m_shell->myView()->alpha(), 1.0);
        // Nothing is reloaded on coming back.
        QCOMPARE(requests().size(), 1);
    }

    void rowLayoutFollowsTheScreenWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<ui::Rect>("picture");
        // At width 375 each row is 245 high and its picture sits at x 10, 355 wide and 230 high.
        QTest::newRow("375") << 375.0 << 667.0 << 245.0 << ui::Rect(10, 0, 355, 230);
        // At width 414 each value from the 375 row is scaled by 414 / 375 = 1.104: 245 gives
        // 270.48, 10 gives 11.04, 355 gives 391.92 and 230 gives 253.92.
        QTest::newRow("414") << 414.0 << 736.0 << 270.48 << ui::Rect(11.04, 0, 391.92, 253.92);
    }

    void rowLayoutFollowsTheScreenWidth()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, rowHeight);
        QFETCH(ui::Rect, picture);
        // Restarts the platform with the given screen size before the shell is built, so every
        // frame below comes from that width.
        halverntest::resetPlatform(width, height);
        auto& list = showList();
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(5));
        // The table starts 20 points down at width 375 and scales with width, so 414 gives 22.08.
        QCOMPARE(table().frame(), ui::Rect(0, width * 20 / 375, width, height));
        const ui::Rect row = table().rectForRowAtIndexPath({0, 1});
        // Scaled sizes are fractional, so they are compared within a tolerance rather than with
        // QCOMPARE.
        QVERIFY(qAbs(row.height() - rowHeight) < 1e-9);
        table().layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<ServiceTableViewCell>(table().cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        const ui::Rect frame = cell->SBG_Imageview()->frame();
        QVERIFY(qAbs(frame.x() - picture.x()) < 1e-9 && frame.y() == 0);
        QVERIFY(qAbs(frame.width() - picture.width()) < 1e-9 && qAbs(frame.height() - picture.height()) < 1e-9);
        QCOMPARE(cell->SBG_Imageview()->superview(), static_cast<ui::View*>(cell.get()));
        QCOMPARE(cell->backgroundColor(), colorWithHexString("f0f0f0"));
        QVERIFY(table().header()->lastUpdatedTimeLabel()->isHidden());
        // The refresh header keeps the frame it was given, whatever the width.
        QCOMPARE(table().header()->frame(), ui::Rect(0, -55, 320, 65));
    }

    // A second drag to the end before the page came sends nothing: the next page starts after
    // the services that came, each listed once.
    void oneLoadMoreAtATime()
    {
        useStoreWith(12);
        auto& list = showList();
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(5));
        waitForReplies();
        backend::Fault slowPage;
        slowPage.delayMs = 2000;
        slowPage.times = 1;
        (*m_backend)->setFault(kServicesPath, slowPage);

        QVERIFY(scrollToEnd());
        QTRY_COMPARE(requests().size(), 2);
        ScrollDriver::drag(table(), {0, 300}, 0.1);
        QVERIFY(ScrollDriver::settle(table()));
        QVERIFY(scrollToEnd());
        // While the slow page is on its way, the list still holds the first five and the second
        // reach to the end sends nothing.
        QCOMPARE(list.SerViceModelArray().size(), size_t(5));
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(10));
        waitForReplies();
        QCOMPARE(requests().size(), 2);
        // Ids 1 to 10 in order show the slow page was appended once, with no row missing or
        // repeated.
        for (int row = 0; row < 10; ++row)
            QCOMPARE(list.SerViceModelArray()[size_t(row)]->ServiceId(), QString::number(row + 1));

        QVERIFY(scrollToEnd());
        QTRY_COMPARE(requests().size(), 3);
        // The next page starts at 10, the number of services that arrived, not at an offset
        // counted from the ignored reach.
        QCOMPARE(queryValue(requests().last(), "pageStart"), QString("10"));
    }

    // A pull to refresh while a page is on its way: the refresh's reply makes the list, and the
    // page that was asked for the old list is dropped when it comes.
    void refreshDropsThePageOfTheOldList()
    {
        useStoreWith(12);
        auto& list = showList();
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(5));
        waitForReplies();
        backend::Fault slowPage;
        slowPage.delayMs = 1000;
        // Only the load-more reply is delayed; the refresh that follows is served at once and
        // arrives before it.
        slowPage.times = 1;
        (*m_backend)->setFault(kServicesPath, slowPage);

        QVERIFY(scrollToEnd());
        QTRY_COMPARE(requests().size(), 2);
        QVERIFY(scrollToTop());
        ScrollDriver::dragAndHold(table(), {0, 200}, 0.5, 10);
        ScrollDriver::lift(table());
        QTRY_COMPARE(requests().size(), 3);
        QCOMPARE(queryValue(requests().last(), "pageStart"), QString("0"));
        // The refresh's five rows appear while the delayed page is still outstanding.
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(5));
        waitForReplies();
        QVERIFY(ScrollDriver::settle(table()));
        // After the delayed page (pageStart 5) has arrived, the list still has only the five rows
        // from the refresh.
        QCOMPARE(list.SerViceModelArray().size(), size_t(5));
        for (int row = 0; row < 5; ++row)
            QCOMPARE(list.SerViceModelArray()[size_t(row)]->ServiceId(), QString::number(row + 1));
    }

    // The list's reply is logged under its own prefix, cut to a bounded length and with phone
    // numbers masked.
    void replyLogIsBoundedAndMasked()
    {
        // A 3000-character title makes the reply far longer than the log's bound, so the logged
        // line has to be cut.
        const QByteArray longTitle = QString(3000, QChar(0x670D)).toUtf8();
        backend::Fault reply;
        reply.body = "{\"data\":{\"services\":[{\"id\":1,\"title\":\"客服 13812348000\"},{\"id\":2,\"title\":\""
            + longTitle + "\"}],\"servicesTotal\":\"2\"}}";
        // The fault replaces one reply with this body, so the list gets these two services instead
        // of the store's.
        reply.times = 1;
        (*m_backend)->setFault(kServicesPath, reply);
        platform::LogCapture log;
        showList();
        QTRY_COMPARE(requests().size(), 1);
        waitForReplies();

        // Only lines starting with the list's "DDD" prefix are counted; any other log output is
        // ignored.
        const QStringList lines = log.lines().filter(QRegularExpression("^DDD"));
        QCOMPARE(lines.size(), 1);
        // The expected length is 3 for "DDD", 500 for the kept text and 3 for "...", which is 506
        // characters in total.
        QVERIFY2(lines[0].size() == 3 + 500 + 3 && lines[0].endsWith("..."), qPrintable(lines[0].left(80)));
        // The mask keeps the first three and last four digits and puts four stars in place of the
        // middle four.
        QVERIFY(lines[0].contains(QStringLiteral("客服 138****8000")));
        // The whole log is searched, not just the DDD line, so the unmasked number can appear
        // nowhere.
        QVERIFY(!log.lines().join('\n').contains("13812348000"));
    }

    void rendersTheServiceList()
    {
        auto& list = showList();
        QTRY_COMPARE(list.SerViceModelArray().size(), size_t(5));
        waitForReplies();
        // Pictures arrive through ImageLoader, so rendering waits until no loads are pending or
        // the first picture could still be blank.
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        const QImage image = m_window->renderToImage();
        QVERIFY(image.save(QDir::temp().filePath("halvern-service-list.png")));
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        // The window may render at a device pixel ratio, so points are converted to pixels using
        // the rendered width over 375.
        const double scale = image.width() / 375.0;
        // The grey gap between the first and the second picture, and the first picture itself.
        QCOMPARE(QColor(rgb.pixel(int(187 * scale), int((20 + 237) * scale))), colorWithHexString("f0f0f0").toQColor());
        QVERIFY(QColor(rgb.pixel(int(187 * scale), int((20 + 115) * scale))) != colorWithHexString("f0f0f0").toQColor());
    }

private:
    // Requires a fresh back end and platform. It builds the shell, makes the window key, waits,
    // taps the second tab and returns the list on top of that tab's navigation stack. The first
    // page request starts from that tap, so requests() is empty until this runs.
    MyServiceViewController& showList()
    {
        m_shell = MainTabbarController::create();
        m_window = ui::Window::create();
        m_window->setRootViewController(m_shell);
        m_window->makeKeyAndVisible();
        Clock::advance(1);
        // A tab that does not take the tap would leave m_list unset and crash later tests, so the
        // run stops here.
        if (!TouchDriver::tap(*m_shell->buttonArray()[1]))
            qFatal("the second tab's button took no tap");
        Clock::advance(1);
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[1]);
        m_list = std::dynamic_pointer_cast<MyServiceViewController>(navigation->topViewController());
        return *m_list;
    }

    ui::TableView& table() { return *m_list->ServiceTableView(); }

    QList<backend::RecordedRequest> requests() const { return (*m_backend)->requestsTo(kServicesPath); }

    void waitForReplies() { QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0); }

    // A negative movement drags content upward, scrolling toward the end of the table.
    bool scrollToEnd() { return flingUntil(-400, [this] { return table().maximumContentOffset().y; }); }
    bool scrollToTop() { return flingUntil(400, [this] { return table().minimumContentOffset().y; }); }

    // Drags by the given movement over 0.1 s and lets the table settle, repeating until the offset
    // is within 0.5 points of the target. It returns false when a settle fails or after 40 drags,
    // so a list that never reaches the target fails the test instead of hanging.
    bool flingUntil(double movement, const std::function<double()>& target)
    {
        for (int i = 0; i < 40; ++i) {
            if (qAbs(table().contentOffset().y - target()) < 0.5)
                return true;
            ScrollDriver::drag(table(), {0, movement}, 0.1);
            if (!ScrollDriver::settle(table()))
                return false;
        }
        return false;
    }

    // The stand-in back end with only `services` services.
    void useStoreWith(int services)
    {
        // Replacing m_backend drops the one made in init, so it must run before showList sends its
        // first request.
        m_backend = std::make_unique<BackendFixture>(false);
        // Each service is added with 0 as its first field, yet the tests expect ids 1 to n in this
        // order, so the store numbers them as they are added. The picture and page paths follow
        // the same number.
        for (int i = 1; i <= services; ++i)
            (*m_backend)->store().addService({0, QString("服务%1").arg(i), QString(),
                                              QString("pictures/service-%1.jpg").arg(i),
                                              QString("pages/service/%1.html").arg(i)});
    }

    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    // Shared pointers because the window, shell and list also hold one another. cleanup releases
    // them in reverse order of creation.
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<MyServiceViewController> m_list;
};

QTEST_MAIN(tst_ServiceList)
#include "tst_service_list.moc"
