/*
 * Drives the sign-in screen through the app's own views against a local back end. It checks the
 * screen's layout, what the form sends, how accepted and refused replies change the signed-in
 * state, and the favourite that a sign-in started from a feed row adds. init gives each test a
 * fresh sandbox and back-end fixture, and cleanup releases them in reverse order after dropping
 * the screens and draining replies and image loads. The private helpers open the screen from the
 * third tab or from a favourite button, keep the window, shell and screen in members, and type
 * into and tap the form. After each tap the tests call Clock::advance(1) before looking at what is
 * shown.
 */
#include "ScreenDriving.h"
#include "TestSupport.h"

#include "Server.h"
#include "account/CommenView.h"
#include "account/LoginViewController.h"
#include "account/Login_RegView.h"
#include "account/PasswordViewController.h"
#include "account/RegisterViewController.h"
#include "app/MainTabbarController.h"
#include "content/FavorTableViewCell.h"
#include "content/MyMainViewController.h"
#include "content/MyUIButton.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/GuidePages.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <QLineEdit>
#include <QtTest>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using halverntest::kDemoPassword;
using halverntest::kDemoPhone;
using halverntest::storedUser;
using halverntest::waitForReplies;
using platform::Clock;
using ui::TouchDriver;

namespace {

// Paths looked up in the back end's request log, through requestsTo or, in pendingFavourite, by
// matching the end of each request's path.
const QString kLoginPath = QStringLiteral("/user/v1/login");
const QString kAddPath = QStringLiteral("/collection/v1/add");

} // namespace

