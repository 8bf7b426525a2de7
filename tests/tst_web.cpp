/*
 * Drives WebView end to end against a local backend and small hand-made TCP servers. init gives
 * each test a fresh sandbox, backend, Recorder and WebView, and cleanup tears them down in a fixed
 * order. The Recorder is the view's delegate and logs each callback as an event name, so tests
 * compare event lists and wait on counts of finishes and failures. Gestures run on a manual clock
 * through TouchDriver, and page state is read back through script round trips. Later tests cover
 * the warm-up spare view, the shared profile's lifetime and cache clearing, progress reporting and
 * the notification center.
 */
#include "TestSupport.h"

#include "PageGenerator.h"
#include "Server.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/WebViewProgress.h"
#include "platform/kit/WebViewProgressView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebProfile.h"
#include "platform/web/WebView.h"
#include "platform/web/WebWarmUp.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <optional>

using backend::PageGenerator;
using platform::http::NetworkError;
using platform::http::UrlRequest;
using web::NavigationType;
using web::WebView;

namespace {

// Milliseconds allowed for every wait on the engine: loads, paints and script answers alike.
constexpr int kLoadTimeout = 20000;

// Everything a web view tells its delegate, in order (progress apart).
class Recorder : public web::WebViewDelegate {
public:
    // One shouldStartLoadWithRequest question: the address and the kind of navigation asked about.
    struct Asked {
        QUrl url;
        NavigationType type;
    };
    // Event names in call order: shouldStart, start, finish or fail.
    QStringList events;
    std::vector<Asked> asked;
    QStringList titles;
    QList<double> progress;
    // The last failure reported; having a value means at least one fail event happened.
    std::optional<NetworkError> error;
    // When empty, every navigation is allowed; otherwise its answer is the delegate's answer.
    std::function<bool(NavigationType)> decide;
    // Runs at the end of each finish callback, after that load's title has been recorded.
    std::function<void()> onFinish;

    bool shouldStartLoadWithRequest(WebView&, const UrlRequest& request, NavigationType type) override
    {
        events << "shouldStart";
        asked.push_back({request.url(), type});
        // The question is recorded even when it is refused, so a refused navigation leaves exactly
        // one shouldStart event.
        return !decide || decide(type);
    }
    void webViewDidStartLoad(WebView& webView) override
    {
        // A failing QVERIFY inside a void callback marks the test failed and returns from the
        // callback, so the event is then not recorded.
        QVERIFY(webView.isLoading());
        events << "start";
    }
    void webViewDidFinishLoad(WebView& webView) override
    {
        QVERIFY(!webView.isLoading());
        events << "finish";
        // Titles are read at the moment of finishing, one per finished load.
        titles << webView.documentTitle();
        if (onFinish)
            onFinish();
    }
    void didFailLoadWithError(WebView&, const NetworkError& e) override
    {
        events << "fail";
        error = e;
    }
    void didChangeLoadProgress(WebView&, double value) override { progress << value; }
    // Counting by name lets a wait compare against a count taken before an action.
    int count(const QString& kind) const { return int(events.count(kind)); }
};

// A loopback port that refuses connections: listened on, then closed.
QUrl refusedUrl()
{
    // Listening without a port lets the system pick a free loopback port; closing leaves nothing
    // listening there, so a connection to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/pages/article/1.html").arg(port));
}

// Serves "/page" (never cached) and "/res" (cacheable for an hour), counting requests for "/res".
class CacheableServer : public QTcpServer {
public:
    // Requests for /res that reached this server, so a fetch answered from a cache does not count.
    int resourceHits = 0;

    CacheableServer()
    {
        // Listens on a system-chosen loopback port, which url builds addresses from.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Each accepted socket answers on its own readyRead; the socket is the context object,
            // so the connection ends with the socket.
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(*socket); });
        });
    }
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path)); }

private:
    void answer(QTcpSocket& socket)
    {
        // A request head can arrive in pieces, so bytes gather per socket until the blank line
        // that ends it.
        QByteArray& head = m_heads[&socket];
        head += socket.readAll();
        if (!head.contains("\r\n\r\n"))
            return;
        // The space after the path matches /res exactly and not a longer path starting with it.
        const bool resource = head.startsWith("GET /res ");
        m_heads.remove(&socket);
        // A bool adds 1 for a resource request and 0 for the page.
        resourceHits += resource;
        const QByteArray body = resource ? "x" : "<html><head><title>p</title></head></html>";
        // The two answers differ for caching only in Cache-Control: max-age=3600 lets the engine
        // keep /res, no-store forbids keeping the page.
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nCache-Control: "
                     + QByteArray(resource ? "max-age=3600" : "no-store") + "\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket.disconnectFromHost();
    }
    // Partial heads keyed by socket; an entry is removed once its request has been answered.
    QHash<QTcpSocket*, QByteArray> m_heads;
};

} // namespace

class tst_Web : public QObject {
    Q_OBJECT
public:
    // QtWebEngine needs shared OpenGL contexts, and the attribute must be set before QTEST_MAIN
    // creates the application, which is why it sits in initMain.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init();
    void cleanup();

    void loadsPageAndReadsTitle_data();
    void loadsPageAndReadsTitle();
    void followsLinkAndComesBack_data();
    void followsLinkAndComesBack();
    void refusedNavigationKeepsPage_data();
    void refusedNavigationKeepsPage();
    void failedLoadTellsDelegate();
    void interruptedLoad_data();
    void interruptedLoad();
    void tapOnLinkFollowsIt();
    void dragScrollsThePageAndAFlickCoasts();
    void dragStartsWhereThePageScrolledItself_data();
    void dragStartsWhereThePageScrolledItself();
    void swipeBackStartsOnAWebPage();
    void firstPageKeepsTheNativeWindow();
    void releasedInsideDelegateCall();
    void profileStaysInMemory();
    void profileGoesAfterEveryPageOnIt();
    void clearedCacheCachesNothingMore();
    void warmUpWaitsWhileTouchedOrMoving();
    void spareViewNeverGoesBackToItsBlankPage();
    void firstArticleAfterClearingGoesOnTheNewProfile();
    void spareTakenBeforeItsPageLoadedGivesNothing_data();
    void spareTakenBeforeItsPageLoadedGivesNothing();

    void progressTrackerForwardsAndReports_data();
    void progressTrackerForwardsAndReports();
    void progressViewFillsAndFades();
    void screenshotShowsPageAndBar();

