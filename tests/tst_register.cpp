/*
 * Walks the two-step registration flow reached from the sign-in screen, checking what each screen
 * shows, which requests reach the back end and what follows their replies. Each test gets a
 * sandbox, a back end and a reset platform in init. openStepOne shows the shell, opens sign-in and
 * taps its register button; goOn fills step 1 and moves on to step 2; finish fills both password
 * fields and taps the confirm button. Faults set on the back end before the screens open delay or
 * replace the reply for one path. Clock::advance drives the one-minute count-down and each screen
 * transition.
 */
#include "ScreenDriving.h"
#include "TestSupport.h"

#include "PasswordHash.h"
#include "Server.h"
#include "account/CommenView.h"
#include "account/LoginViewController.h"
#include "account/Login_RegView.h"
#include "account/RegisterTwoViewController.h"
#include "account/RegisterViewController.h"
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
using halverntest::storedUser;
using halverntest::waitForReplies;
using platform::Clock;
using ui::TouchDriver;

namespace {

// Request paths, matched against the paths the back end records.
const QString kCodePath = QStringLiteral("/user/v1/sendmessage");
const QString kRegisterPath = QStringLiteral("/user/v1/register");
const QString kLoginPath = QStringLiteral("/user/v1/login");
// A number the back end does not know yet, unlike kDemoPhone, which is already registered.
const QString kNewPhone = QStringLiteral("13900139000");
// Overlay texts the screens show for a malformed number and for passwords that break the rule.
const QString kBadNumberText = QStringLiteral("请输入正确的手机号码！");
const QString kRuleText = QStringLiteral("密码不符合规则!");


} // namespace

