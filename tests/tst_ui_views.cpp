/*
 * A Qt Test suite for the ui layer: view geometry and hierarchy, hit testing and touch delivery,
 * buttons and labels, layout and frame flushing, animation and clock-driven timers, the
 * application lifecycle and URL opening. init builds a fresh sandbox and a white key window before
 * every test, and cleanup undoes the global settings tests change. Those are the scheme lookup,
 * running animations, the run-loop mode and the device system version. Time-based tests move time
 * with Clock::advance, while frame tests wait for real paints with the QTRY macros. Touches are
 * synthesized through TouchDriver. The small classes in the anonymous namespace record touch
 * phases, paints, draws, delegate calls and presses, so tests can assert on their order and
 * counts.
 */
#include "DesktopUrlRecorder.h"
#include "TestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FrameFlush.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCountDown.h"
#include "platform/ui/DataDescription.h"
#include "platform/ui/DesktopUrls.h"
#include "platform/ui/Device.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/ViewFrameAccessors.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QtTest>

#include <cmath>
#include <optional>

namespace ui {
// Readable failures.
char* toString(const Rect& r)
{
    // QTest finds these overloads by argument-dependent lookup, since they sit in namespace ui
    // beside Rect and Point. QCOMPARE then prints the four fields instead of raw bytes when a
    // comparison fails.
    return QTest::toString(QStringLiteral("Rect(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
}
char* toString(const Point& p) { return QTest::toString(QStringLiteral("Point(%1, %2)").arg(p.x).arg(p.y)); }
} // namespace ui

using namespace ui;
using platform::Clock;
using platform::RunLoop;
using platform::RunLoopMode;

namespace {

// Records the touches that reach it.
class TouchRecorder : public View {
public:
    using View::View;
    // Holds the callbacks in arrival order, so tests can compare whole sequences such as began
    // then ended, or began then cancelled when a gesture takes the touch.
    QStringList phases;
    // None of these overrides calls View's version, so whatever View itself does with the touches
    // is skipped for this view.
    void touchesBegan(const std::vector<Touch>&) override { phases << "began"; }
    void touchesMoved(const std::vector<Touch>&) override { phases << "moved"; }
    void touchesEnded(const std::vector<Touch>&) override { phases << "ended"; }
    void touchesCancelled(const std::vector<Touch>&) override { phases << "cancelled"; }
};

// Counts how often it has been drawn, and runs a block while it is drawn.
class PaintCounter : public View {
public:
    using View::View;
    // Grows by one on each draw call. Frame tests read it before and after a flush to tell whether
    // the view was drawn in that frame.
    int paints = 0;
    // An optional hook run inside draw. It lets a test act while a frame is being drawn, for
    // example to queue a FrameFlush callback from within the drawing.
    std::function<void()> onDraw;
    // View::draw is not called, so the view paints nothing of its own; it only counts and runs the
    // hook.
    void draw(QPainter&, const Rect&) override
    {
        ++paints;
        if (onDraw)
            onDraw();
    }
};

// Its layout gives another view (not one of its subviews) the size it is told.
class Resizer : public View {
public:
    // Takes shared ownership of the other view, which therefore lives at least as long as the
    // Resizer.
    explicit Resizer(std::shared_ptr<View> other)
        : m_other(std::move(other))
    {
    }
    // Only stores the size and marks this view for layout; the other view changes on the next
    // layout pass. For example, a button at (20, 20, 60, 60) resized to {100, 100} becomes (20,
    // 20, 100, 100), so its centre moves from (50, 50) to (70, 70).
    void resizeOtherTo(Size size)
    {
        m_size = size;
        setNeedsLayout();
    }
    // Runs the base layout first. With no size stored yet it stops there, so a layout pass before
    // resizeOtherTo leaves the other view as it is. Afterwards it keeps the other view's origin
    // and replaces only its width and height.
    void layoutSubviews() override
    {
        View::layoutSubviews();
        if (!m_size)
            return;
        const Rect frame = m_other->frame();
        m_other->setFrame(Rect(frame.x(), frame.y(), m_size->width, m_size->height));
    }

private:
    // Not a subview, so this view's own layout does not place it.
    std::shared_ptr<View> m_other;
    // Empty until resizeOtherTo is called; the empty state tells layoutSubviews to do nothing.
    std::optional<Size> m_size;
};

// Counts its draws but still draws the picture through ImageView::draw, so a test can check
// rendered pixels and draw counts together.
class DrawCountingImageView : public ImageView {
public:
    int draws = 0;
    void draw(QPainter& painter, const Rect& rect) override
    {
        ++draws;
        ImageView::draw(painter, rect);
    }
};

// Stands in for a view controller at the end of a view's responder chain.
class ControllerStandIn : public Responder {
public:
    // Only began and ended are overridden; moved and cancelled touches go to Responder's own
    // handlers and are not recorded.
    QStringList phases;
    void touchesBegan(const std::vector<Touch>&) override { phases << "began"; }
    void touchesEnded(const std::vector<Touch>&) override { phases << "ended"; }
};

// A tab-bar-like button that never takes the highlighted look.
class NeverHighlightingButton : public Button {
public:
    // The highlight state is never stored, so isHighlighted stays false during a press.
    // currentImage therefore keeps resolving from the selected state instead of a highlighted one.
    void setHighlighted(bool) override {}
};

class EditingView : public View {
public:
    // Returning true is what lets becomeFirstResponder succeed for this view in the endEditing
    // check.
    bool canBecomeFirstResponder() const override { return true; }
};

class RecordingDelegate : public ApplicationDelegate {
public:
    // Each delegate callback appends one word, so a test can compare the exact sequence of
    // lifecycle calls.
    QStringList calls;
    // Records the launch and reports success to the application.
    bool didFinishLaunchingWithOptions(Application&, const QVariantMap&) override
    {
        calls << "launch";
        return true;
    }
    void applicationWillResignActive(Application&) override { calls << "resign"; }
    void applicationDidEnterBackground(Application&) override { calls << "background"; }
    void applicationWillEnterForeground(Application&) override { calls << "foreground"; }
    void applicationDidBecomeActive(Application&) override { calls << "active"; }
    void applicationWillTerminate(Application&) override { calls << "terminate"; }
    // The token is recorded through dataDescription. The bytes 0a1b2c3d4e5f are expected to read
    // "token <0a1b2c3d 4e5f>": hex in groups of four bytes, inside angle brackets.
    void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const QByteArray& token) override
    {
        calls << "token " + dataDescription(token);
    }
};

class PressRecorder : public QWidget {
public:
    int presses = 0;
    // Accepting the event tells Qt not to pass the press on to the parent widget, so each press
    // counts once here.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// Counts the paint events of the widget it filters.
class PaintEventCounter : public QObject {
public:
    int paints = 0;
    // The bool comparison adds 1 only for Paint events. Returning false lets the widget still
    // receive every event, so the filter only observes.
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Builds a width × height image filled with one colour, in premultiplied ARGB, and wraps it as a
// shared Image so several views can use it.
ImagePtr solidImage(const QColor& color, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return std::make_shared<Image>(image);
}

// Converts the QPointF values in the data tables into ui Points for TouchDriver and hitTest.
Point pointOf(const QPointF& p) { return {p.x(), p.y()}; }

} // namespace

class tst_UiViews : public QObject {
    Q_OBJECT
public:
    // QTest calls initMain before it creates the application object. That matters because
    // AA_ShareOpenGLContexts has to be set before the application exists.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // The sandbox comes first. The main screen bounds and the shared application are reset
        // next, since tests such as windowRendersTheComposedScreen change them. Only after these
        // resets is the fixture window created and made key.
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        Screen::resetMainBounds();
        Application::shared().reset();
        m_window = Window::create();
        m_window->setBackgroundColor(Color::white());
        m_window->makeKeyAndVisible();
    }

    // Undoes what tests may leave behind: a custom scheme lookup, unfinished animations (finishAll
    // runs their completions while the window still exists) and the Tracking mode a test can end
    // in mid-touch. The window goes before the sandbox, which is the reverse of the order init
    // builds them in.
    void cleanup()
    {
        DesktopUrls::setSchemeLookup({});
        Animator::finishAll();
        m_window.reset();
        RunLoop::main().setCurrentMode(RunLoopMode::Default);
        Device::current().setSystemVersion(QStringLiteral("10.3"));
        m_sandbox.reset();
    }

    // --- geometry and hierarchy ---------------------------------------------------------

    void frameAndBoundsKeepFractions()
    {
        // Frames keep fractional values unrounded, and bounds start at the origin with the frame's
        // size.
        auto view = View::create(Rect(10.25, 20.5, 41.813, 59.733));
        QCOMPARE(view->frame(), Rect(10.25, 20.5, 41.813, 59.733));
        QCOMPARE(view->bounds(), Rect(0, 0, 41.813, 59.733));

        // A new bounds size keeps the centre; a bounds origin (a scroll) leaves the frame.
        const Point centre = view->center();
        // The centre stays fixed, so the origin moves instead. The centre (31.1565, 50.3665) with
        // the new 20.5 × 30.25 size gives a frame origin of (20.9065, 35.2415).
        view->setBounds(Rect(0, 0, 20.5, 30.25));
        QCOMPARE(view->center(), centre);
        QCOMPARE(view->frame().size, (Size{20.5, 30.25}));
        // A bounds origin of y 12.5 scrolls the content up. A child at y 5 then shows at frame.y +
        // 5 − 12.5 = frame.y − 7.5 in the window, which is what the checks below expect.
        view->setBounds(Rect(0, 12.5, 20.5, 30.25));
        QCOMPARE(view->center(), centre);

        auto child = View::create(Rect(5, 5, 1, 1));
        view->addSubview(child);
        m_window->addSubview(view);
        // nullptr stands for the window's coordinate space.
        const Point inWindow = child->convertPointToView({0, 0}, nullptr);
        QCOMPARE(inWindow.x, view->frame().x() + 5);
        QCOMPARE(inWindow.y, view->frame().y() - 7.5);
        const Point back = child->convertPointFromView(inWindow, nullptr);
        // Adding 1 compares near 1 instead of near 0. QCOMPARE on doubles uses a fuzzy relative
        // comparison, which would reject a tiny rounding residue around zero.
        QCOMPARE(back.x + 1, 1.0);
        QCOMPARE(back.y + 1, 1.0);
    }

    void frameAccessors_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<double>("value");
        QTest::addColumn<QRectF>("expected");
        // Each row changes one component of the frame (10, 20, 30, 40) and leaves the other three
        // as they are.
        QTest::newRow("x") << "x" << 7.5 << QRectF(7.5, 20, 30, 40);
        QTest::newRow("y") << "y" << -3.0 << QRectF(10, -3, 30, 40);
        QTest::newRow("width") << "width" << 50.0 << QRectF(10, 20, 50, 40);
        QTest::newRow("height") << "height" << 0.5 << QRectF(10, 20, 30, 0.5);
    }

    void frameAccessors()
    {
        QFETCH(QString, component);
        QFETCH(double, value);
        QFETCH(QRectF, expected);
        auto view = View::create(Rect(10, 20, 30, 40));
        // setX, setY, setWidth and setHeight come from ViewFrameAccessors. They set one frame
        // component, and x and height read components back.
        if (component == "x")
            setX(*view, value);
        else if (component == "y")
            setY(*view, value);
        else if (component == "width")
            setWidth(*view, value);
        else
            setHeight(*view, value);
        QCOMPARE(view->frame(), Rect::fromQRectF(expected));
        QCOMPARE(x(*view), expected.x());
        QCOMPARE(height(*view), expected.height());
    }

    void hierarchyOwnsMovesAndFindsViews()
    {
        auto a = View::create();
        auto b = View::create();
        std::weak_ptr<View> child;
        {
            auto c = View::create();
            c->setTag(7);
            child = c;
            a->addSubview(c);
        }
        QCOMPARE(a->viewWithTag(7), child.lock().get());
        // Adding a subview that already has a superview moves it, so a is left empty.
        b->addSubview(child.lock()); // moves
        QVERIFY(a->subviews().empty());
        QCOMPARE(child.lock()->superview(), b.get());
        child.lock()->setAssociatedValue("k", 3);
        QCOMPARE(std::any_cast<int>(child.lock()->associatedValue("k")), 3);
        child.lock()->removeFromSuperview();
        QVERIFY(child.expired()); // the superview was its only owner

        auto tagged = [](long tag) {
            auto v = View::create();
            v->setTag(tag);
            return v;
        };
        // subviews() lists views from back to front, as the sendSubviewToBack check below shows:
        // the view sent back comes first.
        auto order = [&] {
            QList<long> tags;
            for (const auto& v : b->subviews())
                tags << v->tag();
            return tags;
        };
        auto one = tagged(1), three = tagged(3);
        b->addSubview(one);
        b->addSubview(three);
        // Traced: [1, 3], then 2 inserted above 1 gives [1, 2, 3], then 0 inserted below 1 gives
        // [0, 1, 2, 3].
        b->insertSubviewAbove(tagged(2), one.get());
        b->insertSubviewBelow(tagged(0), one.get());
        QCOMPARE(order(), QList<long>({0, 1, 2, 3}));
        // Moving 1 above 3 gives [0, 2, 3, 1]; sending 3 to the back then gives [3, 0, 2, 1].
        b->insertSubviewAbove(one, three.get()); // a move within the same superview
        QCOMPARE(order(), QList<long>({0, 2, 3, 1}));
        b->sendSubviewToBack(three.get());
        QCOMPARE(order(), QList<long>({3, 0, 2, 1}));

        // endEditing resigns the first responder inside the view only.
        auto editor = std::make_shared<EditingView>();
        a->addSubview(editor);
        QVERIFY(editor->becomeFirstResponder());
        b->endEditing(true);
        QVERIFY(editor->isFirstResponder());
        a->endEditing(true);
        QVERIFY(!editor->isFirstResponder());
    }

    void layoutRunsWhenNeededAndAutoresizes()
    {
        // Counts layout passes without calling the base layout.
        struct Counting : View {
            int layouts = 0;
            void layoutSubviews() override { ++layouts; }
        };
        auto parent = std::make_shared<Counting>();
        parent->setFrame(Rect(0, 0, 100, 100));
        auto flexible = View::create(Rect(10, 10, 80, 20));
        // Flexible width takes the parent's change in width, and a flexible top margin takes the
        // change in height. The left margin and the height stay fixed.
        flexible->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
        parent->addSubview(flexible);
        m_window->addSubview(parent);
        // The first call runs the pending layout; the second finds none pending and does nothing.
        parent->layoutIfNeeded();
        QCOMPARE(parent->layouts, 1);
        parent->layoutIfNeeded();
        QCOMPARE(parent->layouts, 1);

        // Autoresizing is applied at once inside setFrame. Going from 100 × 100 to 150 × 120, the
        // width becomes 80 + 50 = 130 and the top margin becomes 10 + 20 = 30.
        parent->setFrame(Rect(0, 0, 150, 120));
        QCOMPARE(flexible->frame(), Rect(10, 30, 130, 20));
        QTRY_COMPARE(parent->layouts, 2); // deferred to the event loop
    }

    // --- touches ------------------------------------------------------------------------

    void hitTestHonoursVisibilityAndOrder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("expectedTag");
        // The child at (80, 80) inside front at (50, 50) covers window points 130–190. At 180 it
        // lies outside front (50–150), so the hit falls through to back. At 140 it is inside both
        // views.
        QTest::newRow("front on top") << "" << QPointF(100, 100) << 2;
        QTest::newRow("front hidden") << "hide" << QPointF(100, 100) << 1;
        // The alpha rows put the cutoff for hit testing between 0.005 and 0.02.
        QTest::newRow("front nearly transparent") << "alpha 0.005" << QPointF(100, 100) << 1;
        QTest::newRow("front faint but visible") << "alpha 0.02" << QPointF(100, 100) << 2;
        QTest::newRow("front without interaction") << "no interaction" << QPointF(100, 100) << 1;
        QTest::newRow("child outside its parent") << "" << QPointF(180, 180) << 1;
        QTest::newRow("child inside its parent") << "" << QPointF(140, 140) << 3;
        QTest::newRow("back brought to front") << "raise back" << QPointF(100, 100) << 1;
    }