    void notificationObserversAndRemoval();
    void notificationOwnersAreWeak();
    void applicationActivationIsPosted();

private:
    QUrl pageUrl(PageGenerator::Kind kind, qint64 id)
    {
        // Generator paths start with a slash and baseUrl ends with one, so the path's first
        // character is dropped before joining.
        return QUrl(m_backend->server().baseUrl() + PageGenerator::pagePath(kind, id).mid(1));
    }
    QString articleTitle(qint64 id)
    {
        const auto article = m_backend->server().store().article(id);
        // The page shows pageTitle when the store has one, otherwise the article's title.
        return article->pageTitle.value_or(article->title);
    }
    // Loads and waits for the finish (or failure) to be told.
    void loadAndWait(const QUrl& url)
    {
        // Counting from the ends already recorded keeps an earlier load's finish from ending this
        // wait.
        const int ends = m_recorder->count("finish") + m_recorder->count("fail");
        m_webView->loadRequest(UrlRequest(url));
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->count("finish") + m_recorder->count("fail") > ends, kLoadTimeout);
    }
    // Puts the web view under a 64-point bar in a shown window.
    std::shared_ptr<ui::Window> showInWindow()
    {
        auto window = ui::Window::create();
        window->setBackgroundColor(ui::Color::white());
        window->makeKeyAndVisible();
        // 64 + 603 = 667: the view fills the window below a 64-point bar, and pageShown and tap
        // points are offset by those 64 points.
        m_webView->setFrame({0, 64, 375, 603});
        window->addSubview(m_webView);
        return window;
    }
    // The engine paints a little after the load: true once the web view's area shows a page.
    static bool pageShown(const QImage& image)
    {
        // The reference pixel lies inside the web view, 6 points below its top edge.
        const QRgb first = image.pixel(5, 70);
        int differing = 0;
        // Every seventh pixel each way below the bar is compared with the reference; more than 100
        // differing samples means content has been painted rather than a flat blank.
        for (int y = 64; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                differing += image.pixel(x, y) != first;
        return differing > 100;
    }
    // A page far taller than the view, a link across its top; shown in a window.
    std::shared_ptr<ui::Window> showTallPage()
    {
        auto window = showInWindow();
        const QString html = QStringLiteral("<html><head><meta charset=utf-8></head>"
                                            "<body style='margin:0;height:6000px'>"
                                            "<a href='%1' style='display:block;height:120px'>link</a>"
                                            "<div id='far' style='position:absolute;top:3000px;height:10px'></div></body></html>")
                                 .arg(pageUrl(PageGenerator::Kind::Article, 1).toString());
        // The page goes as a data: URL, so no server is needed; the HTML is percent-encoded so it
        // survives inside the address.
        loadAndWait(QUrl(QStringLiteral("data:text/html;charset=utf-8,") + QString::fromLatin1(QUrl::toPercentEncoding(html))));
        // The QTRY macros return from the enclosing function on failure, which needs a void
        // function; this lambda provides one inside a function that returns a window.
        [&] {
            // A height over 5000 means the 6000-pixel body has been laid out; the paint check then
            // confirms it is on screen.
            QTRY_VERIFY_WITH_TIMEOUT(m_webView->engineView()->page()->contentsSize().height() > 5000, kLoadTimeout);
            QTRY_VERIFY_WITH_TIMEOUT(pageShown(window->renderToImage()), kLoadTimeout);
        }();
        return window;
    }
    double scrollY()
    {
        std::optional<double> y;
        m_webView->evaluateJavaScript(QStringLiteral("window.scrollY"), [&y](const QVariant& v) { y = v.toDouble(); });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(y.has_value(), kLoadTimeout); }();
        // -1 means no answer came in time, in which case the wait above has already failed the
        // test.
        return y.value_or(-1);
    }
    // A finger drag on the window: `steps` moves over `seconds`, lifted `pause` seconds later.
    static void drag(ui::Window& window, const ui::Point& from, const ui::Point& to, double seconds, double pause)
    {
        // Ten moves, each after seconds / 10 of clock time, so 0.5 seconds gives a move every 0.05
        // seconds; the tests lift after 0.006 for a flick that coasts and after 0.2 for a drag
        // that stops.
        ui::TouchDriver::press(window, from);
        for (int i = 1; i <= 10; ++i) {
            platform::Clock::advance(seconds / 10);
            ui::TouchDriver::moveTo(window, {from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
        }
        platform::Clock::advance(pause);
        ui::TouchDriver::release(window, to);
    }
    // A script's round trip through the page: whatever the engine did before it has been told.
    void settle()
    {
        bool done = false;
        m_webView->evaluateJavaScript(QStringLiteral("1"), [&done](const QVariant&) { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, kLoadTimeout);
    }

    // Optionals let init build and cleanup destroy these in a chosen order for every test.
    std::optional<halverntest::AppSandbox> m_sandbox;
    std::optional<halverntest::BackendFixture> m_backend;
    std::shared_ptr<Recorder> m_recorder;
    std::shared_ptr<WebView> m_webView;
};

void tst_Web::init()
{
    m_sandbox.emplace(false);
    m_backend.emplace();
    m_recorder = std::make_shared<Recorder>();
    // A fresh view for each test, with its delegate set before any load so no event is missed.
    m_webView = WebView::create({0, 0, 375, 603});
    m_webView->setDelegate(m_recorder);
}

void tst_Web::cleanup()
{
    // The warm-up is reset first, then the view before its delegate, and animations are finished
    // before the backend and sandbox they may depend on go.
    web::WebWarmUp::reset();
    m_webView.reset();
    m_recorder.reset();
    ui::Animator::finishAll();
    m_backend.reset();
    m_sandbox.reset();
}

void tst_Web::loadsPageAndReadsTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // Article 2's page has an empty <title>: the engine's own title would be its address.
    QTest::newRow("titled article") << "pages/article/1.html" << QString();
    QTest::newRow("empty title") << "pages/article/2.html" << "";
    QTest::newRow("page by query") << "pages/article.html?id=3" << QString();
    QTest::newRow("customer service") << "appservice/resource/app/clientserver.html" << "专属客服";
    // The server's error page has loaded all the same.
    QTest::newRow("not found") << "pages/article/9999.html" << "页面不存在";
}

void tst_Web::loadsPageAndReadsTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    // Null, not merely empty: the empty-title row keeps its empty string.
    if (title.isNull())
        title = articleTitle(path.contains("id=3") ? 3 : 1);
    const QUrl url(m_backend->server().baseUrl() + path);

    loadAndWait(url);
    // A first load asks once, starts once and finishes once, with navigation type Other.
    QCOMPARE(m_recorder->events, QStringList({"shouldStart", "start", "finish"}));
    QCOMPARE(m_recorder->asked.front().type, NavigationType::Other);
    QCOMPARE(m_recorder->asked.front().url, url);
    QCOMPARE(m_recorder->titles, QStringList{title});
    QCOMPARE(m_webView->documentTitle(), title);
    QVERIFY(!m_webView->isLoading());
    QCOMPARE(m_webView->url(), url);
    QCOMPARE(m_webView->request().url(), url);
    // A single load leaves nothing to go back to.
    QVERIFY(!m_webView->canGoBack());
    // At least one progress estimate reaches the delegate during a load.
    QVERIFY(!m_recorder->progress.isEmpty());
}

