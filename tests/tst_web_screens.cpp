/*
 * A Qt Test suite that drives the three web screens (article, advert and service) inside a tab
 * shell with one navigation stack. A local backend fixture serves the pages and images, and a
 * messaging client records each share request. Every row names a kind: makePage builds the screen
 * from the model its opener uses, and push puts it on the stack. init makes a fresh sandbox,
 * backend, platform size, messaging registration and shell for every test function. cleanup drops
 * the window before it waits for open HTTP connections, then drops the backend and sandbox. The
 * tests check the bars, the URL that is loaded, the titles, the back item, the share request and
 * its thumbnail, the share sheet's life, and a cancelled swipe back.
 */
#include "TestSupport.h"

#include "Server.h"
#include "app/MainTabbarController.h"
#include "app/ServiceCredentials.h"
#include "content/BanNerActivityViewController.h"
#include "content/DetialContentViewController.h"
#include "content/ServiceShareViewController.h"
#include "content/ShareWebView.h"
#include "model/MainvcModel.h"
#include "model/SerViceModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/WebViewProgress.h"
#include "platform/kit/WebViewProgressView.h"
#include "platform/services/MessagingClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "util/ColorHex.h"

#include <QtTest>

#include <algorithm>
#include <optional>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using platform::services::MessagingClient;
using platform::services::SendMessageRequest;