class tst_Register : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls this before the application object exists, the only time Qt accepts this
    // attribute.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // Each test and each data row starts with its own sandbox and back end.
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        halverntest::resetPlatform();
    }

    void cleanup()
    {
        // Screens are released before shell and window, and replies are awaited before the clock
        // is moved on.
        m_stepTwo.reset();
        m_stepOne.reset();
        m_login.reset();
        m_shell.reset();
        m_window.reset();
        waitForReplies();
        // A count-down still running holds its button; let it end.
        Clock::advance(61);
        // The back end is dropped only once no image load is still pending.
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    void stepOneScreen()
    {
        QVERIFY(openStepOne());
        QCOMPARE(m_stepOne->title(), QString("注册"));
        auto form = m_stepOne->common();
        // The form is a direct subview of step 1's own view.
        QCOMPARE(form->superview(), m_stepOne->view().get());
        QCOMPARE(form->firstTF()->placeholder(), QString("请输入手机号"));
        QCOMPARE(form->secondTF()->placeholder(), QString("短信验证码"));
        QCOMPARE(form->firstTF()->keyboardType(), ui::KeyboardType::PhonePad);
        QCOMPARE(form->secondTF()->keyboardType(), ui::KeyboardType::Default);
        QVERIFY(!form->firstTF()->isSecureTextEntry());
        QVERIFY(!form->secondTF()->isSecureTextEntry());
        QCOMPARE(form->confirmBtn()->titleForState(ui::ControlState::Normal), QString("下一步"));
        QCOMPARE(form->subBtn()->titleForState(ui::ControlState::Normal), QString("获取验证码"));

        // The back item returns to the sign-in screen.
        QVERIFY(TouchDriver::tap(*m_stepOne->navigationItem().leftBarButtonItem()->view()));
        Clock::advance(1);
        // After the back tap and one clock second, the sign-in screen is on top of the stack
        // again.
        QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_login));
    }

    void badNumberSendsNothing_data()
    {
        QTest::addColumn<QString>("phone");
        // Three malformed numbers: empty, a wrong second digit, and one digit short.
        QTest::newRow("empty") << "";
        QTest::newRow("begins with 12") << "12800138000";
        QTest::newRow("ten digits") << "1390013900";
    }

    void badNumberSendsNothing()
    {
        QFETCH(QString, phone);
        QVERIFY(openStepOne());
        auto form = m_stepOne->common();
        QVERIFY(type(*form->firstTF(), phone));
        QVERIFY(TouchDriver::tap(*form->subBtn()));
        // The overlay is checked at once, with no wait for a reply, since no request should go
        // out.
        expectOverlay(*m_stepOne->view(), kBadNumberText);
        waitForReplies();
        QVERIFY((*m_backend)->requestsTo(kCodePath).isEmpty());
        // No request means no count-down, so the button stays enabled.
        QVERIFY(form->subBtn()->isEnabled());
    }

    // A code request sends the number with type "1"; once answered, the button counts a minute
    // down and cannot be tapped. Two taps before the reply send two requests and still end in one
    // button that comes back enabled.
    void codeRequestCountsDown_data()
    {
        QTest::addColumn<int>("taps");
        QTest::newRow("one tap") << 1;
        QTest::newRow("two taps before the reply") << 2;
    }

    void codeRequestCountsDown()
    {
        QFETCH(int, taps);
        // A 200 ms delay keeps the reply out long enough for a second tap to land before it.
        backend::Fault slow;
        slow.delayMs = 200;
        (*m_backend)->setFault(kCodePath, slow);
        QVERIFY(openStepOne());
        auto form = m_stepOne->common();
        auto button = form->subBtn();
        QVERIFY(type(*form->firstTF(), kNewPhone));
        for (int i = 0; i < taps; ++i) {
            QVERIFY(TouchDriver::tap(*button));
            // The button stays enabled until a reply arrives, so a second tap is accepted and
            // sends again.
            QVERIFY(button->isEnabled());
        }
        // One request per tap, each checked below for method and form fields.
        QTRY_COMPARE((*m_backend)->requestsTo(kCodePath).size(), taps);
        for (const auto& request : (*m_backend)->requestsTo(kCodePath)) {
            const QUrlQuery form = request.form();
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(form.queryItemValue("phone"), kNewPhone);
            QCOMPARE(form.queryItemValue("type"), QString("1"));
            QCOMPARE(form.queryItemValue("version"), QString("1.0"));
        }
        // Disabled only once the reply is in.
        QTRY_VERIFY(!button->isEnabled());
        waitForReplies();
        // The back end keeps the code it sent, so a code was issued for the number.
        QVERIFY(!(*m_backend)->lastSmsCode(kNewPhone).isEmpty());

        QStringList titles;
        // Each pass advances one second; the disabled title read after second n shows 60 - n, so
        // index 0 reads 59, index 29 reads 30 and index 59 reads 0, and the button is enabled
        // again only after the sixtieth second.
        for (int second = 1; second <= 60; ++second) {
            if (second == 30) {
                // A tap halfway through, while the button is disabled, must send no further
                // request.
                QVERIFY(TouchDriver::tap(*button));
                waitForReplies();
                QCOMPARE((*m_backend)->requestsTo(kCodePath).size(), taps);
            }
            Clock::advance(1);
            titles << button->titleForState(ui::ControlState::Disabled);
            QCOMPARE(button->isEnabled(), second == 60);
        }
        QCOMPARE(titles.first(), QString("59秒后重试"));
        QCOMPARE(titles.at(29), QString("30秒后重试"));
        QCOMPARE(titles.last(), QString("0秒后重试"));
        QCOMPARE(button->currentTitle(), QString("获取验证码"));
        // Once the count-down ends, no display link is left on the button.
        QVERIFY(!ui::displayLink(*button));
    }

    void refusedCodeRequest_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QByteArray>("body"); // empty: the back end's own answer
        // An empty body leaves the back end's own answer, which refuses a number that is already
        // registered.
        QTest::newRow("number already registered") << kDemoPhone << QByteArray();
        // A refusal with status as text "0", and a body that is not JSON, both get the same
        // generic overlay.
        QTest::newRow("status text 0") << kNewPhone << QByteArray(R"({"status":"0","msg":"发送太频繁"})");
        QTest::newRow("not JSON") << kNewPhone << QByteArray("<html>502 Bad Gateway</html>");
    }

    void refusedCodeRequest()
    {
        QFETCH(QString, phone);
        QFETCH(QByteArray, body);
        // A fault is set only for rows that give a body.
        if (!body.isEmpty()) {
            backend::Fault fault;
            fault.body = body;
            (*m_backend)->setFault(kCodePath, fault);
        }
        QVERIFY(openStepOne());
        auto form = m_stepOne->common();
        QVERIFY(type(*form->firstTF(), phone));
        QVERIFY(TouchDriver::tap(*form->subBtn()));
        // Waits for the reply's overlay before checking its text.
        QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_stepOne->view()));
        expectOverlay(*m_stepOne->view(), "发送失败，请稍后再试！");
        // A refused request leaves the button enabled, with its first title and no count-down.
        QVERIFY(form->subBtn()->isEnabled());
        QVERIFY(!ui::displayLink(*form->subBtn()));
        QCOMPARE(form->subBtn()->currentTitle(), QString("获取验证码"));
    }

    // "下一步" needs both fields, but neither a valid number nor a requested code.
    void nextSetup_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("movesOn");
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("no code") << kNewPhone << "" << false;
        QTest::newRow("no number") << "" << "123456" << false;
        // Neither field is checked for form or for a matching code; only emptiness stops the step.
        QTest::newRow("any code, none requested") << "12345" << "abc" << true;
    }

    void nextSetup()
    {
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(bool, movesOn);
        QVERIFY(openStepOne());
        QCOMPARE(goOn(phone, code), movesOn);
        if (!movesOn) {
            expectOverlay(*m_stepOne->view(), "请输入手机号和验证码！");
            // The stack still holds just sign-in and step 1.
            QCOMPARE(navigation()->viewControllers().size(), size_t(2));
            return;
        }
        // Step 2 receives exactly what was typed, under the keys phone and vcode.
        QCOMPARE(m_stepTwo->info(), (QVariantMap{{"phone", phone}, {"vcode", code}}));
        QCOMPARE(m_stepTwo->title(), QString("注册"));
        auto form = m_stepTwo->common();
        QCOMPARE(form->firstTF()->placeholder(), QString("请输入密码"));
        QCOMPARE(form->secondTF()->placeholder(), QString("请输入密码"));
        QVERIFY(form->firstTF()->isSecureTextEntry());
        QVERIFY(form->secondTF()->isSecureTextEntry());
        QCOMPARE(form->firstTF()->keyboardType(), ui::KeyboardType::Default);
        QCOMPARE(form->confirmBtn()->titleForState(ui::ControlState::Normal), QString("完成"));
        // Step 2 has no code button.
        QVERIFY(!form->subBtn());
        // Moving on never asked for a code.
        QVERIFY((*m_backend)->requestsTo(kCodePath).isEmpty());

        QVERIFY(TouchDriver::tap(*m_stepTwo->navigationItem().leftBarButtonItem()->view()));
        Clock::advance(1);
        // Step 2's back item returns to step 1.
        QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_stepOne));
    }

    // Equal passwords of six or more code units go out as their MD5 with the number and code;
    // a refusal shows the reply's "msg" and the screen stays.
    void passwordRule_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("sent");
        QTest::newRow("six equal") << "abc123" << "abc123" << true;
        // Symbols count like letters: only length and equality matter.
        QTest::newRow("six symbols") << "!@#&*(" << "!@#&*(" << true;
        QTest::newRow("five equal") << "abc12" << "abc12" << false;
        QTest::newRow("different") << "abc123" << "abc124" << false;
        QTest::newRow("empty") << "" << "" << false;
    }

    void passwordRule()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, sent);
        QVERIFY(openStepOne());
        // The code 000000 was never requested, so the back end refuses the registration.
        QVERIFY(goOn(kNewPhone, "000000"));
        QVERIFY(finish(first, second));
        if (!sent) {
            expectOverlay(*m_stepTwo->view(), kRuleText);
            waitForReplies();
            QVERIFY((*m_backend)->requestsTo(kRegisterPath).isEmpty());
            return;
        }
        // Exactly one registration request, carrying the password as its MD5 hex digest.
        QTRY_COMPARE((*m_backend)->requestsTo(kRegisterPath).size(), 1);
        const auto request = (*m_backend)->requestsTo(kRegisterPath).first();
        QCOMPARE(request.method, QByteArray("POST"));
        const QUrlQuery form = request.form();
        QCOMPARE(form.queryItemValue("phone"), kNewPhone);
        QCOMPARE(form.queryItemValue("vcode"), QString("000000"));
        QCOMPARE(form.queryItemValue("password"), md5Hex(first));
        // Unlike the code request, registration carries no version field.
        QVERIFY(!form.hasQueryItem("version"));

        // No code was ever sent for the number: the back end refuses.
        QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_stepTwo->view()));
        expectOverlay(*m_stepTwo->view(), "验证码错误或已过期");
        waitForReplies();
        // A refused registration sends no sign-in, presents nothing and leaves the user signed
        // out.
        QVERIFY((*m_backend)->requestsTo(kLoginPath).isEmpty());
        QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_stepTwo));
        QVERIFY(!m_stepTwo->presentedViewController());
        QVERIFY(!UserInfoManager::sharedManager().isLogin());
    }

    // The whole way: code, registration, automatic sign-in with the same parameters, the user
    // stored and a fresh tab shell over step 2, which stays on the stack.
    void registersAndSignsIn()
    {
        QVERIFY(openStepOne());
        auto form = m_stepOne->common();
        QVERIFY(type(*form->firstTF(), kNewPhone));
        QVERIFY(TouchDriver::tap(*form->subBtn()));
        QTRY_VERIFY(!form->subBtn()->isEnabled());
        // The code the back end issued, typed into step 1 below.
        const QString code = (*m_backend)->lastSmsCode(kNewPhone);
        QVERIFY(!code.isEmpty());
        // Five seconds here, one in goOn and one after sign-in make seven of the sixty, so the
        // final check reads 53.
        Clock::advance(5);

        QVERIFY(goOn(QString(), code));
        QVERIFY(finish("secret1", "secret1"));
        QTRY_VERIFY(UserInfoManager::sharedManager().isLogin());
        Clock::advance(1);

        const auto requests = (*m_backend)->requests();
        // Each index ends at the last request to its path; registration must come before sign-in.
        int registerAt = -1, loginAt = -1;
        for (int i = 0; i < requests.size(); ++i) {
            if (requests[i].path.endsWith(kRegisterPath))
                registerAt = i;
            if (requests[i].path.endsWith(kLoginPath))
                loginAt = i;
        }
        QVERIFY(registerAt >= 0 && registerAt < loginAt);
        QCOMPARE((*m_backend)->requestsTo(kLoginPath).size(), 1);
        const QUrlQuery sent = requests[registerAt].form();
        const QUrlQuery login = requests[loginAt].form();
        QCOMPARE(sent.queryItemValue("phone"), kNewPhone);
        QCOMPARE(sent.queryItemValue("vcode"), code);
        QCOMPARE(sent.queryItemValue("password"), md5Hex("secret1"));
        // Sign-in repeats the three registration fields word for word and carries nothing else.
        for (const QString key : {"phone", "vcode", "password"})
            QCOMPARE(login.queryItemValue(key), sent.queryItemValue(key));
        QCOMPARE(login.queryItems().size(), 3);

        // The back end stored a hash that matches the MD5 sent, not the plain password.
        QVERIFY(backend::PasswordHash::matches((*m_backend)->store().userByPhone(kNewPhone)->passwordHash, md5Hex("secret1")));
        // The signed-in user was written to storage as well as into the manager.
        QCOMPARE(platform::json::textValue(storedUser().toMap().value("userPhone")), kNewPhone);
        QCOMPARE(UserInfoManager::sharedManager().userPhone(), kNewPhone);

        // A new tab shell is presented from step 2, not the shell the test started with.
        auto fresh = std::dynamic_pointer_cast<MainTabbarController>(m_stepTwo->presentedViewController());
        QVERIFY(fresh);
        QVERIFY(fresh != m_shell);
        // Sign-in, step 1 and step 2 all stay on the stack.
        QCOMPARE(navigation()->viewControllers().size(), size_t(3));
        QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_stepTwo));
        // Step 1's count-down went on meanwhile.
        QCOMPARE(form->subBtn()->titleForState(ui::ControlState::Disabled), QString("53秒后重试"));
    }

    // A registration reply with "status" as text "1" counts; a refused automatic sign-in leaves
    // the user signed out on step 2 and says why.
    void registrationAccepted_data()
    {
        QTest::addColumn<QByteArray>("loginBody"); // empty: the back end's own answer
        QTest::addColumn<bool>("signedIn");
        // A sign-in reply with numeric status 1 and a user, standing in for the back end's answer.
        QTest::newRow("signed in") << QByteArray(R"({"status":1,"data":{"userID":"42","userPhone":"13900139000"}})") << true;
        // An empty body keeps the back end's own sign-in answer, which this row expects to refuse.
        QTest::newRow("sign-in refused") << QByteArray() << false;
    }

    void registrationAccepted()
    {
        QFETCH(QByteArray, loginBody);
        QFETCH(bool, signedIn);
        backend::Fault registered;
        // Registration is accepted with status as the text "1" rather than a number.
        registered.body = R"({"status":"1","msg":"注册成功"})";
        (*m_backend)->setFault(kRegisterPath, registered);
        if (!loginBody.isEmpty()) {
            backend::Fault fault;
            fault.body = loginBody;
            (*m_backend)->setFault(kLoginPath, fault);
        }
        QVERIFY(openStepOne());
        // Code 123456 is never checked, since the registration reply is set above.
        QVERIFY(goOn(kNewPhone, "123456"));
        QVERIFY(finish("secret1", "secret1"));
        QTRY_COMPARE((*m_backend)->requestsTo(kLoginPath).size(), 1);
        waitForReplies();
        if (!signedIn)
            QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_stepTwo->view()));
        Clock::advance(1);

        QCOMPARE(UserInfoManager::sharedManager().isLogin(), signedIn);
        QCOMPARE(storedUser().isValid(), signedIn);
        // A shell is presented only when sign-in succeeded.
        QCOMPARE(bool(std::dynamic_pointer_cast<MainTabbarController>(m_stepTwo->presentedViewController())), signedIn);
        if (signedIn) {
            QCOMPARE(UserInfoManager::sharedManager().userID(), QString("42"));
        } else {
            // The refused sign-in says why, and step 2 stays on top.
            QCOMPARE(kit::TextOverlay::overlayFor(*m_stepTwo->view())->labelText(), QString("账号或密码错误"));
            QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_stepTwo));
        }
    }

    // A refused registration without a "msg", or with a reply that is no JSON, still tells the
    // user something.
    void refusalWithoutMessage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no msg") << QByteArray(R"({"status":0})");
        QTest::newRow("empty msg") << QByteArray(R"({"status":"0","msg":""})");
        QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>");
    }

    void refusalWithoutMessage()
    {
        QFETCH(QByteArray, body);
        // The registration reply is replaced through the server helper with the row's body.
        halverntest::replyWith(m_backend->server(), kRegisterPath, body);
        QVERIFY(openStepOne());
        QVERIFY(goOn(kNewPhone, "123456"));
        QVERIFY(finish("secret1", "secret1"));
        QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_stepTwo->view()));
        // The same fallback text for a missing msg, an empty msg and a body that is not JSON.
        expectOverlay(*m_stepTwo->view(), "操作失败，请稍后再试");
        waitForReplies();
        // A failed registration sends no sign-in.
        QVERIFY((*m_backend)->requestsTo(kLoginPath).isEmpty());
        QVERIFY(!UserInfoManager::sharedManager().isLogin());
    }

    // Leaving step 2 while its request is out loses nothing: once the replies are in, the user
    // is signed in on a working fresh shell, and the screen is let go.
    void leavingWhileTheRequestIsOut()
    {
        backend::Fault slow;
        // A 300 ms delay keeps the registration reply out while the back item is tapped.
        slow.delayMs = 300;
        (*m_backend)->setFault(kRegisterPath, slow);
        QVERIFY(openStepOne());
        auto form = m_stepOne->common();
        QVERIFY(type(*form->firstTF(), kNewPhone));
        QVERIFY(TouchDriver::tap(*form->subBtn()));
        QTRY_VERIFY(!form->subBtn()->isEnabled());
        const QString code = (*m_backend)->lastSmsCode(kNewPhone);
        QVERIFY(goOn(QString(), code));
        QVERIFY(finish("secret1", "secret1"));
        QTRY_COMPARE((*m_backend)->requestsTo(kRegisterPath).size(), 1);

        // A weak reference shows later whether step 2 was freed.
        std::weak_ptr<ui::ViewController> stepTwo = m_stepTwo;
        QVERIFY(TouchDriver::tap(*m_stepTwo->navigationItem().leftBarButtonItem()->view()));
        Clock::advance(1);
        // Drops the test's own reference, so only the app could keep step 2 alive.
        m_stepTwo.reset();
        QCOMPARE(navigation()->topViewController(), std::static_pointer_cast<ui::ViewController>(m_stepOne));
        // The registration reply is not in yet, so no sign-in has gone out.
        QVERIFY((*m_backend)->requestsTo(kLoginPath).isEmpty());

        // The reply still arrives after step 2 was left, and sign-in follows it.
        QTRY_COMPARE((*m_backend)->requestsTo(kLoginPath).size(), 1);
        QTRY_VERIFY(UserInfoManager::sharedManager().isLogin());
        QCOMPARE(UserInfoManager::sharedManager().userPhone(), kNewPhone);
        QVERIFY(backend::PasswordHash::matches((*m_backend)->store().userByPhone(kNewPhone)->passwordHash, md5Hex("secret1")));
        waitForReplies();
        // After all replies step 2 is freed, so no pending request keeps it.
        QTRY_VERIFY(stepTwo.expired());
        // The fresh shell went over the topmost screen left, the sign-in stack, and works.
        Clock::advance(1);
        // The helper checks that the presented shell responds; one clock second lets its
        // presentation finish.
        QVERIFY(halverntest::freshShellWorks(*m_login, *m_window, m_backend->server()));
    }

