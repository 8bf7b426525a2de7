/*
 * Drives SettingViewController through taps, against a sandboxed app home and a local back end
 * fixture. init builds the sandbox and the fixture and resets the platform. Each test then calls
 * showSettings, which pushes the screen onto a navigation stack, sometimes inside the tab shell,
 * and taps rows through TouchDriver, moving Clock forward one second after each tap. The tests
 * check the rows built from the Settings property list and their layout, the cache size text, what
 * clearing removes, the URLs the rows open, the screens they push, and the sign-out request and
 * its outcome. cleanup tears everything down, waiting for network replies and image loads before
 * it destroys the back end.
 */
#include "DesktopUrlRecorder.h"
#include "ScreenDriving.h"
#include "TestSupport.h"

#include "Server.h"
#include "app/MainTabbarController.h"
#include "app/StorePage.h"
#include "model/UserInfoManager.h"
#include "personal/AboutVC.h"
#include "personal/FeedBackVC.h"
#include "personal/SettingCell.h"
#include "personal/SettingViewController.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/NetworkAccess.h"
#include "platform/http/UrlRequest.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DesktopUrls.h"
#include "platform/ui/Label.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using halverntest::tapAlertButton;
using halverntest::waitForReplies;
using platform::Clock;
using ui::TouchDriver;

namespace {

// The back end path of the sign-out request; faults are set on it and requests are looked up by
// it.
const QString kLogoutPath = QStringLiteral("/user/v1/loginout");
// Milliseconds allowed for each page load and cookie read in clearingDeletesCookies.
constexpr int kLoadTimeout = 30000;

// Creates the parent folders and writes exactly the given number of bytes. A QVERIFY failure here
// returns only from this helper, so the test is marked failed but the caller goes on.
void writeFile(const QString& path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(bytes, 'x')) == bytes);
}

} // namespace