namespace ui {
// Lets QCOMPARE print both rects when they differ. QTest finds this overload by argument-dependent
// lookup in the Rect's namespace, and it frees the returned string itself.
char* toString(const Rect& r)
{
    return QTest::toString(QStringLiteral("Rect(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
}
} // namespace ui

// Needed so ui::EdgeInsets can be a data column and be read back with QFETCH in
// setUpShowsBarsAndItems.
Q_DECLARE_METATYPE(ui::EdgeInsets)

namespace {

// Milliseconds given to the QTRY_*_WITH_TIMEOUT waits on real page loads. The plain QTRY macros
// wait five seconds at most.
constexpr int kLoadTimeout = 20000;

// The fields a screen reads, whichever model they live in.
struct Item {
    QString url;
    QString title;
    QString description;
    // The full thumbnail address. The share tests build it from the image base URL, and an empty
    // value means no picture.
    QString picture;
};

// One of the three screens, made as its opener makes it.
struct Page {
    // Shared ownership: while a Page holds this copy the screen stays alive. sheetComesAndGoes
    // clears the Page before it checks that the screen was released.
    std::shared_ptr<ui::ViewController> controller;
    // Set by makePage with a cross-cast. It is null if the screen is not a WebSharePage.
    WebSharePage* share = nullptr;
    // Tries the article type, then the advert type. Any other controller is static-cast to
    // ServiceShareViewController with no check, so the Page must come from makePage.
    web::WebView* webView() const
    {
        if (auto article = std::dynamic_pointer_cast<DetialContentViewController>(controller))
            return article->mian_W().get();
        if (auto advert = std::dynamic_pointer_cast<BanNerActivityViewController>(controller))
            return advert->mian_W().get();
        return std::static_pointer_cast<ServiceShareViewController>(controller)->Service_W().get();
    }
};

// The article and advert screens both take a MainvcModel, but through different setters. Any kind
// that is neither "article" nor "advert" builds the service screen, so a misspelled kind lands in
// the else branch.
Page makePage(const QString& kind, const Item& item)
{
    Page page;
    if (kind == "article") {
        auto model = std::make_shared<MainvcModel>();
        model->setTargUrl(item.url);
        model->setArcticleTitle(item.title);
        model->setIntroduction(item.description);
        model->setBGImageUrl(item.picture);
        auto screen = ui::makeViewController<DetialContentViewController>();
        screen->setContentModel(model);
        page.controller = screen;
    } else if (kind == "advert") {
        auto model = std::make_shared<MainvcModel>();
        model->setTargetUrl(item.url);
        model->setTitle(item.title);
        model->setRemarks(item.description);
        model->setPictureUrl(item.picture);
        auto screen = ui::makeViewController<BanNerActivityViewController>();
        screen->setBanNerctentModel(model);
        page.controller = screen;
    } else {
        auto model = std::make_shared<SerViceModel>();
        model->setTargetUrl(item.url);
        model->setTitle(item.title);
        model->setRemarks(item.description);
        model->setPictureUrl(item.picture);
        auto screen = ui::makeViewController<ServiceShareViewController>();
        screen->setSerModel(model);
        page.controller = screen;
    }
    // A cross-cast from the controller hierarchy to the WebSharePage base, which needs
    // dynamic_cast rather than a static one.
    page.share = dynamic_cast<WebSharePage*>(page.controller.get());
    return page;
}

// Adds three rows per call, named "<kind> <name>", with kind as the first column. The callback
// then appends the remaining columns in addColumn order. For example, addKindRows("empty", …)
// yields "article empty", "advert empty" and "service empty".
void addKindRows(const char* name, const std::function<void(QTestData&)>& columns)
{
    for (const char* kind : {"article", "advert", "service"})
        columns(QTest::addRow("%s %s", kind, name) << QString::fromLatin1(kind));
}

} // namespace

class tst_WebScreens : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it creates the application object. This attribute only
    // takes effect if it is set before that object exists.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init();
    void cleanup();

    void setUpShowsBarsAndItems_data();
    void setUpShowsBarsAndItems();
    void loadUrlCarriesThePhoneNumber_data();
    void loadUrlCarriesThePhoneNumber();
    void titles_data();
    void titles();
    void backItemWalksHistoryThenPops_data();
    void backItemWalksHistoryThenPops();

    void shareRequest_data();
    void shareRequest();
    void thumbnailDownloadDoesNotBlock();
    void thumbnailThatIsNoPicture_data();
    void thumbnailThatIsNoPicture();
    void itemTextThatIsNoUrlLoadsNothing_data();
    void itemTextThatIsNoUrlLoadsNothing();
    void sheetComesAndGoes_data();
    void sheetComesAndGoes();
    void givenUpSwipeBack_data();
    void givenUpSwipeBack();

private:
    // Appends "pages/<kind>/<id>.html" to the server's base URL, so the base must end in a slash.
    // For example, kind "advert" with id 1 gives base + "pages/advert/1.html".
    QString pageUrl(const QString& kind, int id = 1)
    {
        return m_backend->server().baseUrl() + QStringLiteral("pages/%1/%2.html").arg(kind).arg(id);
    }
    // The document title of the item's page.
    QString storeTitle(const QString& kind, int id = 1)
    {
        backend::Store& store = m_backend->server().store();
        if (kind == "article") {
            const auto article = store.article(id);
            return article->pageTitle.value_or(article->title);
        }
        return kind == "advert" ? store.advert(id)->title : store.service(id)->title;
    }
    // The document title of the page that the item's page links to.
    QString moreTitle(const QString& kind, int id = 1)
    {
        backend::Store& store = m_backend->server().store();
        const QString title = kind == "article" ? store.article(id)->title
                              : kind == "advert" ? store.advert(id)->title
                                                 : store.service(id)->title;
        return title + QStringLiteral(" · 详情");
    }
    // The page never answers: what the screen does without a loaded page.
    void hangPage(const QString& kind)
    {
        backend::Fault hang;
        hang.noAnswer = true;
        m_backend->server().setFault(QStringLiteral("/pages/%1/1.html").arg(kind), hang);
    }
    // Pushes with animation, then advances the platform clock so the transition can finish before
    // the caller inspects the stack.
    Page push(const QString& kind, const Item& item)
    {
        Page page = makePage(kind, item);
        m_navigation->pushViewController(page.controller, true);
        platform::Clock::advance(1);
        return page;
    }
    // On failure, QVERIFY returns from this helper only. The calling test keeps running past a
    // failed tap.
    void tapBarItem(ui::View* itemView)
    {
        QVERIFY(itemView);
        QVERIFY(ui::TouchDriver::tap(*itemView));
    }
    // Both conditions must hold together: the title alone can match while a load is still running.
    void waitForPage(web::WebView& webView, const QString& title)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!webView.isLoading() && webView.documentTitle() == title, kLoadTimeout);
    }
    void buildShell();
    // Passing through Inactive and back to Active is what the screens see on returning from the
    // messaging application. Some screens remove an open share sheet on that change.
    void activate()
    {
        ui::Application::shared().moveToState(ui::ApplicationState::Inactive);
        ui::Application::shared().moveToState(ui::ApplicationState::Active);
    }

    // Held in optionals so init can emplace and cleanup can reset them for each test function. The
    // backend must outlive the window's connections, as cleanup orders it.
    std::optional<AppSandbox> m_sandbox;
    std::optional<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<ui::NavigationController> m_navigation;
};

