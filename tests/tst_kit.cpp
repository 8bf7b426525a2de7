/*
 * Qt Test cases for the UI kit, in two groups. The first covers a text overlay: how it sizes and
 * centres its dark box, how it hides after a delay measured on the test clock, and how it blocks
 * touches while shown. The second covers constraint makers, whose relations the layout pass turns
 * into frames. Each case runs against a fresh sandbox and a white key window made in init and
 * released in cleanup. The main screen bounds are reset on both sides, so a case that changes them
 * cannot leak into the next. Time moves only through Clock::advance, and taps go through
 * TouchDriver.
 */
#include "TestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Constraints.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <QtTest>

using kit::Constraints;
using kit::ConstraintMaker;
using kit::TextOverlay;
using platform::Clock;
using namespace ui;

class tst_Kit : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it creates the application object, which is when Qt
    // requires this attribute to be set.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // The sandbox comes first, so the screen and window made next belong to it.
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        Screen::resetMainBounds();
        // Each case gets its own key window, so subviews added by one case never reach the next.
        m_window = Window::create();
        m_window->setBackgroundColor(Color::white());
        m_window->makeKeyAndVisible();
    }

    void cleanup()
    {
        // Teardown runs in reverse order: pending animations finish while the window still exists,
        // then the window goes, then the sandbox.
        Animator::finishAll();
        m_window.reset();
        Screen::resetMainBounds();
        m_sandbox.reset();
    }

    // --- text overlay ---------------------------------------------------------------------

    void overlayBoxFitsTheTextAroundTheOffsetCentre_data()
    {
        // The margin is the padding between the text and each box edge, and yOffset moves the box
        // off the host's centre.
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("yOffset");
        QTest::addColumn<QString>("details");
        // The first row uses a margin of 20 and no offset. The other two use a margin of 10 and
        // lift the box by 20, once without and once with a details line.
        QTest::newRow("defaults") << 20.0 << 0.0 << QString();
        QTest::newRow("screens' settings") << 10.0 << -20.0 << QString();
        QTest::newRow("with details") << 10.0 << -20.0 << QString("请稍后再试");
    }

    void overlayBoxFitsTheTextAroundTheOffsetCentre()
    {
        QFETCH(double, margin);
        QFETCH(double, yOffset);
        QFETCH(QString, details);
        // The host's 375 by 600 size is the one the centring checks below use.
        auto host = View::create(Rect(0, 0, 375, 600));
        m_window->addSubview(host);

        auto overlay = TextOverlay::showAddedTo(*host, true);
        overlay->setMode(TextOverlay::Mode::Text);
        overlay->setLabelText("网络连接错误!请检查您的网络");
        overlay->setDetailsLabelText(details);
        overlay->setMargin(margin);
        overlay->setYOffset(yOffset);
        // The overlay can be found again from its host, and the host holds exactly one.
        QCOMPARE(TextOverlay::overlayFor(*host), overlay);
        QCOMPARE(TextOverlay::allOverlaysIn(*host).size(), size_t(1));
        // The overlay covers the whole host; only its inner box is sized to the text.
        QCOMPARE(overlay->frame(), host->bounds());
        QCOMPARE(overlay->labelText(), QString("网络连接错误!请检查您的网络"));

        // The label's natural size for unbounded space is what the box wraps.
        const Size text = overlay->label().sizeThatFits({});
        const Rect box = overlay->boxFrame();
        // A details line adds its own height plus 4 points of spacing, and adds nothing when the
        // details text is empty.
        const double detailsHeight = details.isEmpty() ? 0 : overlay->detailsLabel().frame().height() + 4;
        QVERIFY(text.width > 100 && text.height > 10);
        // For example, with text 230 wide, a shorter details line and a margin of 10, the box is
        // 250 wide.
        QCOMPARE(box.width(), std::max(text.width, overlay->detailsLabel().frame().width()) + 2 * margin);
        QCOMPARE(box.height(), text.height + detailsHeight + 2 * margin);
        // The box is centred and rounded to whole points: a 250-wide box in 375 gives round(62.5)
        // = 63, since std::round rounds halves away from zero.
        QCOMPARE(box.x(), std::round((375 - box.width()) / 2));
        QCOMPARE(box.y(), std::round((600 - box.height()) / 2) + yOffset);
        // The label sits exactly one margin below the box's top edge.
        QCOMPARE(overlay->label().frame().y(), margin);
        QCOMPARE(overlay->label().textColor(), Color::white());
        QCOMPARE(overlay->box().backgroundColor(), Color::fromRgb(0, 0, 0, 0.8));
        QCOMPARE(overlay->alpha(), 1.0);
    }

    void overlayHidesAfterItsDelayOnTheClock_data()
    {
        // Both rows check that the hide runs; they differ in whether the overlay then leaves its
        // superview.
        QTest::addColumn<bool>("removeOnHide");
        QTest::newRow("removed") << true;
        QTest::newRow("kept hidden") << false;
    }

    void overlayHidesAfterItsDelayOnTheClock()
    {
        QFETCH(bool, removeOnHide);
        int taps = 0;
        auto button = Button::create();
        button->setFrame(Rect(100, 300, 100, 40));
        // The tap count is captured by reference, so each check below reads how many taps reached
        // the button.
        button->addTarget(this, [&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
        m_window->addSubview(button);

        // The overlay is added to the whole window, so it lies over the button.
        auto overlay = TextOverlay::showAddedTo(*m_window, true);
        overlay->setMode(TextOverlay::Mode::Text);
        overlay->setLabelText("提交成功！");
        overlay->setRemoveFromSuperViewOnHide(removeOnHide);
        // The hide waits 1.5 s on the test clock before it starts its fade.
        overlay->hide(true, 1.5);
        Clock::advance(0.3);
        TouchDriver::tap(*button); // the overlay takes touches while shown
        QCOMPARE(taps, 0);

        // This brings the total to 1.49 s, just under the delay, so the overlay is still attached
        // and fully opaque.
        Clock::advance(1.19);
        QCOMPARE(overlay->superview(), m_window.get());
        QCOMPARE(overlay->alpha(), 1.0);
        Clock::advance(0.02); // the fade starts
        QCOMPARE(overlay->alpha(), 0.0);
        // After the fade's time has passed, the overlay is either gone from the window or kept
        // there, hidden.
        Clock::advance(0.3);
        QCOMPARE(overlay->superview(), removeOnHide ? nullptr : m_window.get());
        QCOMPARE(TextOverlay::overlayFor(*m_window) == nullptr, removeOnHide);
        // Once hidden, even an overlay kept in the window no longer takes the tap.
        TouchDriver::tap(*button);
        QCOMPARE(taps, 1);
        // The hide leaves no timer behind on the main run loop.
        QCOMPARE(platform::RunLoop::main().scheduledTimerCount(), 0);
    }

    void delayedHideOutlivesNothing()
    {
        // The view goes while a screen still holds its overlay: the hide comes and harms nothing.
        auto host = View::create(Rect(0, 0, 200, 200));
        m_window->addSubview(host);
        // The case keeps its own shared pointer, so the overlay outlives its host.
        auto kept = TextOverlay::showAddedTo(*host, false);
        kept->setRemoveFromSuperViewOnHide(true);
        kept->hide(true, 2);
        host->removeFromSuperview();
        host.reset();
        // Detaching and dropping the host also detaches the overlay.
        QCOMPARE(kept->superview(), nullptr);
        Clock::advance(2.5);
        // The pending hide still runs on the detached overlay and fades it out.
        QCOMPARE(kept->alpha(), 0.0);

        // An overlay that goes with its view takes its pending hide with it.
        auto other = View::create(Rect(0, 0, 200, 200));
        // This host is never added to the window, and the returned pointer is dropped, so only the
        // view holds the overlay and its scheduled hide.
        TextOverlay::showAddedTo(*other, false)->hide(true, 2);
        QCOMPARE(platform::RunLoop::main().scheduledTimerCount(), 1);
        // Releasing the view releases the overlay, and its hide timer goes with it.
        other.reset();
        QCOMPARE(platform::RunLoop::main().scheduledTimerCount(), 0);
        // Moving past the 2 s deadline shows that nothing fires for the released overlay.
        Clock::advance(3);
    }

    void overlayDrawsWhiteTextOnADarkBox()
    {
        auto overlay = TextOverlay::showAddedTo(*m_window, false);
        overlay->setMode(TextOverlay::Mode::Text);
        overlay->setLabelText("网络连接错误!请检查您的网络");
        overlay->setMargin(10);
        overlay->setYOffset(-20);
        const Rect box = overlay->boxFrame();
        // The window is rendered to RGB32, so each pixel reads as plain red, green and blue with
        // no alpha.
        const QImage image = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);

        // Three pixels left of the box is the window's white background.
        QCOMPARE(QColor(image.pixel(int(box.x()) - 3, int(box.midY()))), QColor(Qt::white));
        // Four pixels inside the left edge, the 80% black box over white gives a gray value well
        // under 70.
        QVERIFY(qGray(image.pixel(int(box.x()) + 4, int(box.midY()))) < 70); // 80% black on white
        int white = 0;
        // The scan skips 10 points on each side, so only the text area is counted; more than 100
        // light pixels there means white text was drawn.
        for (int y = int(box.y()) + 10; y < int(box.maxY()) - 10; ++y)
            for (int x = int(box.x()) + 10; x < int(box.maxX()) - 10; ++x)
                white += qGray(image.pixel(x, y)) > 200;
        QVERIFY(white > 100);
    }

    // --- layout constraints ---------------------------------------------------------------

    void shareSheetRelations_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("320") << 320.0;
        QTest::newRow("375") << 375.0;
    }

    void shareSheetRelations()
    {
        QFETCH(double, width);
        Screen::setMainBounds({width, 568});
        // Both rows keep the chat column one fifth across: 64 at width 320, 75 at width 375.
        const double fifth = width / 5;
        auto container = View::create(Rect(0, 0, width, 568));
        m_window->addSubview(container);
        auto title = Label::create();
        auto chat = Button::create();
        auto chatLabel = Label::create();
        auto timeline = Button::create();
        auto timelineLabel = Label::create();
        auto cancel = Button::create();
        // All six views share the container as superview before any relation names another of
        // them.
        for (const auto& v : std::vector<std::shared_ptr<View>>{title, chat, chatLabel, timeline, timelineLabel, cancel})
            container->addSubview(v);

        // Made last-to-first, so a view's relations name siblings not yet placed.
        Constraints::makeConstraints(*cancel, [&](ConstraintMaker& make) {
            // For cancel: title bottom 220, chat top 260 and bottom 345, timeline label top 363
            // and bottom 393, so cancel's top is 393 + 75 = 468.
            make.width().equalTo(140);
            make.height().equalTo(40);
            make.centerX().equalTo(*container);
            make.top().equalTo(kit::bottomOf(*timelineLabel)).offset(75);
        });
        Constraints::makeConstraints(*timelineLabel, [&](ConstraintMaker& make) {
            make.width().equalTo(100);
            make.height().equalTo(30);
            make.left().equalTo(kit::rightOf(*chat)).offset(60);
            make.top().equalTo(kit::bottomOf(*timeline)).offset(18);
        });
        Constraints::makeConstraints(*timeline, [&](ConstraintMaker& make) {
            make.width().equalTo(85);
            make.height().equalTo(85);
            // The timeline's left edge is chat's right edge (fifth + 85) plus 60, which is fifth +
            // 145.
            make.left().equalTo(kit::rightOf(*chat)).offset(60);
            make.top().equalTo(kit::bottomOf(*title)).offset(40);
        });
        Constraints::makeConstraints(*chatLabel, [&](ConstraintMaker& make) {
            make.width().equalTo(100);
            make.height().equalTo(30);
            make.left().equalTo(*container).offset(fifth);
            make.top().equalTo(kit::bottomOf(*chat)).offset(18);
        });
        Constraints::makeConstraints(*chat, [&](ConstraintMaker& make) {
            make.width().equalTo(85);
            make.height().equalTo(85);
            make.left().equalTo(*container).offset(fifth);
            make.top().equalTo(kit::bottomOf(*title)).offset(40);
        });
        Constraints::makeConstraints(*title, [&](ConstraintMaker& make) {
            make.width().equalTo(120);
            make.height().equalTo(30);
            make.centerX().equalTo(*container);
            make.top().equalTo(*container).offset(190);
        });

        // Solved by the next layout pass, with no call of our own.
        QTRY_COMPARE(cancel->frame(), Rect((width - 140) / 2, 468, 140, 40));
        // The title is centred: (320 - 120) / 2 = 100 at width 320.
        QCOMPARE(title->frame(), Rect((width - 120) / 2, 190, 120, 30));
        QCOMPARE(chat->frame(), Rect(fifth, 260, 85, 85));
        QCOMPARE(chatLabel->frame(), Rect(fifth, 363, 100, 30));
        QCOMPARE(timeline->frame(), Rect(fifth + 145, 260, 85, 85));
        QCOMPARE(timelineLabel->frame(), Rect(fifth + 145, 363, 100, 30));
        // At 320 the timeline ends at 64 + 145 + 85 = 294, which fits inside the container.
        if (width == 320)
            QCOMPARE(timeline->frame().maxX(), 294.0);
    }

    void edgeInsetsFollowTheSuperview()
    {
        // The header's right button: top 33, 10 inside the right edge, 20 by 35.
        auto header = View::create(Rect(0, 0, 375, 64));
        m_window->addSubview(header);
        auto right = Button::create();
        header->addSubview(right);
        Constraints::makeConstraints(*right, [&](ConstraintMaker& make) {
            make.top().equalTo(*header).offset(33);
            // An inset counts inward from the right edge: 375 - 10 - 20 = 345.
            make.right().equalTo(*header).inset(10);
            make.height().equalTo(35);
            make.width().equalTo(20);
        });
        header->layoutIfNeeded();
        QCOMPARE(right->frame(), Rect(345, 33, 20, 35));

        // A fractional width is kept as it is: 320.5 - 10 - 20 = 290.5.
        header->setFrame(Rect(0, 0, 320.5, 64));
        header->layoutIfNeeded();
        QCOMPARE(right->frame(), Rect(290.5, 33, 20, 35));

        // Remake replaces, update swaps one attribute, make adds.
        Constraints::remakeConstraints(*right, [&](ConstraintMaker& make) {
            // The left edge is pinned to the constant 12.25, with no view to relate to.
            make.left().equalTo(0).offset(12.25);
            make.centerY().equalTo(*header);
            make.width().equalTo(20);
            make.height().equalTo(10);
        });
        header->layoutIfNeeded();
        // Centred on the 64-point header, a height of 10 gives y = 32 - 5 = 27.
        QCOMPARE(right->frame(), Rect(12.25, 27, 20, 10));
        Constraints::updateConstraints(*right, [&](ConstraintMaker& make) { make.width().equalTo(41.813); });
        Constraints::makeConstraints(*right, [&](ConstraintMaker& make) { make.bottom().equalTo(*header).inset(4); });
        header->layoutIfNeeded();
        // Only the width changed, and the bottom relation added last sets y: 64 - 4 - 10 = 50.
        QCOMPARE(right->frame(), Rect(12.25, 50, 41.813, 10));
        // The five relations are left, centerY, width, height and the added bottom; the update
        // replaced width rather than adding a second one.
        QCOMPARE(Constraints::constraintsOf(*right).size(), size_t(5));
    }

    void edgesAndCentresGiveTheSize()
    {
        // Two edges, or an edge and the centre, make the length; nothing at all keeps the frame.
        auto box = View::create(Rect(0, 0, 300, 200));
        // This view starts with no frame, so its size comes only from its four edges.
        auto stretched = View::create();
        auto centred = View::create();
        auto untouched = View::create(Rect(7, 8, 9, 10));
        box->addSubview(stretched);
        box->addSubview(centred);
        box->addSubview(untouched);
        Constraints::makeConstraints(*stretched, [&](ConstraintMaker& make) {
            // Left at 10 and right at 300 - 10 give a width of 280.
            make.left().equalTo(*box).offset(10);
            make.right().equalTo(*box).offset(-10);
            make.top().equalTo(kit::bottomOf(*centred));
            make.bottom().equalTo(*box);
        });
        Constraints::makeConstraints(*centred, [&](ConstraintMaker& make) {
            // With the centre at 150 and the left edge at 50, the width is 2 × (150 - 50) = 200.
            make.centerX().equalTo(*box);
            make.left().equalTo(50);
            // The box's centre y of 100, moved up by 50, gives a centre of 50, so a height of 20
            // starts at 40.
            make.centerY().equalTo(kit::centerYOf(*box)).offset(-50);
            make.height().equalTo(20);
        });
        // An empty maker leaves the frame 7, 8, 9, 10 as it was.
        Constraints::makeConstraints(*untouched, [](ConstraintMaker&) {});
        box->layoutIfNeeded();
        QCOMPARE(centred->frame(), Rect(50, 40, 200, 20));
        QCOMPARE(stretched->frame(), Rect(10, 60, 280, 140));
        QCOMPARE(untouched->frame(), Rect(7, 8, 9, 10));
    }

private:
    // Made fresh in init and released last in cleanup.
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    // The key window that each case adds its views to.
    std::shared_ptr<Window> m_window;
};

QTEST_MAIN(tst_Kit)
#include "tst_kit.moc"