class tst_SignIn : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls this before the application object is built, and Qt only honours
    // AA_ShareOpenGLContexts when it is set that early.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // Sandbox, then back end, then a platform reset, so no test sees state left by the one
        // before; cleanup undoes them in the opposite order.
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        halverntest::resetPlatform();
    }

    void cleanup()
    {
        // The screens, shell and window go first, and pending replies are drained, before the back
        // end they talked to is released.
        m_login.reset();
        m_shell.reset();
        m_window.reset();
        waitForReplies();
        // Polls until the shared image loader reports no pending load, failing the test at the
        // default QTRY timeout.
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    void screenSetUp()
    {
        QVERIFY(openFromThirdTab());
        QCOMPARE(m_login->title(), QString("登录"));
        auto navigation = m_login->navigationController();
        QCOMPARE(navigation->navigationBar()->tintColor(), colorWithHexString("333333"));
        auto close = m_login->navigationItem().leftBarButtonItem();
        QVERIFY(close);
        QCOMPARE(close->image(), ui::Image::imageNamed("close"));
        QCOMPARE(close->imageInsets(), (ui::EdgeInsets{12, 12, 12, 12}));

        // common() is the phone and password form, which must hang directly under the sign-in
        // screen's view.
        auto form = m_login->common();
        QCOMPARE(form->superview(), m_login->view().get());
        QCOMPARE(form->firstTF()->placeholder(), QString("请输入手机号"));
        QCOMPARE(form->secondTF()->placeholder(), QString("请输入密码"));
        QCOMPARE(form->firstTF()->keyboardType(), ui::KeyboardType::PhonePad);
        QVERIFY(!form->firstTF()->isSecureTextEntry());
        QVERIFY(form->secondTF()->isSecureTextEntry());
        QCOMPARE(form->confirmBtn()->titleForState(ui::ControlState::Normal), QString("登录"));
        QCOMPARE(form->subBtn()->titleForState(ui::ControlState::Normal), QString("忘记密码"));

        // "忘记密码" and "注册" push their screens; the back items bring the sign-in back.
        QVERIFY(TouchDriver::tap(*form->subBtn()));
        // Each push or pop is checked only after the clock has moved on.
        Clock::advance(1);
        QVERIFY(std::dynamic_pointer_cast<PasswordViewController>(navigation->topViewController()));
        // The pushed screen's left bar item pops it, taking the stack back to the sign-in screen.
        QVERIFY(TouchDriver::tap(*navigation->topViewController()->navigationItem().leftBarButtonItem()->view()));
        Clock::advance(1);
        QVERIFY(TouchDriver::tap(*registerButton()));
        Clock::advance(1);
        QVERIFY(std::dynamic_pointer_cast<RegisterViewController>(navigation->topViewController()));
        QVERIFY(TouchDriver::tap(*navigation->topViewController()->navigationItem().leftBarButtonItem()->view()));
        Clock::advance(1);
        // After both round trips only the sign-in screen is left on the stack.
        QCOMPARE(navigation->viewControllers().size(), size_t(1));

        // The guide that no screen asks for: three pictures and a button without a look.
        auto guide = showGuide();
        // showGuide builds the guide and finds it among the window's subviews.
        QVERIFY(guide);
        QCOMPARE(guide->numberOfPages(), 3);
        QCOMPARE(guide->button()->titleForState(ui::ControlState::Normal), QString());
        guide->dismiss();
        Clock::advance(1);

        // The sign-in screen's left item dismisses the whole presented stack and leaves the user
        // signed out.
        QVERIFY(TouchDriver::tap(*close->view()));
        Clock::advance(1);
        QVERIFY(!m_shell->presentedViewController());
        QVERIFY(!UserInfoManager::sharedManager().isLogin());
    }

    void emptyFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        // Each row leaves at least one field empty.
        QTest::newRow("both empty") << "" << "";
        QTest::newRow("no password") << kDemoPhone << "";
        QTest::newRow("no number") << "" << kDemoPassword;
    }

    void emptyFieldsSendNothing()
    {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QVERIFY(openFromThirdTab());
        QVERIFY(signInWith(phone, password));
        // The notice is shown, yet after every reply has drained no login request was made and the
        // screen is still presented.
        expectOverlay("请输入账号密码!");
        waitForReplies();
        QVERIFY((*m_backend)->requestsTo(kLoginPath).isEmpty());
        QVERIFY(m_shell->presentedViewController());
    }

    // The number goes as typed, the password as its MD5; a refusal shows the reply's "msg" (or
    // a general notice when it has none) and leaves everything as it was.
    void refusedReplies_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: the back end's own answer
        QTest::addColumn<QString>("message");
        // With no body set, the back end's own answer to a wrong password supplies this message.
        QTest::newRow("wrong password") << QByteArray() << "账号或密码错误";
        QTest::newRow("status text 0") << QByteArray(R"({"status":"0","msg":"账号已冻结"})") << "账号已冻结";
        QTest::newRow("no status") << QByteArray(R"({"msg":"系统维护中","data":{"userID":"9"}})") << "系统维护中";
        // Without a "msg" the user is still told that it failed.
        QTest::newRow("no msg") << QByteArray(R"({"status":0})") << "操作失败，请稍后再试";
        QTest::newRow("empty msg") << QByteArray(R"({"status":"0","msg":""})") << "操作失败，请稍后再试";
        // A body that isn't JSON falls under the same general notice as one without a usable
        // "msg".
        QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>") << "操作失败，请稍后再试";
    }

    void refusedReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The reply must be set before the screen opens, so that the single login request gets
        // this body.
        if (!body.isEmpty())
            replyToSignInWith(body);
        // The capture starts before the sign-in so it catches the "msg:" line logged when the
        // reply comes in.
        platform::LogCapture log;
        QVERIFY(openFromThirdTab());
        // The '+', '#', '&' and space must survive form encoding; decoded in full, the number
        // comes back exactly as typed.
        const QString phone = "+86#1380013800";
        const QString password = "wrong pass&1";
        QVERIFY(signInWith(phone, password));
        QTRY_COMPARE((*m_backend)->requestsTo(kLoginPath).size(), 1);
        waitForReplies();

        const auto request = (*m_backend)->requestsTo(kLoginPath).first();
        QCOMPARE(request.method, QByteArray("POST"));
        const QUrlQuery form = request.form();
        QCOMPARE(form.queryItemValue("phone", QUrl::FullyDecoded), phone);
        // Read without full decoding; this is safe to compare because an MD5 hex digest is 32
        // lowercase hex digits with nothing to escape.
        const QString hash = form.queryItemValue("password");
        QCOMPARE(hash, halverntest::md5Hex(password));
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(hash).hasMatch());
        QCOMPARE(form.queryItemValue("version"), QString("1.0"));

        expectOverlay(message);
        // The refusal message is also logged with a "msg:" prefix.
        QVERIFY(log.contains("msg:" + message));
        QVERIFY(!UserInfoManager::sharedManager().isLogin());
        QVERIFY(!storedUser().isValid());
        QVERIFY(m_shell->presentedViewController());
    }

    // Opened from the third tab, an accepted sign-in stores "data", signs in and closes the
    // screen; the tab chosen before stays chosen.
    void acceptedRepliesCloseTheScreen_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: the back end's own answer
        QTest::addColumn<QString>("userID");
        QTest::addColumn<bool>("stores");
        // The back end's own answer signs in user "1", and only for this row is the stored phone
        // checked against kDemoPhone.
        QTest::newRow("back end") << QByteArray() << "1" << true;
        QTest::newRow("status number 1")
            << QByteArray(R"({"status":1,"msg":"登录成功","data":{"userID":"7","userPhone":"13900000007"}})") << "7" << true;
        QTest::newRow("status text 1") << QByteArray(R"({"status":"1","data":{"userID":8,"userToken":"t8"}})") << "8" << true;
        // A success with no "data" still signs in, but the userID stays empty and nothing is
        // stored.
        QTest::newRow("no data") << QByteArray(R"({"status":1,"msg":"登录成功"})") << "" << false;
    }

    void acceptedRepliesCloseTheScreen()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, userID);
        QFETCH(bool, stores);
        if (!body.isEmpty())
            replyToSignInWith(body);
        // Tab 1 is chosen before the third tab opens the sign-in screen.
        QVERIFY(openFromThirdTab(1));
        QVERIFY(signInWith(kDemoPhone, kDemoPassword));
        QTRY_VERIFY(UserInfoManager::sharedManager().isLogin());
        // The sign-in itself is polled; the extra clock step lets the screen close before the
        // checks.
        Clock::advance(1);

        QCOMPARE(UserInfoManager::sharedManager().userID(), userID);
        QCOMPARE(storedUser().isValid(), stores);
        if (stores)
            QCOMPARE(platform::json::textValue(storedUser().toMap().value("userID")), userID);
        if (body.isEmpty())
            QCOMPARE(UserInfoManager::sharedManager().userPhone(), kDemoPhone);

        QVERIFY(!m_shell->presentedViewController());
        // The shell returns to tab 1: its button is selected and the third tab's button is not.
        QCOMPARE(m_shell->selectedIndex(), 1);
        QCOMPARE(m_shell->selectedBtn(), m_shell->buttonArray()[1]);
        QVERIFY(!m_shell->buttonArray()[2]->isSelected());
        // Only a sign-in opened from a favourite button adds a favourite.
        QVERIFY((*m_backend)->requestsTo(kAddPath).isEmpty());
    }

    // Opened from a favourite button: the favourite is added first, and a fresh tab shell
    // follows only when that worked; otherwise the user is told and the screen stays.
    void pendingFavourite_data()
    {
        QTest::addColumn<bool>("addFails");
        QTest::newRow("added") << false;
        QTest::newRow("add fails") << true;
    }

    void pendingFavourite()
    {
        QFETCH(bool, addFails);
        // On failure the add path answers HTTP 500 with a refusal body; on success it only answers
        // 300 ms late, which leaves time to check the state before that reply arrives.
        backend::Fault fault;
        if (addFails) {
            fault.httpStatus = 500;
            fault.body = R"({"status":0,"msg":"服务器错误"})";
        } else {
            fault.delayMs = 300;
        }
        (*m_backend)->setFault(kAddPath, fault);

        QVERIFY(openFromFavouriteButton(1));
        // The feed's row 1 carries article "2".
        QCOMPARE(m_login->articleID(), QString("2"));
        QVERIFY(signInWith(kDemoPhone, kDemoPassword));
        QTRY_COMPARE((*m_backend)->requestsTo(kAddPath).size(), 1);
        // Signed in by now, yet nothing follows before the favourite's reply.
        QVERIFY(UserInfoManager::sharedManager().isLogin());
        QVERIFY(!m_login->presentedViewController());

        const auto requests = (*m_backend)->requests();
        // Last index of each path in the full request log; the login must come strictly before the
        // add.
        int loginAt = -1, addAt = -1;
        for (int i = 0; i < requests.size(); ++i) {
            if (requests[i].path.endsWith(kLoginPath))
                loginAt = i;
            if (requests[i].path.endsWith(kAddPath))
                addAt = i;
        }
        QVERIFY(loginAt >= 0 && loginAt < addAt);
        const QUrlQuery form = requests[addAt].form();
        QCOMPARE(requests[addAt].method, QByteArray("POST"));
        // User "1" is the one that just signed in, and referId is the article from the row.
        QCOMPARE(form.queryItemValue("userId"), QString("1"));
        QCOMPARE(form.queryItemValue("referId"), QString("2"));
        QCOMPARE(form.queryItemValue("typedef"), QString("1"));

        waitForReplies();
        if (addFails)
            expectOverlay(LoginViewController::kFavouriteFailedText);
        Clock::advance(1);
        // Either way the sign-in screen stays on top of the presented stack, and it presents a new
        // MainTabbarController only when the add worked.
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->presentedViewController());
        QVERIFY(navigation);
        QCOMPARE(navigation->topViewController(), std::static_pointer_cast<ui::ViewController>(m_login));
        auto fresh = std::dynamic_pointer_cast<MainTabbarController>(m_login->presentedViewController());
        QCOMPARE(bool(fresh), !addFails);
        // The back end's store holds article 2 among user 1's favourites only after a successful
        // add.
        QCOMPARE((*m_backend)->store().favouriteIds(1).contains(2), !addFails);
        QVERIFY(UserInfoManager::sharedManager().isLogin());
        if (fresh) {
            // The new shell is a different object from the one the test started with, and it opens
            // on tab 0.
            QVERIFY(fresh != m_shell);
            QCOMPARE(fresh->selectedIndex(), 0);
            QVERIFY(!kit::TextOverlay::overlayFor(*m_login->view()));
        }
    }

    void rendersTheScreen()
    {
        QVERIFY(openFromThirdTab());
        auto form = m_login->common();
        QVERIFY(halverntest::typeInto(*form->firstTF(), kDemoPhone));
        QVERIFY(halverntest::typeInto(*form->secondTF(), kDemoPassword));
        const QImage image = m_window->renderToImage();
        // The window renders at 375 by 667 points, whatever the device pixel ratio.
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(375, 667));
        // The picture is kept under the sandbox home and its path logged for a manual look.
        const QString path = QDir(m_sandbox->home()).filePath("signin.png");
        QVERIFY(image.save(path));
        qInfo() << "sign-in screen rendered to" << path;

        // The confirm button is drawn in the brand's colour where the layout puts it.
        const auto button = form->confirmBtn();
        // A point halfway across the button and 8 points down is taken to window coordinates
        // (nullptr) and scaled to image pixels; at ratio 2, a centre of (187.5, 400) reads pixel
        // (375, 800).
        const ui::Point centre = button->convertPointToView({button->bounds().width() / 2, 8}, nullptr);
        const double scale = image.devicePixelRatio();
        const QColor pixel = image.pixelColor(int(centre.x * scale), int(centre.y * scale));
        QCOMPARE(pixel.name(), colorWithHexString("ac9c65").toQColor().name());
    }