// Registers the messaging app and marks it available so a tap on a share button goes as far as a
// sent request. resetPlatform fixes a 375 by 667 screen before the shell is built on it.
void tst_WebScreens::init()
{
    m_sandbox.emplace();
    m_backend.emplace();
    halverntest::resetPlatform(375, 667);
    MessagingClient::shared().registerApp(ServiceCredentials::messagingAppId());
    MessagingClient::shared().setApplicationAvailable(true);
    buildShell();
}

// Also called again by setUpShowsBarsAndItems after it resets the platform to 320 by 568, so that
// the shell is laid out for the smaller screen.
void tst_WebScreens::buildShell()
{
    // A tab shell with its own bottom bar over one stack, as the screens are opened.
    m_navigation = ui::NavigationController::create(ui::makeViewController<ui::ViewController>());
    m_shell = ui::makeViewController<MainTabbarController>();
    m_shell->setViewControllers({m_navigation});
    m_shell->setImageNameArray({"icon01", "icon03", "icon05"});
    m_shell->setImageName_sel_Array({"icon02", "icon04", "icon06"});
    m_shell->loadSubView();
    m_window = ui::Window::create();
    m_window->setRootViewController(m_shell);
    m_window->makeKeyAndVisible();
}

// The window, shell and stack go first so the screens and their loads are released. Pending
// animations are then finished, and the test waits for zero running connections before it drops
// the backend, so no request outlives the server.
void tst_WebScreens::cleanup()
{
    m_window.reset();
    m_shell.reset();
    m_navigation.reset();
    ui::Animator::finishAll();
    QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
    m_backend.reset();
    m_sandbox.reset();
}

// The article screen pads its share item differently from the other two, whose insets are even on
// all sides.
void tst_WebScreens::setUpShowsBarsAndItems_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ui::EdgeInsets>("shareInsets");
    QTest::newRow("article") << "article" << ui::EdgeInsets{15, 15, 10, 10};
    QTest::newRow("advert") << "advert" << ui::EdgeInsets{10, 10, 10, 10};
    QTest::newRow("service") << "service" << ui::EdgeInsets{10, 10, 10, 10};
}

// Hides the bar before the push to check that the screen shows it again. It also expects the
// shell's myView to be fully transparent. The page hangs, so every check here holds without a
// loaded page.
void tst_WebScreens::setUpShowsBarsAndItems()
{
    QFETCH(QString, kind);
    QFETCH(ui::EdgeInsets, shareInsets);
    halverntest::resetPlatform(320, 568);
    buildShell();
    hangPage(kind);
    m_navigation->setNavigationBarHidden(true);
    const Page page = push(kind, {pageUrl(kind), "模型标题", "简介", ""});

    QCOMPARE(m_shell->myView()->alpha(), 0.0);
    ui::NavigationBar& bar = *m_navigation->navigationBar();
    QVERIFY(!m_navigation->isNavigationBarHidden());
    QVERIFY(!bar.isTranslucent());
    QCOMPARE(bar.tintColor(), colorWithHexString("333333"));
    QCOMPARE(*bar.titleTextAttributes().foregroundColor, colorWithHexString("333333"));
    QCOMPARE(page.controller->view()->backgroundColor(), ui::Color::white());

    // The page keeps to the screen's view, below the navigation bar; the article page leaves
    // 13 * 320 / 375 at the bottom.
    const double height = (568 - 64) + (kind == "article" ? (-13 * 320.0) / 375 : 0);
    QCOMPARE(page.webView()->frame(), ui::Rect(0, 0, 320, height));
    // Only the article screen limits extended layout to the bottom edge. The others extend on all
    // edges.
    QCOMPARE(page.controller->edgesForExtendedLayout(),
             kind == "article" ? ui::RectEdges(ui::RectEdge::Bottom) : ui::RectEdges(ui::RectEdge::All));
    QCOMPARE(page.controller->navigationItem().rightBarButtonItem()->imageInsets(), shareInsets);
    QCOMPARE(page.controller->navigationItem().leftBarButtonItem()->imageInsets(), (ui::EdgeInsets{13, 5, 13, 8}));
    QCOMPARE(page.controller->navigationItem().leftBarButtonItem()->image()->name(), QStringLiteral("img03"));
    // With its page hung, the article screen has no title yet. The other two show the model's
    // title at once.
    QCOMPARE(bar.topItem()->title(), kind == "article" ? QString() : QStringLiteral("模型标题"));

    // The bar view lies along the bottom two points of the navigation bar.
    const auto progress = page.share->webViewProgressView();
    QCOMPARE(progress->superview(), &bar);
    // For a bar of height h, the progress view's frame is (0, h − 2, 320, 2).
    QCOMPARE(progress->frame(), ui::Rect(0, bar.bounds().height() - 2, 320, 2));
}