void tst_Web::followsLinkAndComesBack_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("goBack") << "goBack";
    QTest::newRow("history.back() in the page") << "script";
}

void tst_Web::followsLinkAndComesBack()
{
    QFETCH(QString, way);
    const QUrl first = pageUrl(PageGenerator::Kind::Article, 1);
    // The address the first link on article 1 leads to.
    const QUrl more(m_backend->server().baseUrl() + PageGenerator::morePath(PageGenerator::Kind::Article, 1).mid(1));
    loadAndWait(first);

    // A click from script is asked about as LinkClicked, the same kind a tap gives.
    m_webView->evaluateJavaScript(QStringLiteral("document.querySelector('a').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), 2, kLoadTimeout);
    QCOMPARE(m_recorder->asked.back().type, NavigationType::LinkClicked);
    QCOMPARE(m_recorder->asked.back().url, more);
    // The detail page's title is the article title plus a suffix.
    QCOMPARE(m_webView->documentTitle(), articleTitle(1) + QStringLiteral(" · 详情"));
    QCOMPARE(m_webView->request().url(), more);
    QVERIFY(m_webView->canGoBack());
    QVERIFY(!m_webView->canGoForward());

    // Both ways of going back give a BackForward navigation to the first page.
    if (way == "goBack")
        m_webView->goBack();
    else
        m_webView->evaluateJavaScript(QStringLiteral("history.back()"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), 3, kLoadTimeout);
    QCOMPARE(m_recorder->asked.back().type, NavigationType::BackForward);
    QCOMPARE(m_recorder->asked.back().url, first);
    QCOMPARE(m_webView->url(), first);
    QCOMPARE(m_webView->documentTitle(), articleTitle(1));
    QVERIFY(!m_webView->canGoBack());
    QVERIFY(m_webView->canGoForward());

    // Forward and reload are asked about as BackForward and Reload; five loads in all, each with
    // one start and no failure.
    m_webView->goForward();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), 4, kLoadTimeout);
    QCOMPARE(m_recorder->asked.back().type, NavigationType::BackForward);
    QCOMPARE(m_webView->url(), more);

    m_webView->reload();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), 5, kLoadTimeout);
    QCOMPARE(m_recorder->asked.back().type, NavigationType::Reload);
    QCOMPARE(m_recorder->count("fail"), 0);
    QCOMPARE(m_recorder->count("start"), 5);
}

void tst_Web::refusedNavigationKeepsPage_data()
{
    QTest::addColumn<QString>("refused");
    QTest::newRow("link") << "link";
    // The customer-service page refuses going back in its history.
    QTest::newRow("back") << "back";
    QTest::newRow("first load") << "first";
}

void tst_Web::refusedNavigationKeepsPage()
{
    QFETCH(QString, refused);
    // The customer-service page links to the hours page.
    const QUrl home(m_backend->server().baseUrl() + "appservice/resource/app/clientserver.html");
    const QUrl hours(m_backend->server().baseUrl() + "appservice/resource/app/clientserver-hours.html");
    if (refused == "first") {
        // Refusing everything: the first load is asked about, and then nothing happens.
        m_recorder->decide = [](NavigationType) { return false; };
        m_webView->loadRequest(UrlRequest(home));
        // settle gives the engine time to start a load it should not, so the missing start event
        // means something.
        settle();
        QCOMPARE(m_recorder->events, QStringList{"shouldStart"});
        QVERIFY(!m_webView->isLoading());
        QCOMPARE(m_webView->documentTitle(), QString());
        return;
    }

    loadAndWait(home);
    if (refused == "back") {
        // For the back case a second page is loaded first, so there is history to go back through.
        m_webView->evaluateJavaScript(QStringLiteral("document.querySelector('a').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), 2, kLoadTimeout);
    }
    const QStringList before = m_recorder->events;
    const QUrl shown = m_webView->url();
    const QString title = m_webView->documentTitle();
    // Back and link navigations are refused, while a reload is still allowed.
    m_recorder->decide = [](NavigationType type) {
        return type != NavigationType::BackForward && type != NavigationType::LinkClicked;
    };

    if (refused == "back")
        m_webView->goBack();
    else
        m_webView->evaluateJavaScript(QStringLiteral("document.querySelector('a').click()"));
    // Wait for the question, then settle so a refused load would have had time to report a start.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->events.size(), before.size() + 1, kLoadTimeout);
    settle();
    QCOMPARE(m_recorder->events, before + QStringList{"shouldStart"});
    QCOMPARE(m_recorder->asked.back().type, refused == "back" ? NavigationType::BackForward : NavigationType::LinkClicked);
    QCOMPARE(m_recorder->asked.back().url, refused == "back" ? home : hours);
    QCOMPARE(m_webView->url(), shown);
    QCOMPARE(m_webView->documentTitle(), title);
    QVERIFY(!m_webView->isLoading());
    // The back case stays on the hours page, which still has history behind it.
    QCOMPARE(m_webView->canGoBack(), refused == "back");

    // A navigation allowed afterwards loads as usual.
    m_webView->reload();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), before.count("finish") + 1, kLoadTimeout);
    // After the refused question, the reload adds shouldStart, start and finish.
    QCOMPARE(m_recorder->events.mid(before.size() + 1), QStringList({"shouldStart", "start", "finish"}));
}

void tst_Web::failedLoadTellsDelegate()
{
    const QUrl url = refusedUrl();
    loadAndWait(url);
    QCOMPARE(m_recorder->events, QStringList({"shouldStart", "start", "fail"}));
    QVERIFY(m_recorder->error);
    // The error carries the network error code and the address that failed.
    QCOMPARE(m_recorder->error->code, int(QNetworkReply::ConnectionRefusedError));
    QCOMPARE(m_recorder->error->url, url);
    QVERIFY(!m_recorder->error->localizedDescription().isEmpty());
    QVERIFY(!m_webView->isLoading());
    // No page loaded, so the title stays empty.
    QCOMPARE(m_webView->documentTitle(), QString());

    // After a failure the next page loads.
    loadAndWait(pageUrl(PageGenerator::Kind::Service, 1));
    QCOMPARE(m_recorder->events.last(), "finish");
    QCOMPARE(m_webView->documentTitle(), m_backend->server().store().service(1)->title);
}

void tst_Web::interruptedLoad_data()
{
    QTest::addColumn<bool>("byNewLoad");
    QTest::newRow("by a new load") << true;
    QTest::newRow("by stopLoading") << false;
}

