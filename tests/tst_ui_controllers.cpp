/*
 * Qt Test cases for view controller containment: navigation stacks, a tab shell with its own bar,
 * modal presentation, alerts and one rendered frame. Time moves through Clock::advance, so an
 * animated transition can be checked halfway; two rows switch to the real clock and poll with
 * QTRY_VERIFY. Each LoggedScreen appends its lifecycle calls to the shared m_log as "<name>
 * <call>", and tests compare takeLog() with the exact sequence expected. rootStack installs a
 * stack as the window's root and empties the log, so only the steps after setup are checked. init
 * gives each test a sandbox and a visible white window; cleanup dismisses leftover alerts and
 * finishes animations before releasing them.
 */
#include "TestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <QtTest>

namespace ui {
// QCOMPARE prints Rect values through this overload, found by argument-dependent lookup in
// namespace ui; the string comes from QTest::toString, which the test library frees.
char* toString(const Rect& r)
{
    return QTest::toString(QStringLiteral("Rect(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
}
} // namespace ui

using namespace ui;
using platform::Clock;

namespace {

// A screen that writes its life into a shared log: "<name> <call>".
class LoggedScreen : public ViewController {
public:
    // The log is not owned: the screens write into the test object's m_log, which outlives every
    // screen a test makes.
    LoggedScreen(QString name, QStringList* log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    // The base runs first and the entry is logged before onLoad, so a hook can already reach the
    // navigation controller and the loaded view.
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        record("load");
        view()->setBackgroundColor(Color::white());
        if (onLoad)
            onLoad(*this);
    }
    // The hook gets the animated flag so a screen can change the bar along with its own
    // transition.
    void viewWillAppear(bool animated) override
    {
        record("willAppear");
        if (onWillAppear)
            onWillAppear(*this, animated);
    }
    void viewDidAppear(bool) override { record("didAppear"); }
    void viewWillDisappear(bool) override { record("willDisappear"); }
    void viewDidDisappear(bool) override { record("didDisappear"); }

    // Tests set these hooks before the view loads; an empty hook is skipped.
    std::function<void(LoggedScreen&)> onLoad;
    std::function<void(LoggedScreen&, bool animated)> onWillAppear;

private:
    void record(const char* call) { *m_log << m_name + " " + call; }
    QString m_name;
    QStringList* m_log;
};

// A tab shell as the app draws it: set up in viewDidLoad, its own bar instead of the
// platform's, built by its factory after the tabs are set.
class Shell : public TabBarController {
public:
    static std::shared_ptr<Shell> create(std::vector<std::shared_ptr<ViewController>> tabs)
    {
        // setViewControllers runs before view() is first used, so the tabs exist when the view
        // loads.
        auto shell = makeViewController<Shell>();
        shell->setViewControllers(std::move(tabs));
        // The platform's tab bar is taken out, and the two buttons below switch tabs instead.
        shell->tabBar()->removeFromSuperview();
        const double h = shell->view()->bounds().height();
        // The bar sits on the bottom 49 points of the shell's view, and each button takes half of
        // 375: x 0 and x 187.5.
        shell->bar = View::create(Rect(0, h - 49, 375, 49));
        shell->view()->addSubview(shell->bar);
        for (int i = 0; i < 2; ++i) {
            auto button = Button::create();
            button->setFrame(Rect(i * 187.5, 0, 187.5, 49));
            // The action holds only a weak pointer, so a button keeps no strong reference to its
            // shell and does nothing once the shell is gone.
            std::weak_ptr<ViewController> weak = shell->weak_from_this();
            button->addTarget(shell.get(), [weak, i](Control&) {
                // weak_from_this yields a ViewController, hence the cast back to Shell.
                if (auto s = std::static_pointer_cast<Shell>(weak.lock()))
                    s->setSelectedIndex(i);
            }, ControlEvent::TouchUpInside);
            shell->bar->addSubview(button);
        }
        return shell;
    }
    void viewDidLoad() override
    {
        TabBarController::viewDidLoad();
        // This records whether the shell was already owned by a shared_ptr when its view loaded,
        // which tabsSwitchWithTheirOwnBar expects from create.
        loadedWithSelf = bool(weak_from_this().lock());
    }
    bool loadedWithSelf = false;
    std::shared_ptr<View> bar;
};

class RecordingAlertDelegate : public AlertViewDelegate {
public:
    QStringList calls;
    void clickedButtonAtIndex(AlertView& alert, int index) override
    {
        // The tag goes into the entry so a test can tell which alert sent the click.
        calls << QStringLiteral("clicked %1 tag %2").arg(index).arg(alert.tag());
    }
    void didDismissWithButtonIndex(AlertView&, int index) override { calls << QStringLiteral("dismissed %1").arg(index); }
};

} // namespace

class tst_UiControllers : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private:
    // Every screen shares m_log, so one log shows the order of calls across screens.
    std::shared_ptr<LoggedScreen> screen(const QString& name) { return std::make_shared<LoggedScreen>(name, &m_log); }

    // A navigation stack as the window's root, settled, with the log emptied.
    std::shared_ptr<NavigationController> rootStack(std::vector<std::shared_ptr<ViewController>> screens)
    {
        // screens must not be empty; the first one is the root, and the rest are pushed without
        // animation.
        auto nav = NavigationController::create(screens.front());
        m_window->setRootViewController(nav);
        for (size_t i = 1; i < screens.size(); ++i)
            nav->pushViewController(screens[i], false);
        // Setup's load and appear calls are dropped, so tests see only what follows.
        m_log.clear();
        return nav;
    }

    QStringList takeLog()
    {
        // Returning and clearing together means each comparison sees only the entries since the
        // previous one.
        QStringList log = m_log;
        m_log.clear();
        return log;
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        Screen::resetMainBounds();
        m_window = Window::create();
        m_window->setBackgroundColor(Color::white());
        // The frames checked below assume a 375 by 667 window with the navigation bar at y 20, 44
        // high, so screens under a shown opaque bar start at 64.
        m_window->makeKeyAndVisible();
        m_log.clear();
    }

    void cleanup()
    {
        for (const auto& alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        Animator::finishAll();
        m_window.reset();
        m_sandbox.reset();
    }

    // --- navigation -----------------------------------------------------------------------

    void pushAndPopSendAppearanceInOrder_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("at once") << false;
    }

    void pushAndPopSendAppearanceInOrder()
    {
        QFETCH(bool, animated);
        auto a = screen("A");
        auto nav = rootStack({a});
        // A root installed on a visible window has appeared at once.
        QCOMPARE(a->appearanceState(), ViewController::AppearanceState::Appeared);
        QVERIFY(a->navigationController() == nav);
        // The responder chain goes from a screen's view to the screen, and from the screen to the
        // stack's view.
        QVERIFY(a->viewIfLoaded()->nextResponder() == a.get());
        QVERIFY(a->nextResponder() == nav->viewIfLoaded());

        std::weak_ptr<ViewController> weakB;
        {
            // Inside the block b is held only by the stack, so weakB later shows when the stack
            // lets it go.
            auto b = screen("B");
            weakB = b;
            nav->pushViewController(b, animated);
            QVERIFY(nav->topViewController() == b);
            QVERIFY(b->navigationController() == nav);
        }
        // B loads before A is told it will disappear. The did calls come only after the slide when
        // animated, and straight after the will calls otherwise.
        const QStringList pushStart{"B load", "A willDisappear", "B willAppear"};
        const QStringList pushEnd{"A didDisappear", "B didAppear"};
        if (animated) {
            QCOMPARE(takeLog(), pushStart);
            Clock::advance(NavigationController::kTransitionDuration / 2);
            // Halfway through the transition the pushed view is partway across, strictly between 0
            // and 375.
            const double x = weakB.lock()->viewIfLoaded()->presentationFrame().x();
            QVERIFY2(x > 0 && x < 375, qPrintable(QString::number(x)));
            QVERIFY(m_log.isEmpty());
            // A full further duration takes the clock past the end of the slide.
            Clock::advance(NavigationController::kTransitionDuration);
            QCOMPARE(takeLog(), pushEnd);
        } else {
            QCOMPARE(takeLog(), pushStart + pushEnd);
        }
        QVERIFY(!a->viewIfLoaded()->superview()); // covered screens leave the view tree

        // The pop returns the popped screen while it still exists.
        QCOMPARE(nav->popViewControllerAnimated(animated), weakB.lock());
        QCOMPARE(nav->viewControllers().size(), size_t(1));
        const QStringList popStart{"B willDisappear", "A willAppear"};
        const QStringList popEnd{"B didDisappear", "A didAppear"};
        if (animated) {
            QCOMPARE(takeLog(), popStart);
            QVERIFY(!weakB.expired()); // kept until its slide ends
            // The extra 0.01 takes the clock just past the end of the slide.
            Clock::advance(NavigationController::kTransitionDuration + 0.01);
        }
        QCOMPARE(takeLog(), animated ? popEnd : popStart + popEnd);
        // Once its slide is over, nothing keeps B alive.
        QVERIFY(weakB.expired());
        QCOMPARE(a->viewIfLoaded()->frame().x(), 0.0);

        // The root is never popped.
        QVERIFY(!nav->popViewControllerAnimated(animated));
        // At the root, a pop returns null and a pop to root returns an empty list.
        QVERIFY(nav->popToRootViewControllerAnimated(animated).empty());
        Clock::advance(1);
        QCOMPARE(nav->viewControllers().size(), size_t(1));
        QVERIFY(m_log.isEmpty());
    }

    void popToRootReleasesEveryPushedScreen()
    {
        auto a = screen("A");
        auto nav = rootStack({a, screen("B"), screen("C")});
        // A pop from A, B, C to the root returns B and C, but only C, the visible one, and A get
        // appearance calls.
        const auto popped = nav->popToRootViewControllerAnimated(true);
        QCOMPARE(popped.size(), size_t(2));
        QCOMPARE(takeLog(), QStringList({"C willDisappear", "A willAppear"})); // B never showed again
        Clock::advance(1);
        QCOMPARE(takeLog(), QStringList({"C didDisappear", "A didAppear"}));
        QVERIFY(nav->topViewController() == a);
        // Popped screens are detached from the stack.
        QVERIFY(!popped.back()->parentViewController());
    }

    // y is where the pushed screen's view starts; 64 is the bar's 20 plus its 44. Only a
    // translucent shown bar over a screen that extends under the top gives 0, and a hidden bar
    // gives 0 either way.
    void screenPlacementFollowsTheBar_data()
    {
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("extendsUnderTop");
        QTest::addColumn<double>("y");
        QTest::newRow("translucent: under the bar") << true << false << true << 0.0;
        QTest::newRow("opaque: below the bar") << false << false << true << 64.0;
        QTest::newRow("translucent, no extended edges") << true << false << false << 64.0;
        QTest::newRow("hidden translucent") << true << true << true << 0.0;
        QTest::newRow("hidden opaque") << false << true << false << 0.0;
    }

    void screenPlacementFollowsTheBar()
    {
        QFETCH(bool, translucent);
        QFETCH(bool, hidden);
        QFETCH(bool, extendsUnderTop);
        QFETCH(double, y);
        auto nav = rootStack({screen("A")});
        auto b = screen("B");
        // As a base screen does: the bar is set up while the pushed screen loads.
        b->onLoad = [&](LoggedScreen& s) {
            s.navigationController()->navigationBar()->setTranslucent(translucent);
            s.setEdgesForExtendedLayout(extendsUnderTop ? RectEdges(RectEdge::All) : RectEdges(RectEdge::None));
            s.navigationController()->setNavigationBarHidden(hidden, false);
        };
        nav->pushViewController(b, true);
        Clock::advance(1);
        m_window->layoutIfNeeded();
        // For the opaque row this is Rect(0, 64, 375, 603): the screen fills what the bar leaves.
        QCOMPARE(b->viewIfLoaded()->frame(), Rect(0, y, 375, 667 - y));
        NavigationBar* bar = nav->navigationBar();
        // Hiding the bar leaves its frame in place.
        QCOMPARE(bar->frame(), Rect(0, 20, 375, 44));
        QCOMPARE(bar->isHidden(), hidden);
        QCOMPARE(nav->isNavigationBarHidden(), hidden);

        // Showing the bar again, animated, slides it in and places the screen at once.
        nav->setNavigationBarHidden(false, true);
        // The screen is placed anew before the bar's slide ends: at 0 only for a translucent bar
        // with extended edges, otherwise at 64, so "hidden opaque" moves from 0 to 64.
        QCOMPARE(b->viewIfLoaded()->frame().y(), translucent && extendsUnderTop ? 0.0 : 64.0);
        Clock::advance(1);
        QVERIFY(!bar->isHidden());
        // After the slide the bar's drawn frame is at rest.
        QCOMPARE(bar->presentationFrame(), Rect(0, 20, 375, 44));
    }

    // A screen asks for the bar as it is about to appear. While two screens slide, the bar
    // goes with the one that shows it, in front of it and behind the other; neither screen is
    // placed anew. At the end the bar is at rest as the screen on top wants it. The real-clock
    // row looks at the slide while real time passes.
    void barGoesWithTheScreenThatShowsIt_data()
    {
        // pushedShowsBar says whether B wants the bar; A always wants the opposite, so every row
        // changes the bar's state during the transition.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("pushedShowsBar");
        QTest::addColumn<bool>("realClock");
        QTest::newRow("push to a screen with the bar") << "push" << true << false;
        QTest::newRow("push to a screen without") << "push" << false << false;
        QTest::newRow("pop to a screen without") << "pop" << true << false;
        QTest::newRow("pop to a screen with the bar") << "pop" << false << false;
        QTest::newRow("swipe back to a screen with the bar") << "swipe" << false << false;
        QTest::newRow("pop to a screen without, real clock") << "pop" << true << true;
    }

    void barGoesWithTheScreenThatShowsIt()
    {
        QFETCH(QString, way);
        QFETCH(bool, pushedShowsBar);
        QFETCH(bool, realClock);
        auto a = screen("A"), b = screen("B");
        // Each hook shows or hides the bar with the same animated flag as the transition calling
        // viewWillAppear.
        const auto asksForBar = [](bool shows) {
            return [shows](LoggedScreen& s, bool animated) {
                s.navigationController()->setNavigationBarHidden(!shows, animated);
            };
        };
        a->onWillAppear = asksForBar(!pushedShowsBar);
        b->onWillAppear = asksForBar(pushedShowsBar);
        auto nav = rootStack({a});
        NavigationBar* bar = nav->navigationBar();
        bar->setTranslucent(false); // screens under a shown bar start at y 64
        a->navigationItem().setTitle("A");
        b->navigationItem().setTitle("B");
        // Pop and swipe rows start with B already pushed, without animation.
        if (way != "push")
            nav->pushViewController(b, false);
        View& aView = *a->view();
        View& bView = *b->view();
        // withBar is the view of the screen that shows the bar: B when pushedShowsBar, otherwise
        // A.
        View& withBar = pushedShowsBar ? bView : aView;
        const auto yFor = [](bool showsBar) { return showsBar ? 64.0 : 0.0; };
        // This is a reference to the stack view's subview list, so every look reads the current
        // stacking order.
        const auto& stacked = nav->view()->subviews();
        // The position in the stacking order is compared, and the bar must be exactly one above
        // the screen that shows it.
        const auto at = [&](const View& v) {
            return std::find_if(stacked.begin(), stacked.end(), [&](const auto& s) { return s.get() == &v; });
        };
        // What is drawn while the screens slide, each time the run loop turns.
        QStringList faults;
        int looks = 0;
        // A look counts only while the stack is transitioning and B is partway across; later looks
        // are skipped once a problem has been recorded.
        const auto look = [&] {
            const double bX = bView.presentationFrame().x();
            if (!nav->isTransitioning() || bX <= 0 || bX >= 375)
                return;
            ++looks;
            if (!faults.isEmpty())
                return; // the first look that went wrong tells enough
            // Each screen keeps its resting y during the slide: 64 under the bar, 0 without.
            if (aView.frame().y() != yFor(!pushedShowsBar) || bView.frame().y() != yFor(pushedShowsBar))
                faults << QStringLiteral("a screen was placed anew");
            if (bar->isHidden() || bar->frame().y() != 20 || at(*bar) != at(withBar) + 1)
                faults << QStringLiteral("the bar is not over the screen that shows it");
            // Read a moment apart on the real clock.
            if (qAbs(bar->presentationFrame().x() - withBar.presentationFrame().x()) > (realClock ? 1 : 1e-9))
                faults << QStringLiteral("the bar is at %1, its screen at %2")
                              .arg(bar->presentationFrame().x())
                              .arg(withBar.presentationFrame().x());
            // The bar shows the items of the screen that shows it, not those of the other screen.
            if (bar->topItem() != &(pushedShowsBar ? b : a)->navigationItem())
                faults << QStringLiteral("the bar shows the other screen's items");
        };
        // The timer repeats every 0.01 seconds while the run loop turns, so looks happen during
        // the slide, not just at its ends; it is stopped before the checks below.
        const auto looking = platform::Timer::scheduledTimer(0.01, true, [&](platform::Timer&) { look(); },
                                                            platform::RunLoopMode::Common);

        // With the real clock the transition runs in wall time, and QTRY_VERIFY keeps the event
        // loop turning until it ends.
        if (realClock)
            Clock::setManual(false);
        if (way == "push") {
            nav->pushViewController(b, true);
        } else if (way == "pop") {
            nav->popViewControllerAnimated(true);
        } else {
            // The press starts at x 30, and the finger then moves in 20-point steps, 16
            // milliseconds apart, to 210, where the release lets the pop complete.
            TouchDriver::press(*m_window, {30, 300});
            for (double x = 50; x <= 210; x += 20) {
                Clock::advance(0.016);
                TouchDriver::moveTo(*m_window, {x, 300});
            }
            // One look is taken directly while the finger is still down.
            look();
            TouchDriver::release(*m_window, {210, 300});
        }
        if (realClock)
            QTRY_VERIFY(!nav->isTransitioning());
        // The manual clock is restored, and a further second lets any remaining animation end
        // before the final state is read.
        Clock::setManual(true);
        Clock::advance(1);
        looking->invalidate();
        // At least one look fell inside the slide, so the checks above were applied.
        QVERIFY(looks > 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));

        // After a push B is on top; after a pop or swipe A is, and A wants the opposite of B.
        const bool topShowsBar = way == "push" ? pushedShowsBar : !pushedShowsBar;
        QCOMPARE(nav->viewControllers().size(), size_t(way == "push" ? 2 : 1));
        QCOMPARE(bar->isHidden(), !topShowsBar);
        QCOMPARE(nav->isNavigationBarHidden(), !topShowsBar);
        QCOMPARE(bar->frame(), Rect(0, 20, 375, 44));
        // At rest the bar is the topmost subview of the stack's view.
        QCOMPARE(stacked.back().get(), bar);
        QCOMPARE(nav->topViewController()->view()->frame().y(), yFor(topShowsBar));
    }