// itemTail is appended to the item's URL, and loadTail is the tail the web view must load. In the
// fragment row, "#top?x" becomes "#top?x&phone=…". The phone then sits in the fragment, which
// never reaches the server, hence serverSeesPhone is false there.
void tst_WebScreens::loadUrlCarriesThePhoneNumber_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("phone");  // null: signed out
    QTest::addColumn<QString>("itemTail");
    QTest::addColumn<QString>("loadTail");
    QTest::addColumn<bool>("serverSeesPhone");
    addKindRows("signed in", [](QTestData& row) { row << "13800138000" << "" << "?phone=13800138000" << true; });
    addKindRows("signed in, with a query", [](QTestData& row) {
        row << "13800138000" << "?from=feed" << "?from=feed&phone=13800138000" << true;
    });
    addKindRows("signed in, ? only in the fragment", [](QTestData& row) {
        row << "13800138000" << "#top?x" << "#top?x&phone=13800138000" << false;
    });
    addKindRows("signed out", [](QTestData& row) { row << QString() << "?from=feed" << "?from=feed" << false; });
    addKindRows("number to encode", [](QTestData& row) {
        // The number must arrive as one value: '+' becomes %2B, the space %20, '&' %26 and '#'
        // %23. The server then decodes it back to the original string.
        row << "+86 138&0#1" << "" << "?phone=%2B86%20138%260%231" << true;
    });
}

void tst_WebScreens::loadUrlCarriesThePhoneNumber()
{
    QFETCH(QString, kind);
    QFETCH(QString, phone);
    QFETCH(QString, itemTail);
    QFETCH(QString, loadTail);
    QFETCH(bool, serverSeesPhone);
    // Only a null phone skips sign-in. The signed-out rows pass QString(), not an empty string.
    if (!phone.isNull())
        halverntest::signIn({{"userID", "7"}, {"userPhone", phone}});

    const Page page = push(kind, {pageUrl(kind) + itemTail, "标题", "", ""});
    // The screen must have started the load with the tail already rewritten, before any answer
    // comes back.
    QCOMPARE(page.webView()->request().url(), QUrl(pageUrl(kind) + loadTail));

    const QString path = QStringLiteral("/pages/%1/1.html").arg(kind);
    // Exactly one request must reach the page path before its query is read.
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->server().requestsTo(path).size(), 1, kLoadTimeout);
    const QUrlQuery query = m_backend->server().requestsTo(path).first().query;
    QCOMPARE(query.hasQueryItem("phone"), serverSeesPhone);
    if (serverSeesPhone)
        QCOMPARE(query.queryItemValue("phone", QUrl::FullyDecoded), phone);
}

// A null firstTitle is replaced by the store title of the item's page in titles().
void tst_WebScreens::titles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("firstTitle");  // null: the page's own
    QTest::newRow("article, titled page") << "article" << 1 << QString();
    // Article 2's page has an empty document title.
    QTest::newRow("article, untitled page") << "article" << 2 << "模型标题";
    QTest::newRow("advert keeps its own") << "advert" << 1 << "模型标题";
    QTest::newRow("service keeps its own") << "service" << 1 << "模型标题";
}