    void hitTestHonoursVisibilityAndOrder()
    {
        QFETCH(QString, change);
        QFETCH(QPointF, point);
        QFETCH(int, expectedTag);
        auto back = View::create(Rect(0, 0, 200, 200));
        back->setTag(1);
        auto front = View::create(Rect(50, 50, 100, 100));
        front->setTag(2);
        auto child = View::create(Rect(80, 80, 60, 60)); // reaches past its parent's bounds
        child->setTag(3);
        front->addSubview(child);
        m_window->addSubview(back);
        m_window->addSubview(front);
        if (change == "hide")
            front->setHidden(true);
        else if (change.startsWith("alpha"))
            front->setAlpha(change.section(' ', 1).toDouble());
        else if (change == "no interaction")
            front->setUserInteractionEnabled(false);
        else if (change == "raise back")
            m_window->bringSubviewToFront(back.get());
        // The point is in window coordinates, and hitTest returns the frontmost view that can take
        // it.
        View* hit = m_window->hitTest(pointOf(point));
        QVERIFY(hit);
        QCOMPARE(hit->tag(), long(expectedTag));
    }

    void buttonTracksTouch_data()
    {
        QTest::addColumn<QPointF>("releaseAt");
        QTest::addColumn<bool>("upInside");
        // The button spans x 100–180. A release 60 points past its right edge still counts as
        // inside, and 120 points past does not.
        QTest::newRow("inside") << QPointF(140, 120) << true;
        QTest::newRow("outside but within the slack") << QPointF(240, 120) << true;
        QTest::newRow("beyond the slack") << QPointF(300, 120) << false;
    }

