/*
 * Exercises the favourites screen against a local backend fixture: the GET list request, parsing
 * of odd replies, the empty-list picture, removing a favourite through its confirmation, opening
 * an article, and the whole flow from sign-in on the tab bar to marking a feed article.
 * openFavourites pushes a new FavoritesViewController on the third tab's stack and returns once
 * the first list reply is in. tapHeart taps a row's heart and returns the alert it opened, and
 * waitForReplies blocks until no connection is running. cleanup dismisses leftover alerts and
 * drains connections and image loads before it frees the backend and sandbox.
 */
#include "TestSupport.h"

#include "Server.h"
#include "account/CommenView.h"
#include "account/LoginViewController.h"
#include "app/MainTabbarController.h"
#include "content/DetialContentViewController.h"
#include "content/FavorTableViewCell.h"
#include "content/FavoritesViewController.h"
#include "content/MyMainViewController.h"
#include "content/MyUIButton.h"
#include "model/MainvcModel.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <QLineEdit>
#include <QtTest>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using platform::Clock;
using ui::TouchDriver;

namespace {

// Backend routes whose request logs the tests read; each call to a route is logged, so counts grow
// with every reload.
const QString kListPath = QStringLiteral("/collection/v1/list");
const QString kCancelPath = QStringLiteral("/collection/v1/cancle");
const QString kAddPath = QStringLiteral("/collection/v1/add");

// The demo user, whose favourites are articles 1 and 3 (listed newest first: 1, then 3).
const QVariantMap kDemoUser{{"userID", "1"}, {"userToken", "token-1"}, {"userPhone", "13800138000"}};

// True when the button's normal-state image equals the named one; the hearts of listed favourites
// must show the selected picture.
bool showsImage(const ui::Button& button, const QString& name)
{
    return button.imageForState(ui::ControlState::Normal) == ui::Image::imageNamed(name);
}

// Article ids in list order, so whole lists can be compared in one step.
QStringList idsOf(const std::vector<std::shared_ptr<MainvcModel>>& list)
{
    QStringList ids;
    for (const auto& item : list)
        ids << item->articleID();
    return ids;
}

} // namespace

