/*
 * Qt Test cases drive the home feed through simulated touches, scrolls and a manual clock, against
 * a recorded back end whose replies can be delayed, failed or replaced per path. init builds a
 * fresh sandbox, back end and platform for every test row, and cleanup tears them down only after
 * all connections and picture loads have ended. Each case calls showFeed to build the tab shell
 * and window, then reads the feed controller, its table and the back end's recorded requests. The
 * private helpers scroll, fetch cells and compare rendered pixels, so the cases read as user
 * actions followed by checks.
 */
#include "TestSupport.h"

#include "Server.h"
#include "account/LoginViewController.h"
#include "app/MainTabbarController.h"
#include "content/BanNerActivityViewController.h"
#include "content/DetialContentViewController.h"
#include "content/FavorTableViewCell.h"
#include "content/MyMainViewController.h"
#include "content/MyUIButton.h"
#include "content/SDAdScrollView.h"
#include "model/MainvcModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PerfMarks.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/AutoRefreshFooter.h"
#include "platform/kit/RefreshHeader.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/ScrollDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/ViewWidget.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <QtTest>

namespace ui {
// QtTest finds this overload by argument-dependent lookup in namespace ui, so a failing QCOMPARE
// on two Rects prints their four numbers; the string comes from QTest::toString, which QtTest
// frees after printing.
char* toString(const Rect& r)
{
    return QTest::toString(QStringLiteral("Rect(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
}
} // namespace ui

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using platform::Clock;
using ui::IndexPath;
using ui::ScrollDriver;
using ui::TouchDriver;

namespace {

// Paths the back end records requests under; requestsTo and setFault both key on them.
const QString kFeedPath = QStringLiteral("/appArticle/v1/indexAdver");
const QString kAddPath = QStringLiteral("/collection/v1/add");
const QString kCancelPath = QStringLiteral("/collection/v1/cancle");
// Text the feed's overlay must show on a failed reply, compared verbatim with the overlay's label.
const QString kErrorText = QStringLiteral("网络连接错误!请检查您的网络");

// The demo user, whose favourites are articles 1 and 3.
const QVariantMap kDemoUser{{"userID", "1"}, {"userToken", "token-1"}, {"userPhone", "13800138000"}};

QString queryValue(const backend::RecordedRequest& request, const QString& key)
{
    // Reads one query item with percent-encoding undone, so a value such as "1" compares directly
    // with a plain QString.
    return request.query.queryItemValue(key, QUrl::FullyDecoded);
}

bool showsImage(const ui::Button& button, const QString& name)
{
    // Compares the button's normal-state image with the image loaded by that name, which is how
    // the filled and empty favourite icons are told apart.
    return button.imageForState(ui::ControlState::Normal) == ui::Image::imageNamed(name);
}

} // namespace

class tst_Feed : public QObject {
    Q_OBJECT
public:
    // Qt Test calls this static before the application object exists, which is the only time this
    // attribute takes effect; a shared OpenGL context is what the web view used by the article
    // page needs.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // Created afresh for every data row, so no favourite, fault or recorded request leaks from
        // one row into the next.
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        // Called after the back end exists; rowLayoutFollowsTheScreenWidth and
        // pushAndPopSlideThePagesAsTheyWere call it again with a screen size, overriding this
        // default.
        halverntest::resetPlatform();
    }

    void cleanup()
    {
        // Views and controllers go first, so nothing on screen starts new requests while the waits
        // below run.
        m_feed.reset();
        m_shell.reset();
        m_window.reset();
        // The back end and sandbox are destroyed only once no connection and no picture load is
        // still running, so no reply arrives after them.
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        // Pictures still being written to this test's caches folder.
        platform::http::ImageLoader::shared().fileCount();
        // Order matters: the back end goes before the sandbox it was created in.
        m_backend.reset();
        m_sandbox.reset();
    }

    void firstPageQuery_data()
    {
        // Runs the same first-page checks signed out and signed in; only the userId item and the
        // favourite states differ.
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("signed in") << true;
    }

    void firstPageQuery()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            halverntest::signIn(kDemoUser);
        auto& feed = showFeed();
        // The first page is ten articles; QTRY waits for the asynchronous reply rather than
        // assuming it has arrived.
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));

        const auto requests = (*m_backend)->requestsTo(kFeedPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(queryValue(requests[0], "pageIndex"), QString("0"));
        QCOMPARE(queryValue(requests[0], "pageSize"), QString("10"));
        // A signed-out request carries no userId at all, not an empty one.
        QCOMPARE(requests[0].query.hasQueryItem("userId"), signedIn);
        if (signedIn)
            QCOMPARE(queryValue(requests[0], "userId"), QString("1"));

        // Pictures come as paths under the image base.
        const QString images = platform::Config::imageBaseUrl();
        // Article 1 is the first row; its picture is the image base followed by the relative path
        // from the reply, and its page URL points at the local back end.
        const MainvcModel& first = *feed.ConModelArray()[0];
        QCOMPARE(first.articleID(), QString("1"));
        QCOMPARE(first.BGImageUrl(), images + "pictures/article-1.jpg");
        QVERIFY(first.targUrl().startsWith("http://127.0.0.1:"));
        QCOMPARE(feed.banTagaRRAY().size(), size_t(4));
        QCOMPARE(feed.BanNerBGimageArray(), QStringList({images + "pictures/advert-1.jpg", images + "pictures/advert-2.jpg",
                                                         images + "pictures/advert-3.jpg", images + "pictures/advert-4.jpg"}));
        // maxtotal keeps the reply's total as a JSON value; with the default store it is 35, used
        // by pagingByOffset as the article count.
        QCOMPARE(platform::json::integerValue(feed.maxtotal()), 35);

        // Rows show the article and its favourite state: the demo user's are articles 1 and 3.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(feed.ConModelArray()[row]->isCollection(), QString(signedIn && row != 1 ? "1" : "0"));
        // Only rows 0 and 1 are checked as cells, since cellAt returns only rows the table has
        // laid out on screen; row 1 is article 2, not a favourite, so its tag is 0 and its icon is
        // img09.
        for (int row = 0; row < 2; ++row) {
            auto cell = cellAt(row);
            QVERIFY(cell);
            QCOMPARE(cell->titleLabel()->text(), feed.ConModelArray()[row]->ArcticleTitle());
            QCOMPARE(cell->subTitleLabel()->text(), feed.ConModelArray()[row]->introduction());
            const bool favourite = signedIn && row != 1;
            QCOMPARE(cell->favorBtn()->tag(), favourite ? 1L : 0L);
            QVERIFY(showsImage(*cell->favorBtn(), favourite ? "img09select" : "img09"));
            QCOMPARE(cell->favorBtn()->articleID(), QString::number(row + 1));
            // MODELID holds the row index, while articleID holds the article's ID text, one more
            // than the row here.
            QCOMPARE(cell->favorBtn()->MODELID(), long(row));
        }
        // The carousel fills the header, under its title button.
        auto carousel = std::dynamic_pointer_cast<SDAdScrollView>(table().headerViewForSection(0));
        QVERIFY(carousel);
        // The carousel takes the whole 175-point header on a 375-point screen.
        QCOMPARE(carousel->frame().height(), 175.0);
        QCOMPARE(carousel->adList().size(), size_t(4));
        auto title = feed.BanNerTitle();
        QVERIFY(title);
        QCOMPARE(title->superview(), carousel.get());
        QCOMPARE(title->titleForState(ui::ControlState::Normal), QString("Halvern家"));
        carousel->layoutIfNeeded();
        // The title button is 125 wide and centred: (375 - 125) / 2 = 125 from the left, 10 from
        // the top, 35 high.
        QCOMPARE(title->frame(), ui::Rect((375 - 125) / 2.0, 10, 125, 35));
    }

    // Paging goes by offset: the next page starts at the number of articles listed.
    void pagingByOffset_data()
    {
        // 35 is the default store, so the default back end is kept; any other count swaps in a
        // store built by useStoreWith.
        QTest::addColumn<int>("articles");
        QTest::newRow("more to load") << 35;
        QTest::newRow("all loaded at 20") << 20;
    }

    void pagingByOffset()
    {
        QFETCH(int, articles);
        if (articles != 35)
            useStoreWith(articles);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        QVERIFY(scrollToEnd());
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(20));
        // The offset is the count already listed, so the second request asks from 10, not page 1.
        QCOMPARE(queryValue(feedRequests().last(), "pageIndex"), QString("10"));
        waitForReplies();

        QVERIFY(scrollToEnd());
        auto footer = table().footer();
        // With 20 articles, the second page ended the list; another drag to the end sets the
        // footer to no more data and sends nothing, so the count stays at 2.
        if (articles == 20) {
            QCOMPARE(footer->state(), kit::RefreshState::NoMoreData);
            QCOMPARE(footer->stateLabel()->text(), QString("已经全部加载完毕"));
            waitForReplies();
            QCOMPARE(feedRequests().size(), 2);
        } else {
            QTRY_COMPARE(feedRequests().size(), 3);
            QCOMPARE(queryValue(feedRequests().last(), "pageIndex"), QString("20"));
            QTRY_COMPARE(feed.ConModelArray().size(), size_t(30));
            waitForReplies();
        }

        // A pull to refresh empties the list at once and starts again from 0.
        const int sent = feedRequests().size();
        QVERIFY(scrollToTop());
        // Dragging down 200 points from the top and releasing triggers the header's refresh.
        ScrollDriver::dragAndHold(table(), {0, 200}, 0.5, 10);
        ScrollDriver::lift(table());
        // The list and the table are emptied before the refresh's reply comes, and both refresh
        // controls are idle again.
        QCOMPARE(feed.ConModelArray().size(), size_t(0));
        QCOMPARE(table().numberOfRowsInSection(0), 0L);
        QCOMPARE(footer->state(), kit::RefreshState::Idle);
        QCOMPARE(table().header()->state(), kit::RefreshState::Idle);
        QTRY_COMPARE(feedRequests().size(), sent + 1);
        // The refresh restarts at offset 0, whatever offset paging had reached.
        QCOMPARE(queryValue(feedRequests().last(), "pageIndex"), QString("0"));
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        QVERIFY(ScrollDriver::settle(table()));
    }

    // What a load-more reply does to the list, the carousel's items and the total.
    void loadMoreReplies_data()
    {
        // Each row sets the body and HTTP status of the next feed reply, and what the feed then
        // shows: the text overlay, an alert, or nothing.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("adverts");
        QTest::addColumn<QVariant>("total");

        // A status of 0, as text or as a number, keeps the ten rows, four adverts and total of 35
        // and only shows the overlay.
        QTest::newRow("status text 0") << QByteArray(R"({"status":"0","msg":"x"})") << 200 << "overlay" << 10 << 4 << QVariant(35);
        QTest::newRow("status number 0") << QByteArray(R"({"status":0})") << 200 << "overlay" << 10 << 4 << QVariant(35);
        // An HTTP 500 leaves the data alone and presents an alert instead of the overlay.
        QTest::newRow("HTTP 500") << QByteArray() << 500 << "alert" << 10 << 4 << QVariant(35);
        // A reply with no status field is used as data: its one article is appended as row 11, its
        // single advert replaces the four, and the total becomes 11.
        QTest::newRow("no status, numbers")
            << QByteArray(R"({"data":{"advertList":[{"pictureUrl":"pictures/advert-9.jpg","title":"新"}],)"
                          R"("pageData":{"dataList":[{"id":99,"title":"九十九","isCollection":1,"url":"pictures/a.jpg"}],)"
                          R"("pageInfo":{"total":11}}}})")
            << 200 << "nothing" << 11 << 1 << QVariant(11);
        // A body that is not JSON shows nothing, yet the adverts are emptied and the total becomes
        // an invalid value.
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << 200 << "nothing" << 10 << 0 << QVariant();
    }

    void loadMoreReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(QString, shows);
        QFETCH(int, rows);
        QFETCH(int, adverts);
        QFETCH(QVariant, total);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        waitForReplies();

        backend::Fault fault;
        fault.body = body;
        fault.httpStatus = httpStatus;
        // times = 1 applies the fault to one request, so the first page loaded by showFeed is
        // untouched only because it was already answered.
        fault.times = 1;
        (*m_backend)->setFault(kFeedPath, fault);
        QVERIFY(scrollToEnd());
        QTRY_COMPARE(feedRequests().size(), 2);
        waitForReplies();

        QCOMPARE(feed.ConModelArray().size(), size_t(rows));
        QCOMPARE(feed.banTagaRRAY().size(), size_t(adverts));
        QCOMPARE(feed.BanNerBGimageArray().size(), adverts);
        QCOMPARE(feed.maxtotal().isValid(), total.isValid());
        // integerValue reads both sides alike, so an invalid total and an invalid expected value
        // compare equal here.
        QCOMPARE(platform::json::integerValue(feed.maxtotal()), platform::json::integerValue(total));
        if (rows == 11) {
            // Numbers in the reply are read by their text form.
            QCOMPARE(feed.ConModelArray()[10]->articleID(), QString("99"));
            QCOMPARE(feed.ConModelArray()[10]->isCollection(), QString("1"));
            QCOMPARE(feed.banTagaRRAY()[0]->title(), QString("新"));
        }

        // At most one of the overlay and the alert may exist; each check below states which one
        // the row expects.
        auto overlay = kit::TextOverlay::overlayFor(*feed.view());
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(m_shell->presentedViewController());
        QCOMPARE(bool(overlay), shows == "overlay");
        QCOMPARE(bool(alert), shows == "alert");
        if (overlay) {
            QCOMPARE(overlay, feed.MainContentHUD());
            QCOMPARE(overlay->mode(), kit::TextOverlay::Mode::Text);
            QCOMPARE(overlay->labelText(), kErrorText);
            QCOMPARE(overlay->margin(), 10.0);
            QCOMPARE(overlay->yOffset(), -20.0);
            // Shown for 1.5 seconds, then it fades and goes.
            Clock::advance(1.4);
            QCOMPARE(overlay->superview(), feed.view().get());
            Clock::advance(0.5);
            QVERIFY(!overlay->superview());
        }
        if (alert) {
            QCOMPARE(alert->title(), QString("网络连接错误"));
            QCOMPARE(alert->message(), QString("请检查您的网络配置"));
            QCOMPARE(alert->actions().size(), size_t(1));
            QCOMPARE(alert->actions()[0]->title(), QString("知道了"));
            QCOMPARE(alert->actions()[0]->style(), ui::AlertAction::Style::Cancel);
            // The alert is tapped only after a second of clock time, once its presentation has
            // finished; another second lets the dismissal finish.
            Clock::advance(1);
            QVERIFY(TouchDriver::tap(*alert->buttonForActionAtIndex(0)));
            Clock::advance(1);
            QVERIFY(!m_shell->presentedViewController());
        }
    }

    void noAdvertisementLeavesAnEmptyBand()
    {
        backend::Fault fault;
        // An empty advert list with one article: the header band is reserved but no carousel or
        // title button is built.
        fault.body = R"({"status":"1","data":{"advertList":[],"pageData":{"dataList":[{"id":"5","title":"五"}],)"
                     R"("pageInfo":{"total":1}}}})";
        (*m_backend)->setFault(kFeedPath, fault);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(1));
        table().layoutIfNeeded();
        QVERIFY(!table().headerViewForSection(0));
        QVERIFY(!feed.BanNerTitle());
        // The header keeps its 175 points, so the first row starts at y = 175 as it does with a
        // carousel.
        QCOMPARE(table().rectForHeaderInSection(0).height(), 175.0);
        QCOMPARE(table().rectForRowAtIndexPath({0, 0}).y(), 175.0);
        // An article without isCollection shows as no favourite.
        QCOMPARE(cellAt(0)->favorBtn()->tag(), 0L);
        QVERIFY(showsImage(*cellAt(0)->favorBtn(), "img09"));
    }

    // A favourite changes on the button and in the model only once the back end said yes.
    void favouriteButtonAddsAndCancels_data()
    {
        // Row 1 (article 2) starts without the favourite and row 0 (article 1) starts with it, for
        // the demo user.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("startsFavourite");
        QTest::newRow("article 2, not a favourite") << 1 << false;
        QTest::newRow("article 1, a favourite") << 0 << true;
    }

    void favouriteButtonAddsAndCancels()
    {
        QFETCH(int, row);
        QFETCH(bool, startsFavourite);
        halverntest::signIn(kDemoUser);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        const QString articleID = QString::number(row + 1);
        const MainvcModel& model = *feed.ConModelArray()[row];

        bool favourite = startsFavourite;
        // Two taps: the first flips the state and the second flips it back, each checked after its
        // reply.
        for (int tap = 0; tap < 2; ++tap) {
            // An article already a favourite sends a cancel, any other an add; the path chosen
            // follows the state before the tap.
            const QString path = favourite ? kCancelPath : kAddPath;
            const int before = (*m_backend)->requestsTo(path).size();
            auto button = cellAt(row)->favorBtn();
            QVERIFY(TouchDriver::tap(*button));
            // Nothing changes before the reply.
            QCOMPARE(button->tag(), favourite ? 1L : 0L);
            QTRY_COMPARE((*m_backend)->requestsTo(path).size(), before + 1);
            waitForReplies();

            const auto request = (*m_backend)->requestsTo(path).last();
            QCOMPARE(request.method, QByteArray("POST"));
            const QUrlQuery form = request.form();
            QCOMPARE(form.queryItemValue("userId"), QString("1"));
            QCOMPARE(form.queryItemValue("referId"), articleID);
            // Only an add carries typedef, with the value 1; a cancel carries userId and referId
            // alone.
            QCOMPARE(form.hasQueryItem("typedef"), !favourite);
            if (!favourite)
                QCOMPARE(form.queryItemValue("typedef"), QString("1"));

            favourite = !favourite;
            QCOMPARE(button->tag(), favourite ? 1L : 0L);
            QVERIFY(showsImage(*button, favourite ? "img09select" : "img09"));
            QCOMPARE(model.isCollection(), favourite ? QString("1") : QString("0"));
            // The back end's store agrees with the button and the model after every reply.
            QCOMPARE((*m_backend)->store().favouriteIds(1).contains(row + 1), favourite);
        }

        // After an add, the row rebuilt from the model shows the favourite too.
        QVERIFY(TouchDriver::tap(*cellAt(row)->favorBtn()));
        QTRY_COMPARE(model.isCollection(), startsFavourite ? QString("0") : QString("1"));
        auto before = cellAt(row);
        // Scrolling to the end takes the row off screen, so cellAt returns null; back at the top
        // the table makes a new cell from the model.
        QVERIFY(scrollToEnd());
        QVERIFY(!cellAt(row));
        QVERIFY(scrollToTop());
        auto rebuilt = cellAt(row);
        QVERIFY(rebuilt && rebuilt != before);
        QVERIFY(showsImage(*rebuilt->favorBtn(), startsFavourite ? "img09" : "img09select"));
        QCOMPARE(rebuilt->favorBtn()->tag(), startsFavourite ? 0L : 1L);
    }

    void signedOutFavouriteTapPresentsSignIn()
    {
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        // Row 1 is article 2, not a favourite; without a user the tap must sign in first instead
        // of sending a request.
        auto button = cellAt(1)->favorBtn();
        QVERIFY(TouchDriver::tap(*button));
        Clock::advance(1);
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->presentedViewController());
        QVERIFY(navigation);
        auto login = std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController());
        QVERIFY(login);
        // The login screen is given the tapped article's ID and is pushed inside a presented
        // navigation controller.
        QCOMPARE(login->articleID(), QString("2"));
        QVERIFY(!login->isPresent());
        QCOMPARE(button->tag(), 0L);
        QCOMPARE(feed.ConModelArray()[1]->isCollection(), QString("0"));
        waitForReplies();
        // No add or cancel request goes out while signed out, and the button and model stay
        // unchanged.
        QVERIFY((*m_backend)->requestsTo(kAddPath).isEmpty());
        QVERIFY((*m_backend)->requestsTo(kCancelPath).isEmpty());
    }

    // The reply comes after a pull to refresh has emptied the list: the button still changes
    // and nothing reads past the end of the list; the refilled list has the state from the
    // back end.
    void favouriteReplyAfterRefreshEmptiedTheList()
    {
        // Delays order the replies: the add reply comes after 300 ms, while the list is empty, and
        // the refresh's reply after 1500 ms.
        halverntest::signIn(kDemoUser);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        waitForReplies();

        backend::Fault slowAdd;
        slowAdd.delayMs = 300;
        (*m_backend)->setFault(kAddPath, slowAdd);
        backend::Fault slowFeed;
        slowFeed.delayMs = 1500;
        (*m_backend)->setFault(kFeedPath, slowFeed);

        // The button is held here so it can still be checked after the refresh has emptied the
        // list.
        std::shared_ptr<MyUIButton> button = cellAt(1)->favorBtn();
        QVERIFY(TouchDriver::tap(*button));
        ScrollDriver::dragAndHold(table(), {0, 200}, 0.5, 10);
        ScrollDriver::lift(table());
        QCOMPARE(feed.ConModelArray().size(), size_t(0));

        // The add reply lands while the list is empty, and the held button still takes the
        // favourite state.
        QTRY_COMPARE(button->tag(), 1L);
        QVERIFY(showsImage(*button, "img09select"));
        QCOMPARE(feed.ConModelArray().size(), size_t(0));
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        // The refilled row takes its state from the refresh's reply, which already includes the
        // add.
        QCOMPARE(feed.ConModelArray()[1]->isCollection(), QString("1"));
        QVERIFY(ScrollDriver::settle(table()));
    }

    // The rows were rebuilt from the model before the reply came: the row on screen takes the
    // new state, so that the next tap undoes it.
    void favouriteReplyAfterTheRowsWereRebuilt_data()
    {
        // Row 1 is on screen after the first page; row 9 is the last of the first page, in sight
        // once the table is scrolled to the end.
        QTest::addColumn<QString>("rebuiltBy");
        QTest::addColumn<int>("row");
        QTest::newRow("coming back to the tab") << "tab" << 1;
        QTest::newRow("a page reply") << "page" << 9;
    }

    void favouriteReplyAfterTheRowsWereRebuilt()
    {
        QFETCH(QString, rebuiltBy);
        QFETCH(int, row);
        halverntest::signIn(kDemoUser);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        waitForReplies();
        backend::Fault slowAdd;
        // The add reply is held for 1500 ms so the rows are rebuilt before it comes; times = 1
        // lets the later cancel through at once.
        slowAdd.delayMs = 1500;
        slowAdd.times = 1;
        (*m_backend)->setFault(kAddPath, slowAdd);

        if (rebuiltBy == "page") {
            backend::Fault slowPage;
            // The page reply comes after 800 ms, before the add reply at 1500 ms, so the reload
            // rebuilds the rows first.
            slowPage.delayMs = 800;
            slowPage.times = 1;
            (*m_backend)->setFault(kFeedPath, slowPage);
            QVERIFY(scrollToEnd());
            QTRY_COMPARE(feedRequests().size(), 2);
        }
        auto tapped = cellAt(row);
        QVERIFY(tapped);
        QCOMPARE(tapped->favorBtn()->tag(), 0L);
        QVERIFY(TouchDriver::tap(*tapped->favorBtn()));
        QTRY_COMPARE((*m_backend)->requestsTo(kAddPath).size(), 1);
        if (rebuiltBy == "tab") {
            // Switching to the second tab and back makes the feed reload its rows from the model.
            QVERIFY(TouchDriver::tap(*m_shell->buttonArray()[1]));
            Clock::advance(1);
            QVERIFY(TouchDriver::tap(*m_shell->buttonArray()[0]));
            Clock::advance(1);
        } else {
            QTRY_COMPARE(feed.ConModelArray().size(), size_t(20));
        }
        // The row shown now is a new cell, still showing no favourite until the add reply comes.
        QVERIFY(cellAt(row) != tapped);
        QCOMPARE(cellAt(row)->favorBtn()->tag(), 0L);

        // When the delayed reply lands, the model and the visible cell both take the favourite,
        // not only the cell that was tapped.
        QTRY_COMPARE(feed.ConModelArray()[row]->isCollection(), QString("1"));
        auto shown = cellAt(row)->favorBtn();
        QCOMPARE(shown->tag(), 1L);
        QVERIFY(showsImage(*shown, "img09select"));
        // A second tap on the new cell must send a cancel, not another add, which is why it has to
        // know the new state.
        QVERIFY(TouchDriver::tap(*shown));
        QTRY_COMPARE((*m_backend)->requestsTo(kCancelPath).size(), 1);
        waitForReplies();
        // Still a single add request in total, and the store no longer holds the favourite after
        // the cancel.
        QCOMPARE((*m_backend)->requestsTo(kAddPath).size(), 1);
        QCOMPARE(cellAt(row)->favorBtn()->tag(), 0L);
        QVERIFY(!(*m_backend)->store().favouriteIds(1).contains(row + 1));
    }

    // A second drag to the end before the page came sends nothing: the next page starts after
    // the articles that came, each listed once.
    void oneLoadMoreAtATime()
    {
        // The page reply is held for two seconds, long enough for the drag back up and the second
        // drag to the end.
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        waitForReplies();
        backend::Fault slowPage;
        slowPage.delayMs = 2000;
        slowPage.times = 1;
        (*m_backend)->setFault(kFeedPath, slowPage);

        QVERIFY(scrollToEnd());
        QTRY_COMPARE(feedRequests().size(), 2);
        // Scrolling back up 300 points and down to the end again repeats the load-more trigger
        // while the first page is still outstanding.
        ScrollDriver::drag(table(), {0, 300}, 0.1);
        QVERIFY(ScrollDriver::settle(table()));
        QVERIFY(scrollToEnd());
        QCOMPARE(feed.ConModelArray().size(), size_t(10));
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(20));
        waitForReplies();
        QCOMPARE(feedRequests().size(), 2);
        // Articles 1 to 20 in order, so the slow page was added once and nothing was listed twice.
        for (int row = 0; row < 20; ++row)
            QCOMPARE(feed.ConModelArray()[size_t(row)]->articleID(), QString::number(row + 1));

        QVERIFY(scrollToEnd());
        QTRY_COMPARE(feedRequests().size(), 3);
        // The next request starts at 20, the count of articles actually listed.
        QCOMPARE(queryValue(feedRequests().last(), "pageIndex"), QString("20"));
    }

    // A pull to refresh while a page is on its way: the refresh's reply makes the list, and the
    // page that was asked for the old list is dropped when it comes.
    void refreshDropsThePageOfTheOldList()
    {
        // The load-more reply is held for a second; the refresh is sent before it comes.
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        waitForReplies();
        backend::Fault slowPage;
        slowPage.delayMs = 1000;
        slowPage.times = 1;
        (*m_backend)->setFault(kFeedPath, slowPage);

        QVERIFY(scrollToEnd());
        QTRY_COMPARE(feedRequests().size(), 2);
        QVERIFY(scrollToTop());
        ScrollDriver::dragAndHold(table(), {0, 200}, 0.5, 10);
        ScrollDriver::lift(table());
        QTRY_COMPARE(feedRequests().size(), 3);
        // The third request is the refresh itself, at offset 0.
        QCOMPARE(queryValue(feedRequests().last(), "pageIndex"), QString("0"));
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        waitForReplies();
        QVERIFY(ScrollDriver::settle(table()));
        // After the late page reply has come and the table has settled, there are still ten rows,
        // articles 1 to 10.
        QCOMPARE(feed.ConModelArray().size(), size_t(10));
        for (int row = 0; row < 10; ++row)
            QCOMPARE(feed.ConModelArray()[size_t(row)]->articleID(), QString::number(row + 1));
    }

    void createImageShowsTheSelectedIconsUntinted()
    {
        auto& feed = showFeed();
        // An image is set as the feed's own selected icon to check that createImage converts it,
        // not replaces it.
        feed.tabBarItem().setSelectedImage(ui::Image::imageNamed("icon01"));
        feed.createImage();
        auto own = feed.tabBarItem().selectedImage();
        QCOMPARE(own->name(), ui::Image::imageNamed("icon01")->name());
        // createImage switches the icon to the original-colour rendering mode, so the tab bar does
        // not tint it.
        QCOMPARE(own->renderingMode(), ui::Image::RenderingMode::AlwaysOriginal);
        ui::TabBarItem* selected = m_shell->tabBar()->selectedItem();
        QVERIFY(selected);
        // The shell's selected tab item carries icon02.png, also drawn untinted.
        QCOMPARE(selected->selectedImage()->name(), ui::Image::imageNamed("icon02.png")->name());
        QCOMPARE(selected->selectedImage()->renderingMode(), ui::Image::RenderingMode::AlwaysOriginal);
    }

    void failedFavouriteRequestChangesNothing()
    {
        halverntest::signIn(kDemoUser);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        // Every cancel request fails with HTTP 500 here.
        backend::Fault fault;
        fault.httpStatus = 500;
        (*m_backend)->setFault(kCancelPath, fault);
        auto button = cellAt(0)->favorBtn();
        QVERIFY(TouchDriver::tap(*button));
        QTRY_COMPARE((*m_backend)->requestsTo(kCancelPath).size(), 1);
        waitForReplies();
        // The button, its icon and the model all keep the favourite after the failure.
        QCOMPARE(button->tag(), 1L);
        QVERIFY(showsImage(*button, "img09select"));
        QCOMPARE(feed.ConModelArray()[0]->isCollection(), QString("1"));
        // The user hears of it through the feed's network overlay.
        auto overlay = kit::TextOverlay::overlayFor(*feed.view());
        QVERIFY(overlay);
        QCOMPARE(overlay->labelText(), kErrorText);
        // Two seconds covers the overlay's display and fade, after which it is gone from the
        // feed's view.
        Clock::advance(2);
        QVERIFY(!kit::TextOverlay::overlayFor(*feed.view()));
    }

    void rowTapOpensTheArticle()
    {
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        auto navigation = feed.navigationController();
        // The feed hides its navigation bar, and the shell's own bottom bar view is fully opaque.
        QVERIFY(navigation->isNavigationBarHidden());
        QCOMPARE(m_shell->myView()->alpha(), 1.0);

        auto cell = cellAt(1);
        QVERIFY(TouchDriver::tap(*cell->imgView()));
        Clock::advance(1);
        auto page = std::dynamic_pointer_cast<DetialContentViewController>(navigation->topViewController());
        QVERIFY(page);
        QCOMPARE(page->ContentModel()->articleID(), QString("2"));
        // The article page is given the same model object as row 1, not a copy built from it.
        QCOMPARE(page->ContentModel(), feed.ConModelArray()[1]);

        // Back on the feed, its bars are as a tab root's again.
        navigation->setNavigationBarHidden(false);
        // The bars are set as the article page leaves them, so the pop has to restore the feed's
        // state itself.
        m_shell->hidCBTabbar(true);
        navigation->popViewControllerAnimated(false);
        Clock::advance(1);
        QVERIFY(navigation->isNavigationBarHidden());
        QCOMPARE(m_shell->myView()->alpha(), 1.0);
        // After the pop the bar is hidden again, the bottom bar is back and the feed's background
        // is white.
        QCOMPARE(feed.view()->backgroundColor(), ui::Color::white());
    }

    // Swiping back from an article, the page keeps its navigation bar as it slides and the
    // feed's bottom bar does not come over it; the bars end as the screen left on top has them.
    void swipeBackFromAnArticle_data()
    {
        // Releasing at 300 points finishes the pop; releasing at 60 cancels it and the article
        // stays.
        QTest::addColumn<double>("releaseAt");
        QTest::addColumn<bool>("pops");
        QTest::newRow("finished") << 300.0 << true;
        QTest::newRow("cancelled") << 60.0 << false;
    }

    void swipeBackFromAnArticle()
    {
        QFETCH(double, releaseAt);
        QFETCH(bool, pops);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        const auto navigation = feed.navigationController();
        QVERIFY(TouchDriver::tap(*cellAt(1)->imgView()));
        Clock::advance(1);
        const auto page = std::dynamic_pointer_cast<DetialContentViewController>(navigation->topViewController());
        QVERIFY(page);
        ui::NavigationBar& bar = *navigation->navigationBar();
        const ui::Rect pageFrame = page->view()->frame();
        QVERIFY(!bar.isHidden());
        // While the article is on top, the shell's bottom bar view is fully transparent.
        QCOMPARE(m_shell->myView()->alpha(), 0.0);
        const QImage before = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);

        // The edge swipe starts at x = 30 and moves in 10-point steps up to 180, one step every 16
        // ms, 14 moves in all.
        TouchDriver::press(*m_window, {30, 300});
        for (double x = 50; x <= 180; x += 10) {
            Clock::advance(0.016);
            TouchDriver::moveTo(*m_window, {x, 300});
        }
        const double slid = page->view()->frame().x();
        // The page follows the finger only roughly, so any offset between 100 and 200 points is
        // accepted.
        QVERIFY2(slid > 100 && slid < 200, qPrintable(QString::number(slid)));
        QCOMPARE(page->view()->frame().y(), pageFrame.y());
        QVERIFY(!bar.isHidden());
        // The bar moves with the page: its x equals the page's, below the 20-point status bar, 44
        // high.
        QCOMPARE(bar.frame(), ui::Rect(slid, 20, 375, 44));
        QCOMPARE(m_shell->myView()->alpha(), 0.0);
        // Drawn, the sliding page shows what it showed before the swipe, bar included.
        const QImage during = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(during.save(QDir::temp().filePath("halvern-swipe-back.png")));
        // Pixels per point: an image 750 pixels wide on this 375-point screen gives 2, so point x
        // = 100 is pixel 200.
        const double scale = during.width() / 375.0;
        // y = 30 and 40 fall inside the navigation bar, y = 660 inside the page; each sampled
        // point must match the same point at rest, shifted by the slide.
        for (const double y : {30.0, 40.0, 660.0}) {
            for (const double x : {10.0, 100.0, 150.0}) {
                const QPoint was(int(x * scale), int(y * scale));
                const QPoint now(int((x + slid) * scale), int(y * scale));
                QVERIFY2(during.pixel(now) == before.pixel(was), qPrintable(QString("at %1, %2").arg(x).arg(y)));
            }
        }

        TouchDriver::moveTo(*m_window, {releaseAt, 300});
        Clock::advance(0.3);
        TouchDriver::release(*m_window, {releaseAt, 300});
        Clock::advance(1);
        QVERIFY(!navigation->isTransitioning());
        // Finished or cancelled, the bar ends back at x = 0.
        QCOMPARE(bar.frame(), ui::Rect(0, 20, 375, 44));
        if (pops) {
            QCOMPARE(navigation->topViewController(), std::static_pointer_cast<ui::ViewController>(m_feed));
            QVERIFY(navigation->isNavigationBarHidden());
            QVERIFY(bar.isHidden());
            QCOMPARE(m_shell->myView()->alpha(), 1.0);
        } else {
            // A cancelled swipe leaves the article on top, its frame as before and its bar shown,
            // with the bottom bar still transparent.
            QCOMPARE(navigation->topViewController(), std::static_pointer_cast<ui::ViewController>(page));
            QCOMPARE(page->view()->frame(), pageFrame);
            QVERIFY(!navigation->isNavigationBarHidden());
            QVERIFY(!bar.isHidden());
            QCOMPARE(m_shell->myView()->alpha(), 0.0);
        }
    }

    // Opening an article and going back with its back item, each page slides as it was at
    // rest: the article with its navigation bar, the feed without one, neither laid out anew.
    // The feed's bottom bar comes as the feed is about to appear. Halfway on a screen 414
    // points wide both pages stand on whole points (207 and -69), so that drawn pixels compare.
    void pushAndPopSlideThePagesAsTheyWere()
    {
        // The 414 by 736 screen is chosen so that halfway positions land on whole points, as the
        // comment above explains.
        halverntest::resetPlatform(414, 736);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        waitForReplies();
        // Pictures must have arrived before the resting image is taken, or the pixel comparisons
        // would differ.
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        const auto navigation = feed.navigationController();
        ui::NavigationBar& bar = *navigation->navigationBar();
        const ui::Rect feedFrame = feed.view()->frame();
        const QImage feedAtRest = render();
        // Rows of the feed below the carousel (rebuilt at each reload) and above the bottom bar.
        const QList<double> feedRows{10, 300, 450, 600};
        const QList<double> feedColumns{80, 150, 250};
        // Half the transition time, measured on the manual clock from the tap.
        const double halfway = ui::NavigationController::kTransitionDuration / 2;

        QVERIFY(TouchDriver::tap(*cellAt(1)->imgView()));
        Clock::advance(halfway);
        const auto page = std::dynamic_pointer_cast<DetialContentViewController>(navigation->topViewController());
        QVERIFY(page);
        // The article sits below the 64 points of status and navigation bars: 736 - 64 = 672 high.
        const ui::Rect pageFrame(0, 64, 414, 672);
        // Halfway, the incoming page has travelled 207 of its 414 points, while the feed has moved
        // a third of that, 69 points, the other way.
        QCOMPARE(drawnFrame(*page->view()), pageFrame.offsetBy(207, 0));
        QCOMPARE(drawnFrame(*feed.view()), feedFrame.offsetBy(-69, 0));
        QVERIFY(!bar.isHidden());
        QCOMPARE(drawnFrame(bar), ui::Rect(207, 20, 414, 44));
        QImage during = render("halvern-push.png", {feed.view().get(), page->view().get(), &bar});
        QVERIFY(slidAsAtRest(during, feedAtRest, -69, 207, feedColumns, feedRows));

        Clock::advance(1);
        // Waits up to 20 seconds of real time for the article's web view to finish loading before
        // its resting image is taken.
        QTRY_VERIFY_WITH_TIMEOUT(!page->mian_W()->isLoading(), 20000);
        Clock::advance(1);
        QCOMPARE(page->view()->frame(), pageFrame);
        QCOMPARE(bar.frame(), ui::Rect(0, 20, 414, 44));
        const QImage pageAtRest = render();

        // The back item in the bar's left view pops the article.
        QVERIFY(TouchDriver::tap(*bar.leftItemView()));
        Clock::advance(halfway);
        QCOMPARE(drawnFrame(*page->view()), pageFrame.offsetBy(207, 0));
        QCOMPARE(drawnFrame(*feed.view()), feedFrame.offsetBy(-69, 0));
        // Halfway through the pop, the feed's hidden-bar state already applies, but the bar stays
        // shown and keeps the article's item while it slides out.
        QVERIFY(navigation->isNavigationBarHidden());
        QVERIFY(!bar.isHidden());
        QCOMPARE(drawnFrame(bar), ui::Rect(207, 20, 414, 44));
        QCOMPARE(bar.topItem(), &page->navigationItem());
        // The bottom bar is back as the feed is about to appear, not only at the end.
        QCOMPARE(m_shell->myView()->alpha(), 1.0);
        during = render("halvern-pop.png", {feed.view().get(), page->view().get(), &bar});
        // Article columns 10, 100 and 180 land at 217, 307 and 387, inside the window, and are
        // compared with the article at rest.
        QVERIFY(slidAsAtRest(during, pageAtRest, 207, 414, {10, 100, 180}, {30, 40, 300, 600}));
        QVERIFY(slidAsAtRest(during, feedAtRest, -69, 207, feedColumns, feedRows));

        Clock::advance(1);
        QCOMPARE(navigation->topViewController(), std::static_pointer_cast<ui::ViewController>(m_feed));
        QVERIFY(bar.isHidden());
        QCOMPARE(bar.frame(), ui::Rect(0, 20, 414, 44));
        // After the pop the bar is hidden, back at x = 0 and again the navigation view's top
        // subview.
        QCOMPARE(navigation->view()->subviews().back().get(), &bar);
        QCOMPARE(feed.view()->frame(), feedFrame);
    }

    void carouselTapOpensTheAdvertisementInSight_data()
    {
        // The carousel turns by itself: at 0.5 seconds it still shows page 0, after 2.6 seconds
        // page 1.
        QTest::addColumn<double>("wait");
        QTest::addColumn<long>("page");
        QTest::newRow("first") << 0.5 << 0L;
        QTest::newRow("after one turn") << 2.6 << 1L;
    }

    void carouselTapOpensTheAdvertisementInSight()
    {
        QFETCH(double, wait);
        QFETCH(long, page);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        waitForReplies();
        auto carousel = std::dynamic_pointer_cast<SDAdScrollView>(table().headerViewForSection(0));
        QVERIFY(carousel);
        Clock::advance(wait);
        QCOMPARE(carousel->currentPage(), page);

        // The tap lands inside the carousel at (187, 120) in its own coordinates, converted to
        // window coordinates; nullptr stands for the window.
        const ui::Point below = carousel->convertPointToView({187, 120}, nullptr);
        TouchDriver::tapAt(*m_window, below);
        Clock::advance(1);
        auto navigation = feed.navigationController();
        auto advert = std::dynamic_pointer_cast<BanNerActivityViewController>(navigation->topViewController());
        QVERIFY(advert);
        // The page opened carries the advert model of the page in sight, the same object as in
        // banTagaRRAY.
        QCOMPARE(advert->BanNerctentModel(), feed.banTagaRRAY()[size_t(page)]);
        QCOMPARE(advert->BanNerctentModel()->pictureUrl(),
                 platform::Config::imageBaseUrl() + QString("pictures/advert-%1.jpg").arg(page + 1));
    }

    void rowLayoutFollowsTheScreenWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("titleSize");
        QTest::addColumn<double>("subtitleSize");
        // Widths of 320 and 375 points use 16 and 13 point fonts; 414 uses 18 and 15.
        QTest::newRow("320") << 320.0 << 568.0 << 16.0 << 13.0;
        QTest::newRow("375") << 375.0 << 667.0 << 16.0 << 13.0;
        QTest::newRow("414") << 414.0 << 736.0 << 18.0 << 15.0;
    }

    void rowLayoutFollowsTheScreenWidth()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, titleSize);
        QFETCH(double, subtitleSize);
        halverntest::resetPlatform(width, height);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        // Scales a length given for a 375-point screen: on a 320-point screen s(175) = 320 * 175 /
        // 375 = 149.33.
        const auto s = [width](double k) { return width * k / 375; };

        // The table is 46 points taller than the screen.
        QCOMPARE(table().frame(), ui::Rect(0, 0, width, height + 46));
        // The first row starts below the scaled 175-point header and is a scaled 280 points high.
        QCOMPARE(table().rectForRowAtIndexPath({0, 0}), ui::Rect(0, s(175), width, s(280)));
        auto cell = cellAt(0);
        QCOMPARE(cell->titleLabel()->frame(), ui::Rect(s(10), s(20), width, s(30)));
        QCOMPARE(cell->titleLabel()->font().pointSize(), titleSize);
        QCOMPARE(cell->subTitleLabel()->frame(), ui::Rect(s(10), s(250), width - s(20), s(20)));
        QCOMPARE(cell->subTitleLabel()->font().pointSize(), subtitleSize);
        QCOMPARE(cell->imgView()->frame(), ui::Rect(s(10), s(60), width - s(20), s(175)));
        // The heart sits on the picture, inset from its right edge by a scaled 35 points plus the
        // picture's own 10-point margin.
        QCOMPARE(cell->favorBtn()->frame(), ui::Rect(width - s(20) - s(35), s(5), s(25), s(25)));
        QCOMPARE(cell->favorBtn()->superview(), cell->imgView().get());
    }

    // Work that waits for the first screen (the web engine's warm-up) hears when the feed's
    // first page, or its failure, has been drawn.
    void announcesTheFirstScreenOnceDrawn_data()
    {
        // The announcement is expected once both after a normal first page and after a failed one.
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("rows") << 200;
        QTest::newRow("failure") << 500;
    }
    void announcesTheFirstScreenOnceDrawn()
    {
        QFETCH(int, httpStatus);
        backend::Fault fault;
        fault.httpStatus = httpStatus;
        fault.times = 1;
        (*m_backend)->setFault(kFeedPath, fault);
        int announced = 0;
        // The observer is registered under this owner object, which stays alive until the test
        // ends.
        const auto owner = std::make_shared<int>();
        platform::NotificationCenter::defaultCenter().addObserver(
            owner, HomeFeedDidDrawNotification, [&announced](const platform::Notification&) { ++announced; });
        auto& feed = showFeed();
        // Right after showFeed the reply has not been drawn, so nothing has been announced yet;
        // later it is announced exactly once.
        QCOMPARE(announced, 0);
        QTRY_COMPARE(announced, 1);
        QCOMPARE(feed.ConModelArray().size(), size_t(httpStatus == 200 ? 10 : 0));
    }

    void rendersTheFeed()
    {
        halverntest::signIn(kDemoUser);
        auto& feed = showFeed();
        QTRY_COMPARE(feed.ConModelArray().size(), size_t(10));
        waitForReplies();
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        const QImage image = m_window->renderToImage();
        QVERIFY(image.save(QDir::temp().filePath("halvern-feed.png")));
        // The title row sits on white; the picture below it is drawn.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        const double scale = image.width() / 375.0;
        QCOMPARE(QColor(rgb.pixel(int(360 * scale), int((175 + 15) * scale))), QColor(Qt::white));
        QVERIFY(QColor(rgb.pixel(int(100 * scale), int((175 + 150) * scale))) != QColor(Qt::white));
    }

    // The frame that the feed reports drawn already holds every row's views where they belong
    // (the hearts, the carousel's title), also when the window comes on screen on the very
    // turn the reply lands: nothing pops in a frame later. The real-clock row runs the frames
    // and timers as the app does.
    void firstDrawnFrameIsWhole_data()
    {
        // Three rows: window already on screen, window shown just as the reply lands, and the same
        // with the real clock instead of the manual one.
        QTest::addColumn<bool>("shownAsTheReplyLands");
        QTest::addColumn<bool>("realClock");
        QTest::newRow("window already on screen") << false << false;
        QTest::newRow("window shown as the reply lands") << true << false;
        QTest::newRow("window shown as the reply lands, real clock") << true << true;
    }
    void firstDrawnFrameIsWhole()
    {
        QFETCH(bool, shownAsTheReplyLands);
        QFETCH(bool, realClock);
        if (realClock)
            Clock::setManual(false);
        // Pictures come at their own pace; without them the settled screen is the same.
        backend::Fault noPictures;
        noPictures.httpStatus = 404;
        (*m_backend)->setFault(QStringLiteral(".jpg"), noPictures);
        QImage firstFrame;
        // The listener runs as performance marks are hit: feed-reply shows the window when the row
        // asks for it, and the first feed-drawn grabs the pixels already on screen.
        platform::PerfMarks::setListener([this, shownAsTheReplyLands, &firstFrame](const QString& name, double) {
            if (name == QLatin1String("feed-reply") && shownAsTheReplyLands)
                m_window->setHidden(false);
            if (name == QLatin1String("feed-drawn") && firstFrame.isNull())
                firstFrame = flushedPixels();
        });
        auto& feed = showFeed();
        QVERIFY(feed.ConModelArray().empty());
        // The window is hidden straight after showFeed, before the first reply, so it is shown
        // only when feed-reply fires.
        if (shownAsTheReplyLands)
            m_window->setHidden(true);
        QTRY_VERIFY(!firstFrame.isNull());
        // The listener is cleared before the waits, so it no longer runs once firstFrame has been
        // captured.
        platform::PerfMarks::setListener({});
        waitForReplies();
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);

        const QImage settled = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);
        // On a mismatch both images are saved under the temporary folder to be compared by eye.
        if (firstFrame != settled) {
            firstFrame.save(QDir::temp().filePath("halvern-feed-first-frame.png"));
            settled.save(QDir::temp().filePath("halvern-feed-settled.png"));
        }
        QVERIFY2(firstFrame == settled, "the frame reported drawn differs from the settled screen");
    }