    void buttonTracksTouch()
    {
        QFETCH(QPointF, releaseAt);
        QFETCH(bool, upInside);
        auto button = Button::create();
        button->setFrame(Rect(100, 100, 80, 40));
        m_window->addSubview(button);
        QStringList events;
        // Each target appends a name, so the final list shows both which events fired and their
        // order.
        button->addTarget(this, [&](Control&) { events << "down"; }, ControlEvent::TouchDown);
        button->addTarget(this, [&](Control&) { events << "upInside"; }, ControlEvent::TouchUpInside);
        button->addTarget(this, [&](Control&) { events << "upOutside"; }, ControlEvent::TouchUpOutside);

        // A press switches the main run loop into Tracking mode, and the release switches it back
        // to Default.
        TouchDriver::press(*m_window, {140, 120});
        QVERIFY(button->isHighlighted());
        QCOMPARE(RunLoop::main().currentMode(), RunLoopMode::Tracking);
        TouchDriver::moveTo(*m_window, pointOf(releaseAt));
        // Dragging past the slack removes the highlight, and coming back would restore it, so the
        // highlight follows whether a release would count as inside.
        QCOMPARE(button->isHighlighted(), upInside);
        TouchDriver::release(*m_window, pointOf(releaseAt));
        QVERIFY(!button->isHighlighted());
        QCOMPARE(RunLoop::main().currentMode(), RunLoopMode::Default);
        QCOMPARE(events, QStringList({"down", upInside ? "upInside" : "upOutside"}));
    }