void tst_Web::interruptedLoad()
{
    QFETCH(bool, byNewLoad);
    backend::Fault hang;
    // noAnswer leaves article 1's request without a reply, so its load stays in progress until
    // something interrupts it.
    hang.noAnswer = true;
    m_backend->server().setFault(QStringLiteral("/pages/article/1.html"), hang);
    const QUrl slow = pageUrl(PageGenerator::Kind::Article, 1);
    m_webView->loadRequest(UrlRequest(slow));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("start"), 1, kLoadTimeout);
    QVERIFY(m_webView->isLoading());

    if (!byNewLoad) {
        // stopLoading ends the load as a failure with code OperationCanceledError.
        m_webView->stopLoading();
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("fail"), 1, kLoadTimeout);
        QCOMPARE(m_recorder->events, QStringList({"shouldStart", "start", "fail"}));
        QCOMPARE(m_recorder->error->code, int(QNetworkReply::OperationCanceledError));
        QVERIFY(!m_webView->isLoading());
        return;
    }
    // The engine carries on with the new page as the same load: no failure for the old one.
    const QUrl next = pageUrl(PageGenerator::Kind::Article, 2);
    loadAndWait(next);
    QCOMPARE(m_recorder->events, QStringList({"shouldStart", "start", "shouldStart", "finish"}));
    QCOMPARE(m_recorder->asked.back().url, next);
    QCOMPARE(m_webView->url(), next);
    // Article 2's page has an empty title, so the empty title shows the second page is the one on
    // screen.
    QCOMPARE(m_webView->documentTitle(), QString());
}

void tst_Web::tapOnLinkFollowsIt()
{
    // A user's tap reaches the page through the window's hit testing.
    auto window = showInWindow();
    const QUrl home(m_backend->server().baseUrl() + "appservice/resource/app/clientserver.html");
    loadAndWait(home);
    QTRY_VERIFY_WITH_TIMEOUT(pageShown(window->renderToImage()), kLoadTimeout);
    QVariantList rect;
    // The link's rectangle in page coordinates, as the page itself measures it.
    m_webView->evaluateJavaScript(QStringLiteral("(r => [r.x, r.y, r.width, r.height])"
                                                 "(document.querySelector('a').getBoundingClientRect())"),
                                  [&rect](const QVariant& result) { rect = result.toList(); });
    QTRY_COMPARE_WITH_TIMEOUT(rect.size(), 4, kLoadTimeout);
    // The link's centre, moved 64 points down because the view sits below the bar in the window.
    const ui::Point link{rect[0].toDouble() + rect[2].toDouble() / 2, 64 + rect[1].toDouble() + rect[3].toDouble() / 2};

    // The tap goes through the window's event path rather than a script click, and is asked about
    // as LinkClicked.
    ui::TouchDriver::tapAt(*window, link);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), 2, kLoadTimeout);
    QCOMPARE(m_recorder->asked.back().type, NavigationType::LinkClicked);
    QCOMPARE(m_webView->documentTitle(), QStringLiteral("服务时间"));
    m_webView->goBack();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), 3, kLoadTimeout);
    QCOMPARE(m_webView->url(), home);
}

void tst_Web::dragScrollsThePageAndAFlickCoasts()
{
    // Manual clock: time moves only through the advances in drag and the loops below.
    platform::Clock::setManual(true);
    auto window = showTallPage();
    QCOMPARE(m_recorder->count("shouldStart"), 1);

    // A slow drag that starts on the link moves the page with the finger and follows nothing.
    drag(*window, {187, 124}, {187, 24 + 64}, 0.5, 0.2);
    QVERIFY(!m_webView->isDecelerating());
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), 36.0, kLoadTimeout);
    // 164 points more, from 500 to 336: 36 + 164 = 200.
    drag(*window, {187, 500}, {187, 336}, 0.5, 0.2);
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), 200.0, kLoadTimeout);

    // A flick, lifted a few milliseconds after its last move, coasts on.
    drag(*window, {187, 500}, {187, 300}, 0.05, 0.006);
    QVERIFY(m_webView->isDecelerating());
    // At most 240 frames of 1/60 second, four seconds of clock time, for the coast to end.
    for (int frame = 0; frame < 240 && m_webView->isDecelerating(); ++frame)
        platform::Clock::advance(1.0 / 60);
    QVERIFY(!m_webView->isDecelerating());
    const double coasted = scrollY();
    // The coast carries the page far beyond the 200 points the finger moved.
    QVERIFY2(coasted > 1500, qPrintable(QString::number(coasted)));

    // A touch stops a coasting page where it is.
    drag(*window, {187, 200}, {187, 600}, 0.05, 0.006);
    platform::Clock::advance(0.05);
    QVERIFY(m_webView->isDecelerating());
    ui::TouchDriver::press(*window, {187, 300});
    QVERIFY(!m_webView->isDecelerating());
    platform::Clock::advance(1);
    ui::TouchDriver::release(*window, {187, 300});
    const double stopped = scrollY();
    // Stopped part of the way: past 200, yet at least 400 short of where the earlier coast ended.
    QVERIFY2(stopped > 200 && stopped < coasted - 400, qPrintable(QString::number(stopped)));
    // Only the first load was ever asked about: no drag or press followed the link.
    QCOMPARE(m_recorder->count("shouldStart"), 1);

    // A tap still follows the link.
    m_webView->evaluateJavaScript(QStringLiteral("window.scrollTo(0, 0)"));
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), 0.0, kLoadTimeout);
    // y 124 is the link's middle: 64 for the bar plus 60, half the link's 120-pixel height.
    ui::TouchDriver::tapAt(*window, {187, 64 + 60});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), 2, kLoadTimeout);
    QCOMPARE(m_recorder->asked.back().type, NavigationType::LinkClicked);
}

void tst_Web::dragStartsWhereThePageScrolledItself_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("script") << "script";
    QTest::newRow("anchor") << "anchor";
    QTest::newRow("wheel") << "wheel";
}

void tst_Web::dragStartsWhereThePageScrolledItself()
{
    QFETCH(QString, how);
    platform::Clock::setManual(true);
    auto window = showTallPage();
    // A 200-point drag gives a known position before the page moves by itself.
    drag(*window, {187, 500}, {187, 300}, 0.5, 0.2);
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), 200.0, kLoadTimeout);

    // The page moves away from where the drag left it, by itself.
    if (how == "script") {
        // Each way moves the page without a touch: a script scroll, a jump to the anchor at 3000,
        // or ten wheel notches down at -120 each.
        m_webView->evaluateJavaScript(QStringLiteral("window.scrollTo(0, 3000)"));
    } else if (how == "anchor") {
        m_webView->evaluateJavaScript(QStringLiteral("location.hash = 'far'"));
    } else {
        QWidget* widget = window->hostWidget();
        const QPointF at(187, 400);
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * 10), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget, &wheel);
    }
    // Where it comes to rest (a wheel scrolls smoothly, over a few frames), as the page tells it.
    double rest = -1;
    // Reads until two reads in a row agree and are past 500, so a smooth wheel scroll has come to
    // rest too.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        const double y = scrollY();
        const bool still = y == rest && y > 500;
        rest = y;
        return still;
    }(), kLoadTimeout);
    // The engine's own scroll position must also report the resting place before the next drag
    // starts.
    QTRY_COMPARE_WITH_TIMEOUT(m_webView->engineView()->page()->scrollPosition().y(), rest, kLoadTimeout);

    // The next drag moves the page on from there (its scrolls reach the page before this read).
    drag(*window, {187, 500}, {187, 400}, 0.5, 0.2);
    // A 100-point upward drag must end 100 beyond the resting place, not 100 beyond the 200 where
    // the last drag left it.
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), rest + 100, 2000);
}