    // A back item's title is shown even when empty; without a back item the previous screen's
    // title is shown, and "Back" when that title is empty.
    void backButtonShowsThePreviousBackTitleAndPops_data()
    {
        QTest::addColumn<QString>("previousTitle");
        QTest::addColumn<bool>("hasBackItem");
        QTest::addColumn<QString>("backItemTitle");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty back item") << "Home" << true << "" << "";
        QTest::newRow("back item title") << "Home" << true << "Up" << "Up";
        QTest::newRow("previous title") << "Home" << false << "" << "Home";
        QTest::newRow("untitled previous") << "" << false << "" << "Back";
    }

    void backButtonShowsThePreviousBackTitleAndPops()
    {
        QFETCH(QString, previousTitle);
        QFETCH(bool, hasBackItem);
        QFETCH(QString, backItemTitle);
        QFETCH(QString, shown);
        auto a = screen("A");
        a->setTitle(previousTitle);
        if (hasBackItem)
            a->navigationItem().setBackBarButtonItem(BarButtonItem::withTitle(backItemTitle));
        auto nav = rootStack({a});
        NavigationBar* bar = nav->navigationBar();
        QVERIFY(!bar->backButton()); // nothing to go back to at the root

        auto b = screen("B");
        b->setTitle("Detail");
        nav->pushViewController(b, false);
        QVERIFY(bar->backButton());
        QCOMPARE(bar->backButton()->currentTitle(), shown);
        QCOMPARE(bar->titleLabel()->text(), QStringLiteral("Detail"));
        b->navigationItem().setTitle("Renamed"); // the bar follows its item
        QCOMPARE(bar->titleLabel()->text(), QStringLiteral("Renamed"));

        // The back button pops with animation, which the advance lets finish.
        QVERIFY(TouchDriver::tap(*bar->backButton()));
        Clock::advance(1);
        QVERIFY(nav->topViewController() == a);
        QVERIFY(!bar->backButton());
        // For the untitled row the title label goes back to empty.
        QCOMPARE(bar->titleLabel()->text(), previousTitle);
    }