// The article screen starts with no title. It then takes the page's document title, or the model's
// title when that is empty, as with article 2. Adverts and services keep the model's title
// throughout.
void tst_WebScreens::titles()
{
    QFETCH(QString, kind);
    QFETCH(int, id);
    QFETCH(QString, firstTitle);
    const bool article = kind == "article";
    if (firstTitle.isNull())
        firstTitle = storeTitle(kind, id);

    const Page page = push(kind, {pageUrl(kind, id), "模型标题", "", ""});
    const ui::NavigationItem& item = page.controller->navigationItem();
    if (article)
        QCOMPARE(item.title(), QString());
    web::WebView& webView = *page.webView();
    // All three conditions are awaited together, because the item title changes after the load
    // ends and reading it earlier would race.
    QTRY_VERIFY_WITH_TIMEOUT(!webView.isLoading() && webView.documentTitle() == storeTitle(kind, id)
                                 && item.title() == firstTitle,
                             kLoadTimeout);
    QCOMPARE(m_navigation->navigationBar()->titleLabel()->text(), firstTitle);

    // A page reached by a link titles the article page again; the others keep the model's.
    webView.evaluateJavaScript(QStringLiteral("document.getElementById('more').click()"));
    waitForPage(webView, moreTitle(kind, id));
    QCOMPARE(item.title(), article ? moreTitle(kind, id) : QStringLiteral("模型标题"));
}

void tst_WebScreens::backItemWalksHistoryThenPops_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("article") << "article";
    QTest::newRow("advert") << "advert";
    QTest::newRow("service") << "service";
}

// The back item first goes back in the web view's history. Only when there is no history left does
// it pop the screen.
void tst_WebScreens::backItemWalksHistoryThenPops()
{
    QFETCH(QString, kind);
    const Page page = push(kind, {pageUrl(kind), "标题", "", ""});
    web::WebView& webView = *page.webView();
    const QString title = storeTitle(kind);
    waitForPage(webView, title);
    const auto progress = page.share->webViewProgressView();
    ui::NavigationBar* bar = m_navigation->navigationBar();
    QCOMPARE(progress->superview(), bar);
    // The tracker's end of the load reached the bar view.
    QCOMPARE(progress->progress(), 1.0);

    // A page reached by a link starts the bar afresh: back from the full bar to the first
    // step, then up to the end again, never back down within the load.
    QList<double> shown;
    // The tracker's block records what the bar view shows at each report. The test expects the
    // first value to be the tracker's initial value, the values to never decrease, and the last to
    // be 1.0.
    page.share->webViewProgress()->setProgressBlock([&](double) { shown << progress->progress(); });
    webView.evaluateJavaScript(QStringLiteral("document.getElementById('more').click()"));
    waitForPage(webView, moreTitle(kind));
    QVERIFY(webView.canGoBack());
    // The isEmpty guard keeps the retried expression valid before the first report arrives.
    QTRY_COMPARE(shown.isEmpty() ? 0.0 : shown.last(), 1.0);
    QCOMPARE(shown.first(), kit::WebViewProgress::InitialProgressValue);
    QVERIFY(std::is_sorted(shown.cbegin(), shown.cend()));
    // Cleared because the lambda captures the local list by reference, and the tracker would
    // otherwise keep calling it after this test returns.
    page.share->webViewProgress()->setProgressBlock({});

    // The first tap goes back to the item's own page, with its URL and title, while the screen
    // stays on top.
    tapBarItem(bar->leftItemView());
    QTRY_VERIFY_WITH_TIMEOUT(!webView.isLoading() && webView.url() == QUrl(pageUrl(kind)) && webView.documentTitle() == title,
                             kLoadTimeout);
    QCOMPARE(m_navigation->topViewController(), page.controller);

    // Now there is no history left, so the same tap pops the screen and only the root remains.
    tapBarItem(bar->leftItemView());
    platform::Clock::advance(1);
    QCOMPARE(m_navigation->viewControllers().size(), size_t(1));
    // Gone with its screen, so that the next screen's bar is the only one.
    QCOMPARE(progress->superview(), nullptr);
    // No progress view may be left on the shared bar after the pop.
    for (const auto& subview : bar->subviews())
        QVERIFY(!std::dynamic_pointer_cast<kit::WebViewProgressView>(subview));
}