void tst_Web::swipeBackStartsOnAWebPage()
{
    platform::Clock::setManual(true);
    auto window = ui::Window::create();
    auto root = std::make_shared<ui::ViewController>();
    // root is the first controller, so the pushed page makes two.
    auto navigation = ui::NavigationController::create(root);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto page = std::make_shared<ui::ViewController>();
    page->view()->addSubview(m_webView);
    navigation->pushViewController(page, false);
    // Layout first, so the page view's bounds are final when the web view takes them.
    window->layoutIfNeeded();
    m_webView->setFrame(page->view()->bounds());
    loadAndWait(pageUrl(PageGenerator::Kind::Article, 1));
    QCOMPARE(navigation->viewControllers().size(), size_t(2));

    // A drag to the right from the middle of the page takes the screen back.
    drag(*window, {60, 400}, {300, 410}, 0.2, 0);
    platform::Clock::advance(1);
    QCOMPARE(navigation->viewControllers().size(), size_t(1));
    QCOMPARE(navigation->topViewController(), std::static_pointer_cast<ui::ViewController>(root));
}

void tst_Web::firstPageKeepsTheNativeWindow()
{
    // The window is made once, with the surface the engine draws into.
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    // The native window's id and surface type, taken before any web content is added.
    const WId before = window->hostWidget()->winId();
    const QSurface::SurfaceType surface = window->hostWidget()->windowHandle()->surfaceType();
    m_webView->setFrame({0, 64, 375, 603});
    window->addSubview(m_webView);
    loadAndWait(pageUrl(PageGenerator::Kind::Article, 1));
    QTRY_VERIFY_WITH_TIMEOUT(pageShown(window->renderToImage()), kLoadTimeout);
    // Loading and painting a page must neither recreate the native window nor change its surface
    // type.
    QCOMPARE(window->hostWidget()->winId(), before);
    QCOMPARE(window->hostWidget()->windowHandle()->surfaceType(), surface);
}

void tst_Web::releasedInsideDelegateCall()
{
    // A screen that goes away when its page has loaded takes its web view with it.
    bool lateCallback = false;
    // Inside the finish callback the test asks for a script answer and then drops its only pointer
    // to the view, so the view goes while its own delegate call is running.
    m_recorder->onFinish = [&] {
        m_webView->evaluateJavaScript(QStringLiteral("document.title"), [&](const QVariant&) { lateCallback = true; });
        m_webView.reset();
    };
    std::weak_ptr<WebView> released = m_webView;
    loadAndWait(pageUrl(PageGenerator::Kind::Article, 1));
    // Expired means nothing else kept the view alive.
    QVERIFY(released.expired());

    // Another view's round trip: the released view's script would have answered by then.
    m_webView = WebView::create({0, 0, 375, 603});
    settle();
    // The script the released view asked for must never answer.
    QVERIFY(!lateCallback);
}

void tst_Web::profileStaysInMemory()
{
    QWebEngineProfile* profile = web::WebProfile::shared();
    // The shared profile keeps nothing on disk: off the record, with the HTTP cache in memory.
    QVERIFY(profile->isOffTheRecord());
    QCOMPARE(profile->httpCacheType(), QWebEngineProfile::MemoryHttpCache);
    loadAndWait(pageUrl(PageGenerator::Kind::Article, 1));
    // Web views load their pages on that shared profile.
    QCOMPARE(m_webView->engineView()->page()->profile(), profile);
}

// At the end of a run the profile goes after every page on it, also after the page of a
// screen that something still holds (which is left showing nothing).
void tst_Web::profileGoesAfterEveryPageOnIt()
{
    // Any warning matching this pattern fails the test.
    QTest::failOnWarning(QRegularExpression("still not deleted"));
    loadAndWait(pageUrl(PageGenerator::Kind::Article, 1));
    QPointer<QWebEngineProfile> profile = web::WebProfile::shared();
    // Releasing deletes the profile at once, nulling the QPointer, and the view's engine view goes
    // with it.
    web::WebProfile::release();
    QVERIFY(!profile);
    QVERIFY(!m_webView->engineView());
    m_webView.reset();

    // A web view made afterwards works on a profile of its own.
    m_webView = WebView::create({0, 0, 375, 603});
    m_webView->setDelegate(m_recorder);
    loadAndWait(pageUrl(PageGenerator::Kind::Article, 2));
    // shared() after a release gives a new profile, which new views use.
    QCOMPARE(m_webView->engineView()->page()->profile(), web::WebProfile::shared());
}

void tst_Web::clearedCacheCachesNothingMore()
{
    CacheableServer server;
    loadAndWait(server.url("/page"));
    // One fetch of the page's resource, answered from the network or the cache: 1 when it
    // arrived, -1 when the fetch failed, 0 when neither happened in time.
    const auto fetchResource = [this] {
        // Resets window.got, then fetches /res and sets it to 1 or -1 when the fetch ends.
        m_webView->evaluateJavaScript(QStringLiteral("window.got = 0; fetch('/res').then(r => r.text())"
                                                     ".then(() => window.got = 1, () => window.got = -1)"), {});
        // Answers may come after the wait; they write to a state that outlives it.
        const auto got = std::make_shared<int>(0);
        // Asks for window.got again and again until a non-zero answer arrives or the time runs
        // out.
        const bool answered = QTest::qWaitFor([&] {
            m_webView->evaluateJavaScript(QStringLiteral("window.got"), [got](const QVariant& v) { *got = v.toInt(); });
            return *got != 0;
        }, kLoadTimeout);
        return answered ? *got : 0;
    };
    QCOMPARE(fetchResource(), 1);
    QCOMPARE(fetchResource(), 1);
    // Two fetches but one server hit: the second came from the cache.
    QCOMPARE(server.resourceHits, 1);

    // After clearing, the page opens in a new view, which takes the profile current from then on.
    web::WebProfile::clearCookiesAndCache();
    // The user opens the page again, in a new web view as each article has.
    m_webView = WebView::create({0, 0, 375, 603});
    m_webView->setDelegate(m_recorder);
    loadAndWait(server.url("/page"));
    QCOMPARE(m_recorder->events.back(), QStringLiteral("finish"));
    const int before = server.resourceHits;
    QCOMPARE(fetchResource(), 1);
    QCOMPARE(fetchResource(), 1);
    // Both fetches reach the server: after clearing, nothing is cached.
    QCOMPARE(server.resourceHits, before + 2);
}