private:
    MyMainViewController& showFeed()
    {
        // Each call builds a new shell and window and replaces the ones from a previous call.
        m_shell = MainTabbarController::create();
        m_window = ui::Window::create();
        m_window->setRootViewController(m_shell);
        m_window->makeKeyAndVisible();
        // A second of clock time lets the window's first layout and the feed's first request go
        // out.
        Clock::advance(1);
        // The first tab is a navigation controller with the feed as its top controller.
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[0]);
        m_feed = std::dynamic_pointer_cast<MyMainViewController>(navigation->topViewController());
        return *m_feed;
    }

    ui::TableView& table() { return *m_feed->MyHomeTableView(); }

    // What the window last put on the screen, as flushed, without drawing it again.
    QImage flushedPixels() const
    {
        // Grabs the host widget's pixels from the screen, so the image is what was flushed, not a
        // new render.
        QWidget* widget = m_window->hostWidget();
        return widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::shared_ptr<FavorTableViewCell> cellAt(int row)
    {
        // Laying out first makes sure on-screen cells exist; a row off screen gives a null
        // pointer.
        table().layoutIfNeeded();
        return std::dynamic_pointer_cast<FavorTableViewCell>(table().cellForRowAtIndexPath({0, row}));
    }

    QList<backend::RecordedRequest> feedRequests() const { return (*m_backend)->requestsTo(kFeedPath); }

    // Waits until no connection is running, so every reply already sent has been handled.
    void waitForReplies() { QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0); }

    // Where a view is drawn now, to a thousandth of a point: sums of clock times leave less.
    static ui::Rect drawnFrame(const ui::View& view)
    {
        // Rounds each value to three decimals: 206.99999 becomes 207, so exact comparisons work
        // after many clock steps.
        const ui::Rect f = view.presentationFrame();
        const auto r = [](double v) { return std::round(v * 1000) / 1000; };
        return ui::Rect(r(f.x()), r(f.y()), r(f.width()), r(f.height()));
    }

    // The window drawn now; saved under the temporary folder when named, to look at. Views
    // that slide are drawn where the clock has them now (not at its last tick), so that a
    // page halfway stands on whole pixels.
    QImage render(const QString& saveAs = {}, const QList<ui::View*>& sliding = {})
    {
        // Reporting a geometry change on each sliding view makes its widget take the position the
        // clock gives it now before drawing.
        for (ui::View* view : sliding)
            view->widget()->geometryChanged();
        const QImage image = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);
        if (!saveAs.isEmpty())
            image.save(QDir::temp().filePath(saveAs));
        return image;
    }

    // A page drawn `offset` points across shows, at each of its points (x, y) that lies left of
    // `coveredFrom` on the window, what it showed at rest.
    static bool slidAsAtRest(const QImage& during, const QImage& atRest, double offset, double coveredFrom,
                             const QList<double>& xs, const QList<double>& ys)
    {
        // Pixels per point of the main screen, so point coordinates from the tests map onto either
        // image.
        const double scale = during.width() / ui::Screen::main().bounds().width();
        for (const double y : ys) {
            for (const double x : xs) {
                // A sampled point must land on the window and left of the covering page, at least
                // one point clear; otherwise the check fails rather than comparing covered pixels.
                if (x + offset >= coveredFrom - 1 || x + offset < 0)
                    return false;
                const QPoint was(int(x * scale), int(y * scale));
                const QPoint now(int((x + offset) * scale), int(y * scale));
                if (during.pixel(now) != atRest.pixel(was)) {
                    qWarning("the page at %g, %g differs from the page at rest: %08x, was %08x", x, y,
                             during.pixel(now), atRest.pixel(was));
                    return false;
                }
            }
        }
        return true;
    }

    // Flings towards the end until the content rests there.
    bool scrollToEnd() { return flingUntil(-400, [this] { return table().maximumContentOffset().y; }); }
    // A positive movement scrolls towards the top.
    bool scrollToTop() { return flingUntil(400, [this] { return table().minimumContentOffset().y; }); }

    // Up to 40 drags of 0.1 seconds, each followed by settling; true once the offset is within
    // half a point of the target, false if settling fails or the tries run out.
    bool flingUntil(double movement, const std::function<double()>& target)
    {
        for (int i = 0; i < 40; ++i) {
            const double remaining = qAbs(table().contentOffset().y - target());
            if (remaining < 0.5)
                return true;
            // Towards the top the finger stops short of pulling the header down.
            ScrollDriver::drag(table(), {0, movement > 0 ? qMin(movement, remaining) : movement}, 0.1);
            if (!ScrollDriver::settle(table()))
                return false;
        }
        return false;
    }

    // The stand-in back end with only `articles` articles and two advertisements.
    void useStoreWith(int articles)
    {
        // Replaces the back end built in init, so it must be called before showFeed sends the
        // first request.
        m_backend = std::make_unique<BackendFixture>(false);
        backend::Store& store = (*m_backend)->store();
        // Adds articles 1 to `articles`, each with a title, an introduction, a picture path and a
        // page path.
        for (int i = 1; i <= articles; ++i)
            store.addArticle({0, QString("文章%1").arg(i), QString("简介%1").arg(i),
                              QString("pictures/article-%1.jpg").arg(i), QString("pages/article/%1.html").arg(i), {}});
        // Only two adverts, so the carousel here has two pages.
        for (int i = 1; i <= 2; ++i)
            store.addAdvert({0, QString("广告%1").arg(i), QString(), QString("pictures/advert-%1.jpg").arg(i),
                             QString("pages/advert/%1.html").arg(i)});
    }

    // Declared in creation order: sandbox, back end, window, shell and feed; cleanup resets them
    // in the reverse order.
    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<MyMainViewController> m_feed;
};

// QTEST_MAIN calls initMain before creating the application object, then runs every private slot
// as a test.
QTEST_MAIN(tst_Feed)
#include "tst_feed.moc"