// Tags equal to the sheet's two button tags are sent by tapping that button. Any other tag, such
// as 7, goes straight to friendBlock and must still give scene 1.
void tst_WebScreens::shareRequest_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("itemTail");
    QTest::addColumn<QString>("picture");  // below the image base; "http..." as it is
    QTest::addColumn<long>("tag");
    QTest::addColumn<int>("scene");
    QTest::addColumn<QString>("linkTail");
    QTest::addColumn<bool>("thumbnail");
    addKindRows("to a chat", [](QTestData& row) {
        row << false << "" << "pictures/article-1.jpg" << 101L << 0 << "?share=1" << true;
    });
    addKindRows("to the timeline, signed in, with a query", [](QTestData& row) {
        row << true << "?from=feed" << "pictures/article-2.jpg" << 102L << 1 << "?from=feed&share=1" << true;
    });
    addKindRows("any other tag, relative picture", [](QTestData& row) {
        row << false << "" << "relative/article-1.jpg" << 7L << 1 << "?share=1" << false;
    });
    addKindRows("missing picture", [](QTestData& row) {
        row << true << "#top?x" << "pictures/none.jpg" << 101L << 0 << "#top?x&share=1" << false;
    });
}

void tst_WebScreens::shareRequest()
{
    QFETCH(QString, kind);
    QFETCH(bool, signedIn);
    QFETCH(QString, itemTail);
    QFETCH(QString, picture);
    QFETCH(long, tag);
    QFETCH(int, scene);
    QFETCH(QString, linkTail);
    QFETCH(bool, thumbnail);
    if (signedIn)
        halverntest::signIn({{"userID", "7"}, {"userPhone", "13800138000"}});
    // The share needs nothing of the page: it never loads here.
    hangPage(kind);
    // Pictures that start with "relative" are passed as they are. Any other picture gets the image
    // base URL in front.
    const QString pictureUrl = picture.startsWith("relative") ? picture : platform::Config::imageBaseUrl() + picture;
    const Page page = push(kind, {pageUrl(kind) + itemTail, "分享标题", "分享简介", pictureUrl});

    platform::LogCapture log;
    tapBarItem(m_navigation->navigationBar()->rightItemView());
    const auto sheet = page.share->shareSheet();
    QVERIFY(sheet);
    if (tag == ShareWebView::kFriendTag)
        QVERIFY(ui::TouchDriver::tap(*sheet->FriendsBut()));
    else if (tag == ShareWebView::kFriendScircleTag)
        QVERIFY(ui::TouchDriver::tap(*sheet->FriendScircleBut()));
    else
        sheet->friendBlock()(true, tag);

    QTRY_COMPARE(MessagingClient::shared().sentRequests().size(), 1);
    const SendMessageRequest sent = MessagingClient::shared().sentRequests().first();
    QVERIFY(!sent.bText);
    QCOMPARE(sent.scene, scene);
    QCOMPARE(sent.message.title, QStringLiteral("分享标题"));
    QCOMPARE(sent.message.description, QStringLiteral("分享简介"));
    // share=1 is added after any existing query or fragment. For example, "?from=feed" becomes
    // "?from=feed&share=1", and the phone never appears even when signed in.
    QCOMPARE(sent.message.mediaObject.webpageUrl, pageUrl(kind) + linkTail);
    QVERIFY(!sent.message.mediaObject.webpageUrl.contains("phone"));
    // Rows whose picture is relative or missing must send no thumbnail data at all.
    QCOMPARE(!sent.message.thumbData.isEmpty(), thumbnail);
    if (thumbnail) {
        QVERIFY(!QImage::fromData(sent.message.thumbData).isNull());
        // The thumbnail is asked for once, at the picture's path with "_80x80.jpg" added. For
        // example, "pictures/article-1.jpg" gives "/images/pictures/article-1.jpg_80x80.jpg".
        QCOMPARE(m_backend->server().requestsTo("/images/" + picture + "_80x80.jpg").size(), 1);
    }
    // Of the three screens, only the service screen logs the tag with this prefix.
    QCOMPARE(log.contains(QStringLiteral("GGG%1").arg(tag)), kind == "service");
    // The sheet stays until the application is active again.
    QCOMPARE(sheet->superview(), m_window.get());
}