void tst_Web::warmUpWaitsWhileTouchedOrMoving()
{
    platform::Clock::setManual(true);
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    // A list taller than the window, so it can scroll and coast.
    auto list = ui::ScrollView::create({0, 0, 375, 667});
    list->setContentSize({375, 20000});
    window->addSubview(list);
    // The steps below show the warm-up stepping on the clock, but not while a finger is down or
    // the list coasts.
    web::WebWarmUp::start();

    // No step while a finger is down, however long it rests.
    ui::TouchDriver::press(*window, {187, 300});
    platform::Clock::advance(2);
    QCOMPARE(web::WebWarmUp::stepsTaken(), 0);
    ui::TouchDriver::release(*window, {187, 300});
    const int afterRelease = web::WebWarmUp::stepsTaken();
    // Exactly one step comes at the release.
    QCOMPARE(afterRelease, 1);

    // Nor while the list coasts after a flick; the steps go on once it rests.
    ui::ScrollDriver::drag(*list, {0, -300}, 0.05, 5);
    QVERIFY(list->isDecelerating());
    // Half a second into the coast no step has been taken.
    for (int frame = 0; frame < 30; ++frame)
        platform::Clock::advance(1.0 / 60);
    QVERIFY(list->isDecelerating());
    QCOMPARE(web::WebWarmUp::stepsTaken(), afterRelease);
    QVERIFY(ui::ScrollDriver::settle(*list));
    // The comma operator advances the clock by 0.1 seconds on each retry before asking, giving the
    // warm-up room to step.
    QTRY_VERIFY_WITH_TIMEOUT((platform::Clock::advance(0.1), web::WebWarmUp::isSpareReady()), kLoadTimeout);
    QVERIFY(web::WebWarmUp::stepsTaken() > afterRelease);

    // The spare waits hidden in the window until a web view takes it.
    QWebEngineView* spare = window->hostWidget()->findChild<QWebEngineView*>();
    // The spare is a hidden child of the window's host widget.
    QVERIFY(spare && spare->isHidden());
    auto web = WebView::create({0, 64, 375, 603});
    // Creating a WebView takes the spare's engine view, and the warm-up has no spare ready
    // afterwards.
    QCOMPARE(web->engineView(), spare);
    QVERIFY(!web::WebWarmUp::isSpareReady());
}

void tst_Web::spareViewNeverGoesBackToItsBlankPage()
{
    platform::Clock::setManual(true);
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    web::WebWarmUp::start();
    QTRY_VERIFY_WITH_TIMEOUT((platform::Clock::advance(0.1), web::WebWarmUp::isSpareReady()), kLoadTimeout);
    QWebEngineView* spare = window->hostWidget()->findChild<QWebEngineView*>();
    QVERIFY(spare);

    // An article takes the spare view, whose page had loaded a blank document.
    m_webView = WebView::create({0, 64, 375, 603});
    m_webView->setDelegate(m_recorder);
    // This view is the spare, whose history starts with a blank page.
    QCOMPARE(m_webView->engineView(), spare);
    window->addSubview(m_webView);
    const QUrl first = pageUrl(PageGenerator::Kind::Article, 1);
    loadAndWait(first);
    QCOMPARE(m_recorder->events, QStringList({"shouldStart", "start", "finish"}));
    QVERIFY(!m_webView->canGoBack());
    // goBack with nothing to go back to: after settle the address is unchanged and no new load has
    // started.
    m_webView->goBack();
    settle();
    QCOMPARE(m_webView->url(), first);
    QCOMPARE(m_recorder->count("start"), 1);

    // Within the article, back goes as far as its first page and no further.
    m_webView->evaluateJavaScript(QStringLiteral("document.querySelector('a').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), 2, kLoadTimeout);
    QVERIFY(m_webView->canGoBack());
    m_webView->goBack();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->count("finish"), 3, kLoadTimeout);
    QCOMPARE(m_webView->url(), first);
    // After a link and back, the first article page is again the start of history; the blank page
    // is never reachable.
    QVERIFY(!m_webView->canGoBack());

    // A new spare is made ready for the next article.
    QTRY_VERIFY_WITH_TIMEOUT((platform::Clock::advance(0.1), web::WebWarmUp::isSpareReady()), kLoadTimeout);
}

// A spare view made before the caches were cleared holds a page on the old profile, which
// keeps its cache: the first article after clearing goes on the new profile all the same.
void tst_Web::firstArticleAfterClearingGoesOnTheNewProfile()
{
    platform::Clock::setManual(true);
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    web::WebWarmUp::start();
    QTRY_VERIFY_WITH_TIMEOUT((platform::Clock::advance(0.1), web::WebWarmUp::isSpareReady()), kLoadTimeout);
    QWebEngineView* spare = window->hostWidget()->findChild<QWebEngineView*>();
    QVERIFY(spare);
    // A QPointer, so the comparison stays sound even if the old profile has been deleted.
    const QPointer<QWebEngineProfile> before = spare->page()->profile();

    web::WebProfile::clearCookiesAndCache();
    m_webView = WebView::create({0, 64, 375, 603});
    m_webView->setDelegate(m_recorder);
    window->addSubview(m_webView);
    QWebEngineProfile* profile = m_webView->engineView()->page()->profile();
    // The new view is on the profile made after clearing, not the spare's, and that profile keeps
    // no HTTP cache.
    QCOMPARE(profile, web::WebProfile::shared());
    QVERIFY(profile != before);
    QCOMPARE(profile->httpCacheType(), QWebEngineProfile::NoCache);
    loadAndWait(pageUrl(PageGenerator::Kind::Article, 1));
    QCOMPARE(m_recorder->events.back(), QStringLiteral("finish"));
}

// Asking for the spare before its blank page has loaded gives nothing, and cuts none of the
// application object's connections: neither the spare's own nor anyone else's.
void tst_Web::spareTakenBeforeItsPageLoadedGivesNothing_data()
{
    QTest::addColumn<int>("steps"); // warm-up steps run before the spare is asked for; -1: not started
    QTest::newRow("not started") << -1;
    QTest::newRow("view not made yet") << 1;
    // Three steps: the spare's engine view exists but its blank page has not loaded.
    QTest::newRow("blank page loading") << 3;
}

void tst_Web::spareTakenBeforeItsPageLoadedGivesNothing()
{
    QFETCH(int, steps);
    platform::Clock::setManual(true);
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    QObject listener;
    int heard = 0;
    // A connection from another object to the application, counted in heard; it must outlive the
    // request below.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::applicationNameChanged, &listener,
                     [&heard] { ++heard; });
    const QString name = QCoreApplication::applicationName();
    if (steps >= 0) {
        web::WebWarmUp::start();
        // Steps the clock in 0.05-second slices until the wanted number of warm-up steps have run.
        while (web::WebWarmUp::stepsTaken() < steps)
            platform::Clock::advance(0.05);
    }
    QCOMPARE(web::WebWarmUp::isSpareReady(), false);
    // The engine view exists only from the third step on.
    QCOMPARE(window->hostWidget()->findChild<QWebEngineView*>() != nullptr, steps >= 3);

    // Asked too early, the warm-up hands out no view.
    QVERIFY(!web::WebWarmUp::takeSpareView());
    QCoreApplication::setApplicationName(name + QStringLiteral("-renamed"));
    QCoreApplication::setApplicationName(name);
    // Two renames, two calls: the connection still stands.
    QCOMPARE(heard, 2);
    if (steps < 0)
        return;
    // The warm-up goes on, and the spare it makes is handed out once ready.
    QTRY_VERIFY_WITH_TIMEOUT((platform::Clock::advance(0.1), web::WebWarmUp::isSpareReady()), kLoadTimeout);
    // The caller owns the handed-out view; the unique_ptr deletes it at the end of the test.
    const std::unique_ptr<QWebEngineView> taken(web::WebWarmUp::takeSpareView());
    QVERIFY(taken);
}