    void tapReachesOnlyAnUncoveredEnabledButton_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("reaches");
        QTest::addColumn<bool>("superviewTouched");
        QTest::newRow("none") << "" << true << false;
        // Covered: the covering view on the window takes the touch. Faded superview: a container
        // at alpha 0 is skipped together with its button. Hidden: the hit falls to the container,
        // which records the touch.
        QTest::newRow("covered") << "cover" << false << false;
        QTest::newRow("hidden") << "hide" << false << true;
        QTest::newRow("superview transparent") << "fade superview" << false << false;
        // A disabled control hands its touches on to its superview.
        QTest::newRow("disabled") << "disable" << true << true;
    }

    void tapReachesOnlyAnUncoveredEnabledButton()
    {
        QFETCH(QString, obstacle);
        QFETCH(bool, reaches);
        QFETCH(bool, superviewTouched);
        auto container = std::make_shared<TouchRecorder>(Rect(0, 0, 300, 300));
        auto button = Button::create();
        button->setFrame(Rect(20, 20, 100, 44));
        container->addSubview(button);
        m_window->addSubview(container);
        int taps = 0;
        button->addTarget(this, [&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
        if (obstacle == "cover")
            m_window->addSubview(View::create(Rect(0, 0, 200, 200)));
        else if (obstacle == "hide")
            button->setHidden(true);
        else if (obstacle == "fade superview")
            container->setAlpha(0);
        else if (obstacle == "disable")
            button->setEnabled(false);

        // tap returns whether the touch reached the button itself. A disabled button counts as
        // reached, but its action does not fire, as the next line shows.
        QCOMPARE(TouchDriver::tap(*button), reaches);
        const bool acts = reaches && obstacle != "disable";
        QCOMPARE(taps, acts ? 1 : 0);
        QCOMPARE(container->phases, superviewTouched ? QStringList({"began", "ended"}) : QStringList());
    }

    void neverHighlightingButtonKeepsItsSelectedLook()
    {
        auto button = std::make_shared<NeverHighlightingButton>();
        // The press point (60, 620) lies inside this frame, which spans x 0–125 and y 600–649.
        button->setFrame(Rect(0, 600, 125, 49));
        const ImagePtr normal = solidImage(Qt::gray, 30, 30);
        const ImagePtr selected = solidImage(Qt::red, 30, 30);
        button->setImage(normal);
        button->setImage(selected, ControlState::Selected);
        button->setSelected(true);
        m_window->addSubview(button);
        int taps = 0;
        button->addTarget(this, [&](Control&) { ++taps; }, ControlEvent::TouchUpInside);

        TouchDriver::press(*m_window, {60, 620});
        QVERIFY(!button->isHighlighted());
        // Because highlighting never takes hold, the selected image is shown during the press
        // instead of a highlighted one.
        QCOMPARE(button->currentImage(), selected);
        TouchDriver::release(*m_window, {60, 620});
        QCOMPARE(taps, 1);
        button->setSelected(false);
        // With the button deselected, the image resolves from the normal state again.
        QCOMPARE(button->currentImage(), normal);
    }

    void touchesTravelUpToTheOwningController()
    {
        auto controller = std::make_shared<ControllerStandIn>();
        auto root = View::create(Rect(0, 0, 375, 667));
        // The plain view handles no touches of its own, so the tap travels from it through root to
        // the controller.
        root->setOwningController(controller);
        auto plain = View::create(Rect(10, 10, 50, 50));
        root->addSubview(plain);
        m_window->addSubview(root);
        QVERIFY(TouchDriver::tap(*plain));
        QCOMPARE(controller->phases, QStringList({"began", "ended"}));
    }

    void tapGestureRecognizes()
    {
        auto area = std::make_shared<TouchRecorder>(Rect(0, 0, 300, 300));
        auto button = Button::create();
        button->setFrame(Rect(200, 200, 60, 40));
        area->addSubview(button);
        m_window->addSubview(area);
        int buttonTaps = 0;
        button->addTarget(this, [&](Control&) { ++buttonTaps; }, ControlEvent::TouchUpInside);
        QList<Point> taps;
        // The action is called only once the tap is recognized. The location is converted into
        // area's coordinates, which here match the window's because area sits at the origin.
        auto tap = TapGestureRecognizer::create([&](GestureRecognizer& g) {
            QCOMPARE(g.state(), GestureRecognizer::State::Recognized);
            taps << g.locationInView(area.get());
        });
        area->addGestureRecognizer(tap);

        TouchDriver::tapAt(*m_window, {40, 50});
        QCOMPARE(taps, QList<Point>({{40, 50}}));
        QCOMPARE(area->phases, QStringList({"began", "cancelled"})); // cancelsTouchesInView
        // The recognizer returns to Possible once the action has run, ready for the next tap.
        QCOMPARE(tap->state(), GestureRecognizer::State::Possible);

        // A tap on an enabled button belongs to the button.
        QVERIFY(TouchDriver::tap(*button));
        QCOMPARE(buttonTaps, 1);
        QCOMPARE(taps.size(), 1);

        // Moving too far is no tap.
        TouchDriver::drag(*m_window, {40, 50}, {40, 90}, 4, 0.2);
        QCOMPARE(taps.size(), 1);
    }

    void panGestureFollowsDragOnTheClock()
    {
        auto area = std::make_shared<TouchRecorder>(Rect(0, 0, 375, 400));
        m_window->addSubview(area);
        QStringList states;
        Point translation, velocity;
        QList<RunLoopMode> modes;
        auto pan = PanGestureRecognizer::create([&](GestureRecognizer& g) {
            // The action is shared with other recognizers through the base type, so it is cast
            // back to reach translation and velocity.
            auto& p = static_cast<PanGestureRecognizer&>(g);
            states << (g.state() == GestureRecognizer::State::Began ? "began"
                           : g.state() == GestureRecognizer::State::Changed ? "changed" : "ended");
            translation = p.translationInView(area.get());
            velocity = p.velocityInView(area.get());
            modes << RunLoop::main().currentMode();
        });
        area->addGestureRecognizer(pan);

        TouchDriver::drag(*m_window, {100, 300}, {100, 100}, 4, 0.2); // 50 points each 0.05 s
        // The first movement begins the pan, the other three change it, and the release ends it.
        QCOMPARE(states, QStringList({"began", "changed", "changed", "changed", "ended"}));
        // Translation is the last point minus the first, in area's coordinates: 100 − 300 = −200
        // on y. Velocity is 50 points per 0.05 s, which is −1000 points per second upward.
        QCOMPARE(translation, (Point{0, -200}));
        QCOMPARE(velocity.y, -1000.0);
        QVERIFY(modes.count(RunLoopMode::Tracking) == modes.size());
        QCOMPARE(area->phases, QStringList({"began", "cancelled"}));
    }

    void defaultModeTimersWaitWhileATouchIsTracked()
    {
        // Two one-shot timers, both due after 0.5 s: one in the default mode and one in the common
        // modes.
        int defaultFired = 0, commonFired = 0;
        auto a = platform::Timer::scheduledTimer(0.5, false, [&](platform::Timer&) { ++defaultFired; });
        auto b = platform::Timer::scheduledTimer(0.5, false, [&](platform::Timer&) { ++commonFired; },
                                                 RunLoopMode::Common);
        // While the touch is held the run loop stays in Tracking mode. Advancing 1 s fires only
        // the common-mode timer; the default-mode timer waits until the release brings back
        // Default, then fires once.
        TouchDriver::press(*m_window, {10, 10});
        Clock::advance(1);
        QCOMPARE(commonFired, 1);
        QCOMPARE(defaultFired, 0);
        TouchDriver::release(*m_window, {10, 10});
        QCOMPARE(defaultFired, 1);
    }

    void hostedNativeWidgetGetsPressesOnlyWhenHit()
    {
        auto field = View::create(Rect(20, 100, 200, 40));
        // The widget is created with new and handed to the view as its hosted native widget; the
        // view keeps no other record of it here.
        auto* native = new PressRecorder;
        field->setHostsNativeWidget(native);
        m_window->addSubview(field);
        QVERIFY(TouchDriver::tap(*field));
        QCOMPARE(native->presses, 1);

        // A full-screen recorder added on top now covers the field. The tap at (60, 120) falls
        // inside the field's frame (x 20–220, y 100–140) but goes to the overlay.
        auto overlay = std::make_shared<TouchRecorder>(Rect(0, 0, 375, 667));
        m_window->addSubview(overlay);
        TouchDriver::tapAt(*m_window, {60, 120});
        QCOMPARE(native->presses, 1);
        QCOMPARE(overlay->phases, QStringList({"began", "ended"}));
    }

    // --- controls -----------------------------------------------------------------------

    void buttonLaysOutImageLeftOfTitle_data()
    {
        QTest::addColumn<QSizeF>("imageSize");
        QTest::addColumn<QRectF>("insets"); // image edge insets: top, left, bottom, right
        QTest::addColumn<QRectF>("expectedImage");
        // Buttons are 70 x 50.
        QTest::newRow("image centred") << QSizeF(20, 10) << QRectF() << QRectF(25, 20, 20, 10);
        QTest::newRow("image squeezed by insets") << QSizeF(60, 60) << QRectF(10, 20, 10, 20) << QRectF(20, 10, 30, 30);
        QTest::newRow("insets shift the image") << QSizeF(20, 10) << QRectF(0, 10, 0, -10) << QRectF(35, 20, 20, 10);
        // Insets of 2.5 leave a 65 × 45 room. Each side is clamped on its own: the width of 60
        // fits and is kept, the height is cut to 45, and x = 2.5 + (65 − 60)/2 = 5.
        QTest::newRow("fractional room") << QSizeF(60, 60) << QRectF(2.5, 2.5, 2.5, 2.5) << QRectF(5, 2.5, 60, 45);
    }

    void buttonLaysOutImageLeftOfTitle()
    {
        QFETCH(QSizeF, imageSize);
        QFETCH(QRectF, insets);
        QFETCH(QRectF, expectedImage);
        auto button = Button::create();
        button->setFrame(Rect(0, 0, 70, 50));
        button->setImage(solidImage(Qt::blue, int(imageSize.width()), int(imageSize.height())));
        // The QRectF fields carry the insets in the order top, left, bottom, right.
        button->setImageEdgeInsets({insets.x(), insets.y(), insets.width(), insets.height()});
        button->layoutIfNeeded();
        QCOMPARE(button->imageView()->frame(), Rect::fromQRectF(expectedImage));
    }

    void buttonPlacesTitleRightOfImage()
    {
        auto button = Button::create();
        button->setFrame(Rect(0, 0, 200, 40));
        button->setImage(solidImage(Qt::blue, 20, 20));
        button->setTitle("取消");
        button->layoutIfNeeded();
        const Rect image = button->imageView()->frame();
        const Rect title = button->titleLabel()->frame();
        // The title starts right at the image's right edge. The image and title together are
        // centred in the 200-point width, and the title is centred in the 40-point height.
        QCOMPARE(title.x(), image.maxX());
        QCOMPARE(image.x() + (image.width() + title.width()) / 2, 100.0); // the pair is centred
        QCOMPARE(title.midY(), 20.0);
    }

    void buttonFallsBackToNormalState_data()
    {
        // When no disabled title is set, a disabled button shows the normal-state title. The title
        // colour is set only for the normal state, yet it still applies when disabled.
        QTest::addColumn<bool>("setDisabledTitle");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("expected");
        QTest::newRow("enabled") << true << true << "获取验证码";
        QTest::newRow("disabled with its own title") << true << false << "59秒后重试";
        QTest::newRow("disabled without one") << false << false << "获取验证码";
    }

    void buttonFallsBackToNormalState()
    {
        QFETCH(bool, setDisabledTitle);
        QFETCH(bool, enabled);
        QFETCH(QString, expected);
        auto button = Button::create();
        button->setTitle("获取验证码");
        button->setTitleColor(Color::black());
        if (setDisabledTitle)
            button->setTitle("59秒后重试", ControlState::Disabled);
        button->setEnabled(enabled);
        QCOMPARE(button->currentTitle(), expected);
        QCOMPARE(button->titleLabel()->text(), expected);
        QCOMPARE(button->currentTitleColor(), Color::black());
    }

    void labelWrapsAndTruncates()
    {
        // An 80-point width cannot hold this text at 16 points. With the default single line it is
        // cut and ends in an ellipsis (U+2026).
        auto label = Label::create(Rect(0, 0, 80, 200));
        label->setFont(Font::systemFontOfSize(16));
        label->setText("网络连接错误!请检查您的网络配置");
        QCOMPARE(label->displayedLines().size(), 1);
        QVERIFY(label->displayedLines().first().endsWith(QChar(0x2026)));
        // Two lines truncate on the last line. Zero lines removes the limit, giving more than two
        // lines and no ellipsis. The font keeps its size, so the label wraps and truncates but
        // does not shrink the text.
        label->setNumberOfLines(2);
        QCOMPARE(label->displayedLines().size(), 2);
        QVERIFY(label->displayedLines().last().endsWith(QChar(0x2026)));
        label->setNumberOfLines(0);
        QVERIFY(label->displayedLines().size() > 2);
        QVERIFY(!label->displayedLines().last().endsWith(QChar(0x2026)));
        QCOMPARE(label->font().pointSize(), 16.0);
    }

    // What a label and an image view keep between paints follows every change that matters.
    void keptDrawingFollowsChanges()
    {
        auto label = Label::create(Rect(0, 0, 300, 30));
        label->setFont(Font::systemFontOfSize(16));
        label->setText("网络连接错误");
        m_window->addSubview(label);
        // Rendering first means the following checks run after a paint, against whatever the label
        // kept from it.
        m_window->renderToImage();
        QCOMPARE(label->displayedLines(), QStringList{"网络连接错误"});
        // A 60-point width truncates. Widening the label again and setting new text shows the
        // whole text, and a 60-point font makes it truncate once more.
        label->setFrame(Rect(0, 0, 60, 30));
        QVERIFY(label->displayedLines().first().endsWith(QChar(0x2026)));
        label->setFrame(Rect(0, 0, 300, 30));
        label->setText("请检查您的网络配置");
        QCOMPARE(label->displayedLines(), QStringList{"请检查您的网络配置"});
        label->setFont(Font::systemFontOfSize(60));
        QVERIFY(label->displayedLines().first().endsWith(QChar(0x2026)));

        // Makes an 8 × 8 image of one colour, so each check can tell from a single pixel which
        // image was drawn.
        auto solid = [](QColor colour) {
            QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
            image.fill(colour);
            return std::make_shared<Image>(image);
        };
        auto imageView = std::make_shared<ImageView>(Rect(0, 100, 40, 40));
        imageView->setImage(solid(Qt::red));
        m_window->addSubview(imageView);
        auto pixel = [this](int x, int y) { return QColor(m_window->renderToImage().pixel(x, y)); };
        QCOMPARE(pixel(20, 120), QColor(Qt::red));
        imageView->setImage(solid(Qt::green));
        QCOMPARE(pixel(20, 120), QColor(Qt::green));
        // At the doubled width a pixel at x 70 is still green, so the image is stretched to fill
        // the new frame.
        imageView->setFrame(Rect(0, 100, 80, 40));
        QCOMPARE(pixel(70, 120), QColor(Qt::green));
        // In template mode the image's own colour is ignored and the tint is drawn instead. Black
        // tinted blue reads blue, and changing the tint recolours it. Dimming of 1 makes it black.
        imageView->setImage(solid(Qt::black)->imageWithRenderingMode(Image::RenderingMode::AlwaysTemplate));
        imageView->setTintColor(Color::fromRgb(0, 0, 1));
        QCOMPARE(pixel(20, 120), QColor(Qt::blue));
        imageView->setTintColor(Color::fromRgb(1, 0, 0));
        QCOMPARE(pixel(20, 120), QColor(Qt::red));
        imageView->setDimming(1);
        QCOMPARE(pixel(20, 120), QColor(Qt::black));
    }

    // A picture that arrives while frames are drawn anyway is drawn by the next frame, with no
    // drawing of its own; with no frame coming, the view asks for one within a frame interval.
    void arrivedPictureJoinsTheNextFrame()
    {
        auto imageView = std::make_shared<DrawCountingImageView>();
        imageView->setFrame(Rect(10, 100, 40, 40));
        m_window->addSubview(imageView);
        // Waits for the view's first real paint, so the counts below start from a settled state.
        QTRY_VERIFY(imageView->draws > 0);
        auto pixel = [this](int x, int y) { return QColor(m_window->renderToImage().pixel(x, y)); };

        // A frame comes: it draws the picture, and no drawing of the view's own follows.
        int draws = imageView->draws;
        // Processing events alone does not draw the new picture. The repaint of the host widget
        // draws it once, and after a further 0.05 s on the clock no extra draw of the view's own
        // follows.
        imageView->setArrivedImage(solidImage(Qt::red, 8, 8));
        QCoreApplication::processEvents();
        QCOMPARE(imageView->draws, draws);
        m_window->hostWidget()->repaint();
        QCOMPARE(imageView->draws, draws + 1);
        Clock::advance(0.05);
        QCoreApplication::processEvents();
        QCOMPARE(imageView->draws, draws + 1);
        QCOMPARE(pixel(20, 110), QColor(Qt::red));

        // No frame comes: the view is drawn on its own once a frame interval has passed.
        draws = imageView->draws;
        // This time nothing repaints the window. After 0.05 s on the clock the view asks for a
        // draw itself, and the paint arrives asynchronously, hence the QTRY.
        imageView->setArrivedImage(solidImage(Qt::blue, 8, 8));
        QCoreApplication::processEvents();
        QCOMPARE(imageView->draws, draws);
        Clock::advance(0.05);
        QTRY_COMPARE(imageView->draws, draws + 1);
        QCOMPARE(pixel(20, 110), QColor(Qt::blue));
    }

    // A frame reaches the screen once the views inside the window have been drawn too, not
    // when the window's own drawing is done: what waits for it sees the new content.
    void frameCountsOnceEveryViewIsDrawn()
    {
        auto outer = View::create(Rect(20, 20, 200, 200));
        auto inner = std::make_shared<PaintCounter>(Rect(10, 10, 50, 50));
        outer->addSubview(inner);
        m_window->addSubview(outer);
        QTRY_VERIFY(inner->paints > 0);
        // Two passes, first to black and then to white, so each pass is a real change that needs a
        // new frame.
        for (int frame = 0; frame < 2; ++frame) {
            const int before = inner->paints;
            std::optional<int> seen;
            // The callback records the paint count at the moment the frame is flushed.
            platform::FrameFlush::afterNext([&] { seen = inner->paints; });
            m_window->setBackgroundColor(frame ? Color::white() : Color::black());
            QTRY_VERIFY(seen.has_value());
            QVERIFY2(*seen > before, qPrintable(QStringLiteral("%1 after %2").arg(*seen).arg(before)));
        }
    }

    // A new window's first frame comes from its exposure, not from an update request: its flush
    // is reported as soon as it is drawn, not with a later frame.
    void newWindowReportsItsFirstFrame()
    {
        // The fixture's window is shown, not yet drawn.
        PaintEventCounter windowPaints;
        // The filter is installed before the first paint. A count of exactly one at the flush
        // shows the callback belongs to the exposure frame.
        m_window->hostWidget()->installEventFilter(&windowPaints);
        std::optional<int> seen;
        platform::FrameFlush::afterNext([&] { seen = windowPaints.paints; });
        QTRY_VERIFY(seen.has_value());
        QCOMPARE(*seen, 1);
    }

    // What a frame's drawing asks to wait for waits for the frame after it: the frame being
    // drawn cannot hold what is asked while it is drawn.
    void blockAskedWhileDrawingWaitsForTheNextFrame()
    {
        auto asker = std::make_shared<PaintCounter>(Rect(10, 10, 50, 50));
        m_window->addSubview(asker);
        QTRY_VERIFY(asker->paints > 0);
        bool thisFrame = false;
        std::optional<int> askedSeen;
        // Registered before the drawing starts, so it belongs to this frame. The block registered
        // from inside onDraw must wait for a later frame.
        platform::FrameFlush::afterNext([&] { thisFrame = true; });
        asker->onDraw = [&] { platform::FrameFlush::afterNext([&] { askedSeen = asker->paints; }); };
        asker->setNeedsDisplay();
        QTRY_VERIFY(thisFrame);
        const int askedAt = asker->paints;
        QVERIFY(!askedSeen.has_value());

        // Clearing the hook stops each later draw from queuing another callback. A new background
        // colour then forces the next frame.
        asker->onDraw = {};
        m_window->setBackgroundColor(Color::black());
        QTRY_VERIFY(askedSeen.has_value());
        QVERIFY(*askedSeen > askedAt);
    }

    // The views that asked for layout are laid out before a frame is drawn, also those that
    // asked on the very turn that draws it: a new window's exposure, or an update already asked
    // for, comes on the turn in which new content arrives (a reply read from the network),
    // before the turn that would lay them out otherwise; and a view that a layout resizes is
    // laid out in the same pass. A button's picture is placed by its layout, in its middle.
    void frameDrawsTheLayoutAskedBeforeIt_data()
    {
        QTest::addColumn<bool>("newWindow");
        QTest::addColumn<bool>("resizedByALayout");
        QTest::newRow("a new window's exposure") << true << false;
        QTest::newRow("an update asked for") << false << false;
        QTest::newRow("an update asked for, the button resized by a layout") << false << true;
    }
    void frameDrawsTheLayoutAskedBeforeIt()
    {
        QFETCH(bool, newWindow);
        QFETCH(bool, resizedByALayout);
        // A custom button whose 20 × 20 red image sits in the middle of the button once it is laid
        // out: at (50, 50), or at (70, 70) after the resize to 100 × 100.
        auto button = Button::create(ButtonType::Custom);
        button->setFrame(Rect(20, 20, 60, 60));
        button->setImage(solidImage(Qt::red, 20, 20));
        const auto resizer = std::make_shared<Resizer>(button);
        // For the update rows, the window is first exposed and settled with no layout pending. In
        // the resize row, the button and the resizer are already on screen by then.
        if (!newWindow) {
            if (resizedByALayout) {
                m_window->addSubview(button);
                m_window->addSubview(resizer);
            }
            QTRY_VERIFY(m_window->hostWidget()->windowHandle()->isExposed());
            QCoreApplication::processEvents();
            QVERIFY(!button->needsLayout());
        }
        QImage drawn;
        // Grabs the pixels on screen at the moment of the flush, not a fresh render.
        platform::FrameFlush::afterNext([&] { drawn = flushedPixels(); });
        // The queued call runs on a later turn of the event loop. That turn is where the new
        // subview or the layout request arrives, racing the frame.
        QMetaObject::invokeMethod(
            m_window->hostWidget(),
            [&] {
                if (resizedByALayout)
                    resizer->resizeOtherTo({100, 100});
                else
                    m_window->addSubview(button);
            },
            Qt::QueuedConnection);
        // The update is asked for before the queued change runs, so a frame is already due on the
        // turn that brings the change.
        if (!newWindow)
            m_window->setBackgroundColor(Color::black());
        QTRY_VERIFY(!drawn.isNull());
        const Point middle = button->center();
        QCOMPARE(middle, resizedByALayout ? Point(70, 70) : Point(50, 50));
        const qreal ratio = m_window->hostWidget()->devicePixelRatioF();
        // The grab is in device pixels, so the point is scaled by the ratio. Red there means the
        // image was placed by layout before the frame was drawn.
        QCOMPARE(QColor(drawn.pixel(QPointF(middle.x, middle.y).toPoint() * ratio)), QColor(Qt::red));
        // The flushed frame equals a fresh render, so nothing that was asked for before it is
        // missing.
        QCOMPARE(drawn, m_window->renderToImage().convertToFormat(QImage::Format_RGB32));
    }

    // --- time ---------------------------------------------------------------------------

    void animationAppliesAtOnceAndCompletesOnTheClock()
    {
        auto view = View::create(Rect(0, 0, 100, 100));
        m_window->addSubview(view);
        QList<bool> completions;
        View::animateWithDuration(
            0.3,
            [&] {
                view->setFrame(Rect(100, 0, 100, 100));
                view->setAlpha(0.25);
            },
            [&](bool finished) { completions << finished; });
        // The model values change at once inside the animation, while the presentation frame still
        // starts at the old x of 0.
        QCOMPARE(view->frame(), Rect(100, 0, 100, 100));
        QCOMPARE(view->alpha(), 0.25);
        QCOMPARE(view->presentationFrame().x(), 0.0);

        // Halfway through, the presentation x lies strictly between 0 and 100. At 0.31 s, past the
        // 0.3 s duration, the completion runs once with finished true.
        Clock::advance(0.15);
        QVERIFY(view->presentationFrame().x() > 0 && view->presentationFrame().x() < 100);
        QVERIFY(completions.isEmpty());
        Clock::advance(0.16);
        QCOMPARE(completions, QList<bool>({true}));
        QCOMPARE(view->presentationFrame(), view->frame());
        QCOMPARE(view->presentationAlpha(), 0.25);
        QVERIFY(!Animator::shared().isAnimating(*view));
        QCOMPARE(RunLoop::main().scheduledTimerCount(), 0); // the tick stopped
    }

    void finishAllAndUnanimatedChangesCompleteAtOnce()
    {
        auto view = View::create(Rect(0, 0, 10, 10));
        int completions = 0;
        // The first completion starts a second animation. finishAll finishes both in turn, giving
        // two completions and a final presentation alpha of 1.
        View::animateWithDuration(5, [&] { view->setAlpha(0); }, [&](bool) {
            ++completions;
            View::animateWithDuration(5, [&] { view->setAlpha(1); }, [&](bool) { ++completions; });
        });
        Animator::finishAll();
        QCOMPARE(completions, 2);
        QCOMPARE(view->presentationAlpha(), 1.0);

        // A change inside performWithoutAnimation is applied immediately, even within an animation
        // block. A centre of (50, 50) on a 10 × 10 view gives the frame (45, 45, 10, 10).
        View::animateWithDuration(5, [&] { View::performWithoutAnimation([&] { view->setCenter({50, 50}); }); });
        QCOMPARE(view->presentationFrame(), Rect(45, 45, 10, 10));
        // With animations disabled, the block applies at once and the completion runs immediately
        // with finished true, which brings the count to 3.
        Animator::shared().setAnimationsEnabled(false);
        View::animateWithDuration(5, [&] { view->setAlpha(0.5); }, [&](bool finished) { completions += finished; });
        Animator::shared().setAnimationsEnabled(true);
        QCOMPARE(completions, 3);
        QCOMPARE(view->presentationAlpha(), 0.5);
    }

    void displayLinkTicksEveryFrameInterval_data()
    {
        QTest::addColumn<int>("frameInterval");
        QTest::addColumn<int>("ticksInTwoSeconds");
        // The rows imply 60 ticks a second: 120 in two seconds at an interval of 1, and 120
        // divided by the interval otherwise.
        QTest::newRow("every frame") << 1 << 120;
        QTest::newRow("every other frame") << 2 << 60;
        QTest::newRow("once a second") << 60 << 2;
    }

    void displayLinkTicksEveryFrameInterval()
    {
        QFETCH(int, frameInterval);
        QFETCH(int, ticksInTwoSeconds);
        QList<double> stamps;
        auto link = DisplayLink::create([&](DisplayLink& l) { stamps << l.timestamp(); });
        link->setFrameInterval(frameInterval);
        link->addToRunLoop(RunLoop::main(), RunLoopMode::Common);
        const double start = Clock::now();
        // The extra 1e-9 puts the tick that falls exactly at 2.0 s inside the advance. That is why
        // the last stamp equals start + 2.0.
        Clock::advance(2.0 + 1e-9);
        QCOMPARE(stamps.size(), ticksInTwoSeconds);
        QCOMPARE(stamps.last(), start + 2.0);
        // After invalidate the link stops ticking, reports itself invalid and leaves no timer
        // scheduled.
        link->invalidate();
        Clock::advance(2.0);
        QCOMPARE(stamps.size(), ticksInTwoSeconds);
        QVERIFY(!link->isValid());
        QCOMPARE(RunLoop::main().scheduledTimerCount(), 0);
    }

    void countDownRunsToZero_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expectedFormat");
        QTest::newRow("retry format") << "%d秒后重试" << "%d秒后重试";
        // A null format leaves the button's format unset, so the default format must appear.
        QTest::newRow("default format") << QString() << "剩余%d秒";
    }

    void countDownRunsToZero()
    {
        QFETCH(QString, format);
        QFETCH(QString, expectedFormat);
        auto button = Button::create();
        button->setTitle("获取验证码");
        m_window->addSubview(button);
        if (!format.isNull())
            setCountDownFormat(*button, format);
        // Starting a 60 s count-down disables the button and attaches a display link to it.
        countDownWithTimeInterval(*button, 60.0);
        QVERIFY(!button->isEnabled());
        QVERIFY(displayLink(*button));

        QStringList titles;
        // After each second the disabled title shows the seconds left: 59 after the first, 1 after
        // the 59th (index 58), and 0 after the 60th, when the button is enabled again.
        for (int second = 1; second <= 60; ++second) {
            Clock::advance(1.0);
            titles << button->titleForState(ControlState::Disabled);
            QCOMPARE(button->isEnabled(), second == 60);
        }
        QCOMPARE(titles.first(), fillCountDownFormat(expectedFormat, 59));
        QCOMPARE(titles.at(58), fillCountDownFormat(expectedFormat, 1));
        QCOMPARE(titles.last(), fillCountDownFormat(expectedFormat, 0));
        QCOMPARE(countDownFormat(*button), expectedFormat);
        QCOMPARE(leaveTime(*button), 0.0);
        // Once enabled, the button shows its normal title again, and the count-down's display link
        // and timer are gone.
        QCOMPARE(button->currentTitle(), "获取验证码");
        QVERIFY(!displayLink(*button));
        QCOMPARE(RunLoop::main().scheduledTimerCount(), 0);

        // A running count-down keeps its button alive after its screen let it go, and no longer.
        std::weak_ptr<Button> weak = button;
        // A 2 s count-down is still holding the button after one second and releases it when the
        // count-down ends at two.
        countDownWithTimeInterval(*button, 2.0);
        button->removeFromSuperview();
        button.reset();
        Clock::advance(1.0);
        QVERIFY(!weak.expired());
        Clock::advance(1.0);
        QVERIFY(weak.expired());
    }

    void secondCountDownKeepsOneTickSource()
    {
        auto button = Button::create();
        setCountDownFormat(*button, "%d秒后重试");
        countDownWithTimeInterval(*button, 60.0);
        // After 10.5 s the title reads 50.
        Clock::advance(10.5);
        QCOMPARE(button->titleForState(ControlState::Disabled), "50秒后重试");
        // The new count-down replaces the running one instead of adding a second tick source.
        countDownWithTimeInterval(*button, 5.0);
        QCOMPARE(RunLoop::main().scheduledTimerCount(), 1);
        Clock::advance(1.0);
        QCOMPARE(button->titleForState(ControlState::Disabled), "4秒后重试");
        Clock::advance(4.0);
        QVERIFY(button->isEnabled());
        QCOMPARE(RunLoop::main().scheduledTimerCount(), 0);
        // Once the count-down has ended, the disabled title stays at 0 however much time passes.
        Clock::advance(5.0);
        QCOMPARE(button->titleForState(ControlState::Disabled), "0秒后重试");
    }

    void countDownFormatFill_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        // Rules shown by the rows: only the first %d is filled, %% becomes %, other conversions
        // stay as text, and a format without a placeholder is returned unchanged.
        QTest::newRow("retry") << "%d秒后重试" << 59 << "59秒后重试";
        QTest::newRow("zero") << "剩余%d秒" << 0 << "剩余0秒";
        QTest::newRow("percent sign") << "100%% %d" << 7 << "100% 7";
        QTest::newRow("one placeholder only") << "%d/%d" << 3 << "3/%d";
        QTest::newRow("other conversions stay text") << "%s %@ %d" << 1 << "%s %@ 1";
        QTest::newRow("no placeholder") << "稍后重试" << 5 << "稍后重试";
    }

    void countDownFormatFill()
    {
        QFETCH(QString, format);
        QFETCH(int, value);
        QFETCH(QString, expected);
        QCOMPARE(fillCountDownFormat(format, value), expected);
    }

    // --- application --------------------------------------------------------------------

    void lifecycleReachesTheDelegate_data()
    {
        QTest::addColumn<ApplicationState>("from");
        QTest::addColumn<ApplicationState>("to");
        QTest::addColumn<QStringList>("expected");
        // Every row starts from the same launched application.
        QTest::newRow("resign") << ApplicationState::Active << ApplicationState::Inactive << QStringList{"resign"};
        QTest::newRow("to background") << ApplicationState::Active << ApplicationState::Background
                                       << QStringList{"resign", "background"};
        QTest::newRow("back to front") << ApplicationState::Background << ApplicationState::Active
                                       << QStringList{"foreground", "active"};
        QTest::newRow("inactive to background") << ApplicationState::Inactive << ApplicationState::Background
                                                << QStringList{"background"};
        QTest::newRow("no change") << ApplicationState::Active << ApplicationState::Active << QStringList{};
    }

    void lifecycleReachesTheDelegate()
    {
        QFETCH(ApplicationState, from);
        QFETCH(ApplicationState, to);
        QFETCH(QStringList, expected);
        auto delegate = std::make_shared<RecordingDelegate>();
        Application& app = Application::shared();
        app.setDelegate(delegate);
        // Launching reports launch and then active to the delegate.
        QVERIFY(app.launch());
        QCOMPARE(delegate->calls, QStringList({"launch", "active"}));
        // Moving to the start state before the calls are cleared leaves only the from → to
        // transition recorded. A move to the same state records nothing.
        app.moveToState(from);
        delegate->calls.clear();
        // The didBecomeActive signal has to fire exactly when the delegate hears active.
        QSignalSpy active(&app, &Application::didBecomeActive);
        app.moveToState(to);
        QCOMPARE(delegate->calls, expected);
        QCOMPARE(app.applicationState(), to);
        QCOMPARE(active.count(), expected.contains("active") ? 1 : 0);
        // Terminating reports to the delegate last.
        app.terminate();
        QCOMPARE(delegate->calls.last(), "terminate");
    }

    // The desktop opens web and file URLs and schemes served in the app without asking the
    // system; any other scheme only where the system has a handler, asked once per scheme.
    void desktopOpensWhatItHasAHandlerFor_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("https") << QUrl("https://example.org/app") << true << QStringList();
        QTest::newRow("http") << QUrl("http://example.org/") << true << QStringList();
        QTest::newRow("file") << QUrl("file:///photo.png") << true << QStringList();
        QTest::newRow("served in the app") << QUrl("halvern-test://page") << true << QStringList();
        QTest::newRow("system settings") << QUrl("app-settings:") << false << QStringList{"app-settings"};
        QTest::newRow("a scheme the system handles") << QUrl("mailto:someone@example.org") << true
                                                     << QStringList{"mailto"};
        QTest::newRow("no scheme") << QUrl("settings") << false << QStringList();
        QTest::newRow("empty") << QUrl() << false << QStringList();
    }

    void desktopOpensWhatItHasAHandlerFor()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, canOpen);
        QFETCH(QStringList, asked);
        // Any warning logged during the row fails the test.
        QTest::failOnWarning(QRegularExpression(".*"));
        QStringList lookups;
        // Records each scheme the system is asked about. Only mailto is reported as having a
        // handler.
        DesktopUrls::setSchemeLookup([&lookups](const QString& scheme) {
            lookups << scheme;
            return scheme == "mailto";
        });
        // Every scheme that could open is taken here, so nothing is launched.
        halverntest::DesktopUrlRecorder desktop({"http", "https", "file", "mailto", "app-settings"});
        // Registers an in-app handler for the test scheme, which is answered without asking the
        // system.
        DesktopUrls::setUrlHandler("halvern-test", &desktop, "open");
        DesktopUrls::install(Application::shared());

        // Asking twice, with one lookup recorded, shows that the answer for a scheme is cached
        // after the first query.
        QCOMPARE(Application::shared().canOpenURL(url), canOpen);
        QCOMPARE(Application::shared().canOpenURL(url), canOpen);
        QCOMPARE(lookups, asked);
        // Opening succeeds exactly when canOpenURL said yes, and it asks the system nothing more.
        QCOMPARE(Application::shared().openURL(url), canOpen);
        QCOMPARE(desktop.urls(), canOpen ? QList<QUrl>{url} : QList<QUrl>());
        QCOMPARE(lookups, asked);
        DesktopUrls::unsetUrlHandler("halvern-test");
    }

    // Without a lookup of its own, a scheme can be opened when the system names a default
    // application for it (here a stand-in of the system's query tool, first on the path).
    void systemHandlersAreTheSchemesDefaults_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("canOpen");
        QTest::newRow("a default application") << "mailto" << true;
        QTest::newRow("none") << "app-settings" << false;
    }

    void systemHandlersAreTheSchemesDefaults()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, canOpen);
        QTemporaryDir bin;
        // Writes a shell script named like the system's default-application query tool. It prints
        // a desktop file only for the mailto query; every other query prints nothing and exits 0,
        // so an empty answer has to count as no handler.
        QFile tool(bin.filePath("xdg-mime"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n"
                   "[ \"$*\" = \"query default x-scheme-handler/mailto\" ] && echo mail-client.desktop\n"
                   "exit 0\n");
        tool.close();
        QVERIFY(tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The script's directory goes to the front of PATH so it is found first. PATH is restored
        // before the comparison, because a failing QCOMPARE returns from the test and would
        // otherwise leave PATH changed.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
        // An empty lookup leaves canOpen with its system query.
        DesktopUrls::setSchemeLookup({});
        const bool answer = DesktopUrls::canOpen(QUrl(scheme + ":somewhere"));
        qputenv("PATH", path);
        QCOMPARE(answer, canOpen);
    }

    void urlsAndNotificationRegistrationsAreRecorded()
    {
        Application& app = Application::shared();
        // https opens by default. The app-store scheme fails until an opener that accepts it is
        // installed.
        QVERIFY(app.openURL(QUrl("https://example.org/app")));
        QVERIFY(!app.openURL(QUrl("itms-apps://store/id1")));
        app.setURLOpener([](const QUrl& url) { return url.scheme() == "itms-apps"; });
        QVERIFY(app.openURL(QUrl("itms-apps://store/id1")));
        // All three calls are recorded, including the one that failed.
        QCOMPARE(app.openedURLs().size(), 3);

        // One action in the default context of a category, registered through settings for badge,
        // sound and alert.
        UserNotificationAction one{"ACTION_ONE", "取消", UserNotificationActivationMode::Background};
        UserNotificationCategory category("ACTIONABLE");
        category.setActions({one}, UserNotificationActionContext::Default);
        app.registerForRemoteNotifications();
        app.registerUserNotificationSettings(UserNotificationSettings::settingsForTypes(
            NotificationType::Badge | NotificationType::Sound | NotificationType::Alert, {category}));
        const auto& calls = app.notificationRegistrations();
        // Registrations are kept in call order: the remote registration first, then the settings
        // carrying the category and its action.
        QCOMPARE(calls.size(), size_t(2));
        QCOMPARE(calls[0].kind, Application::NotificationRegistration::Kind::RemoteNotifications);
        QCOMPARE(calls[1].settings.categories.front().actionsForContext(UserNotificationActionContext::Default).front(), one);

        auto delegate = std::make_shared<RecordingDelegate>();
        app.setDelegate(delegate);
        // Sending the token reaches the delegate set just before it.
        app.sendDeviceToken(QByteArray::fromHex("0a1b2c3d4e5f"));
        QCOMPARE(delegate->calls, QStringList({"token <0a1b2c3d 4e5f>"}));
        QCOMPARE(dataDescription({}), "<>");
    }

    // --- drawing ------------------------------------------------------------------------

    void windowRendersTheComposedScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("320") << QSize(320, 568);
        QTest::newRow("375") << QSize(375, 667);
        QTest::newRow("414") << QSize(414, 736);
    }

    void windowRendersTheComposedScreen()
    {
        QFETCH(QSize, screen);
        // The main bounds are set before the window is created, and the rendered image matches
        // them in size.
        Screen::setMainBounds({double(screen.width()), double(screen.height())});
        auto window = Window::create();
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        QCOMPARE(Window::keyWindow(), window);

        auto card = View::create(Rect(20, 40, 200, 100));
        card->setBackgroundColor(Color::fromRgb(1, 0, 0));
        card->layer().setCornerRadius(20);
        card->layer().setBorderWidth(4);
        card->layer().setBorderColor(Color::fromRgb(0, 0, 1));
        card->setClipsToBounds(true);
        window->addSubview(card);
        auto shade = View::create(Rect(250, 40, 50, 50));
        shade->setBackgroundColor(Color::black());
        shade->setAlpha(0.5);
        window->addSubview(shade);
        auto picture = ImageView::create(solidImage(Qt::green, 40, 40));
        picture->setFrame(Rect(20, 200, 40, 40));
        window->addSubview(picture);
        auto button = Button::create();
        button->setFrame(Rect(100, 200, 80, 40));
        button->setImage(solidImage(Qt::blue, 20, 20));
        window->addSubview(button);
        auto label = Label::create(Rect(20, 300, 200, 30));
        label->setText("首页 服务 我的");
        window->addSubview(label);

        const QImage image = window->renderToImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), screen);
        // (21, 41) is one pixel inside the card's corner but outside its 20-point arc, so the clip
        // leaves the white window showing. (22, 90) is within the 4-point border, and (120, 90) is
        // in the red interior.
        QCOMPARE(QColor(image.pixel(21, 41)), QColor(Qt::white)); // rounded-off corner
        QCOMPARE(QColor(image.pixel(22, 90)), QColor(Qt::blue));  // border
        QCOMPARE(QColor(image.pixel(120, 90)), QColor(Qt::red));
        // Black at alpha 0.5 over white gives about 128 on each channel; two levels of tolerance
        // are allowed.
        QVERIFY(qAbs(qRed(image.pixel(275, 65)) - 128) <= 2);      // half-transparent black
        QCOMPARE(QColor(image.pixel(40, 220)), QColor(Qt::green));
        // The 20 × 20 image is centred in the button at (100, 200, 80, 40), that is at (140, 220).
        QCOMPARE(QColor(image.pixel(140, 220)), QColor(Qt::blue)); // the button's image, centred
        // Counts dark pixels in the label's rectangle as evidence that its text was drawn.
        int inked = 0;
        for (int y = 300; y < 330; ++y)
            for (int x = 20; x < 220; ++x)
                inked += qGray(image.pixel(x, y)) < 100;
        QVERIFY(inked > 50);
    }

    // A round clip is cut with antialiasing: on the circle's edge, pixels blend the inside and
    // the outside, whether the inside is the view's own background or a subview's picture (as
    // the avatar's image in its button).
    void roundClipHasASmoothEdge_data()
    {
        QTest::addColumn<bool>("subviewDraws");
        QTest::newRow("own background") << false;
        QTest::newRow("picture in a subview") << true;
    }

    void roundClipHasASmoothEdge()
    {
        QFETCH(bool, subviewDraws);
        std::shared_ptr<View> round;
        if (subviewDraws) {
            auto button = Button::create();
            button->setImage(solidImage(Qt::black, 60, 60));
            round = button;
        } else {
            round = View::create();
            round->setBackgroundColor(Color::black());
        }
        round->setFrame(Rect(100, 100, 60, 60));
        // A radius of half the 60-point side clips the view to a circle centred at (130, 130).
        round->layer().setCornerRadius(30);
        round->setClipsToBounds(true);
        m_window->setBackgroundColor(Color::white());
        m_window->addSubview(round);

        const QImage image = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);
        int blended = 0, wrong = 0;
        for (int y = 95; y < 165; ++y) {
            for (int x = 95; x < 165; ++x) {
                // The distance runs from the pixel's centre to the circle's centre. Inside 28.5 a
                // pixel must be black, outside 31.5 white, and only the band from 29.5 to 30.5
                // counts partial greys.
                const double d = std::hypot(x + 0.5 - 130, y + 0.5 - 130);
                const int gray = qGray(image.pixel(x, y));
                if (d < 28.5)
                    wrong += gray > 10;
                else if (d > 31.5)
                    wrong += gray < 245;
                else if (d > 29.5 && d < 30.5)
                    blended += gray > 20 && gray < 235;
            }
        }
        QCOMPARE(wrong, 0);
        // The circle's rim is about 188 pixels long, so a smooth edge gives far more than 60
        // blended pixels.
        QVERIFY2(blended > 60, qPrintable(QString::number(blended)));
    }

    // A view is drawn over its frame in window coordinates with each edge rounded once, however
    // its superviews sit; a line thinner than a pixel keeps the row its rounded top edge gives.
    void nestedFractionalFramesDrawOverTheirRoundedWindowFrame_data()
    {
        QTest::addColumn<QRectF>("outer");
        QTest::addColumn<QRectF>("middle");
        QTest::addColumn<QPointF>("middleScroll");
        QTest::addColumn<QRectF>("overhang"); // a sibling reaching beyond the middle view, or none
        QTest::addColumn<QRectF>("inner");
        QTest::addColumn<QRect>("drawn");
        const QRectF none;
        // Half-point line: 20.5 + 0.5 gives a top of 21 in window coordinates, and x 10.5 rounds
        // to 11. The half-point-high line keeps row 21.
        QTest::newRow("half-point line") << QRectF(10.5, 20.5, 100, 100) << QRectF(0, 0, 100, 100) << QPointF() << none
                                         << QRectF(0, 0.5, 50, 0.5) << QRect(11, 21, 50, 1);
        // Quarters: the offsets add up before rounding, 10.25 + 0.25 + 0.25 = 10.75 → 11. Rounding
        // each level on its own would give 10.
        QTest::newRow("quarters add up") << QRectF(10.25, 10.25, 100, 100) << QRectF(0.25, 0.25, 50, 50) << QPointF() << none
                                         << QRectF(0.25, 0.25, 10, 10) << QRect(11, 11, 10, 10);
        // Scrolled: x 20.25 + 5 = 25.25 → 25, and y 30.25 − 0.5 + 10.25 = 40.
        QTest::newRow("scrolled by a half") << QRectF(0, 0, 200, 200) << QRectF(20.25, 30.25, 100, 100) << QPointF(0, 0.5)
                                            << none << QRectF(5, 10.25, 20, 0.5) << QRect(25, 40, 20, 1);
        // The blue sibling reaches half a point above the line, yet the red line stays on row 100.
        QTest::newRow("sibling reaches above") << QRectF(0, 100, 375, 49) << QRectF(0, 0, 375, 49) << QPointF()
                                               << QRectF(300, -0.5, 20, 20) << QRectF(0, 0, 375, 0.5) << QRect(0, 100, 375, 1);
        // The top at 20.5 rounds to 21, and the line keeps that row even though its bottom also
        // falls at 21.
        QTest::newRow("line on a pixel's lower half") << QRectF(0, 20.5, 100, 100) << QRectF(0, 0, 100, 100) << QPointF()
                                                      << none << QRectF(10, 0, 30, 0.5) << QRect(10, 21, 30, 1);
    }

    void nestedFractionalFramesDrawOverTheirRoundedWindowFrame()
    {
        QFETCH(QRectF, outer);
        QFETCH(QRectF, middle);
        QFETCH(QPointF, middleScroll);
        QFETCH(QRectF, overhang);
        QFETCH(QRectF, inner);
        QFETCH(QRect, drawn);
        const auto toRect = [](const QRectF& r) { return Rect(r.x(), r.y(), r.width(), r.height()); };
        auto outerView = View::create(toRect(outer));
        auto middleView = View::create(toRect(middle));
        // The bounds origin carries the scroll offset, while the size stays that of the frame.
        middleView->setBounds(Rect(middleScroll.x(), middleScroll.y(), middle.width(), middle.height()));
        auto innerView = View::create(toRect(inner));
        innerView->setBackgroundColor(Color::fromRgb(1, 0, 0));
        m_window->addSubview(outerView);
        outerView->addSubview(middleView);
        // A row with an empty rectangle adds no sibling.
        if (overhang.width() > 0) {
            auto sibling = View::create(toRect(overhang));
            sibling->setBackgroundColor(Color::fromRgb(0, 0, 1));
            middleView->addSubview(sibling);
        }
        middleView->addSubview(innerView);

        const QImage image = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);
        QRect red;
        // Collects the bounding rectangle of every pure red pixel, so stray or missing rows change
        // the result.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)) == QColor(Qt::red))
                    red |= QRect(x, y, 1, 1);
        QCOMPARE(red, drawn);
    }

private:
    // What the window last put on the screen, as flushed, without drawing it again.
    QImage flushedPixels() const
    {
        QWidget* widget = m_window->hostWidget();
        // Reads back what the windowing system shows for the widget. This is what a flush left on
        // screen, not a new render.
        return widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Rebuilt by init and released by cleanup for every test.
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    std::shared_ptr<Window> m_window;
};

// QTEST_MAIN creates the application and runs every private slot as a test. The moc include
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(tst_UiViews)
#include "tst_ui_views.moc"