// The sandbox and the back end live for one test; the window, shell and settings screen are set by
// showSettings and dropped in cleanup.
class tst_Settings : public QObject {
    Q_OBJECT
public:
    // Set before QTEST_MAIN creates the application, as Qt requires for AA_ShareOpenGLContexts.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        // The platform is reset once the new sandbox and back end exist.
        halverntest::resetPlatform();
    }

    void cleanup()
    {
        // Removes the scheme lookup installed by rowsOpenWhatTheDesktopCanOpen, whose lambda
        // captures that test's local list by reference.
        ui::DesktopUrls::setSchemeLookup({});
        // Controllers are released before the window that holds them, and replies and image loads
        // are waited out before the back end and sandbox are destroyed.
        m_settings.reset();
        m_shell.reset();
        m_window.reset();
        waitForReplies();
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    void rowsFromThePropertyList()
    {
        showSettings();
        const QVariantList plist = platform::Bundle::main().propertyList("Settings").toList();
        // The shipped list has two sections: five rows, then the single sign-out row.
        QCOMPARE(plist.size(), 2);
        QCOMPARE(m_settings->title(), QString("设置"));
        auto table = m_settings->settingTB();
        QCOMPARE(table->numberOfSections(), 2);
        QCOMPARE(table->numberOfRowsInSection(0), 5);
        QCOMPARE(table->numberOfRowsInSection(1), 1);
        for (long section = 0; section < 2; ++section) {
            for (long row = 0; row < table->numberOfRowsInSection(section); ++row) {
                auto cell = settingCell(section, row);
                QVERIFY(cell);
                const QVariantMap entry = plist[section].toList()[row].toMap();
                QCOMPARE(cell->titleLabel()->text(), entry.value("title").toString());
                // The sign-out row is centred, has no disclosure arrow and no separator, and is 50
                // points tall; rows in section 0 are 70 tall and left-aligned, and only the last
                // of them, index 4, hides its separator.
                const bool signOutRow = section == 1;
                QCOMPARE(cell->titleLabel()->textAlignment(),
                         signOutRow ? ui::TextAlignment::Center : ui::TextAlignment::Left);
                QCOMPARE(cell->accessoryType(), signOutRow ? ui::TableViewCellAccessoryType::None
                                                           : ui::TableViewCellAccessoryType::DisclosureIndicator);
                QCOMPARE(cell->line()->isHidden(), signOutRow || row == 4);
                QCOMPARE(table->rectForRowAtIndexPath({section, row}).height(), signOutRow ? 50.0 : 70.0);
            }
        }
        // The sign-out title sits 10 points from the top of its 50-point row and is 30 tall,
        // leaving 10 below it; the subtitle in row 2 starts at x 120.
        QCOMPARE(settingCell(1, 0)->titleLabel()->frame(), ui::Rect(20, 10, 335, 30));
        QCOMPARE(settingCell(0, 2)->subTitleLabel()->frame(), ui::Rect(120, 25, 255, 20));
    }

    // Whole thousands of bytes only, as decimal megabytes.
    void cacheSizeShown_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Row -1 leaves no caches folder at all. 994,999 bytes is 994 whole thousands, or 0.994,
        // which shows as 0.99M. 999,999 bytes is 999 thousands, or 0.999, which shows as 1.00M, so
        // the value is rounded to two places, not cut. 1,234,567 bytes gives 1.234, shown as
        // 1.23M.
        QTest::newRow("none") << qint64(-1) << "0.00M";
        QTest::newRow("999 bytes") << qint64(999) << "0.00M";
        QTest::newRow("994,999 bytes") << qint64(994999) << "0.99M";
        QTest::newRow("999,999 bytes") << qint64(999999) << "1.00M";
        QTest::newRow("1,234,567 bytes") << qint64(1234567) << "1.23M";
    }

    void cacheSizeShown()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // Empties the caches first so that only the files written here count; with -1 the folder
        // stays absent.
        QDir(platform::AppHome::caches()).removeRecursively();
        if (bytes >= 0) {
            // Split over nested folders: every file counts.
            writeFile(platform::AppHome::caches() + "/a.bin", bytes / 2);
            // The two halves add up to the exact total; for 999 bytes they are 499 and 500.
            writeFile(platform::AppHome::caches() + "/deep/er/b.bin", bytes - bytes / 2);
        }
        showSettings();
        // Polled, because the size text may be filled in after the screen appears.
        QTRY_COMPARE(settingCell(0, 1)->subTitleLabel()->text(), text);
    }

    void clearingRemovesOnlyTheCaches()
    {
        // A folder outside the home is linked from inside the caches; it must survive clearing,
        // and so must the documents.
        QTemporaryDir outside;
        writeFile(outside.path() + "/keep.txt", 5000);
        writeFile(platform::AppHome::documents() + "/doc.txt", 100);
        writeFile(platform::AppHome::caches() + "/images/x.png", 1500000);
        QVERIFY(QFile::link(outside.path(), platform::AppHome::caches() + "/link"));
        showSettings();
        // 1.50M is the 1,500,000 bytes of x.png alone; neither the 5,000 bytes behind the link nor
        // the document is counted.
        QTRY_COMPARE(settingCell(0, 1)->subTitleLabel()->text(), QString("1.50M"));

        // "取消" keeps everything.
        auto alert = tapRowForAlert(0, 1);
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("缓存清除"));
        QCOMPARE(alert->message(), QString("确定清除缓存?"));
        QCOMPARE(alert->tag(), SettingViewController::kCacheAlertTag);
        QVERIFY(tapAlertButton(alert, 0));
        QVERIFY(QFile::exists(platform::AppHome::caches() + "/images/x.png"));

        // Captures the log while the confirmed clear runs, so the expected line can be looked for
        // in it.
        platform::LogCapture log;
        alert = tapRowForAlert(0, 1);
        QVERIFY(tapAlertButton(alert, 1));
        QVERIFY(log.contains("代码执行到此"));
        QVERIFY(!QFile::exists(platform::AppHome::caches() + "/images/x.png"));
        QVERIFY(QFile::exists(outside.path() + "/keep.txt"));
        QVERIFY(QFile::exists(platform::AppHome::documents() + "/doc.txt"));
        QTRY_COMPARE(settingCell(0, 1)->subTitleLabel()->text(), QString("0.00M"));

        // Success is shown as a text-only overlay on the settings view.
        auto overlay = kit::TextOverlay::overlayFor(*m_settings->view());
        QVERIFY(overlay);
        QCOMPARE(overlay->labelText(), QString("清除成功！"));
        QCOMPARE(overlay->mode(), kit::TextOverlay::Mode::Text);
        QCOMPARE(overlay->margin(), 20.0);
        QCOMPARE(overlay->yOffset(), 0.0);
        // The alert's tap already moved the clock by one second.
        Clock::advance(0.5);
        QCOMPARE(overlay->superview(), m_settings->view().get());
        // The overlay is still attached 1.5 seconds after the tap and gone by 2.5 seconds.
        Clock::advance(1);
        QVERIFY(!overlay->superview());
    }

    // A caches folder that is a link out of the home is not followed.
    void clearingRefusesACachesLinkOutOfTheHome()
    {
        QTemporaryDir outside;
        writeFile(outside.path() + "/keep.txt", 5000);
        const QString caches = platform::AppHome::caches();
        QVERIFY(QDir(caches).removeRecursively());
        // The caches folder itself becomes a link to the outside folder: the size reads 0.00M, and
        // clearing still reports success while the outside file stays.
        QVERIFY(QFile::link(outside.path(), caches));
        showSettings();
        QTRY_COMPARE(settingCell(0, 1)->subTitleLabel()->text(), QString("0.00M"));
        QVERIFY(tapAlertButton(tapRowForAlert(0, 1), 1));
        QVERIFY(QFile::exists(outside.path() + "/keep.txt"));
        QCOMPARE(kit::TextOverlay::overlayFor(*m_settings->view())->labelText(), QString("清除成功！"));
    }

    void rowsOpenUrls_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QUrl>("opened"); // empty: nothing
        // canOpen is what the stubbed canOpenURL answers. The system settings row opens only when
        // it is true, while the rating row opens the store page either way.
        QTest::newRow("system settings") << 0 << true << QUrl(ui::Application::openSettingsURLString());
        QTest::newRow("system settings unavailable") << 0 << false << QUrl();
        QTest::newRow("rating") << 4 << true << storePageUrl();
        QTest::newRow("rating without asking") << 4 << false << storePageUrl();
    }

    void rowsOpenUrls()
    {
        QFETCH(int, row);
        QFETCH(bool, canOpen);
        QFETCH(QUrl, opened);
        ui::Application::shared().setCanOpenURL([canOpen](const QUrl&) { return canOpen; });
        showSettings();
        QVERIFY(tapRow(0, row));
        // openedURLs lists what the application was asked to open.
        QCOMPARE(ui::Application::shared().openedURLs(), opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{opened});
    }

    // As the app runs on the desktop: the system settings open only where the desktop has a
    // handler for them (a desktop has none, and then nothing is asked to open and nothing is
    // printed); the store page, a web page, opens.
    void rowsOpenWhatTheDesktopCanOpen_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("systemHandlers");  // schemes that the system can open
        QTest::addColumn<QUrl>("opened");                 // empty: nothing
        const QUrl settings(ui::Application::openSettingsURLString());
        QTest::newRow("system settings, no handler") << 0 << QStringList() << QUrl();
        QTest::newRow("system settings, a handler") << 0 << QStringList{"app-settings"} << settings;
        QTest::newRow("rating") << 4 << QStringList() << storePageUrl();
    }

    void rowsOpenWhatTheDesktopCanOpen()
    {
        QFETCH(int, row);
        QFETCH(QStringList, systemHandlers);
        QFETCH(QUrl, opened);
        // Any warning fails the test, so nothing may be printed while a row opens on the desktop.
        QTest::failOnWarning(QRegularExpression(".*"));
        QStringList asked;
        // Records each scheme the desktop handling asks about; only the system settings row should
        // ask, and only about its own scheme.
        ui::DesktopUrls::setSchemeLookup([&asked, systemHandlers](const QString& scheme) {
            asked << scheme;
            return systemHandlers.contains(scheme);
        });
        // Installs the desktop URL handling on the shared application.
        ui::DesktopUrls::install(ui::Application::shared());
        // Collects the URLs that reach the desktop for these three schemes.
        const halverntest::DesktopUrlRecorder desktop({"app-settings", "http", "https"});
        showSettings();
        QVERIFY(tapRow(0, row));
        const QList<QUrl> expected = opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{opened};
        QCOMPARE(ui::Application::shared().openedURLs(), expected);
        QCOMPARE(desktop.urls(), expected);
        // The rating row must not consult the scheme lookup at all.
        QCOMPARE(asked, row == 0 ? QStringList{"app-settings"} : QStringList());
    }

    void rowsPushScreens()
    {
        showSettings();
        auto navigation = m_settings->navigationController();
        // Row 2 pushes the feedback screen and row 3 pushes the about screen; the back button of
        // the pushed screen pops back to settings once the clock moves.
        QVERIFY(tapRow(0, 2));
        QVERIFY(std::dynamic_pointer_cast<FeedBackVC>(navigation->topViewController()));
        QVERIFY(TouchDriver::tap(*navigation->topViewController()->navigationItem().leftBarButtonItem()->view()));
        Clock::advance(1);
        QCOMPARE(navigation->topViewController(), m_settings);
        QVERIFY(tapRow(0, 3));
        QVERIFY(std::dynamic_pointer_cast<AboutVC>(navigation->topViewController()));
    }

    // The token goes in the form with "verson"; only a status of 1 signs out into a fresh shell.
    void signOut_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: the back end's own answer
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("back end") << QByteArray() << true;
        QTest::newRow("status text 1") << QByteArray(R"({"status":"1"})") << true;
        // Read as every screen reads a status: the integer value of the text.
        QTest::newRow("status text 1.0") << QByteArray(R"({"status":"1.0"})") << true;
        QTest::newRow("status number 1.0") << QByteArray(R"({"status":1.0})") << true;
        // A zero status or a body that is not JSON leaves the user signed in on the same shell.
        QTest::newRow("status 0") << QByteArray(R"({"status":0,"msg":"token无效"})") << false;
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << false;
    }

    void signOut()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, signsOut);
        // A fault replaces the back end's own answer on the sign-out path with this body.
        if (!body.isEmpty()) {
            backend::Fault fault;
            fault.body = body;
            (*m_backend)->setFault(kLogoutPath, fault);
        }
        // Demo sign-in must succeed and leave a non-empty token to send.
        QVERIFY(halverntest::signInDemoUser());
        const QString token = UserInfoManager::sharedManager().userToken();
        QVERIFY(!token.isEmpty());
        // Shown inside the shell, so the test can see whether a sign-out replaces the root
        // controller.
        showSettings(true);

        // "取消" sends nothing.
        auto alert = tapRowForAlert(1, 0);
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("退出登录"));
        QCOMPARE(alert->message(), QString("确定退出登录?"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QString("取消"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QString("确定"));
        QCOMPARE(alert->tag(), SettingViewController::kSignOutAlertTag);
        QVERIFY(tapAlertButton(alert, 0));
        // Lets any request started by the cancel finish before the test checks that none was sent.
        waitForReplies();
        QVERIFY((*m_backend)->requestsTo(kLogoutPath).isEmpty());

        platform::LogCapture log;
        // Button 1 confirms, and exactly one sign-out request is expected.
        QVERIFY(tapAlertButton(tapRowForAlert(1, 0), 1));
        QTRY_COMPARE((*m_backend)->requestsTo(kLogoutPath).size(), 1);
        waitForReplies();
        Clock::advance(1);
        // The token must not appear in any log line written during the sign-out.
        QVERIFY(!log.lines().join('\n').contains(token));
        const auto form = (*m_backend)->requestsTo(kLogoutPath).first().form();
        QCOMPARE(form.queryItemValue("verson"), QString("1.0"));
        // Decoded fully, so a token containing escaped characters still compares equal.
        QCOMPARE(form.queryItemValue("token", QUrl::FullyDecoded), token);
        QVERIFY(!form.hasQueryItem("version"));

        // A successful sign-out puts a new MainTabbarController in the window; otherwise the old
        // shell stays, with settings still on top.
        auto root = std::dynamic_pointer_cast<MainTabbarController>(m_window->rootViewController());
        QVERIFY(root);
        if (!signsOut) {
            QCOMPARE(root, m_shell);
            QVERIFY(UserInfoManager::sharedManager().isLogin());
            QCOMPARE(m_settings->navigationController()->topViewController(), m_settings);
            return;
        }
        QVERIFY(root != m_shell);
        QVERIFY(!UserInfoManager::sharedManager().isLogin());
        QVERIFY(UserInfoManager::sharedManager().userToken().isEmpty());
        QVERIFY(!platform::UserDefaults::standard().objectForKey(UserInfoManager::kUserMessageKey).isValid());
        // The fresh shell is installed in the same window.
        QCOMPARE(root->view()->window(), m_window.get());

        // The personal tab of the fresh shell asks for sign-in.
        QVERIFY(TouchDriver::tap(*root->buttonArray()[2]));
        Clock::advance(1);
        QVERIFY(root->presentedViewController());
    }

    // Only section 1 is the centred sign-out row; rows of a later section keep the look of
    // section 0 and still ask to sign out.
    void onlySectionOneIsCentred()
    {
        const auto row = [](const QString& title) { return QVariantMap{{"title", title}, {"subtitle", "说明"}}; };
        // Replaces the Settings list with one that adds a third section of two rows.
        m_sandbox->overlayPropertyList(
            "Settings", QVariantList{QVariantList{row("系统设置"), row("清除缓存"), row("意见反馈"), row("关于我们"), row("评分")},
                                     QVariantList{row("退出登录")}, QVariantList{row("其他"), row("更多")}});
        // A screen 900 points tall keeps the rows of the third section on screen.
        halverntest::resetPlatform(375, 900);
        showSettings();
        auto table = m_settings->settingTB();
        QCOMPARE(table->numberOfSections(), 3);
        auto signOut = settingCell(1, 0);
        QCOMPARE(signOut->titleLabel()->textAlignment(), ui::TextAlignment::Center);
        QCOMPARE(signOut->accessoryType(), ui::TableViewCellAccessoryType::None);
        for (long r = 0; r < 2; ++r) {
            auto cell = settingCell(2, r);
            QVERIFY(cell);
            QCOMPARE(cell->titleLabel()->textAlignment(), ui::TextAlignment::Left);
            // Rows of the later section are left-aligned with the title at y 20, show their
            // separator, and are 50 points tall.
            QCOMPARE(cell->titleLabel()->frame(), ui::Rect(20, 20, 335, 30));
            QCOMPARE(cell->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
            QVERIFY(!cell->line()->isHidden());
            QCOMPARE(table->rectForRowAtIndexPath({2, r}).height(), 50.0);
        }
        // Tapping a row of the later section brings up the sign-out alert, which is then
        // cancelled.
        auto alert = tapRowForAlert(2, 0);
        QVERIFY(alert);
        QCOMPARE(alert->tag(), SettingViewController::kSignOutAlertTag);
        QVERIFY(tapAlertButton(alert, 0));
    }

    // Clearing also deletes the cookies: one that a page set in the web engine, and one that a
    // reply left for the app's own requests.
    void clearingDeletesCookies()
    {
        showSettings();
        // Below the rows, so that they stay free to tap.
        auto page = web::WebView::create(ui::Rect(0, 560, 375, 100));
        m_window->addSubview(page);
        // Loads the service page so that script on that page can set a cookie.
        const QUrl url(platform::Config::kefuUrl());
        page->loadRequest(platform::http::UrlRequest(url));
        QTRY_VERIFY_WITH_TIMEOUT(page->url() == url && !page->isLoading(), kLoadTimeout);
        page->evaluateJavaScript(QStringLiteral("document.cookie = 'visit=1; max-age=3600'"));
        // pageCookie reads document.cookie as the page itself sees it.
        QTRY_COMPARE_WITH_TIMEOUT(pageCookie(*page), QString("visit=1"), kLoadTimeout);

        const QUrl service(platform::Config::serviceBaseUrl());
        QNetworkCookieJar* jar = platform::http::networkAccess().cookieJar();
        // A second cookie goes into the app's own cookie jar for the service base URL.
        QVERIFY(jar->setCookiesFromUrl({QNetworkCookie("session", "abc")}, service));

        QVERIFY(tapAlertButton(tapRowForAlert(0, 1), 1));
        // After clearing, the jar holds nothing for that URL, and after a reload the page reads an
        // empty document.cookie.
        QVERIFY(platform::http::networkAccess().cookieJar()->cookiesForUrl(service).isEmpty());
        page->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kLoadTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(pageCookie(*page), QString(), kLoadTimeout);
    }

    // Rendered for a look at it.
    void renders()
    {
        showSettings();
        // Waits for the cache size text, which ends in M, before taking the first picture.
        QTRY_VERIFY(settingCell(0, 1)->subTitleLabel()->text().endsWith("M"));
        // The settings screen and the about screen are each saved as an image in the sandbox home.
        QVERIFY(m_window->renderToImage().save(QDir(m_sandbox->home()).filePath("settings-375.png")));
        QVERIFY(tapRow(0, 3));
        QVERIFY(m_window->renderToImage().save(QDir(m_sandbox->home()).filePath("about-375.png")));
    }

private:
    // Settings pushed over another screen, as the personal page pushes it: in the tab shell
    // (whose first tab loads the feed and its pictures) or in a bare navigation stack, where
    // nothing else writes to the caches.
    void showSettings(bool inShell = false)
    {
        std::shared_ptr<ui::NavigationController> navigation;
        if (inShell) {
            m_shell = halverntest::showShell(m_window);
            // The shell's first tab is expected to be a navigation controller, and settings is
            // pushed onto it.
            navigation = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[0]);
        } else {
            navigation = halverntest::showStack(m_window);
        }
        // Pushed without animation; moving the clock one second and forcing layout lets the
        // table's cells exist before a test reads them.
        m_settings = ui::makeViewController<SettingViewController>();
        navigation->pushViewController(m_settings, false);
        Clock::advance(1);
        m_settings->settingTB()->layoutIfNeeded();
    }

    // What the page reads from document.cookie now.
    static QString pageCookie(web::WebView& page)
    {
        // The optional is shared so the callback can still set it if it fires after this function
        // returns; empty means no answer has come yet.
        auto value = std::make_shared<std::optional<QString>>();
        page.evaluateJavaScript(QStringLiteral("document.cookie"), [value](const QVariant& v) { *value = v.toString(); });
        // Waits up to five seconds; with no answer the result is "<no answer>", which fails any
        // comparison that expects a cookie.
        QTest::qWaitFor([&value] { return value->has_value(); }, 5000);
        return value->value_or(QStringLiteral("<no answer>"));
    }

    std::shared_ptr<SettingCell> settingCell(long section, long row)
    {
        // Null if no cell comes back for the path or the cell is not a SettingCell.
        return std::dynamic_pointer_cast<SettingCell>(m_settings->settingTB()->cellForRowAtIndexPath({section, row}));
    }

    bool tapRow(long section, long row)
    {
        auto cell = settingCell(section, row);
        // False when there is no cell or the tap does not land; after a tap the clock moves one
        // second so that its effects run.
        if (!cell || !TouchDriver::tap(*cell))
            return false;
        Clock::advance(1);
        return true;
    }

    std::shared_ptr<ui::AlertView> tapRowForAlert(long section, long row)
    {
        // Null when the tap fails; otherwise the single visible alert, as onlyVisibleAlert finds
        // it.
        return tapRow(section, row) ? halverntest::onlyVisibleAlert() : nullptr;
    }

    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    // Set only when showSettings runs in the shell; signOut compares the window's root controller
    // against it.
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<SettingViewController> m_settings;
};

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