class tst_Favourites : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // No user is signed in here; tests that need one call signIn themselves, and
    // signedOutListCarriesTypedefAlone relies on there being none.
    void init()
    {
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        halverntest::resetPlatform();
    }

    void cleanup()
    {
        // Alerts are closed without animation so that none survives into the next test; screens
        // are released, then connections and image loads must drain before the backend is freed.
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        m_favorites.reset();
        m_shell.reset();
        m_window.reset();
        waitForReplies();
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    // Row height scales as 300 points per 375 of width: 320 gives 256 and 414 gives 331.2.
    void listsTheFavourites_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("rowHeight");
        QTest::newRow("320") << 320.0 << 568.0 << 256.0;
        QTest::newRow("375") << 375.0 << 667.0 << 300.0;
        QTest::newRow("414") << 414.0 << 736.0 << 331.2;
    }

    void listsTheFavourites()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, rowHeight);
        halverntest::resetPlatform(width, height);
        halverntest::signIn(kDemoUser);
        auto& favorites = openFavourites();
        // Two items for the demo user, awaited in case the reply is applied after openFavourites
        // returns.
        QTRY_COMPARE(favorites.list().size(), size_t(2));

        // Exactly one load, a GET carrying the user id and typedef=1.
        const auto requests = (*m_backend)->requestsTo(kListPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].query.queryItemValue("userId"), QString("1"));
        QCOMPARE(requests[0].query.queryItemValue("typedef"), QString("1"));

        QCOMPARE(idsOf(favorites.list()), QStringList({"1", "3"}));
        const MainvcModel& first = *favorites.list()[0];
        // Picture paths are joined to the configured image base URL, and the article link points
        // at the local server.
        QCOMPARE(first.BGImageUrl(), platform::Config::imageBaseUrl() + "pictures/article-1.jpg");
        QVERIFY(first.targUrl().startsWith("http://127.0.0.1:"));
        QVERIFY(!first.ArcticleTitle().isEmpty());
        QVERIFY(first.isCollection().isEmpty());

        ui::TableView& table = *favorites.favorTableView();
        QCOMPARE(table.superview(), favorites.view().get());
        QCOMPARE(table.backgroundColor(), colorWithHexString("f0f0f0"));
        QCOMPARE(table.separatorStyle(), ui::TableViewCellSeparatorStyle::None);
        // Row 1 begins exactly one row height down, so the rows are stacked with no gap before
        // them.
        QCOMPARE(table.rectForRowAtIndexPath({0, 1}).height(), rowHeight);
        QCOMPARE(table.rectForRowAtIndexPath({0, 1}).y(), rowHeight);
        for (int row = 0; row < 2; ++row) {
            auto cell = cellAt(row);
            QVERIFY(cell);
            QCOMPARE(cell->titleLabel()->text(), favorites.list()[row]->ArcticleTitle());
            QCOMPARE(cell->subTitleLabel()->text(), favorites.list()[row]->introduction());
            QVERIFY(showsImage(*cell->favorBtn(), "img09select"));
            // Each heart's tag equals its row index.
            QCOMPARE(cell->favorBtn()->tag(), long(row));
        }
        QVERIFY(!favorites.emptyImageView());

        // Pushed over the personal page: the navigation bar shows, the bottom bar does not.
        auto navigation = favorites.navigationController();
        QVERIFY(!navigation->isNavigationBarHidden());
        QCOMPARE(favorites.title(), QString("收藏夹"));
        QCOMPARE(navigation->navigationBar()->tintColor(), colorWithHexString("333333"));
        QCOMPARE(navigation->navigationBar()->titleTextAttributes().foregroundColor.value_or(ui::Color::clear()),
                 colorWithHexString("333333"));
        QCOMPARE(favorites.view()->backgroundColor(), ui::Color::white());
        QCOMPARE(m_shell->myView()->alpha(), 0.0);
    }

    // Anything but a "data" list of objects counts as no items; the picture goes again with
    // the next load that has items.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty data") << QByteArray(R"({"status":1,"data":[]})") << QStringList();
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << QStringList();
        QTest::newRow("data null") << QByteArray(R"({"status":1,"data":null})") << QStringList();
        QTest::newRow("data not a list") << QByteArray(R"({"data":{"id":"1"}})") << QStringList();
        QTest::newRow("odd elements") << QByteArray(R"({"data":[1,"x",null,{"id":7,"title":"七","url":"p/7.jpg"}]})")
                                      << QStringList({"7"});
    }

    // The fault replaces only the first list reply with the row's body (times = 1), so the reload
    // later in this test gets the demo user's real list.
    void replies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        halverntest::signIn(kDemoUser);
        backend::Fault fault;
        fault.body = body;
        fault.times = 1;
        (*m_backend)->setFault(kListPath, fault);
        auto& favorites = openFavourites();
        QCOMPARE(idsOf(favorites.list()), ids);
        QCOMPARE(favorites.favorTableView()->numberOfRowsInSection(0), long(ids.size()));

        auto picture = favorites.emptyImageView();
        // The picture exists exactly when the reply yielded no items; in the one case with an
        // item, that item's relative url is joined to the image base URL.
        QCOMPARE(bool(picture), ids.isEmpty());
        if (!picture) {
            QCOMPARE(favorites.list()[0]->BGImageUrl(), platform::Config::imageBaseUrl() + "p/7.jpg");
            return;
        }
        // 150 points square on 375, centred across and 64 points above the middle.
        QCOMPARE(picture->image(), ui::Image::imageNamed("img24"));
        QCOMPARE(picture->contentMode(), ui::ContentMode::ScaleAspectFit);
        // With a 375 by 667 view: x = (375 - 150) / 2 = 112.5 and y = 667 / 2 - 64 - 75 = 194.5.
        QCOMPARE(picture->frame(), ui::Rect(112.5, 333.5 - 64 - 75, 150, 150));
        const auto& subviews = favorites.view()->subviews();
        // It is the last subview, so it sits above the table.
        QCOMPARE(subviews.back(), std::static_pointer_cast<ui::View>(picture));

        // Another empty load keeps one picture; a load with items takes it away.
        favorites.loadData();
        // The reload is the second list request; waiting for replies lets it be applied before the
        // checks.
        QTRY_COMPARE(listRequests(), 2);
        waitForReplies();
        QCOMPARE(idsOf(favorites.list()), QStringList({"1", "3"}));
        QVERIFY(!favorites.emptyImageView());
        // Once items arrive, the picture is detached, not just hidden.
        QVERIFY(!picture->superview());
    }

    // Signed out, the list request carries only typedef=1, gets nothing back, and the empty
    // picture shows.
    void signedOutListCarriesTypedefAlone()
    {
        auto& favorites = openFavourites();
        const auto request = (*m_backend)->requestsTo(kListPath).value(0);
        QCOMPARE(request.query.queryItems(), (QList<QPair<QString, QString>>{{"typedef", "1"}}));
        QVERIFY(favorites.list().empty());
        QVERIFY(favorites.emptyImageView());
    }

    // The heart of the second row asks first; only "确定" removes, and the row goes with the
    // reload's reply.
    void cancelling_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("failing"); // "", "cancel" or "reload"
        QTest::addColumn<QStringList>("idsAfter");
        QTest::newRow("取消") << 0 << "" << QStringList({"1", "3"});
        QTest::newRow("确定") << 1 << "" << QStringList({"1"});
        QTest::newRow("确定, reload fails") << 1 << "reload" << QStringList({"1", "3"});
        QTest::newRow("确定, cancel fails") << 1 << "cancel" << QStringList({"1", "3"});
    }

    // Row 1 is article 3. The faults are set before the heart is tapped: either later list replies
    // fail with HTTP 500, or they are delayed by 300 ms so the reload can be seen in flight; for a
    // failing cancel, the cancel route also gets the 500 reply.
    void cancelling()
    {
        QFETCH(int, answer);
        QFETCH(QString, failing);
        QFETCH(QStringList, idsAfter);
        halverntest::signIn(kDemoUser);
        auto& favorites = openFavourites();
        QCOMPARE(favorites.list().size(), size_t(2));

        backend::Fault failure;
        failure.httpStatus = 500;
        failure.body = R"({"status":0,"msg":"服务器错误"})";
        backend::Fault slow;
        slow.delayMs = 300;
        (*m_backend)->setFault(kListPath, failing == "reload" ? failure : slow);
        if (failing == "cancel")
            (*m_backend)->setFault(kCancelPath, failure);

        // Captures log lines written from here on, so the message for the cancel reply's success
        // or failure can be checked.
        platform::LogCapture log;
        auto alert = tapHeart(1);
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("取消收藏"));
        QCOMPARE(alert->message(), QString("确定取消收藏?"));
        // The alert carries the row it was opened for as its tag; index 0 is 取消 and index 1 is 确定.
        QCOMPARE(alert->tag(), 1L);
        QCOMPARE(alert->buttonTitleAtIndex(0), QString("取消"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QString("确定"));
        QVERIFY(TouchDriver::tap(*alert->buttonAtIndex(answer)));
        Clock::advance(1);

        // 取消 sends nothing, so the first load stays the only list request.
        if (answer == 0) {
            waitForReplies();
            QVERIFY((*m_backend)->requestsTo(kCancelPath).isEmpty());
            QCOMPARE(listRequests(), 1);
        } else {
            QTRY_COMPARE((*m_backend)->requestsTo(kCancelPath).size(), 1);
            const auto request = (*m_backend)->requestsTo(kCancelPath).first();
            QCOMPARE(request.method, QByteArray("POST"));
            // The cancel is a form POST with the user id and the article id, without the typedef
            // that the list request sends.
            QCOMPARE(request.form().queryItemValue("userId"), QString("1"));
            QCOMPARE(request.form().queryItemValue("referId"), QString("3"));
            QVERIFY(!request.form().hasQueryItem("typedef"));
            if (failing != "cancel") {
                QTRY_COMPARE(listRequests(), 2);
                // Still listed while the reload is under way.
                QCOMPARE(favorites.list().size(), size_t(2));
            }
            waitForReplies();
            // A failed reload and a failed cancel both leave the old rows; only a successful
            // cancel followed by a successful reload drops article 3.
            QVERIFY(log.contains(failing == "cancel" ? "取消收藏失败返回错误原因" : "取消收藏成功返回数据"));
        }
        // A reload follows a cancel only when the cancel succeeded.
        QCOMPARE(listRequests(), answer == 1 && failing != "cancel" ? 2 : 1);
        QCOMPARE(idsOf(favorites.list()), idsAfter);
        QCOMPARE(favorites.favorTableView()->numberOfRowsInSection(0), long(idsAfter.size()));
        // None of the outcomes leaves an empty list, so no picture appears.
        QVERIFY(!favorites.emptyImageView());
    }

    // A reload while the confirmation is open may move the rows: "确定" then removes the
    // article that was asked about, or nothing when it is no longer listed.
    void confirmationKeepsToItsArticle_data()
    {
        QTest::addColumn<bool>("removedMeanwhile");
        QTest::addColumn<QStringList>("idsMeanwhile");
        QTest::newRow("removed elsewhere") << true << QStringList({"3"});
        QTest::newRow("another added before it") << false << QStringList({"2", "1", "3"});
    }

    // Opens the alert for row 0, changes the store behind it and reloads while the alert is open;
    // confirming must then act on article 1 itself, not on whatever now sits in row 0.
    void confirmationKeepsToItsArticle()
    {
        QFETCH(bool, removedMeanwhile);
        QFETCH(QStringList, idsMeanwhile);
        halverntest::signIn(kDemoUser);
        auto& favorites = openFavourites();
        auto alert = tapHeart(0); // article 1
        QVERIFY(alert);

        backend::Store& store = (*m_backend)->store();
        if (removedMeanwhile)
            store.removeFavourite(1, 1);
        else
            store.addFavourite(1, 2);
        favorites.loadData();
        QTRY_COMPARE(listRequests(), 2);
        waitForReplies();
        QCOMPARE(idsOf(favorites.list()), idsMeanwhile);

        QVERIFY(TouchDriver::tap(*alert->buttonAtIndex(1)));
        Clock::advance(1);
        waitForReplies();
        const auto cancels = (*m_backend)->requestsTo(kCancelPath);
        if (removedMeanwhile) {
            // Article 1 is already gone, so confirming sends no cancel, and article 3, now in row
            // 0, is kept.
            QVERIFY(cancels.isEmpty());
            QVERIFY(store.favouriteIds(1).contains(3));
        } else {
            QCOMPARE(cancels.size(), 1);
            // The cancel names article 1 although it now sits in row 1, and the list that follows
            // holds 2 and 3.
            QCOMPARE(cancels[0].form().queryItemValue("referId"), QString("1"));
            QTRY_COMPARE(idsOf(favorites.list()), QStringList({"2", "3"}));
        }
    }

    // Scrolled to its end, the list loses its last row: it then ends at its new end, with no
    // gap below the rows and no row hidden above them until the next drag.
    void removingTheLastRowAtTheEndKeepsTheListInRange()
    {
        halverntest::signIn(kDemoUser);
        backend::Store& store = (*m_backend)->store();
        // Two more favourites make four rows.
        store.addFavourite(1, 2);
        store.addFavourite(1, 4);
        auto& favorites = openFavourites();
        QCOMPARE(favorites.list().size(), size_t(4));
        ui::TableView& table = *favorites.favorTableView();
        // Up to ten upward drags, each allowed to settle, until the offset is within half a point
        // of its maximum; the exact comparison after the loop fails if ten drags were not enough.
        for (int i = 0; i < 10 && table.contentOffset().y < table.maximumContentOffset().y - 0.5; ++i) {
            ui::ScrollDriver::drag(table, {0, -400}, 0.1);
            QVERIFY(ui::ScrollDriver::settle(table));
        }
        QCOMPARE(table.contentOffset().y, table.maximumContentOffset().y);

        // Row 3 is the last row, so removing it shrinks the content while the view sits at its
        // end.
        auto alert = tapHeart(3);
        QVERIFY(alert);
        QVERIFY(TouchDriver::tap(*alert->buttonAtIndex(1)));
        Clock::advance(1);
        QTRY_COMPARE(favorites.list().size(), size_t(3));
        waitForReplies();
        // Layout is forced so that the content size and offset reflect the three remaining rows
        // before they are compared.
        table.layoutIfNeeded();
        const ui::Rect lastRow = table.rectForRowAtIndexPath({0, 2});
        // The content ends at the last row's bottom, the offset is clamped to the new maximum, and
        // the visible bottom equals that row's bottom plus the bottom inset; row 2 must still have
        // a cell.
        QCOMPARE(table.contentSize().height, lastRow.maxY());
        QCOMPARE(table.contentOffset().y, table.maximumContentOffset().y);
        QCOMPARE(table.contentOffset().y + table.bounds().height(), lastRow.maxY() + table.contentInset().bottom);
        QVERIFY(cellAt(2));
    }

    // Tapping the picture of row 1 pushes the article page holding the very model object from the
    // list, and leaves no row selected.
    void rowTapOpensTheArticle()
    {
        halverntest::signIn(kDemoUser);
        auto& favorites = openFavourites();
        auto cell = cellAt(1);
        QVERIFY(TouchDriver::tap(*cell->imgView()));
        Clock::advance(1);
        auto navigation = favorites.navigationController();
        auto page = std::dynamic_pointer_cast<DetialContentViewController>(navigation->topViewController());
        QVERIFY(page);
        QCOMPARE(page->ContentModel(), favorites.list()[1]);
        QCOMPARE(page->ContentModel()->BGImageUrl(), platform::Config::imageBaseUrl() + "pictures/article-3.jpg");
        QVERIFY(!favorites.favorTableView()->indexPathForSelectedRow());
    }

    // Through the app's screens: signed out, the third tab asks for a sign-in; back on the
    // feed a heart marks an article, and the favourites list then shows it.
    void signInMarkAndFindTheFavourite()
    {
        // Starts signed out with the tab bar shell and waits for the feed's first ten articles.
        showShell();
        auto feed = feedScreen();
        QTRY_COMPARE(feed->ConModelArray().size(), size_t(10));

        // The third tab button presents a navigation stack with the login form instead of
        // switching tabs.
        QVERIFY(TouchDriver::tap(*m_shell->buttonArray()[2]));
        Clock::advance(1);
        auto loginStack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->presentedViewController());
        QVERIFY(loginStack);
        auto login = std::dynamic_pointer_cast<LoginViewController>(loginStack->topViewController());
        QVERIFY(login);
        auto form = login->common();
        QVERIFY(TouchDriver::tap(*form->firstTF()));
        QTest::keyClicks(form->firstTF()->lineEdit(), "13800138000");
        QVERIFY(TouchDriver::tap(*form->secondTF()));
        QTest::keyClicks(form->secondTF()->lineEdit(), "123456");
        QVERIFY(TouchDriver::tap(*form->confirmBtn()));
        // Sign-in completes with the backend reply; the login is then dismissed and the shell
        // stays on the first tab.
        QTRY_VERIFY(UserInfoManager::sharedManager().isLogin());
        Clock::advance(1);
        QVERIFY(!m_shell->presentedViewController());
        QCOMPARE(m_shell->selectedIndex(), 0);

        const QString title = feed->ConModelArray()[1]->ArcticleTitle();
        feed->MyHomeTableView()->layoutIfNeeded();
        auto row = std::dynamic_pointer_cast<FavorTableViewCell>(feed->MyHomeTableView()->cellForRowAtIndexPath({0, 1}));
        QVERIFY(row);
        // The heart of feed row 1 adds article 2, and its tag becomes 1 once the add has gone
        // through.
        QVERIFY(TouchDriver::tap(*row->favorBtn()));
        QTRY_COMPARE(row->favorBtn()->tag(), 1L);
        QCOMPARE((*m_backend)->requestsTo(kAddPath).last().form().queryItemValue("referId"), QString("2"));

        auto& favorites = openFavourites();
        // The new favourite comes first, ahead of the demo user's articles 1 and 3, and its row
        // shows the feed article's title.
        QCOMPARE(idsOf(favorites.list()), QStringList({"2", "1", "3"}));
        QCOMPARE(cellAt(0)->titleLabel()->text(), title);
    }

