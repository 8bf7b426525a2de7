#include "ScreenDriving.h"
#include "TestSupport.h"

#include "Server.h"
#include "model/UserInfoManager.h"
#include "personal/AboutVC.h"
#include "personal/FeedBackVC.h"
#include "personal/KeFuViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/KeyboardManager.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "util/ColorHex.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using halverntest::tapAlertButton;
using halverntest::waitForReplies;
using platform::Clock;
using ui::TouchDriver;

namespace {

// The key the back end records requests under; the request itself reports its full path with the
// "/appservice" prefix, as sendsAfterConfirmation checks.
const QString kAddPath = QStringLiteral("/suggestion/v1/add");
// In milliseconds, as the QTRY_*_WITH_TIMEOUT macros expect; web page loads get far longer than
// the default wait.
constexpr int kLoadTimeout = 30000;

} // namespace

class tst_FeedbackAbout : public QObject {
    Q_OBJECT
public:
    // The attribute only takes effect if set before the application object exists, which
    // QTEST_MAIN ensures by calling initMain first.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // init runs before every test function and every data row, so no row sees requests,
        // sign-in or platform state left by another.
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        halverntest::resetPlatform();
    }

    void cleanup()
    {
        // Screens go first so that any request they started can finish while the back end still
        // exists; the back end is reset only after waitForReplies.
        m_navigation.reset();
        m_window.reset();
        waitForReplies();
        m_backend.reset();
        m_sandbox.reset();
    }

    void emptyTextIsRefused()
    {
        // The text view's expected height is two fifths of a 667-point screen: 667 * 2 / 5 =
        // 266.8.
        auto feedback = show<FeedBackVC>();
        QCOMPARE(feedback->title(), QString("意见"));
        QCOMPARE(feedback->textView()->placeholder(), QString("请输入您的意见"));
        QCOMPARE(feedback->textView()->frame(), ui::Rect(0, 10, 375, 667 * 2.0 / 5));
        // With empty text the send button raises no confirmation alert, only a text overlay on the
        // screen's own view.
        QVERIFY(tapSend(feedback));
        QVERIFY(ui::AlertView::visibleAlerts().empty());
        auto overlay = kit::TextOverlay::overlayFor(*feedback->view());
        QVERIFY(overlay);
        QCOMPARE(overlay->labelText(), QString("意见为空！"));
        QCOMPARE(overlay->margin(), 10.0);
        QCOMPARE(overlay->yOffset(), -20.0);
        // Waiting first means a request sent late would still show up in the check below.
        waitForReplies();
        QVERIFY((*m_backend)->requestsTo(kAddPath).isEmpty());
    }

    // The text goes unchanged; "userId" only with a signed-in user. A success closes the
    // screen and leaves "提交成功！" over the window for two seconds.
    void sendsAfterConfirmation_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("text");
        QTest::newRow("signed in") << true << "门把手松了&请尽快上门=谢谢";
        QTest::newRow("signed out") << false << "很好用";
        // Spaces are not trimmed: this row is still sent, and its content arrives as three spaces.
        QTest::newRow("only spaces") << true << "   ";
    }

    void sendsAfterConfirmation()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, text);
        if (signedIn)
            halverntest::signIn({{"userID", "1"}, {"userToken", "t1"}, {"userPhone", "13800138000"}});
        auto feedback = show<FeedBackVC>();
        QVERIFY(type(*feedback->textView(), text));

        // "取消" sends nothing and keeps the text.
        auto alert = confirmation(feedback);
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("意见反馈"));
        QCOMPARE(alert->message(), QString("确定提交?"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QString("取消"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QString("确定"));
        QCOMPARE(alert->tag(), FeedBackVC::kConfirmAlertTag);
        // Index 0 is "取消"; the back end must see nothing and the typed text must survive.
        QVERIFY(tapAlertButton(alert, 0));
        waitForReplies();
        QVERIFY((*m_backend)->requestsTo(kAddPath).isEmpty());
        QCOMPARE(feedback->textView()->text(), text);

        // The cancelled alert is gone, so a second tap on send raises a fresh one, and index 1 is
        // "确定".
        QVERIFY(tapAlertButton(confirmation(feedback), 1));
        QTRY_COMPARE((*m_backend)->requestsTo(kAddPath).size(), 1);
        const auto request = (*m_backend)->requestsTo(kAddPath).first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QString("/appservice/suggestion/v1/add"));
        const QUrlQuery form = request.form();
        // Fully decoded so that "&" and "=" in the first row come back as typed and compare equal
        // to the text.
        QCOMPARE(form.queryItemValue("content", QUrl::FullyDecoded), text);
        QCOMPARE(form.hasQueryItem("userId"), signedIn);
        if (signedIn)
            QCOMPARE(form.queryItemValue("userId"), QString("1"));

        QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_window));
        auto overlay = kit::TextOverlay::overlayFor(*m_window);
        QCOMPARE(overlay->labelText(), QString("提交成功！"));
        // One second in the screen has closed but the overlay is still on the window; 1.5 seconds
        // later, 2.5 in all, it has been removed.
        Clock::advance(1);
        QVERIFY(m_navigation->topViewController() != feedback);
        QCOMPARE(overlay->superview(), m_window.get());
        Clock::advance(1.5);
        QVERIFY(!overlay->superview());
    }

    void failureKeepsTheText_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("not found") << 404;
    }

    void failureKeepsTheText()
    {
        QFETCH(int, status);
        backend::Fault fault;
        // Only the HTTP status is set on the fault; the test then checks both rows end the same
        // way.
        fault.httpStatus = status;
        (*m_backend)->setFault(kAddPath, fault);
        auto feedback = show<FeedBackVC>();
        QVERIFY(type(*feedback->textView(), "漏水"));
        platform::LogCapture log;
        QVERIFY(tapAlertButton(confirmation(feedback), 1));
        QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_window));
        QCOMPARE(kit::TextOverlay::overlayFor(*m_window)->labelText(), QString("提交失败！"));
        QVERIFY(log.contains("K"));
        Clock::advance(1);
        // A failed send leaves the screen on top with its text intact so the user can try again.
        QCOMPARE(m_navigation->topViewController(), feedback);
        QCOMPARE(feedback->textView()->text(), QString("漏水"));
    }

    // The automatic toolbar is on only while the feedback screen shows.
    void keyboardToolbarFollowsTheScreen()
    {
        // Starting with the toolbar off shows that switching it on is the screen's doing.
        kit::KeyboardManager::sharedManager().setEnableAutoToolbar(false);
        auto feedback = show<FeedBackVC>();
        QVERIFY(kit::KeyboardManager::sharedManager().enableAutoToolbar());
        // The left bar button closes the screen, and with it the toolbar must be switched off
        // again.
        QVERIFY(TouchDriver::tap(*feedback->navigationItem().leftBarButtonItem()->view()));
        Clock::advance(1);
        QVERIFY(m_navigation->topViewController() != feedback);
        QVERIFY(!kit::KeyboardManager::sharedManager().enableAutoToolbar());
    }

    void aboutGeometry_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("fontSize");
        QTest::newRow("375") << 375.0 << 15.0;
        QTest::newRow("414") << 414.0 << 16.0;
    }

    void aboutGeometry()
    {
        QFETCH(double, width);
        QFETCH(double, fontSize);
        // Resizes the platform screen to the row's width and 736 points high before the screen is
        // built.
        halverntest::resetPlatform(width, 736);
        auto about = show<AboutVC>();
        // Every design value is scaled by width / 375; at 414 wide s is 1.104, so the logo's x is
        // 207 - 86.664 = 120.336.
        const double s = width / 375;
        QCOMPARE(about->title(), QString("关于我们"));
        QVERIFY(!m_navigation->isNavigationBarHidden());

        std::shared_ptr<ui::ImageView> logo;
        std::vector<std::shared_ptr<ui::Label>> labels;
        std::shared_ptr<ui::TextView> description;
        // Subviews are sorted by type; labels keep their subview order, which the indexes below
        // rely on.
        for (const auto& view : about->view()->subviews()) {
            if (auto image = std::dynamic_pointer_cast<ui::ImageView>(view))
                logo = image;
            else if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
                labels.push_back(label);
            else if (auto text = std::dynamic_pointer_cast<ui::TextView>(view))
                description = text;
        }
        QVERIFY(logo && description);
        QCOMPARE(logo->frame(), ui::Rect(width / 2 - s * 78.5, s * 100, s * 157, s * 38.5));
        QCOMPARE(logo->contentMode(), ui::ContentMode::ScaleAspectFit);
        QVERIFY(logo->image());
        QCOMPARE(labels.size(), size_t(3));
        QCOMPARE(labels[0]->text(), QString("版本v1.0"));
        QCOMPARE(labels[0]->frame(), ui::Rect(width / 2 - s * 75, s * 150, s * 150, s * 20));
        QCOMPARE(labels[0]->font().pointSize(), fontSize);
        QCOMPARE(description->frame(), ui::Rect(s * 20, s * 200, width - s * 40, s * 250));
        QVERIFY(!description->isUserInteractionEnabled());
        // Exactly one newline, so the description has two paragraphs and the spacing check crosses
        // a paragraph break.
        QCOMPARE(description->text().count('\n'), 1);
        QCOMPARE(description->font(), ui::Font::systemFontOfSize(13));
        QCOMPARE(description->textColor(), colorWithHexString("999999"));
        QVERIFY(description->attributedText().paragraphStyle);
        QCOMPARE(description->attributedText().paragraphStyle->lineSpacing, 8.0);
        // Every line starts 8 points below the bottom of the line before (the layout rounds a
        // line's height up to a whole point), within a paragraph and from one paragraph to the
        // next alike.
        const QList<QRectF> lines = laidOutLines(*description);
        // More than three lines, so wrapped lines inside a paragraph are measured as well as the
        // break between paragraphs.
        QVERIFY(lines.size() > 3);
        const double pitch = lines[1].top() - lines[0].top();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QCOMPARE(lines[i].top() - lines[i - 1].top(), pitch);
            const double gap = lines[i].top() - lines[i - 1].bottom();
            // The gap is 8 points of line spacing plus up to one point from rounding the line
            // height up, hence the range [8, 9).
            QVERIFY2(gap >= 8 && gap < 9, qPrintable(QString::number(gap)));
        }
        QCOMPARE(labels[1]->frame(), ui::Rect(width / 2 - s * 75, s * 530, s * 150, s * 20));
        QCOMPARE(labels[2]->frame(), ui::Rect(width / 2 - s * 75, s * 550, s * 150, s * 20));
        QVERIFY(!labels[1]->text().isEmpty() && !labels[2]->text().isEmpty());
        // A picture of the 375-wide screen is saved into the sandbox home for a person to look at;
        // the test only checks that saving worked.
        if (width == 375)
            QVERIFY(m_window->renderToImage().save(QDir(m_sandbox->home()).filePath("about-375-alone.png")));
    }

    // The configured page loads; a link loads in the page, going back is handed to the system.
    void customerServicePage()
    {
        auto kefu = show<KeFuViewController>();
        QCOMPARE(kefu->title(), QString("专属客服"));
        QCOMPARE(kefu->webView()->frame(), kefu->view()->bounds());
        const QUrl home(platform::Config::kefuUrl());
        // Waits until the configured address is showing and has finished loading, then checks it
        // is the back end's page.
        QTRY_VERIFY_WITH_TIMEOUT(kefu->webView()->url() == home && !kefu->webView()->isLoading(), kLoadTimeout);
        QCOMPARE(kefu->webView()->url(), (*m_backend)->kefuUrl());

        kefu->webView()->evaluateJavaScript(QStringLiteral("document.querySelector('a').click()"));
        QTRY_VERIFY_WITH_TIMEOUT(kefu->webView()->url() != home && !kefu->webView()->isLoading(), kLoadTimeout);
        const QUrl second = kefu->webView()->url();
        // A clicked link loads inside the web view; nothing is handed to the system.
        QVERIFY(ui::Application::shared().openedURLs().isEmpty());

        platform::LogCapture log;
        // Going back is not performed in the page: the home address goes to the application's
        // opened URLs and the view stays on the second page.
        kefu->webView()->goBack();
        QTRY_COMPARE_WITH_TIMEOUT(ui::Application::shared().openedURLs(), QList<QUrl>{home}, kLoadTimeout);
        QVERIFY(log.contains("url ==== " + home.toString()));
        QCOMPARE(kefu->webView()->url(), second);
    }

