/*
 * Drives the two-step password recovery from the shell's sign-in screen against a local back end
 * fixture, with a stepped clock. Each test gets a fresh sandbox and back end in init, opens step
 * one through openStepOne, moves on with goOn and submits with finish. Those helpers keep the
 * screens they reach in the m_ fields, so each one must run after the one before it. The tests
 * check the forms' texts and keyboards, the code request and its 60-second count-down, and
 * validation done on the screen itself. They also check the forms sent to the reset and sign-in
 * paths, how replies set the stored user and the session, and that step two is released when it is
 * left early.
 */
#include "ScreenDriving.h"
#include "TestSupport.h"

#include "PasswordHash.h"
#include "Server.h"
#include "account/CommenView.h"
#include "account/LoginViewController.h"
#include "account/PasswordTwoViewController.h"
#include "account/PasswordViewController.h"
#include "app/MainTabbarController.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCountDown.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <QLineEdit>
#include <QtTest>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using halverntest::kDemoPhone;
using halverntest::expectOverlay;
using halverntest::md5Hex;
using halverntest::replyWith;
using halverntest::storedUser;
using halverntest::waitForReplies;
using platform::Clock;
using ui::TouchDriver;

namespace {

// Back end paths whose recorded requests the tests count and read; kResetPath and kLoginPath also
// get canned replies in some tests.
const QString kCodePath = QStringLiteral("/user/v1/sendmessage");
const QString kResetPath = QStringLiteral("/user/v1/resetpwd");
const QString kLoginPath = QStringLiteral("/user/v1/login");
// A number the code-request rows expect the back end to refuse, unlike kDemoPhone.
const QString kNewPhone = QStringLiteral("13900139000");
// Overlay text step two shows when its two passwords fail its check, before any request leaves.
const QString kRuleText = QStringLiteral("密码不符合规则！");
// A user record written to the defaults as if an earlier session had left it;
// acceptedResetThenSignIn expects its "99" to survive a reset reply without data followed by a
// refused sign-in.
const QVariantMap kEarlierUser{{"userID", "99"}, {"userPhone", "13700137000"}};



} // namespace

