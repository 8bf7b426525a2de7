/*
 * Checks the share sheet view on its own and over an article page: its layout at several screen
 * sizes, the stacking and text of its controls, which taps reach the callback blocks, and how it
 * dims what lies beneath. init builds a fresh sandbox and platform for each test, and most tests
 * build their window through showSheet. cleanup drops the window, runs pending animations to their
 * end and removes the sandbox. A full-screen button placed under the sheet counts any touch that
 * passes through it.
 */
#include "TestSupport.h"

#include "Server.h"
#include "content/DetialContentViewController.h"
#include "content/ShareWebView.h"
#include "model/MainvcModel.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <QDir>
#include <QtTest>

#include <optional>

using namespace ui;

namespace ui {
// Lets QCOMPARE print a Rect when a comparison fails. QTest::toString returns a newly allocated
// string, which QTest frees after printing it.
char* toString(const Rect& r)
{
    return QTest::toString(QStringLiteral("Rect(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
}
} // namespace ui

namespace {

// Converts a view's bounds with a null target view. The taps below pass these rects to the window,
// so they serve as window points.
Rect onScreen(const View& view) { return view.convertRectToView(view.bounds(), nullptr); }

} // namespace

class tst_ShareSheet : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it builds the application object, and Qt needs this
    // attribute set before that object exists.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // Makes a new sandbox for each test. emplace destroys any earlier sandbox first.
        m_sandbox.emplace();
        halverntest::resetPlatform();
    }
    void cleanup()
    {
        // The window goes first, so its views are released before pending animations are finished
        // and before the sandbox is removed.
        m_window.reset();
        Animator::finishAll();
        m_sandbox.reset();
    }

    void layoutAtTheScreenWidth_data();
    void layoutAtTheScreenWidth();
    void tapsReportThroughTheBlocks_data();
    void tapsReportThroughTheBlocks();
    void buttonsWithoutBlocksDoNothing();
    void articlePageUnderTheSheet();

private:
    // A window of the screen's size with a button under the whole sheet, and the sheet over it
    // as the screens lay it: at the window's origin, the screen's size.
    std::shared_ptr<ShareWebView> showSheet()
    {
        m_window = Window::create();
        m_window->makeKeyAndVisible();
        // The button covers the whole screen and lies under the sheet, so any touch the sheet lets
        // through increments m_beneathTaps. Every test expects that count to stay at 0.
        m_beneath = Button::create();
        m_beneath->setFrame(Screen::main().bounds());
        m_beneath->addTarget(this, [this](Control&) { ++m_beneathTaps; }, ControlEvent::TouchUpInside);
        m_window->addSubview(m_beneath);
        auto sheet = ShareWebView::create();
        // The sheet is added after the button, so it is in front and receives touches first.
        m_window->addSubview(sheet);
        sheet->setFrame(Screen::main().bounds());
        // Resolves layout now, so frames read right after showSheet returns are final.
        m_window->layoutIfNeeded();
        return sheet;
    }

    std::optional<halverntest::AppSandbox> m_sandbox;
    std::shared_ptr<Window> m_window;
    std::shared_ptr<Button> m_beneath;
    int m_beneathTaps = 0;
};

void tst_ShareSheet::layoutAtTheScreenWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("320 x 568") << 320.0 << 568.0;
    QTest::newRow("375 x 667") << 375.0 << 667.0;
    // The cancel button ends below the bottom of the screen.
    QTest::newRow("320 x 480") << 320.0 << 480.0;
}