void tst_Web::progressTrackerForwardsAndReports_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::newRow("loads") << "finish";
    QTest::newRow("fails") << "fail";
    QTest::newRow("refused by the screen") << "refused";
}

void tst_Web::progressTrackerForwardsAndReports()
{
    QFETCH(QString, outcome);
    // The screen: the tracker's proxy and the receiver of its reports.
    struct Receiver : kit::WebViewProgressDelegate {
        QList<double> values;
        void updateProgress(kit::WebViewProgress&, double value) override { values << value; }
    };
    const auto receiver = std::make_shared<Receiver>();
    const auto tracker = std::make_shared<kit::WebViewProgress>();
    QList<double> blockValues;
    // The tracker sits between view and Recorder: it is the view's delegate and passes the
    // questions and events on to the proxy, as the event lists below show.
    tracker->setWebViewProxyDelegate(m_recorder);
    tracker->setProgressDelegate(receiver);
    tracker->setProgressBlock([&blockValues](double value) { blockValues << value; });
    m_webView->setDelegate(tracker);
    QCOMPARE(m_webView->delegate(), tracker);

    if (outcome == "refused") {
        m_recorder->decide = [](NavigationType) { return false; };
        m_webView->loadRequest(UrlRequest(pageUrl(PageGenerator::Kind::Article, 1)));
        settle();
        // Refused at the question: no progress is reported at all.
        QCOMPARE(m_recorder->events, QStringList{"shouldStart"});
        QVERIFY(receiver->values.isEmpty());
        return;
    }
    loadAndWait(outcome == "finish" ? pageUrl(PageGenerator::Kind::Article, 1) : refusedUrl());
    // Finishing or failing, the Recorder still sees the usual sequence through the tracker.
    QCOMPARE(m_recorder->events, QStringList({"shouldStart", "start", outcome}));
    // The engine's estimates reach the screen as well.
    QVERIFY(!m_recorder->progress.isEmpty());

    const QList<double> values = receiver->values;
    QVERIFY2(values.size() >= 2, qPrintable(QTest::toString(values)));
    // Each load's reports start at InitialProgressValue, rise strictly and end at 1.0, and the
    // block receives exactly the same values.
    QCOMPARE(values.first(), kit::WebViewProgress::InitialProgressValue);
    QCOMPARE(values.last(), 1.0);
    for (qsizetype i = 1; i < values.size(); ++i)
        QVERIFY2(values[i] > values[i - 1], "progress never goes back within a load");
    QCOMPARE(blockValues, values);
    // Once the load has ended, the tracker's own value is back at 0.
    QCOMPARE(tracker->progress(), 0.0);

    // The next load starts afresh from the initial value.
    receiver->values.clear();
    // A second load starts again from the initial value.
    loadAndWait(pageUrl(PageGenerator::Kind::Advert, 1));
    QCOMPARE(receiver->values.first(), kit::WebViewProgress::InitialProgressValue);
    QCOMPARE(receiver->values.last(), 1.0);
}

void tst_Web::progressViewFillsAndFades()
{
    platform::Clock::setManual(true);
    auto window = ui::Window::create();
    // The tint becomes the fill's colour.
    window->setTintColor(ui::Color::fromRgb(0.9, 0.2, 0.1));
    window->makeKeyAndVisible();
    // Along the bottom of a 44-point bar, as the screens place it.
    auto bar = kit::WebViewProgressView::create({0, 42, 375, 2});
    window->addSubview(bar);
    const auto fill = bar->progressBarView();
    QCOMPARE(fill->backgroundColor(), window->tintColor());
    // Touches pass through the bar.
    QVERIFY(!bar->isUserInteractionEnabled());

    bar->setProgress(0, true);
    QCOMPARE(fill->frame().width(), 0.0);
    // 0.3 of 375 points is 112.5; without animation the shown frame is there at once.
    bar->setProgress(0.3, false);
    QCOMPARE(fill->presentationFrame().width(), 112.5);
    QCOMPARE(fill->frame().height(), 2.0);

    // Animated: frame holds the target 225 at once, while presentationFrame moves there over
    // barAnimationDuration.
    bar->setProgress(0.6, true);
    QCOMPARE(fill->frame().width(), 225.0);
    platform::Clock::advance(bar->barAnimationDuration() / 2);
    QVERIFY(fill->presentationFrame().width() > 112.5 && fill->presentationFrame().width() < 225.0);
    platform::Clock::advance(bar->barAnimationDuration());
    QCOMPARE(fill->presentationFrame().width(), 225.0);
    QCOMPARE(fill->presentationAlpha(), 1.0);

    // Done: full, then faded after the delay, then emptied.
    bar->setProgress(1.0, true);
    platform::Clock::advance(bar->fadeOutDelay() / 2);
    QCOMPARE(fill->presentationAlpha(), 1.0);
    platform::Clock::advance(bar->fadeOutDelay() / 2 + bar->fadeAnimationDuration() / 2);
    QVERIFY(fill->presentationAlpha() > 0.0 && fill->presentationAlpha() < 1.0);
    platform::Clock::advance(bar->fadeAnimationDuration());
    QCOMPARE(fill->presentationAlpha(), 0.0);
    QCOMPARE(fill->frame().width(), 0.0);

    // A new load shows it again.
    bar->setProgress(0.1, true);
    // 0.1 of 375 is 37.5, shown again at full opacity.
    platform::Clock::advance(bar->fadeAnimationDuration() + bar->barAnimationDuration());
    QCOMPARE(fill->presentationAlpha(), 1.0);
    QCOMPARE(fill->frame().width(), 37.5);

    // A new load that starts while the fade waits keeps the bar.
    bar->setProgress(1.0, true);
    bar->setProgress(0.2, true);
    platform::Clock::advance(1.0);
    QCOMPARE(fill->presentationAlpha(), 1.0);
    QCOMPARE(fill->frame().width(), 75.0);

    // The fill follows the bar's width.
    bar->setFrame({0, 42, 414, 2});
    // At 414 points wide the width keeps its fraction: 75 × 414 / 375 = 82.8.
    QCOMPARE(fill->frame().width(), 75.0 * 414 / 375);
}