class tst_PasswordReset : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before the application object exists, which is when Qt requires
    // this attribute to be set.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // Every test function gets a new sandbox and back end fixture, so recorded requests, canned
    // replies and stored users never carry over from one test to the next.
    void init()
    {
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        halverntest::resetPlatform();
    }

    // Releases the screens from step two down to the window before waiting, so no pointer held by
    // the test keeps a controller alive; the fixtures go last, after outstanding replies and image
    // loads are done.
    void cleanup()
    {
        m_stepTwo.reset();
        m_stepOne.reset();
        m_login.reset();
        m_shell.reset();
        m_window.reset();
        waitForReplies();
        // A count-down still running holds its button; let it end.
        Clock::advance(61);
        // The back end is reset only once no image load is pending.
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    // Checks both forms' titles, placeholders, keyboards and secure entry, that step two carries
    // the typed number and code in its info map, and that each back item pops exactly one screen.
    void screens()
    {
        QVERIFY(openStepOne());
        QCOMPARE(m_stepOne->title(), QString("找回密码"));
        auto form = m_stepOne->common();
        QCOMPARE(form->secondTF()->placeholder(), QString("短信验证码"));
        QCOMPARE(form->firstTF()->keyboardType(), ui::KeyboardType::PhonePad);
        QVERIFY(!form->secondTF()->isSecureTextEntry());
        QCOMPARE(form->confirmBtn()->titleForState(ui::ControlState::Normal), QString("下一步"));
        QCOMPARE(form->subBtn()->titleForState(ui::ControlState::Normal), QString("获取验证码"));

        // The code "1" is never checked at step one, so step two opens.
        QVERIFY(goOn(kDemoPhone, "1"));
        QCOMPARE(m_stepTwo->title(), QString("找回密码"));
        QCOMPARE(m_stepTwo->info(), (QVariantMap{{"phone", kDemoPhone}, {"vcode", "1"}}));
        auto second = m_stepTwo->common();
        QVERIFY(second->firstTF()->isSecureTextEntry());
        QVERIFY(second->secondTF()->isSecureTextEntry());
        QCOMPARE(second->firstTF()->keyboardType(), ui::KeyboardType::Default);
        QCOMPARE(second->confirmBtn()->titleForState(ui::ControlState::Normal), QString("完成"));
        // Step two has no secondary button at all.
        QVERIFY(!second->subBtn());

        // Back items: step 2 to step 1, step 1 to the sign-in screen.
        QVERIFY(TouchDriver::tap(*m_stepTwo->navigationItem().leftBarButtonItem()->view()));
        // One simulated second lets the pop complete before the top of the stack is compared.
        Clock::advance(1);
        QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_stepOne));
        QVERIFY(TouchDriver::tap(*m_stepOne->navigationItem().leftBarButtonItem()->view()));
        Clock::advance(1);
        QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_login));
    }

    // The number is tested first; a code request carries type "2"; an accepted one counts down,
    // a refused one says so and leaves the button as it was.
    void codeRequest_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("message"); // empty: the count-down runs
        // A number starting with 12 is refused on the screen: no request is recorded and the
        // button stays enabled.
        QTest::newRow("begins with 12") << "12800138000" << false << "请输入正确的手机号码！";
        QTest::newRow("registered") << kDemoPhone << true << "";
        // Here the request goes out, but the back end answers with a failure that shows as an
        // overlay, and the count-down never starts.
        QTest::newRow("not registered") << kNewPhone << true << "发送失败！请稍后再试";
    }

    void codeRequest()
    {
        QFETCH(QString, phone);
        QFETCH(bool, sent);
        QFETCH(QString, message);
        QVERIFY(openStepOne());
        auto form = m_stepOne->common();
        auto button = form->subBtn();
        QVERIFY(type(*form->firstTF(), phone));
        QVERIFY(TouchDriver::tap(*button));
        if (sent) {
            // Only rows that reach the back end check its form: phone, type "2" and version "1.0".
            QTRY_COMPARE((*m_backend)->requestsTo(kCodePath).size(), 1);
            const QUrlQuery query = (*m_backend)->requestsTo(kCodePath).first().form();
            QCOMPARE(query.queryItemValue("phone"), phone);
            QCOMPARE(query.queryItemValue("type"), QString("2"));
            QCOMPARE(query.queryItemValue("version"), QString("1.0"));
        }
        waitForReplies();
        if (!message.isEmpty()) {
            QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_stepOne->view()));
            expectOverlay(*m_stepOne->view(), message);
            // For the row refused on the screen this proves nothing was sent; for the refused
            // reply it proves exactly one request went out.
            QCOMPARE((*m_backend)->requestsTo(kCodePath).size(), sent ? 1 : 0);
            QVERIFY(button->isEnabled());
            // No display link on the button means no count-down is driving it.
            QVERIFY(!ui::displayLink(*button));
            return;
        }
        // Count-down trace: after 1 s the disabled title reads 59, after 58 more the button is
        // still disabled, and the 60th second brings it to 0, enabled again with its original
        // title.
        QTRY_VERIFY(!button->isEnabled());
        Clock::advance(1);
        QCOMPARE(button->titleForState(ui::ControlState::Disabled), QString("59秒后重试"));
        Clock::advance(58);
        QVERIFY(!button->isEnabled());
        Clock::advance(1);
        QCOMPARE(button->titleForState(ui::ControlState::Disabled), QString("0秒后重试"));
        QVERIFY(button->isEnabled());
        QCOMPARE(button->currentTitle(), QString("获取验证码"));
    }

    // "下一步" needs both fields, but neither a valid number nor a requested code.
    void nextSetup_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("movesOn");
        QTest::newRow("no code") << kDemoPhone << "" << false;
        QTest::newRow("no number") << "" << "123456" << false;
        // A five-digit number and a code that is not numeric still pass, since this button only
        // checks that both fields are filled.
        QTest::newRow("any code, none requested") << "12345" << "abc" << true;
    }

    void nextSetup()
    {
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(bool, movesOn);
        QVERIFY(openStepOne());
        QCOMPARE(goOn(phone, code), movesOn);
        if (movesOn) {
            QCOMPARE(m_stepTwo->info(), (QVariantMap{{"phone", phone}, {"vcode", code}}));
        } else {
            expectOverlay(*m_stepOne->view(), "请输入手机号码和验证码");
            // Two controllers, the sign-in screen and step one: nothing was pushed.
            QCOMPARE(navigation()->viewControllers().size(), size_t(2));
        }
        // Moving on never requests a code.
        QVERIFY((*m_backend)->requestsTo(kCodePath).isEmpty());
    }

    void passwordRule_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("sent");
        // Six equal characters pass the check; five characters, or two entries that differ, get
        // the rule overlay.
        QTest::newRow("six equal") << "new123" << "new123" << true;
        QTest::newRow("five equal") << "new12" << "new12" << false;
        QTest::newRow("different") << "new123" << "new124" << false;
    }

    void passwordRule()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, sent);
        QVERIFY(openStepOne());
        // The code "000000" was never sent, so any reset that leaves is refused by the back end,
        // which the row that sends relies on.
        QVERIFY(goOn(kDemoPhone, "000000"));
        QVERIFY(finish(first, second));
        if (!sent) {
            expectOverlay(*m_stepTwo->view(), kRuleText);
            waitForReplies();
            QVERIFY((*m_backend)->requestsTo(kResetPath).isEmpty());
            return;
        }
        QTRY_COMPARE((*m_backend)->requestsTo(kResetPath).size(), 1);
        const QUrlQuery query = (*m_backend)->requestsTo(kResetPath).first().form();
        QCOMPARE(query.queryItemValue("phone"), kDemoPhone);
        QCOMPARE(query.queryItemValue("vcode"), QString("000000"));
        // The password travels as md5Hex of the typed text, and the form holds exactly three
        // items: phone, vcode and password.
        QCOMPARE(query.queryItemValue("password"), md5Hex(first));
        QCOMPARE(query.queryItems().size(), 3);
        // No code was sent: the back end refuses, and nothing follows.
        QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_stepTwo->view()));
        expectOverlay(*m_stepTwo->view(), "验证码错误或已过期");
        waitForReplies();
        QVERIFY((*m_backend)->requestsTo(kLoginPath).isEmpty());
        // Step two stays on top and no session starts.
        QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_stepTwo));
        QVERIFY(!UserInfoManager::sharedManager().isLogin());
    }

    // The whole way: code, reset, automatic sign-in with the same parameters; the new password
    // holds, the user is stored and a fresh tab shell is presented over step 2.
    void resetsAndSignsIn()
    {
        QVERIFY(openStepOne());
        auto form = m_stepOne->common();
        QVERIFY(type(*form->firstTF(), kDemoPhone));
        QVERIFY(TouchDriver::tap(*form->subBtn()));
        QTRY_VERIFY(!form->subBtn()->isEnabled());
        // The code the back end issued for this number, read from the fixture instead of an SMS.
        const QString code = (*m_backend)->lastSmsCode(kDemoPhone);
        QVERIFY(!code.isEmpty());

        // The empty phone adds nothing to the field, so the number typed before the code request
        // is what the reset and sign-in carry, as the stored-user check below needs.
        QVERIFY(goOn(QString(), code));
        QVERIFY(finish("fresh-pass", "fresh-pass"));
        QTRY_VERIFY(UserInfoManager::sharedManager().isLogin());
        Clock::advance(1);

        QCOMPARE((*m_backend)->requestsTo(kResetPath).size(), 1);
        QCOMPARE((*m_backend)->requestsTo(kLoginPath).size(), 1);
        const QUrlQuery reset = (*m_backend)->requestsTo(kResetPath).first().form();
        const QUrlQuery login = (*m_backend)->requestsTo(kLoginPath).first().form();
        QCOMPARE(reset.queryItemValue("vcode"), code);
        QCOMPARE(reset.queryItemValue("password"), md5Hex("fresh-pass"));
        // The sign-in reuses the reset's three form items unchanged, hashed password included.
        QCOMPARE(login.queryItems(), reset.queryItems());

        // The back end now holds the new password for the demo number.
        QVERIFY(backend::PasswordHash::matches((*m_backend)->store().userByPhone(kDemoPhone)->passwordHash, md5Hex("fresh-pass")));
        QCOMPARE(platform::json::textValue(storedUser().toMap().value("userPhone")), kDemoPhone);
        QCOMPARE(UserInfoManager::sharedManager().userID(), QString("1"));
        auto fresh = std::dynamic_pointer_cast<MainTabbarController>(m_stepTwo->presentedViewController());
        QVERIFY(fresh);
        // A new shell, not the one the sign-in screen was opened from.
        QVERIFY(fresh != m_shell);
        // The sign-in screen, step one and step two all stay on the stack under the presented
        // shell.
        QCOMPARE(navigation()->viewControllers().size(), size_t(3));
    }

    // An accepted reset stores its "data" (when it has some) before the sign-in; a refused
    // sign-in then leaves the session untold and step 2 open.
    void acceptedResetThenSignIn_data()
    {
        QTest::addColumn<QByteArray>("resetBody");
        QTest::addColumn<QByteArray>("loginBody");
        QTest::addColumn<QString>("storedID");
        QTest::addColumn<bool>("signedIn");
        const QByteArray refused = R"({"status":0,"msg":"登录失败"})";
        // Row traces: no data in the reset and a refused sign-in leave the earlier "99"; reset
        // data with id "5" replaces it even though sign-in fails; a successful sign-in's data
        // stores "6". Status is accepted as a number or as text.
        QTest::newRow("no data, sign-in refused") << QByteArray(R"({"status":1,"msg":"成功"})") << refused << "99" << false;
        QTest::newRow("data, sign-in refused") << QByteArray(R"({"status":"1","data":{"userID":"5"}})") << refused << "5" << false;
        QTest::newRow("no data, signed in")
            << QByteArray(R"({"status":1})") << QByteArray(R"({"status":1,"data":{"userID":"6"}})") << "6" << true;
    }

    void acceptedResetThenSignIn()
    {
        QFETCH(QByteArray, resetBody);
        QFETCH(QByteArray, loginBody);
        QFETCH(QString, storedID);
        QFETCH(bool, signedIn);
        // Canned replies for both paths replace the fixture's own handling.
        replyWith(m_backend->server(), kResetPath, resetBody);
        replyWith(m_backend->server(), kLoginPath, loginBody);
        QVERIFY(openStepOne());
        // What an earlier session left in the defaults.
        platform::UserDefaults::standard().setObject(kEarlierUser, UserInfoManager::kUserMessageKey);
        QVERIFY(goOn(kDemoPhone, "123456"));
        QVERIFY(finish("new123", "new123"));
        // The sign-in request is sent in every row, whatever the reset reply carried.
        QTRY_COMPARE((*m_backend)->requestsTo(kLoginPath).size(), 1);
        waitForReplies();
        // Only a refused sign-in shows an overlay, so only then is it waited for.
        if (!signedIn)
            QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_stepTwo->view()));
        Clock::advance(1);

        QCOMPARE(platform::json::textValue(storedUser().toMap().value("userID")), storedID);
        QCOMPARE(UserInfoManager::sharedManager().isLogin(), signedIn);
        // A shell is presented over step two exactly when the sign-in succeeded.
        QCOMPARE(bool(std::dynamic_pointer_cast<MainTabbarController>(m_stepTwo->presentedViewController())), signedIn);
        if (!signedIn) {
            QCOMPARE(kit::TextOverlay::overlayFor(*m_stepTwo->view())->labelText(), QString("登录失败"));
            QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_stepTwo));
        }
    }

    // A refused reset without a "msg", or with a reply that is no JSON, still tells the
    // user something.
    void refusalWithoutMessage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no msg") << QByteArray(R"({"status":0})");
        QTest::newRow("empty msg") << QByteArray(R"({"status":"0","msg":""})");
        // Each of the three bodies gets the same fallback overlay text.
        QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>");
    }

    void refusalWithoutMessage()
    {
        QFETCH(QByteArray, body);
        halverntest::replyWith(m_backend->server(), kResetPath, body);
        QVERIFY(openStepOne());
        QVERIFY(goOn(kDemoPhone, "123456"));
        QVERIFY(finish("secret1", "secret1"));
        QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_stepTwo->view()));
        expectOverlay(*m_stepTwo->view(), "操作失败，请稍后再试");
        waitForReplies();
        // A refused reset ends the flow: no sign-in is attempted.
        QVERIFY((*m_backend)->requestsTo(kLoginPath).isEmpty());
        QVERIFY(!UserInfoManager::sharedManager().isLogin());
    }

    // Leaving step 2 while its request is out loses nothing: once the replies are in, the user
    // is signed in on a working fresh shell, and the screen is let go.
    void leavingWhileTheRequestIsOut()
    {
        // Holds the reset reply back 300 ms so the back item can be tapped while it is still
        // outstanding.
        backend::Fault slow;
        slow.delayMs = 300;
        (*m_backend)->setFault(kResetPath, slow);
        QVERIFY(openStepOne());
        auto form = m_stepOne->common();
        QVERIFY(type(*form->firstTF(), kDemoPhone));
        QVERIFY(TouchDriver::tap(*form->subBtn()));
        QTRY_VERIFY(!form->subBtn()->isEnabled());
        const QString code = (*m_backend)->lastSmsCode(kDemoPhone);
        QVERIFY(goOn(QString(), code));
        QVERIFY(finish("secret1", "secret1"));
        QTRY_COMPARE((*m_backend)->requestsTo(kResetPath).size(), 1);

        // A weak reference to check later that step two is freed; m_stepTwo is dropped below so
        // the test itself holds no strong one.
        std::weak_ptr<ui::ViewController> stepTwo = m_stepTwo;
        QVERIFY(TouchDriver::tap(*m_stepTwo->navigationItem().leftBarButtonItem()->view()));
        Clock::advance(1);
        m_stepTwo.reset();
        QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_stepOne));
        // The reset reply has not arrived yet, so no sign-in has been sent.
        QVERIFY((*m_backend)->requestsTo(kLoginPath).isEmpty());

        QTRY_COMPARE((*m_backend)->requestsTo(kLoginPath).size(), 1);
        QTRY_VERIFY(UserInfoManager::sharedManager().isLogin());
        QCOMPARE(UserInfoManager::sharedManager().userPhone(), kDemoPhone);
        QVERIFY(backend::PasswordHash::matches((*m_backend)->store().userByPhone(kDemoPhone)->passwordHash, md5Hex("secret1")));
        waitForReplies();
        // Step two is released only once the replies are in.
        QTRY_VERIFY(stepTwo.expired());
        // The fresh shell went over the topmost screen left, the sign-in stack, and works.
        Clock::advance(1);
        QVERIFY(halverntest::freshShellWorks(*m_login, *m_window, m_backend->server()));
    }