void tst_ShareSheet::layoutAtTheScreenWidth()
{
    QFETCH(double, width);
    QFETCH(double, height);
    halverntest::resetPlatform(width, height);

    auto made = ShareWebView::create();
    // Before any frame is set, the sheet's own frame is empty, yet its single container already
    // has the screen's size. So the container is sized from the screen, not from the sheet's
    // frame.
    QCOMPARE(made->frame(), Rect());
    QCOMPARE(made->subviews().size(), size_t(1));
    const auto container = made->subviews().front();
    QCOMPARE(container->frame(), Rect(0, 0, width, height));
    const auto backdrop = container->subviews().front();
    QCOMPARE(backdrop->frame(), Rect(0, 0, width, height));
    // Black at 0.6 alpha means a white pixel beneath keeps 40% of its brightness, which
    // articlePageUnderTheSheet measures.
    QCOMPARE(backdrop->backgroundColor(), Color::black());
    QCOMPARE(backdrop->alpha(), 0.6);

    const auto sheet = showSheet();
    // front holds the container's children in drawing order, with index 0 at the back.
    const auto& front = sheet->subviews().front()->subviews();
    // Back to front; the controls are the backdrop's siblings, so they are not dimmed.
    const std::vector<View*> order = {front[0].get(), sheet->Titlelable().get(), sheet->FriendsBut().get(),
                                      sheet->FriendLable().get(), sheet->FriendScircleBut().get(),
                                      sheet->FriendScircleLable().get(), sheet->CancleBut().get()};
    QCOMPARE(front.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        QCOMPARE(front[i].get(), order[i]);

    // The first button starts at a fifth of the width and the second 145 points further right. At
    // 375 they start at 75 and 220, so the second ends at 220 + 85 = 305. At 320 they start at 64
    // and 209, and the second ends at 294.
    const double fifth = width / 5;
    // The title is centred: at 320 wide it starts at (320 - 120) / 2 = 100.
    QCOMPARE(onScreen(*sheet->Titlelable()), Rect((width - 120) / 2, 190, 120, 30));
    QCOMPARE(onScreen(*sheet->FriendsBut()), Rect(fifth, 260, 85, 85));
    QCOMPARE(onScreen(*sheet->FriendLable()), Rect(fifth, 363, 100, 30));
    QCOMPARE(onScreen(*sheet->FriendScircleBut()), Rect(fifth + 145, 260, 85, 85));
    QCOMPARE(onScreen(*sheet->FriendScircleLable()), Rect(fifth + 145, 363, 100, 30));
    // The cancel button spans 468 + 40 = 508, which runs past a 480-high screen, as the data row
    // notes.
    QCOMPARE(onScreen(*sheet->CancleBut()), Rect((width - 140) / 2, 468, 140, 40));
    if (width == 375) {
        QCOMPARE(onScreen(*sheet->FriendsBut()).x(), 75.0);
        QCOMPARE(onScreen(*sheet->FriendScircleBut()).maxX(), 305.0);
    } else {
        QCOMPARE(onScreen(*sheet->FriendScircleBut()).maxX(), 294.0);
    }

    QCOMPARE(sheet->Titlelable()->text(), QStringLiteral("分享到"));
    QCOMPARE(sheet->FriendLable()->text(), QStringLiteral("微信好友"));
    QCOMPARE(sheet->FriendScircleLable()->text(), QStringLiteral("微信朋友圈"));
    QCOMPARE(sheet->CancleBut()->titleForState(ControlState::Normal), QStringLiteral("取消"));
    // These are the tags the friend block receives: 101 for the first share button and 102 for the
    // second.
    QCOMPARE(sheet->FriendsBut()->tag(), 101L);
    QCOMPARE(sheet->FriendScircleBut()->tag(), 102L);
}

void tst_ShareSheet::tapsReportThroughTheBlocks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("微信好友") << "chat" << QStringList{"friend YES 101"};
    QTest::newRow("微信朋友圈") << "timeline" << QStringList{"friend YES 102"};
    QTest::newRow("取消") << "cancel" << QStringList{"cancel YES"};
    QTest::newRow("backdrop") << "backdrop" << QStringList();
    QTest::newRow("title") << "title" << QStringList();
    QTest::newRow("chat label") << "chatLabel" << QStringList();
    QTest::newRow("timeline label") << "timelineLabel" << QStringList();
    QTest::newRow("beside the cancel button") << "besideCancel" << QStringList();
}

void tst_ShareSheet::tapsReportThroughTheBlocks()
{
    QFETCH(QString, target);
    QFETCH(QStringList, heard);
    const auto sheet = showSheet();
    QStringList calls;
    // Each block appends a line to calls. The data rows expect the second share button to report
    // through this ShareFriend block with tag 102, and no row expects the text of the
    // ShareFriendScircle block.
    sheet->ShareFriend([&calls](bool yes, long tag) { calls << QStringLiteral("friend %1 %2").arg(yes ? "YES" : "NO").arg(tag); });
    sheet->ShareFriendScircle([&calls](bool, long) { calls << QStringLiteral("timeline block"); });
    sheet->cancleShare([&calls](bool yes) { calls << QStringLiteral("cancel %1").arg(yes ? "YES" : "NO"); });

    const std::map<QString, View*> views = {{"chat", sheet->FriendsBut().get()},
                                            {"timeline", sheet->FriendScircleBut().get()},
                                            {"cancel", sheet->CancleBut().get()},
                                            {"title", sheet->Titlelable().get()},
                                            {"chatLabel", sheet->FriendLable().get()},
                                            {"timelineLabel", sheet->FriendScircleLable().get()}};
    // The point (20, 100) lies on the backdrop above the title, which starts at y 190. The
    // besideCancel point is 20 points left of the cancel button, at its vertical middle: 468 + 40
    // / 2 = 488.
    if (target == "backdrop")
        TouchDriver::tapAt(*m_window, {20, 100});
    else if (target == "besideCancel")
        TouchDriver::tapAt(*m_window, {onScreen(*sheet->CancleBut()).x() - 20, 488});
    else
        TouchDriver::tapAt(*m_window, onScreen(*views.at(target)).center());

    QCOMPARE(calls, heard);
    // The sheet never takes itself away, and the screen beneath gets no touch.
    QCOMPARE(sheet->superview(), m_window.get());
    QCOMPARE(m_beneathTaps, 0);
}