// Every thumbnail answer is delayed by 400 ms. Cancelling the sheet meanwhile must not stop the
// request: it still goes out once, with the thumbnail data, after the download ends.
void tst_WebScreens::thumbnailDownloadDoesNotBlock()
{
    backend::Fault slow;
    slow.delayMs = 400;
    m_backend->server().setFault("_80x80.jpg", slow);
    hangPage("article");
    const Page page = push("article", {pageUrl("article"), "标题", "", platform::Config::imageBaseUrl() + "pictures/article-3.jpg"});
    tapBarItem(m_navigation->navigationBar()->rightItemView());
    const auto sheet = page.share->shareSheet();
    QVERIFY(ui::TouchDriver::tap(*sheet->FriendScircleBut()));

    // The tap has returned with the download under way, and the sheet still answers.
    QVERIFY(MessagingClient::shared().sentRequests().isEmpty());
    QVERIFY(ui::TouchDriver::tap(*sheet->CancleBut()));
    QCOMPARE(sheet->superview(), nullptr);
    QVERIFY(MessagingClient::shared().sentRequests().isEmpty());

    QTRY_COMPARE(MessagingClient::shared().sentRequests().size(), 1);
    QVERIFY(!MessagingClient::shared().sentRequests().first().message.thumbData.isEmpty());
}

void tst_WebScreens::thumbnailThatIsNoPicture_data()
{
    QTest::addColumn<QString>("kind");
    // Only the kind column exists, so the callback adds nothing.
    addKindRows("page instead of a picture", [](QTestData&) {});
}

// A thumbnail answer that is not an image gives empty thumbnail data. The share still goes out
// with the title and the share link.
void tst_WebScreens::thumbnailThatIsNoPicture()
{
    QFETCH(QString, kind);
    // The thumbnail address answers 200, but with a page instead of a picture.
    backend::Fault notAPicture;
    notAPicture.body = "<html><body>not a picture</body></html>";
    m_backend->server().setFault("_80x80.jpg", notAPicture);
    hangPage(kind);
    const Page page = push(kind, {pageUrl(kind), "标题", "简介", platform::Config::imageBaseUrl() + "pictures/article-1.jpg"});
    tapBarItem(m_navigation->navigationBar()->rightItemView());
    QVERIFY(ui::TouchDriver::tap(*page.share->shareSheet()->FriendsBut()));

    QTRY_COMPARE(MessagingClient::shared().sentRequests().size(), 1);
    const SendMessageRequest sent = MessagingClient::shared().sentRequests().first();
    QCOMPARE(m_backend->server().requestsTo("pictures/article-1.jpg_80x80.jpg").size(), 1);
    QVERIFY(sent.message.thumbData.isEmpty());
    QCOMPARE(sent.message.title, QStringLiteral("标题"));
    QCOMPARE(sent.message.mediaObject.webpageUrl, pageUrl(kind) + "?share=1");
}

void tst_WebScreens::itemTextThatIsNoUrlLoadsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("itemUrl");
    // The host bracket is never closed, so this text is no valid URL.
    addKindRows("bad host", [](QTestData& row) { row << "http://[::1/pages/1.html"; });
    addKindRows("empty", [](QTestData& row) { row << ""; });
    addKindRows("words", [](QTestData& row) { row << "不是 网址"; });
}

// Signed in, so that a phone is available to append. Still nothing loads, no alert shows, and the
// bar stays at zero.
void tst_WebScreens::itemTextThatIsNoUrlLoadsNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, itemUrl);
    halverntest::signIn({{"userID", "7"}, {"userPhone", "13800138000"}});
    const Page page = push(kind, {itemUrl, "标题", "简介", ""});
    web::WebView& webView = *page.webView();
    QVERIFY(!webView.isLoading());
    QVERIFY(webView.url().isEmpty());
    QCOMPARE(page.share->webViewProgressView()->progress(), 0.0);
    QVERIFY(ui::AlertView::visibleAlerts().empty());

    // The share still goes out: it is made from the item alone.
    tapBarItem(m_navigation->navigationBar()->rightItemView());
    QVERIFY(ui::TouchDriver::tap(*page.share->shareSheet()->FriendsBut()));
    QTRY_COMPARE(MessagingClient::shared().sentRequests().size(), 1);
    // The share link is the raw item text plus "?share=1". For the empty row it is just
    // "?share=1".
    QCOMPARE(MessagingClient::shared().sentRequests().first().message.mediaObject.webpageUrl, itemUrl + "?share=1");
    QVERIFY(!webView.isLoading());
    QVERIFY(webView.url().isEmpty());
    // The server sees no request at all: no page, and no thumbnail since the picture is empty.
    QVERIFY(m_backend->server().requests().isEmpty());

    // Back from the messaging application, the back item has no page history to walk: it
    // pops the screen.
    activate();
    tapBarItem(m_navigation->navigationBar()->leftItemView());
    platform::Clock::advance(1);
    QCOMPARE(m_navigation->viewControllers().size(), size_t(1));
}