private:
    // The shell, the sign-in screen from the third tab, and "忘记密码" on it.
    bool openStepOne()
    {
        // Each call replaces m_shell with a newly shown shell, then reaches the sign-in screen
        // through it.
        m_shell = halverntest::showShell(m_window);
        m_login = halverntest::openSignIn(*m_shell);
        // Any failed step returns false, so the caller's QVERIFY fails at the call.
        if (!m_login)
            return false;
        if (!TouchDriver::tap(*m_login->common()->subBtn()))
            return false;
        Clock::advance(1);
        // Step one is whatever the sign-in stack shows on top once the tap's push has had a
        // second.
        m_stepOne = std::dynamic_pointer_cast<PasswordViewController>(navigation()->topViewController());
        return m_stepOne != nullptr;
    }

    // Every screen here shares the sign-in screen's stack; valid only after openStepOne has set
    // m_login.
    std::shared_ptr<ui::NavigationController> navigation() const { return m_login->navigationController(); }

    // Types what is given into step 1 and taps "下一步"; true when step 2 came up.
    bool goOn(const QString& phone, const QString& code)
    {
        auto form = m_stepOne->common();
        if (!type(*form->firstTF(), phone) || !type(*form->secondTF(), code) || !TouchDriver::tap(*form->confirmBtn()))
            return false;
        // A validation overlay on step one means the tap was refused; goOn then reports false and
        // leaves m_stepTwo untouched.
        if (kit::TextOverlay::overlayFor(*m_stepOne->view()))
            return false;
        Clock::advance(1);
        m_stepTwo = std::dynamic_pointer_cast<PasswordTwoViewController>(navigation()->topViewController());
        return m_stepTwo != nullptr;
    }

    // Types both passwords into step two and taps its confirm button; true only means the typing
    // and the tap went through, not that anything was sent.
    bool finish(const QString& first, const QString& second)
    {
        auto form = m_stepTwo->common();
        return type(*form->firstTF(), first) && type(*form->secondTF(), second) && TouchDriver::tap(*form->confirmBtn());
    }

    static bool type(ui::TextField& field, const QString& text) { return halverntest::typeInto(field, text); }

    // The fixtures are created in init and reset last in cleanup; the screen pointers are filled
    // by openStepOne and goOn.
    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<LoginViewController> m_login;
    std::shared_ptr<PasswordViewController> m_stepOne;
    std::shared_ptr<PasswordTwoViewController> m_stepTwo;
};

QTEST_MAIN(tst_PasswordReset)
#include "tst_password_reset.moc"