private:
    template <typename Screen>
    std::shared_ptr<Screen> show()
    {
        // Builds a fresh stack on m_window, the window the tests later look for overlays on.
        m_navigation = halverntest::showStack(m_window);
        auto screen = ui::makeViewController<Screen>();
        m_navigation->pushViewController(screen, false);
        // Moves the clock on so that anything the push scheduled has run before the test looks at
        // the screen.
        Clock::advance(1);
        return screen;
    }

    // The description's lines as laid out, in the document's coordinates.
    static QList<QRectF> laidOutLines(ui::TextView& view)
    {
        QTextDocument* document = view.textEdit()->document();
        // Asking for the size forces the document to lay out, so each block's layout has its
        // lines.
        document->documentLayout()->documentSize();
        QList<QRectF> lines;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i)
                lines.append(layout->lineAt(i).rect().translated(layout->position()));
        }
        return lines;
    }

    static bool type(ui::TextView& view, const QString& text)
    {
        if (!TouchDriver::tap(view))
            return false;
        // Chinese text arrives as an input method's commit, as a phone keyboard sends it.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(view.textEdit(), &commit);
        // True only if the view ends up holding exactly the committed text.
        return view.text() == text;
    }

    static bool tapSend(const std::shared_ptr<FeedBackVC>& feedback)
    {
        auto item = feedback->navigationItem().rightBarButtonItem();
        // Fails if there is no right button, its title is not "发送", or the tap does not land.
        if (!item || item->title() != QString("发送") || !TouchDriver::tap(*item->view()))
            return false;
        Clock::advance(1);
        return true;
    }

    static std::shared_ptr<ui::AlertView> confirmation(const std::shared_ptr<FeedBackVC>& feedback)
    {
        // Null when the send tap failed; otherwise the single alert the helper finds on screen.
        return tapSend(feedback) ? halverntest::onlyVisibleAlert() : nullptr;
    }

    // Owned per test: created in init and reset in cleanup in the order described there.
    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::NavigationController> m_navigation;
};

QTEST_MAIN(tst_FeedbackAbout)
#include "tst_feedback_about.moc"