void tst_WebScreens::sheetComesAndGoes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("article") << "article";
    QTest::newRow("advert") << "advert";
    QTest::newRow("service") << "service";
}

// Each tap on the share item makes a new sheet. shareSheet() keeps returning the latest sheet,
// even after it was cancelled.
void tst_WebScreens::sheetComesAndGoes()
{
    QFETCH(QString, kind);
    hangPage(kind);
    Page page = push(kind, {pageUrl(kind), "标题", "", "relative.jpg"});
    QVERIFY(!page.share->shareSheet());
    // With no sheet yet, an activation does nothing.
    activate();

    tapBarItem(m_navigation->navigationBar()->rightItemView());
    const auto first = page.share->shareSheet();
    QVERIFY(first);
    // Over everything, the tab shell and the navigation bar included.
    QCOMPARE(m_window->subviews().back(), std::static_pointer_cast<ui::View>(first));
    // The sheet covers the whole 375 by 667 window and is its last subview, so it sits on top of
    // everything.
    QCOMPARE(first->frame(), ui::Rect(0, 0, 375, 667));
    QVERIFY(ui::TouchDriver::tap(*first->FriendsBut()));
    QCOMPARE(first->superview(), m_window.get());
    QTRY_COMPARE(MessagingClient::shared().sentRequests().size(), 1);
    QCOMPARE(first->superview(), m_window.get());

    // Back from the messaging application.
    activate();
    QCOMPARE(first->superview(), nullptr);
    // A second activation with the sheet already gone must change nothing.
    activate();

    // A new sheet at each tap; "取消" takes it away at once.
    tapBarItem(m_navigation->navigationBar()->rightItemView());
    const auto second = page.share->shareSheet();
    QVERIFY(second != first);
    QCOMPARE(second->superview(), m_window.get());
    QVERIFY(ui::TouchDriver::tap(*second->CancleBut()));
    QCOMPARE(second->superview(), nullptr);
    QCOMPARE(MessagingClient::shared().sentRequests().size(), 1);
    QCOMPARE(page.share->shareSheet(), second);

    // The sheet's blocks do not keep the screen: it goes with its leaving.
    std::weak_ptr<ui::ViewController> released = page.controller;
    tapBarItem(m_navigation->navigationBar()->leftItemView());
    platform::Clock::advance(1);
    QCOMPARE(m_navigation->viewControllers().size(), size_t(1));
    // Drops the test's own strong reference. Without this, the weak pointer could never expire,
    // whatever the sheet's blocks hold.
    page = {};
    QVERIFY(released.expired());
}

void tst_WebScreens::givenUpSwipeBack_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("activationRemovesSheet");
    QTest::newRow("article") << "article" << false;
    QTest::newRow("advert") << "advert" << true;
    QTest::newRow("service") << "service" << true;
}

// A swipe back given up at 30% must leave the screen on top and its progress view on the bar. The
// rows record that afterwards an activation removes the sheet on the advert and service screens
// but not on the article screen.
void tst_WebScreens::givenUpSwipeBack()
{
    QFETCH(QString, kind);
    QFETCH(bool, activationRemovesSheet);
    hangPage(kind);
    const Page page = push(kind, {pageUrl(kind), "标题", "", ""});

    QVERIFY(m_navigation->beginInteractivePop());
    // 0.3 is the fraction of the swipe completed before it is given up.
    m_navigation->updateInteractivePop(0.3);
    m_navigation->endInteractivePop(false);
    platform::Clock::advance(1);
    QCOMPARE(m_navigation->topViewController(), page.controller);
    QCOMPARE(page.share->webViewProgressView()->superview(), m_navigation->navigationBar());

    tapBarItem(m_navigation->navigationBar()->rightItemView());
    const auto sheet = page.share->shareSheet();
    QCOMPARE(sheet->superview(), m_window.get());
    activate();
    QCOMPARE(sheet->superview() == nullptr, activationRemovesSheet);
}

QTEST_MAIN(tst_WebScreens)
#include "tst_web_screens.moc"