    void barItemsKeepTheirInsetsAndTakeTaps()
    {
        auto nav = rootStack({screen("A")});
        auto b = screen("B");
        int backs = 0, shares = 0;
        // The back item's action comes with the item itself; the share item gets its action later,
        // with this test object as the target.
        auto back = BarButtonItem::withImage(Image::imageNamed("img03"), BarButtonItem::Style::Plain, [&] { ++backs; });
        back->setImageInsets({13, 5, 13, 8});
        auto share = BarButtonItem::withImage(Image::imageNamed("img02"));
        share->setTarget(this, [&] { ++shares; });
        b->navigationItem().setLeftBarButtonItem(back);
        b->navigationItem().setRightBarButtonItem(share);
        nav->pushViewController(b, false);
        NavigationBar* bar = nav->navigationBar();
        bar->setTintColor(Color::fromRgb(0.2, 0.2, 0.2));
        // Only the title colour is set; the font is left unset.
        bar->setTitleTextAttributes({Color::fromRgb(1, 0, 0), std::nullopt});
        b->setTitle(QStringLiteral("收藏夹"));
        m_window->layoutIfNeeded();

        QCOMPARE(back->imageInsets(), (EdgeInsets{13, 5, 13, 8}));
        QVERIFY(!bar->backButton()); // the left item replaces it
        QCOMPARE(bar->leftItemView(), back->view().get());
        // Each item view is 44 by 44, inset 8 points from its edge of the 375-point bar.
        QCOMPARE(back->view()->frame(), Rect(8, 0, 44, 44));
        QCOMPARE(share->view()->frame().maxX(), 375.0 - 8);
        // The image is fitted into the button less the insets: 18 high, centred in the rest.
        auto* image = static_cast<Button&>(*back->view()).imageView();
        // The height is 44 - 13 - 13 = 18. The centre x is the left inset plus half the rest: 5 +
        // (44 - 5 - 8) / 2 = 20.5, written below as 5 + (44 - 13) / 2.
        QCOMPARE(image->frame().height(), 18.0);
        QCOMPARE(image->frame().center().x, 5 + (44 - 13) / 2.0);
        QCOMPARE(back->view()->tintColor(), Color::fromRgb(0.2, 0.2, 0.2));
        QCOMPARE(bar->titleLabel()->textColor(), Color::fromRgb(1, 0, 0));
        QCOMPARE(bar->titleLabel()->text(), QStringLiteral("收藏夹"));

        QVERIFY(TouchDriver::tap(*back->view()));
        QVERIFY(TouchDriver::tap(*share->view()));
        QCOMPARE(backs, 1);
        QCOMPARE(shares, 1);
        back->setEnabled(false);
        // A disabled item's view ignores the tap, so backs stays at 1.
        TouchDriver::tap(*back->view());
        QCOMPARE(backs, 1);
        // target() returns the object passed to setTarget.
        QCOMPARE(share->target(), static_cast<const void*>(this));
    }