void tst_ShareSheet::buttonsWithoutBlocksDoNothing()
{
    const auto sheet = showSheet();
    // No blocks are set. Each tap must still be taken by its button without removing the sheet and
    // without passing through to the button beneath.
    for (const auto& button : {sheet->FriendsBut(), sheet->FriendScircleBut(), sheet->CancleBut()})
        QVERIFY(TouchDriver::tap(*button));
    QCOMPARE(sheet->superview(), m_window.get());
    QCOMPARE(m_beneathTaps, 0);
}

void tst_ShareSheet::articlePageUnderTheSheet()
{
    // Serves the article page and its store. The page is loaded from backend->baseUrl().
    halverntest::BackendFixture backend;
    backend::Store& store = backend->store();
    auto model = std::make_shared<MainvcModel>();
    model->setTargUrl(backend->baseUrl() + "pages/article/1.html");
    model->setArcticleTitle(store.article(1)->title);
    auto page = ui::makeViewController<DetialContentViewController>();
    page->setContentModel(model);

    m_window = Window::create();
    m_window->setTintColor(Color::fromRgb(0.89, 0.22, 0.24));
    m_window->setBackgroundColor(Color::white());
    auto navigation = NavigationController::create(ui::makeViewController<ui::ViewController>());
    m_window->setRootViewController(navigation);
    m_window->makeKeyAndVisible();
    navigation->pushViewController(page, true);
    // Moves the platform clock on so the animated push has completed before the page is rendered.
    platform::Clock::advance(1);

    // The page has painted once its area is mostly white with dark text in it.
    const auto painted = [](const QImage& image) {
        // Samples every third pixel from row 80 down and counts those darker than grey 100. More
        // than 50 dark pixels counts as painted text.
        int dark = 0;
        for (int y = 80; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                dark += qGray(image.pixel(x, y)) < 100;
        return dark > 50;
    };
    QImage image;
    // Both waits allow up to 20000 ms because loading goes through the backend and the web view.
    // image keeps the last rendering for the pixel checks that follow.
    QTRY_VERIFY_WITH_TIMEOUT((image = m_window->renderToImage(), painted(image)), 20000);
    // The expected title is the article's pageTitle when it has one, else its plain title.
    QTRY_COMPARE_WITH_TIMEOUT(page->navigationItem().title(), store.article(1)->pageTitle.value_or(store.article(1)->title),
                              20000);
    // A point on the page that is white before the sheet appears. This 255 is the base for the 102
    // check below.
    QCOMPARE(qGray(image.pixel(5, 640)), 255);
    // Saved so the same point can be compared once it is dimmed.
    const int barGray = qGray(image.pixel(200, 10));

    // Tapping the right bar item is expected to show the sheet, which page->shareSheet() then
    // returns.
    QVERIFY(TouchDriver::tap(*navigation->navigationBar()->rightItemView()));
    const auto sheet = page->shareSheet();
    image = m_window->renderToImage();
    // Writes the rendering to the temp folder so it can be looked at after the run.
    image.save(QDir::temp().filePath("tst_share_sheet-article.png"));

    // The page and the navigation bar are dimmed to 40% behind the sheet; the controls are
    // drawn at full strength.
    QVERIFY(qAbs(qGray(image.pixel(5, 640)) - 102) <= 3);
    QVERIFY(qAbs(qGray(image.pixel(200, 10)) - barGray * 0.4) <= 3);
    const Rect title = onScreen(*sheet->Titlelable());
    int white = 0;
    // Counts near-white pixels (grey above 230) inside the title's screen rect. More than 20 shows
    // the title text is drawn above the backdrop at full strength.
    for (int y = int(title.y()); y < int(title.maxY()); ++y)
        for (int x = int(title.x()); x < int(title.maxX()); ++x)
            white += qGray(image.pixel(x, y)) > 230;
    QVERIFY2(white > 20, "the title is drawn in white");
}

QTEST_MAIN(tst_ShareSheet)
#include "tst_share_sheet.moc"