private:
    // The third tab, pressed while signed out, after `tab` was chosen.
    bool openFromThirdTab(int tab = 0)
    {
        // showShell fills m_window, and openSignIn chooses `tab` and then presses the third tab;
        // success needs a screen that reports isPresent().
        m_shell = halverntest::showShell(m_window);
        m_login = halverntest::openSignIn(*m_shell, tab);
        return m_login && m_login->isPresent();
    }

    // A signed-out tap on the heart of the feed's row.
    bool openFromFavouriteButton(int row)
    {
        m_shell = halverntest::showShell(m_window);
        // The feed is the top of the first tab's navigation stack.
        auto feedStack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[0]);
        auto feed = std::dynamic_pointer_cast<MyMainViewController>(feedStack->topViewController());
        // Waits until the feed has 10 models, within qWaitFor's default timeout, so the requested
        // row exists.
        if (!QTest::qWaitFor([&feed] { return feed->ConModelArray().size() == 10; }))
            return false;
        // Layout runs first so that cellForRowAtIndexPath has a cell to return for the row.
        feed->MyHomeTableView()->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<FavorTableViewCell>(feed->MyHomeTableView()->cellForRowAtIndexPath({0, row}));
        if (!cell || !TouchDriver::tap(*cell->favorBtn()))
            return false;
        Clock::advance(1);
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->presentedViewController());
        m_login = navigation ? std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController()) : nullptr;
        // Reached this way, the screen is expected to report isPresent() as false, the reverse of
        // openFromThirdTab.
        return m_login && !m_login->isPresent();
    }

    bool signInWith(const QString& phone, const QString& password)
    {
        auto form = m_login->common();
        // The chain stops at the first step that fails, so the confirm button is never tapped
        // after a failed entry.
        return halverntest::typeInto(*form->firstTF(), phone) && halverntest::typeInto(*form->secondTF(), password)
            && TouchDriver::tap(*form->confirmBtn());
    }

    // The standard overlay over the sign-in screen's view, for 2 seconds.
    void expectOverlay(const QString& text) { halverntest::expectOverlay(*m_login->view(), text); }

    // Sets the body the fixture's server sends back on the login path.
    void replyToSignInWith(const QByteArray& body) { halverntest::replyWith(m_backend->server(), kLoginPath, body); }

    std::shared_ptr<ui::Button> registerButton() const { return halverntest::registerButton(*m_login); }

    std::shared_ptr<kit::GuidePages> showGuide()
    {
        // Returns the first GuidePages among the window's subviews, or nullptr when none is there.
        m_login->CreateguidePage();
        for (const auto& view : m_window->subviews()) {
            if (auto guide = std::dynamic_pointer_cast<kit::GuidePages>(view))
                return guide;
        }
        return nullptr;
    }

    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<LoginViewController> m_login;
};

QTEST_MAIN(tst_SignIn)
#include "tst_signin.moc"