void tst_Web::screenshotShowsPageAndBar()
{
    auto window = showInWindow();
    // A 64-point bar over the top of the window; the progress bar takes its last 2 points, rows 62
    // and 63.
    auto navigationBar = ui::View::create({0, 0, 375, 64});
    navigationBar->setBackgroundColor(ui::Color::fromRgb(0.97, 0.97, 0.97));
    window->addSubview(navigationBar);
    auto bar = kit::WebViewProgressView::create({0, 62, 375, 2});
    navigationBar->addSubview(bar);
    // 0.6 fills 225 points, so x 10 is on the fill and x 300 is past it.
    bar->setProgress(0.6, false);

    loadAndWait(pageUrl(PageGenerator::Kind::Article, 1));
    QImage image;
    // Renders until the page has painted, so the image holds page and bars together.
    QTRY_VERIFY_WITH_TIMEOUT((image = window->renderToImage(), pageShown(image)), kLoadTimeout);
    // Row 63 is inside the progress bar: the tint on the fill, the navigation bar's colour beyond
    // it.
    QCOMPARE(QColor(image.pixel(10, 63)).name(), window->tintColor().toQColor().name());
    QCOMPARE(QColor(image.pixel(300, 63)).name(), navigationBar->backgroundColor().toQColor().name());
    // Written to the temporary directory for a person to look at; nothing checks the file.
    image.save(QDir::temp().filePath("tst_web-article.png"));
}

void tst_Web::notificationObserversAndRemoval()
{
    // A local center, so observers from other tests play no part.
    platform::NotificationCenter center;
    auto screen = std::make_shared<int>(1);
    auto other = std::make_shared<int>(2);
    QStringList heard;
    // Each observer records its label, the notification name and the k value from userInfo.
    auto note = [&heard](const QString& who) {
        return [&heard, who](const platform::Notification& n) {
            heard << who + ":" + n.name + n.userInfo.value("k").toString();
        };
    };
    center.addObserver(screen, "A", note("screen"));
    center.addObserver(screen, "B", note("screen"));
    const auto token = center.addObserver(other, "A", note("other"));
    // An empty name observes notifications of every name.
    center.addObserver(other, QString(), note("other-all"));

    center.postNotification("A", {{"k", "1"}});
    // Observers of A are called in the order they were added, the all-names one included.
    QCOMPARE(heard, QStringList({"screen:A1", "other:A1", "other-all:A1"}));
    QVERIFY(center.isObserving(screen.get(), "B"));

    heard.clear();
    // removeObserver with a name removes only that name for that owner; removeObservation removes
    // one observation by its token.
    center.removeObserver(screen.get(), "A");
    center.removeObservation(token);
    center.postNotification("A");
    center.postNotification("B");
    // Posted without userInfo, k reads as empty, hence A and B with no digit.
    QCOMPARE(heard, QStringList({"other-all:A", "screen:B", "other-all:B"}));

    heard.clear();
    // Without a name, every observation of the owner goes.
    center.removeObserver(screen.get());
    QVERIFY(!center.isObserving(screen.get()));
    center.postNotification("B");
    QCOMPARE(heard, QStringList{"other-all:B"});

    // An observer that removes another during a post: the removed one is not called.
    center.removeObserver(other.get());
    heard.clear();
    // The first observer removes the second during the post, and the second is then not called.
    center.addObserver(screen, "C", [&](const platform::Notification&) {
        heard << "first";
        center.removeObserver(other.get());
    });
    center.addObserver(other, "C", note("second"));
    center.postNotification("C");
    QCOMPARE(heard, QStringList{"first"});
}

void tst_Web::notificationOwnersAreWeak()
{
    platform::NotificationCenter center;
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    center.addObserver(owner, "A", [&calls](const platform::Notification&) { ++calls; });
    const void* address = owner.get();
    // Owners are held weakly: once the owner is gone its observer is skipped and forgotten.
    owner.reset();
    center.postNotification("A");
    QCOMPARE(calls, 0);
    QVERIFY(!center.isObserving(address));
    // An empty owner is not added, and the returned token is 0.
    QCOMPARE(center.addObserver(std::weak_ptr<int>(), "A", [](const platform::Notification&) {}), 0u);
}

void tst_Web::applicationActivationIsPosted()
{
    ui::Application& app = ui::Application::shared();
    // The shared application is reset, so the first move to Active starts from the reset state.
    app.reset();
    auto screen = std::make_shared<int>(0);
    QStringList heard;
    // The default center is shared by the whole program, hence the removal at the end.
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const QString& name : {platform::ApplicationDidBecomeActiveNotification,
                                platform::ApplicationWillResignActiveNotification,
                                platform::ApplicationDidEnterBackgroundNotification,
                                platform::ApplicationWillEnterForegroundNotification})
        center.addObserver(screen, name, [&heard](const platform::Notification& n) { heard << n.name; });

    // Active posts DidBecomeActive; Active to Background posts WillResignActive then
    // DidEnterBackground; back to Active posts WillEnterForeground then DidBecomeActive.
    app.moveToState(ui::ApplicationState::Active);
    app.moveToState(ui::ApplicationState::Background);
    app.moveToState(ui::ApplicationState::Active);
    QCOMPARE(heard, QStringList({platform::ApplicationDidBecomeActiveNotification,
                                 platform::ApplicationWillResignActiveNotification,
                                 platform::ApplicationDidEnterBackgroundNotification,
                                 platform::ApplicationWillEnterForegroundNotification,
                                 platform::ApplicationDidBecomeActiveNotification}));
    // Removing the observer and resetting the application keep this test's state out of later
    // tests.
    center.removeObserver(screen.get());
    app.reset();
}

// Expands to a main that calls initMain, creates the application and runs each private slot as a
// test.
QTEST_MAIN(tst_Web)
#include "tst_web.moc"