    // Every drag starts at x 30. A long drag pops, a short slow one snaps back, and a short flick
    // of 0.04 seconds still pops. At the root, or with the gesture disabled, nothing changes.
    void swipeBackPopsAPushedScreen_data()
    {
        QTest::addColumn<int>("pushed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("toX");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("pops");
        QTest::newRow("past a third") << 1 << true << 200.0 << 1.0 << true;
        QTest::newRow("short and slow: snaps back") << 1 << true << 100.0 << 1.0 << false;
        QTest::newRow("short flick") << 1 << true << 90.0 << 0.04 << true;
        QTest::newRow("at the root") << 0 << true << 300.0 << 1.0 << false;
        QTest::newRow("interactive pop disabled") << 1 << false << 300.0 << 1.0 << false;
    }

    void swipeBackPopsAPushedScreen()
    {
        QFETCH(int, pushed);
        QFETCH(bool, enabled);
        QFETCH(double, toX);
        QFETCH(double, seconds);
        QFETCH(bool, pops);
        std::vector<std::shared_ptr<ViewController>> screens{screen("A")};
        if (pushed)
            screens.push_back(screen("B"));
        auto nav = rootStack(screens);
        auto top = nav->topViewController();
        // Something to press on that is not a control: the drag may start anywhere.
        top->view()->addSubview(View::create(Rect(0, 100, 375, 400)));
        nav->interactivePopGestureRecognizer()->setEnabled(enabled);

        // The drag goes in 4 steps over the row's seconds, drifting 5 points down.
        TouchDriver::drag(*m_window, {30, 300}, {toX, 305}, 4, seconds);
        Clock::advance(1);
        // A pop leaves only the root; otherwise the stack keeps its 1 or 2 screens.
        QCOMPARE(nav->viewControllers().size(), size_t(pushed && pops ? 1 : pushed + 1));
        QVERIFY(!nav->isTransitioning());
        if (pushed && pops) {
            QCOMPARE(takeLog(), QStringList({"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"}));
            QVERIFY(!top->viewIfLoaded()->superview());
        } else {
            QCOMPARE(top->viewIfLoaded()->frame().x(), 0.0);
            QCOMPARE(top->viewIfLoaded()->superview(), nav->viewIfLoaded());
            // The view added above is inside the top screen's view, so the stack's view holds just
            // those two.
            QCOMPARE(nav->viewIfLoaded()->subviews().size(), size_t(2)); // the top screen and the bar
            QCOMPARE(top->appearanceState(), ViewController::AppearanceState::Appeared);
        }
    }

    // --- tabs -----------------------------------------------------------------------------

    void tabsSwitchWithTheirOwnBar()
    {
        auto a = screen("A");
        a->tabBarItem().setTitle(QStringLiteral("首页"));
        auto b = screen("B");
        auto nav = NavigationController::create(b);
        // The second tab is a stack whose root is B.
        auto shell = Shell::create({a, nav});
        QVERIFY(shell->loadedWithSelf); // viewDidLoad ran during creation, on a shared controller
        QCOMPARE(shell->tabBar()->items().front()->title(), QStringLiteral("首页"));
        // create took the platform tab bar out of the view.
        QVERIFY(!shell->tabBar()->superview());
        m_window->setRootViewController(shell);
        // Only the selected first tab loads and appears; B stays unloaded until its tab is picked.
        QCOMPARE(takeLog(), QStringList({"A load", "A willAppear", "A didAppear"}));
        QVERIFY(shell->selectedViewController() == a);
        QVERIFY(a->tabBarController() == shell);
        QVERIFY(b->tabBarController() == shell);

        // A tap on the shell's own bar reaches its button above the tab's content.
        QVERIFY(TouchDriver::tap(*shell->bar->subviews()[1]));
        QCOMPARE(shell->selectedIndex(), 1);
        // Picking the tab loads B, then A and B get their will calls, and then their did calls.
        QCOMPARE(takeLog(), QStringList({"B load", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear"}));
        View& content = *shell->view();
        QCOMPARE(nav->viewIfLoaded()->superview(), &content);
        // The stack's view fills the shell's content bounds, including the part under the shell's
        // own bar.
        QCOMPARE(nav->viewIfLoaded()->frame(), content.bounds());
        QVERIFY(!a->viewIfLoaded()->superview());
        QCOMPARE(content.subviews().back(), shell->bar); // still on top

        // Re-selecting the current tab sends nothing, and index 5 only warns; the empty log covers
        // both.
        shell->setSelectedIndex(1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no tab 5"));
        shell->setSelectedIndex(5);
        QVERIFY(m_log.isEmpty());
    }

    // --- presentation ---------------------------------------------------------------------

    void presentAndDismissOnTheClock_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("at once") << false;
    }

    void presentAndDismissOnTheClock()
    {
        QFETCH(bool, animated);
        auto a = screen("A");
        auto nav = rootStack({a});
        std::weak_ptr<ViewController> weakLogin, weakLoginNav;
        int presented = 0, dismissed = 0;
        {
            auto login = screen("L");
            weakLogin = login;
            auto loginNav = NavigationController::create(login);
            weakLoginNav = loginNav;
            nav->presentViewController(loginNav, animated, [&] { ++presented; });
        }
        auto loginNav = nav->presentedViewController();
        QVERIFY(loginNav && loginNav == weakLoginNav.lock());
        QVERIFY(a->presentedViewController() == loginNav); // asked of a child: its root presents
        QVERIFY(loginNav->presentingViewController() == nav);
        const std::shared_ptr<View> loginView = loginNav->view();
        loginNav.reset(); // the presenter owns it now
        // The presented view goes straight into the window and covers its bounds.
        QVERIFY(loginView->superview() == m_window.get());
        QCOMPARE(loginView->frame(), m_window->bounds());
        const QStringList presentStart{"L load", "A willDisappear", "L willAppear"};
        // Unlike a push, the presented screen's didAppear comes before the covered screen's
        // didDisappear.
        const QStringList presentEnd{"L didAppear", "A didDisappear"};
        if (animated) {
            QCOMPARE(takeLog(), presentStart);
            QCOMPARE(presented, 0);
            // The animated view starts at 667, just below the window, and slides up.
            QCOMPARE(loginView->presentationFrame().y(), 667.0);
            Clock::advance(Presentation::kDuration / 2);
            QVERIFY(loginView->presentationFrame().y() > 0 && loginView->presentationFrame().y() < 667);
            Clock::advance(Presentation::kDuration);
        }
        // The completion runs once, when the presentation is over.
        QCOMPARE(presented, 1);
        QCOMPARE(takeLog(), animated ? presentEnd : presentStart + presentEnd);

        // The screen inside the presented stack closes it.
        weakLogin.lock()->dismissViewControllerAnimated(animated, [&] { ++dismissed; });
        // The presented link is cleared as soon as dismissal starts, even while the view is still
        // sliding.
        QVERIFY(!nav->presentedViewController());
        const QStringList dismissStart{"L willDisappear", "A willAppear"};
        // On dismissal the uncovered screen gets didAppear before the closing one gets
        // didDisappear.
        const QStringList dismissEnd{"A didAppear", "L didDisappear"};
        if (animated) {
            QCOMPARE(takeLog(), dismissStart);
            QCOMPARE(dismissed, 0);
            QVERIFY(!weakLoginNav.expired()); // kept until it has slid away
            Clock::advance(Presentation::kDuration + 0.01);
        }
        QCOMPARE(dismissed, 1);
        QCOMPARE(takeLog(), animated ? dismissEnd : dismissStart + dismissEnd);
        QVERIFY(!loginView->superview());
        QVERIFY(weakLoginNav.expired());
        // Once dismissal ends, nothing keeps the presented stack or its screen alive.
        QVERIFY(weakLogin.expired());
    }

    // While a screen slides in (presented or pushed) or out (popped), new touches are ignored:
    // a tap on either screen does nothing until the transition has ended. The real-clock row
    // lets the slide end in real time.
    void touchesWaitWhileAScreenSlides_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("realClock");
        QTest::newRow("presented") << "present" << false;
        QTest::newRow("pushed") << "push" << false;
        QTest::newRow("popped") << "pop" << false;
        QTest::newRow("presented, real clock") << "present" << true;
    }

    void touchesWaitWhileAScreenSlides()
    {
        QFETCH(QString, way);
        QFETCH(bool, realClock);
        auto a = screen("A"), b = screen("B");
        int aTaps = 0, bTaps = 0;
        // Each screen's onLoad adds a button at (0, 100, 375, 400), so the middle point (187, 300)
        // lands on whichever screen is in front.
        const auto addButton = [](LoggedScreen& s, int* taps) {
            s.onLoad = [taps](LoggedScreen& loaded) {
                auto button = Button::create();
                button->setFrame(Rect(0, 100, 375, 400));
                button->addTarget(&loaded, [taps](Control&) { ++*taps; }, ControlEvent::TouchUpInside);
                loaded.view()->addSubview(button);
            };
        };
        addButton(*a, &aTaps);
        addButton(*b, &bTaps);
        const bool pop = way == "pop";
        auto nav = pop ? rootStack({a, b}) : rootStack({a});
        // before is the screen in front at the start and after the one in front at the end; for a
        // pop these are B and A.
        const auto [before, after] = pop ? std::pair(b, a) : std::pair(a, b);
        int& beforeTaps = pop ? bTaps : aTaps;
        int& afterTaps = pop ? aTaps : bTaps;
        // A tap before the transition reaches the button, so the later ignored taps are due to the
        // slide alone.
        QVERIFY(TouchDriver::tap(*before->view()->subviews().back()));
        QCOMPARE(beforeTaps, 1);

        if (realClock)
            Clock::setManual(false);
        if (way == "present")
            a->presentViewController(b, true);
        else if (pop)
            nav->popViewControllerAnimated(true);
        else
            nav->pushViewController(b, true);
        const Point middle(187, 300);
        // One tap comes right as the slide starts and, on the manual clock, another halfway;
        // neither counts.
        TouchDriver::tapAt(*m_window, middle);
        if (!realClock) {
            Clock::advance(Presentation::kDuration / 2);
            TouchDriver::tapAt(*m_window, middle);
        }
        QCOMPARE(beforeTaps, 1);
        QCOMPARE(afterTaps, 0);

        // For a presentation the transition belongs to b rather than the stack, so both are
        // checked.
        if (realClock)
            QTRY_VERIFY(!b->isTransitioning() && !nav->isTransitioning());
        else
            Clock::advance(1);
        QVERIFY(TouchDriver::tap(*after->view()->subviews().back()));
        QCOMPARE(afterTaps, 1);
        QCOMPARE(beforeTaps, 1);
        // The manual clock is restored for the tests that follow.
        Clock::setManual(true);
    }

    void aSecondPresentationIsRefused()
    {
        auto a = screen("A");
        m_window->setRootViewController(a);
        auto b = screen("B"), c = screen("C");
        a->presentViewController(b, false);
        m_log.clear();
        bool completed = false;
        // The expected warning names both screens and the one already presented, each with its
        // address.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Warning: Attempt to present <\\w+: 0x[0-9a-f]+> on <\\w+: 0x[0-9a-f]+> "
                                                "which is already presenting <\\w+: 0x[0-9a-f]+>$"));
        a->presentViewController(c, true, [&] { completed = true; });
        Clock::advance(1);
        // A refused presentation never runs its completion, even after time passes.
        QVERIFY(!completed);
        QVERIFY(!c->presentingViewController());
        // c's view is either not loaded or not in a window.
        QVERIFY(!c->isViewLoaded() || !c->view()->window());
        QVERIFY(a->presentedViewController() == b);
        QCOMPARE(m_window->subviews().back(), b->view());
        // The refusal sends no lifecycle calls to any screen.
        QCOMPARE(takeLog(), QStringList());

        // The top-most one may present.
        b->presentViewController(c, false);
        QVERIFY(c->presentingViewController() == b);
        QCOMPARE(m_window->subviews().back(), c->view());
        m_log.clear();

        // Dismissing from A takes B and C away together; only C, the visible one, and A get calls,
        // and the window is left with one subview.
        a->dismissViewControllerAnimated(false);
        QCOMPARE(takeLog(), QStringList({"C willDisappear", "A willAppear", "A didAppear", "C didDisappear"}));
        QCOMPARE(m_window->subviews().size(), size_t(1));
    }

    void replacingTheWindowRootTakesTheOldOneAway()
    {
        // Sign-out: a pushed screen presents a fresh shell and the window takes it as root.
        auto settings = screen("S");
        auto nav = rootStack({screen("A"), settings});
        std::weak_ptr<ViewController> oldRoot = nav;
        auto fresh = screen("F");
        settings->presentViewController(fresh, true);
        // The window takes fresh as root while settings is still presenting it with animation.
        m_window->setRootViewController(fresh);
        nav.reset();
        settings.reset();
        // Once the test drops its references, the old stack is released along with the screens it
        // held.
        QVERIFY(oldRoot.expired());
        QVERIFY(m_window->rootViewController() == fresh);
        QVERIFY(!fresh->presentingViewController());
        QCOMPARE(m_window->subviews().size(), size_t(1));
        QCOMPARE(fresh->viewIfLoaded()->frame(), m_window->bounds());
        QCOMPARE(fresh->viewIfLoaded()->presentationFrame(), m_window->bounds());
        // The presentation's calls are completed at once, the window keeps one subview, and
        // fresh's frames already cover the window.
        QCOMPARE(takeLog(), QStringList({"F load", "S willDisappear", "F willAppear", "F didAppear", "S didDisappear"}));
        Clock::advance(1);
        // Time passing adds no further calls, so the replaced presentation's animation sends
        // nothing more.
        QVERIFY(m_log.isEmpty());

        // A plain replacement: what the old root presented goes with it.
        auto popup = screen("P");
        fresh->presentViewController(popup, false);
        auto next = screen("N");
        m_log.clear();
        m_window->setRootViewController(next);
        // The screen presented by the old root disappears before the new root loads, and the old
        // root itself gets no calls.
        QCOMPARE(takeLog(), QStringList({"P willDisappear", "P didDisappear", "N load", "N willAppear",
                                         "N didAppear"}));
        QVERIFY(!fresh->presentedViewController());
        QCOMPARE(m_window->subviews().size(), size_t(1));
        QCOMPARE(m_window->subviews().front(), next->view());
    }

    // --- alerts ---------------------------------------------------------------------------

    void alertButtonsReachTheDelegate_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("tapped");
        QTest::addColumn<int>("cancelIndex");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("confirm") << "取消" << QStringList{"确定"} << 1 << 0 << true;
        QTest::newRow("cancel") << "取消" << QStringList{"确定"} << 0 << 0 << true;
        QTest::newRow("one button, no cancel") << "" << QStringList{"去更新"} << 0 << -1 << false;
        QTest::newRow("three stacked") << "取消" << QStringList{"a", "b"} << 2 << 0 << false;
    }