private:
    // The tab bar controller becomes the window's root; one clock second lets it appear.
    void showShell()
    {
        m_shell = MainTabbarController::create();
        m_window = ui::Window::create();
        m_window->setRootViewController(m_shell);
        m_window->makeKeyAndVisible();
        Clock::advance(1);
    }

    // The feed is the top screen of the first tab's navigation stack.
    std::shared_ptr<MyMainViewController> feedScreen() const
    {
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[0]);
        return std::dynamic_pointer_cast<MyMainViewController>(stack->topViewController());
    }

    // As the personal page opens it: pushed on the third tab's stack. Returns once the first
    // list reply has been taken in.
    FavoritesViewController& openFavourites()
    {
        // Builds the shell on demand, so a test may open the list without calling showShell first.
        if (!m_shell)
            showShell();
        m_shell->setSelectedButton(2);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[2]);
        m_favorites = ui::makeViewController<FavoritesViewController>();
        // The count taken before the push separates this load from earlier ones: the wait ends
        // once a new list request has been made and no connection is still running. qWaitFor gives
        // up after its default timeout and then only a warning is logged, so the caller's own
        // checks report the failure.
        const int before = listRequests();
        stack->pushViewController(m_favorites, true);
        Clock::advance(1);
        const bool replied = QTest::qWaitFor([&] {
            return listRequests() > before && platform::http::UrlConnection::runningCount() == 0;
        });
        if (!replied)
            qWarning("the favourites list was not answered");
        // The reference stays valid because m_favorites keeps the screen until cleanup or the next
        // call.
        return *m_favorites;
    }

    std::shared_ptr<FavorTableViewCell> cellAt(int row)
    {
        // Layout first so that cells exist; a row without a cell, or one of another type, gives
        // null.
        m_favorites->favorTableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<FavorTableViewCell>(m_favorites->favorTableView()->cellForRowAtIndexPath({0, row}));
    }

    // Taps the heart of a row; returns the confirmation it opened.
    std::shared_ptr<ui::AlertView> tapHeart(int row)
    {
        auto cell = cellAt(row);
        // A missing cell, or a tap that is not taken, returns null before the clock moves.
        if (!cell || !TouchDriver::tap(*cell->favorBtn()))
            return nullptr;
        // One clock second lets the alert appear; the newest visible alert is returned, or null
        // when there is none.
        Clock::advance(1);
        const auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

    // Counts every list request the backend has logged so far, whatever its reply.
    int listRequests() const { return (*m_backend)->requestsTo(kListPath).size(); }

    // Polls the event loop until no connection is running, so every reply has arrived.
    void waitForReplies() { QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0); }

    // Created in init or by the helpers, and released in cleanup with the screens first and the
    // backend and sandbox last.
    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<FavoritesViewController> m_favorites;
};

QTEST_MAIN(tst_Favourites)
#include "tst_favourites.moc"