private:
    // The shell, the sign-in screen from the third tab, and "注册" on it.
    bool openStepOne()
    {
        // Shows the shell in m_window, then opens the sign-in screen from it; either step can
        // fail.
        m_shell = halverntest::showShell(m_window);
        m_login = halverntest::openSignIn(*m_shell);
        if (!m_login)
            return false;
        auto regist = halverntest::registerButton(*m_login);
        if (!regist || !TouchDriver::tap(*regist))
            return false;
        // One clock second lets the push finish before the top of the stack is read.
        Clock::advance(1);
        m_stepOne = std::dynamic_pointer_cast<RegisterViewController>(navigation()->topViewController());
        return m_stepOne != nullptr;
    }

    // Sign-in's navigation stack, onto which both registration steps are pushed.
    std::shared_ptr<ui::NavigationController> navigation() const { return m_login->navigationController(); }

    // Types what is given into step 1 and taps "下一步"; true when step 2 came up.
    bool goOn(const QString& phone, const QString& code)
    {
        auto form = m_stepOne->common();
        // Stops at the first step that fails: typing either field or tapping the button.
        if (!type(*form->firstTF(), phone) || !type(*form->secondTF(), code) || !TouchDriver::tap(*form->confirmBtn()))
            return false;
        // An overlay on step 1 means the screen refused to move on; this is checked before the
        // clock advances.
        if (kit::TextOverlay::overlayFor(*m_stepOne->view()))
            return false;
        Clock::advance(1);
        m_stepTwo = std::dynamic_pointer_cast<RegisterTwoViewController>(navigation()->topViewController());
        return m_stepTwo != nullptr;
    }

    // Only types and taps; the caller waits for any request or overlay.
    bool finish(const QString& first, const QString& second)
    {
        auto form = m_stepTwo->common();
        return type(*form->firstTF(), first) && type(*form->secondTF(), second) && TouchDriver::tap(*form->confirmBtn());
    }

    // True when the text went into the field.
    static bool type(ui::TextField& field, const QString& text) { return halverntest::typeInto(field, text); }

    // cleanup releases these in reverse: screens first, then shell and window, then back end and
    // sandbox.
    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<LoginViewController> m_login;
    std::shared_ptr<RegisterViewController> m_stepOne;
    std::shared_ptr<RegisterTwoViewController> m_stepTwo;
};

QTEST_MAIN(tst_Register)
#include "tst_register.moc"