    void alertButtonsReachTheDelegate()
    {
        QFETCH(QString, cancel);
        QFETCH(QStringList, others);
        QFETCH(int, tapped);
        QFETCH(int, cancelIndex);
        QFETCH(bool, sideBySide);
        auto delegate = std::make_shared<RecordingAlertDelegate>();
        m_window->setRootViewController(screen("A"));
        std::weak_ptr<AlertView> weak;
        {
            // The alert is held only inside this block, so the weak pointer afterwards shows that
            // showing it keeps it alive.
            auto alert = AlertView::create("提示", "message", delegate, cancel, others);
            alert->setTag(998);
            alert->show();
            weak = alert;
        }
        auto alert = weak.lock();
        QVERIFY(alert); // kept alive while shown
        QCOMPARE(AlertView::visibleAlerts().size(), size_t(1));
        QCOMPARE(alert->cancelButtonIndex(), cancelIndex);
        // The count is the other buttons plus one for a cancel button.
        QCOMPARE(alert->numberOfButtons(), int(others.size()) + (cancel.isEmpty() ? 0 : 1));
        // Other titles start after the cancel index: for "three stacked" tapped 2 gives others[2 -
        // 1], "b", and without cancel tapped 0 gives others[0].
        QCOMPARE(alert->buttonTitleAtIndex(tapped), tapped == cancelIndex ? cancel : others[tapped - (cancelIndex + 1)]);
        m_window->layoutIfNeeded();
        if (alert->numberOfButtons() > 1) {
            const Rect first = alert->buttonAtIndex(0)->frame(), second = alert->buttonAtIndex(1)->frame();
            // Side by side means both buttons share a y.
            QCOMPARE(first.y() == second.y(), sideBySide);
        }
        // A screen presented meanwhile stays under the alert.
        m_window->rootViewController()->presentViewController(screen("B"), false);
        // With the test's strong pointer dropped, the weak pointer later shows the alert is
        // released after its fade.
        alert.reset();

        // The tap reaches the alert's button even though B was presented after the alert was
        // shown.
        QVERIFY(TouchDriver::tap(*weak.lock()->buttonAtIndex(tapped)));
        QCOMPARE(delegate->calls, QStringList({QStringLiteral("clicked %1 tag 998").arg(tapped)}));
        // The delegate hears the click at once, and the alert leaves the visible list at once,
        // while didDismiss waits for the fade.
        QVERIFY(AlertView::visibleAlerts().empty());
        Clock::advance(AlertView::kFadeDuration + 0.01);
        QCOMPARE(delegate->calls.last(), QStringLiteral("dismissed %1").arg(tapped));
        QVERIFY(weak.expired());
        // Only the presented screen: the root it covers has left the window.
        QCOMPARE(m_window->subviews().size(), size_t(1));
    }

    void alertControllerRunsItsActionAfterDismissal()
    {
        auto a = screen("A");
        m_window->setRootViewController(a);
        QStringList handled;
        // The action runs only after the dismissal animation, not on the tap itself.
        auto alert = AlertController::create("网络连接错误", "请检查您的网络配置", AlertController::Style::Alert);
        alert->addAction(AlertAction::create("知道了", AlertAction::Style::Cancel,
                                             [&](AlertAction& action) { handled << action.title(); }));
        m_log.clear();
        a->presentViewController(alert, true);
        Clock::advance(1);
        QVERIFY(m_log.isEmpty()); // the screen stays appeared under an alert
        QVERIFY(TouchDriver::tap(*alert->buttonForActionAtIndex(0)));
        QVERIFY(handled.isEmpty());
        Clock::advance(1);
        QCOMPARE(handled, QStringList({"知道了"}));
        // The alert is no longer presented once its action has run.
        QVERIFY(!a->presentedViewController());
    }

    // --- drawing --------------------------------------------------------------------------

    void rendersAStackWithBarsAndAnAlert()
    {
        auto home = screen("A");
        home->setTitle("首页");
        home->navigationItem().setBackBarButtonItem(BarButtonItem::withTitle(""));
        auto detail = screen("B");
        detail->setTitle("设置");
        detail->onLoad = [](LoggedScreen& s) {
            // The screen's background is a light grey, one step below the white card.
            s.view()->setBackgroundColor(Color::fromRgb(0xf0 / 255.0, 0xf0 / 255.0, 0xf0 / 255.0));
            auto nav = s.navigationController();
            nav->navigationBar()->setTranslucent(false);
            nav->navigationBar()->setTintColor(Color::fromRgb(0.2, 0.2, 0.2));
            nav->navigationBar()->setTitleTextAttributes({Color::fromRgb(0.2, 0.2, 0.2), std::nullopt});
            auto back = BarButtonItem::withImage(Image::imageNamed("img03"));
            back->setImageInsets({13, 5, 13, 8});
            s.navigationItem().setLeftBarButtonItem(back);
            auto card = View::create(Rect(20, 20, 335, 100));
            card->setBackgroundColor(Color::white());
            s.view()->addSubview(card);
        };
        auto stack = NavigationController::create(home);
        stack->tabBarItem().setTitle("首页");
        auto other = screen("C");
        other->tabBarItem().setTitle("我的");
        auto tabs = TabBarController::create();
        tabs->setViewControllers({stack, other});
        // The tab controller is the window's root, and its first tab is the stack whose top
        // becomes detail.
        m_window->setRootViewController(tabs);
        stack->pushViewController(detail, false);
        // This alert has no delegate and a cancel button plus one other; it is shown over
        // everything.
        AlertView::create("退出登录", "确定退出登录?", {}, "取消", {"确定"})->show();
        // All running animations end, so the image shows the resting state.
        Animator::finishAll();

        // Pixels are read after conversion to RGB32, so qGray sees one format.
        const QImage image = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);
        image.save(QDir::temp().filePath("tst_ui_controllers.png")); // for a look by eye
        QCOMPARE(image.size(), QSize(375, 667));
        // Dimmed: the white card of the screen, which starts below the opaque bar (at 64 + 20).
        const int card = qGray(image.pixel(30, 90)), above = qGray(image.pixel(30, 70));
        // (30, 90) is inside the card, which spans y 84 to 184, and (30, 70) is the grey
        // background above it. Under the alert's dimming the card stays lighter by more than 4
        // grey levels but falls below 200.
        QVERIFY2(card < 200 && card > above + 4, qPrintable(QStringLiteral("%1 %2").arg(card).arg(above)));
        // The alert's box is light, in the middle.
        QVERIFY(qGray(image.pixel(187, 300)) > 200);
    }

private:
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    std::shared_ptr<Window> m_window;
    // The screens write here through a pointer, so the log must outlive them.
    QStringList m_log;
};

// The test object is created with the application and its slots run in declaration order, each
// wrapped by init and cleanup.
QTEST_MAIN(tst_UiControllers)
#include "tst_ui_controllers.moc"
