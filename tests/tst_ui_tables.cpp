/*
 * Drives a toolkit's scroll view, table view, picker, page control and pull-to-refresh header and
 * footer with simulated drags, taps and wheel events, then checks offsets, delegate call
 * sequences, cell creation and reuse, layout frames and rendered pixels. Before each slot, init()
 * builds a fresh sandbox, key window and Rows object. cleanup() finishes animations and releases
 * them again in a fixed order. Rows acts as both data source and delegate, recording selections,
 * button taps and the scroll callbacks it inherits from ScrollRecorder. Table tests set Rows'
 * fields first and then call makeTable, which wires the table to m_rows and lays the window out.
 * Time moves forward through Clock::advance and the drivers' settle calls, not through real
 * waiting.
 */
#include "TestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/kit/AutoRefreshFooter.h"
#include "platform/kit/RefreshHeader.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QWheelEvent>
#include <QtTest>

namespace ui {
// QTest finds these overloads by argument-dependent lookup in namespace ui, so a failing QCOMPARE
// on a Rect or Point prints its fields instead of raw bytes. QTest::toString allocates the
// returned string, and the test library deletes it after printing.
char* toString(const Rect& r)
{
    return QTest::toString(QStringLiteral("Rect(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
}
char* toString(const Point& p) { return QTest::toString(QStringLiteral("Point(%1, %2)").arg(p.x).arg(p.y)); }
} // namespace ui

// Registering these types lets the data-driven slots use them as QTest::addColumn columns and read
// them back with QFETCH.
Q_DECLARE_METATYPE(ui::Size)
Q_DECLARE_METATYPE(ui::Point)
Q_DECLARE_METATYPE(ui::EdgeInsets)

using namespace ui;
using kit::RefreshState;
using platform::Clock;
using platform::RunLoop;
using platform::RunLoopMode;

namespace {

// Formats an index path as section, dot, row; {0, 20} gives "0.20". Tests use the same text for
// recorded selections and for comparisons, so both sides must go through this function.
QString str(const IndexPath& ip) { return QStringLiteral("%1.%2").arg(ip.section).arg(ip.row); }

// Sums of fractional heights match up to rounding in the last digits.
bool near(const Rect& a, const Rect& b)
{
    // qFuzzyCompare fails whenever one argument is exactly zero, so both values are shifted by 1
    // first. A y of 0 against a summed 1e-13 then compares as equal instead of failing.
    auto same = [](double x, double y) { return qFuzzyCompare(1 + x, 1 + y); };
    return same(a.x(), b.x()) && same(a.y(), b.y()) && same(a.width(), b.width()) && same(a.height(), b.height());
}
// Builds only the failure message for COMPARE_RECT; near decides whether the check passes.
QByteArray describe(const Rect& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toUtf8();
}
// Unlike QCOMPARE on Rect, which needs exact equality, this accepts rounding differences from sums
// of fractional heights and prints both rectangles when it fails.
#define COMPARE_RECT(actual, expected) \
    QVERIFY2(near(actual, expected), (describe(actual) + " != " + describe(expected)).constData())

// Records the delegate calls of a scroll view, runs of didScroll counted once.
class ScrollRecorder : public TableViewDelegate {
public:
    // Callback names in the order they arrived, with consecutive repeats collapsed by add.
    QStringList calls;
    // A call equal to the last entry is dropped, so dozens of per-frame didScroll calls shrink to
    // one entry. A didScroll that comes after another callback is still recorded, which is why the
    // expected lists show didScroll twice around didEndDragging.
    void add(const QString& call)
    {
        if (calls.isEmpty() || calls.last() != call)
            calls << call;
    }
    void scrollViewDidScroll(ScrollView&) override { add("didScroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { add("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        // The bool goes through arg and prints as 1 or 0, so tests match it against strings such
        // as "didEndDragging(1)".
        add(QStringLiteral("didEndDragging(%1)").arg(decelerate));
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { add("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { add("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { add("didEndScrollingAnimation"); }
};

// A row cell as the screens write theirs: own views in the content view, one of them a button.
class ButtonCell : public TableViewCell {
public:
    // The button sits at x 300 to 360, to the right of the x of 100 that
    // rowTapSelectsThroughHitTesting taps. A row tap therefore lands on the cell, while
    // TouchDriver::tap on the button reaches the button.
    explicit ButtonCell(const QString& identifier)
        : TableViewCell(TableViewCellStyle::Default, identifier)
        , button(Button::create())
    {
        button->setFrame(Rect(300, 7, 60, 30));
        contentView()->addSubview(button);
    }
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        // Counts how often a dequeued cell was prepared again; tableMakesCellsForVisibleRowsOnly
        // requires a nonzero count to prove that reuse happened.
        ++reuses;
    }
    void didMoveToSuperview() override
    {
        TableViewCell::didMoveToSuperview();
        // reloadKeepsTheCellsTakenBack zeroes this and then expects 0 for a cell kept in the table
        // through a reload and 1 for a cell that left it.
        ++moves;
    }
    std::shared_ptr<Button> button;
    int reuses = 0;
    int moves = 0;
};

// Data source and delegate of the table tests.
class Rows : public ScrollRecorder, public TableViewDataSource {
public:
    // One entry per section holding its row count. The braces make this a single section of 100
    // rows, not 100 sections. Tests replace it, for example with {4, 1}, before makeTable or
    // reloadData.
    std::vector<long> rows{100};
    // The reuse identifier for both dequeueing and creating cells; the tests compare how many
    // cells get made with the default and with an empty one.
    QString identifier = QStringLiteral("Cell");
    // Optional hooks. When one is unset, the matching data-source method returns
    // TableView::kAutomaticDimension or nullptr, leaving that choice to the table.
    std::function<double(const IndexPath&)> rowHeight;
    std::function<double(long)> headerHeight;
    std::function<double(long)> footerHeight;
    std::function<std::shared_ptr<View>(long)> headerView;
    std::function<void(TableViewCell&, const IndexPath&)> configure;
    // Counts freshly constructed cells only, not dequeued ones, so it measures how well the table
    // reuses cells.
    int made = 0;
    int buttonTaps = 0;
    QStringList selected;
    QStringList deselected;

    long numberOfSectionsInTableView(TableView&) override { return long(rows.size()); }
    long numberOfRowsInSection(TableView&, long section) override { return rows[size_t(section)]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& ip) override
    {
        // The button target is added only on this creation branch. A reused cell keeps its single
        // target, so one tap raises buttonTaps by exactly one, however many times the cell came
        // back. The target captures this, so the Rows object must outlive the cells; cleanup
        // releases the table before m_rows.
        auto cell = table.dequeueReusableCell<ButtonCell>(identifier);
        if (!cell) {
            cell = std::make_shared<ButtonCell>(identifier);
            cell->button->addTarget(this, [this](Control&) { ++buttonTaps; }, ControlEvent::TouchUpInside);
            ++made;
        }
        // The label is rewritten on every call, reused or new, so a recycled cell never shows its
        // previous row. configure runs after this line and can override the text, as the reload
        // test does.
        cell->textLabel()->setText(QStringLiteral("Row %1").arg(str(ip)));
        if (configure)
            configure(*cell, ip);
        return cell;
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        return rowHeight ? rowHeight(ip) : TableView::kAutomaticDimension;
    }
    double heightForHeaderInSection(TableView&, long s) override
    {
        return headerHeight ? headerHeight(s) : TableView::kAutomaticDimension;
    }
    double heightForFooterInSection(TableView&, long s) override
    {
        return footerHeight ? footerHeight(s) : TableView::kAutomaticDimension;
    }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, long s) override
    {
        return headerView ? headerView(s) : nullptr;
    }
    // Only delegate-reported selections land here; selectRowAtIndexPath called from code adds
    // nothing, which the tap test relies on.
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected << str(ip); }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override { deselected << str(ip); }
};

void sendWheel(Window& window, const Point& at, int notches)
{
    // Builds a vertical wheel event of 120 angle-delta units per notch, the size of one standard
    // wheel step. The window-local point is mapped to global coordinates through the host widget.
    // sendEvent delivers it synchronously, so its effect is visible on return. In the tests a
    // negative count advances content, towards higher rows and larger offsets.
    const QPointF p = at.toQPointF();
    QWheelEvent event(p, window.hostWidget()->mapToGlobal(p), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.hostWidget(), &event);
}

// Pixels darker than the ground.
int inkIn(const QImage& image, const QRect& area, int threshold = 160)
{
    // Counts pixels whose grey level is below the threshold. QRect's right and bottom edges are
    // inclusive, so QRect(15, y, 100, 34) scans 100 by 34 pixels. A higher threshold, such as 230,
    // also counts light grey marks like the chevron.
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(image.pixel(x, y)) < threshold;
    return ink;
}

} // namespace

// Two columns of ten rows; records the rows the user settles on.
class Wheels : public PickerViewDataSource, public PickerViewDelegate {
public:
    // Picker data in "component:row" form, added only when the picker reports a settled selection.
    // A wheel turn that changes nothing adds no entry.
    QStringList selected;
    long numberOfComponentsInPickerView(PickerView&) override { return 2; }
    long numberOfRowsInComponent(PickerView&, long) override { return 10; }
    QString titleForRow(PickerView&, long row, long) override { return QString::number(row); }
    void didSelectRow(PickerView&, long row, long component) override
    {
        selected << QStringLiteral("%1:%2").arg(component).arg(row);
    }
};

// Each private slot is one test. QtTest calls init before it and cleanup after it, so no view,
// table or run-loop mode carries over between tests.
class tst_UiTables : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before the application object exists, which is when this attribute
    // has to be set.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // The sandbox comes first and the shared screen and application state are reset next, so
        // the window created below starts from default bounds and a clean application.
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        Screen::resetMainBounds();
        Application::shared().reset();
        m_window = Window::create();
        m_window->setBackgroundColor(Color::white());
        m_window->makeKeyAndVisible();
        // A new Rows per test, so counters such as made and the sets of selected rows begin empty.
        m_rows = std::make_shared<Rows>();
    }

    void cleanup()
    {
        // Pending animations are finished first, while the views they move still exist. The table
        // is then released before the window and before the Rows it was wired to. The run loop
        // goes back to Default because a test can end mid-drag in Tracking mode. The sandbox goes
        // last.
        Animator::finishAll();
        m_table.reset();
        m_window.reset();
        m_rows.reset();
        RunLoop::main().setCurrentMode(RunLoopMode::Default);
        m_sandbox.reset();
    }

    // --- scroll view --------------------------------------------------------------------

    void dragFollowsTheFingerThenDecelerates()
    {
        // A 375 by 667 view over 3000 points of content, so the 200-point drag below stays well
        // inside the range and no edge resistance applies.
        auto sv = ScrollView::create(Rect(0, 0, 375, 667));
        sv->setContentSize({375, 3000});
        auto recorder = std::make_shared<ScrollRecorder>();
        sv->setDelegate(recorder);
        m_window->addSubview(sv);

        // The finger moves up 200 points over 0.2 s in 10 steps and stays down. Content follows it
        // exactly, and the main run loop switches to Tracking mode for the drag.
        ScrollDriver::dragAndHold(*sv, {0, -200}, 0.2, 10);
        QCOMPARE(sv->contentOffset(), (Point{0, 200}));
        QVERIFY(sv->isDragging() && sv->isTracking());
        QCOMPARE(RunLoop::main().currentMode(), RunLoopMode::Tracking);
        // Subviews move with the content.
        auto child = View::create(Rect(10, 300, 20, 20));
        sv->addSubview(child);
        // The child is at content y 300. With the offset at 200 and the scroll view at the window
        // origin, it appears at window y 100.
        QCOMPARE(child->convertPointToView({0, 0}, nullptr), (Point{10, 100}));

        ScrollDriver::lift(*sv); // moving at 1000 points a second
        QCOMPARE(RunLoop::main().currentMode(), RunLoopMode::Default);
        QVERIFY(!sv->isDragging() && !sv->isTracking());
        QVERIFY(sv->isDecelerating());
        QVERIFY(sv->scrollIndicators());
        // From a release speed of 1000 points a second, the coast should carry about 450 to 520
        // points past the 200 already dragged, which the bounds below check.
        QVERIFY(ScrollDriver::settle(*sv));
        // About half a second's worth of the release speed, at the platform's rate.
        QVERIFY2(sv->contentOffset().y > 650 && sv->contentOffset().y < 720, qPrintable(QString::number(sv->contentOffset().y)));
        QCOMPARE(recorder->calls, QStringList({"willBeginDragging", "didScroll", "didEndDragging(1)",
                                               "willBeginDecelerating", "didScroll", "didEndDecelerating"}));
        // One second at rest goes by before the indicators are checked, so they are expected to
        // hide after a delay, not at the moment motion ends.
        Clock::advance(1);
        QVERIFY(!sv->scrollIndicators()); // the bars go once it rests

        // A touch stops moving content where it is.
        ScrollDriver::drag(*sv, {0, -100}, 0.1, 5);
        // 0.1 s into the coast after a quick 100-point drag, content is still moving. A tap must
        // freeze it exactly where it is, checked one second later.
        Clock::advance(0.1);
        QVERIFY(sv->isDecelerating());
        const double stoppedAt = sv->contentOffset().y;
        TouchDriver::tapAt(*m_window, {100, 100});
        QVERIFY(!sv->isDecelerating());
        Clock::advance(1);
        QCOMPARE(sv->contentOffset().y, stoppedAt);
    }

    // Every row except the last moves 200 points in 0.05 s, 4000 points a second. A pause of up to
    // a frame (0.017 s) keeps that speed and coasting follows; a 0.2 s pause means the finger was
    // still and the offset stays at 200. coastsPast is a lower bound on the resting offset.
    void releaseAfterTheLastMoveKeepsTheSpeed_data()
    {
        // 200 points in `steps` even moves over `seconds`; the release comes where the last move
        // left the finger, `pause` seconds after it.
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("pause");
        QTest::addColumn<double>("coastsPast"); // 0: no coasting
        QTest::newRow("lifted at once") << 0.05 << 10 << 0.0 << 1500.0;
        QTest::newRow("lifted 4 ms later") << 0.05 << 10 << 0.004 << 1500.0;
        QTest::newRow("lifted a frame later") << 0.05 << 10 << 0.017 << 1500.0;
        QTest::newRow("held still, then lifted") << 0.05 << 10 << 0.2 << 0.0;
        // Moves further apart than the speed window still have their speed (667 points a second).
        QTest::newRow("moves 150 ms apart") << 0.3 << 2 << 0.0 << 400.0;
    }

    void releaseAfterTheLastMoveKeepsTheSpeed()
    {
        QFETCH(double, seconds);
        QFETCH(int, steps);
        QFETCH(double, pause);
        QFETCH(double, coastsPast);
        auto sv = ScrollView::create(Rect(0, 0, 375, 667));
        sv->setContentSize({375, 10000});
        m_window->addSubview(sv);

        // The offset at release must be exactly 200 whatever the pause, and coasting starts only
        // in the rows given a nonzero coastsPast.
        ScrollDriver::dragAndLiftAfter(*sv, {0, -200}, seconds, steps, pause);
        QCOMPARE(sv->contentOffset().y, 200.0);
        QCOMPARE(sv->isDecelerating(), coastsPast > 0);
        QVERIFY(ScrollDriver::settle(*sv));
        if (coastsPast > 0)
            QVERIFY2(sv->contentOffset().y > coastsPast, qPrintable(QString::number(sv->contentOffset().y)));
        else
            QCOMPARE(sv->contentOffset().y, 200.0);
    }

    void edgesRubberBandAndBounceBack_data()
    {
        // Each case runs twice, with and without bouncing, and the assertions branch on it.
        QTest::addColumn<bool>("bounces");
        QTest::newRow("bouncing") << true;
        QTest::newRow("not bouncing") << false;
    }

    void edgesRubberBandAndBounceBack()
    {
        QFETCH(bool, bounces);
        auto sv = ScrollView::create(Rect(0, 0, 375, 667));
        sv->setContentSize({375, 1000});
        sv->setBounces(bounces);
        auto recorder = std::make_shared<ScrollRecorder>();
        sv->setDelegate(recorder);
        m_window->addSubview(sv);

        // A downward drag at the top pulls past the top edge. With bouncing the content moves less
        // than the 200-point finger travel, below -50; without it the offset stays clamped at 0.
        ScrollDriver::dragAndHold(*sv, {0, 200}, 0.2, 10);
        const double pulled = sv->contentOffset().y;
        if (bounces)
            QVERIFY2(pulled < -50 && pulled > -200, qPrintable(QString::number(pulled))); // less than the finger
        else
            QCOMPARE(pulled, 0.0);
        // After the lift the content returns to 0. Only a bounced view does that by decelerating,
        // so only then are didEndDragging(1) and didEndDecelerating recorded.
        ScrollDriver::lift(*sv);
        QVERIFY(ScrollDriver::settle(*sv));
        QCOMPARE(sv->contentOffset().y, 0.0);
        QCOMPARE(recorder->calls.contains("didEndDecelerating"), bounces);
        QCOMPARE(recorder->calls.contains("didEndDragging(1)"), bounces);

        // Content shorter than the view scrolls only when told to bounce always.
        sv->setContentSize({375, 300});
        // 300 points of content in a 667-point view leaves nothing to scroll. alwaysBounceVertical
        // allows it only when bouncing is also enabled.
        QVERIFY(!sv->canScrollVertically());
        sv->setAlwaysBounceVertical(true);
        QCOMPARE(sv->canScrollVertically(), bounces);
    }

    // Content that shrinks under the view (rows removed, a bottom inset gone) brings a resting
    // offset back into range at once; under a finger or while coasting the offset carries on
    // and meets the new edge when the motion ends.
    void shrinkingContentKeepsTheOffsetInRange_data()
    {
        // The expected offsets follow from a maximum of content height plus bottom inset minus the
        // 667-point view height. 1000 - 667 = 333, so 2333 clamps to 333. With a 50-point bottom
        // inset the maximum is 383, and removing the inset brings it to 333. Content of 300 under
        // a 64-point top inset has a maximum below the minimum, so the offset goes to -64.
        // Sideways, 750 - 375 gives 375.
        QTest::addColumn<QString>("state");
        QTest::addColumn<Size>("before");
        QTest::addColumn<EdgeInsets>("insetBefore");
        QTest::addColumn<Point>("offset");
        QTest::addColumn<Size>("after");
        QTest::addColumn<EdgeInsets>("insetAfter");
        QTest::addColumn<Point>("expected");
        const EdgeInsets none{};
        QTest::newRow("at rest: shrinks past the offset")
            << "rest" << Size{375, 3000} << none << Point{0, 2333} << Size{375, 1000} << none << Point{0, 333};
        QTest::newRow("at rest: still covers the offset")
            << "rest" << Size{375, 3000} << none << Point{0, 200} << Size{375, 1000} << none << Point{0, 200};
        QTest::newRow("at rest: shorter than the view, under a top inset")
            << "rest" << Size{375, 3000} << EdgeInsets{64, 0, 0, 0} << Point{0, 2333} << Size{375, 300}
            << EdgeInsets{64, 0, 0, 0} << Point{0, -64};
        QTest::newRow("at rest: the bottom inset goes")
            << "rest" << Size{375, 1000} << EdgeInsets{0, 0, 50, 0} << Point{0, 383} << Size{375, 1000} << none
            << Point{0, 333};
        QTest::newRow("at rest: sideways")
            << "rest" << Size{1500, 667} << none << Point{1125, 0} << Size{750, 667} << none << Point{375, 0};
        // The drag adds 100 to the starting 2000, and the quick 300-point drag in the coasting row
        // sends 1000 on beyond the shrunken range. Both cases must still land on 333 once motion
        // ends.
        QTest::newRow("dragging") << "dragging" << Size{375, 3000} << none << Point{0, 2000} << Size{375, 1000}
                                  << none << Point{0, 333};
        QTest::newRow("coasting") << "coasting" << Size{375, 3000} << none << Point{0, 1000} << Size{375, 1000}
                                  << none << Point{0, 333};
    }

    void shrinkingContentKeepsTheOffsetInRange()
    {
        QFETCH(QString, state);
        QFETCH(Size, before);
        QFETCH(EdgeInsets, insetBefore);
        QFETCH(Point, offset);
        QFETCH(Size, after);
        QFETCH(EdgeInsets, insetAfter);
        QFETCH(Point, expected);
        auto sv = ScrollView::create(Rect(0, 0, 375, 667));
        sv->setContentSize(before);
        sv->setContentInset(insetBefore);
        sv->setContentOffset(offset);
        auto recorder = std::make_shared<ScrollRecorder>();
        sv->setDelegate(recorder);
        m_window->addSubview(sv);
        // In the rest case no driver runs, so the offset set above is what gets clamped.
        if (state == "dragging")
            ScrollDriver::dragAndHold(*sv, {0, -100}, 0.2, 10);
        else if (state == "coasting")
            ScrollDriver::drag(*sv, {0, -300}, 0.1);
        QCOMPARE(sv->isDragging(), state == "dragging");
        QCOMPARE(sv->isDecelerating(), state == "coasting");

        const Point moving = sv->contentOffset();
        sv->setContentSize(after);
        sv->setContentInset(insetAfter);
        // At rest the clamp happens inside the setters, at once. didScroll is expected exactly
        // when the offset actually changed, so the row whose offset stays at 200 must produce
        // none.
        if (state == "rest") {
            QCOMPARE(sv->contentOffset(), expected);
            QCOMPARE(recorder->calls.contains("didScroll"), expected != offset);
            return;
        }
        // A moving offset is left alone by the size change and is brought into range only by the
        // lift and settle.
        QCOMPARE(sv->contentOffset(), moving);
        if (state == "dragging")
            ScrollDriver::lift(*sv);
        QVERIFY(ScrollDriver::settle(*sv));
        QCOMPARE(sv->contentOffset(), expected);
    }

    void pagingSettlesOnANeighbouringPage_data()
    {
        // Pages are 300 points wide. A slow drag goes on to the next page only past half a page
        // (150). A quick flick turns one page in its direction however far it goes. On the last
        // page with bounces off there is nothing to settle, so settles is false.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("fling");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<bool>("settles");
        QTest::newRow("slow, under half a page: back") << 3 << 1 << -100.0 << 1.0 << false << 1 << true;
        QTest::newRow("slow, over half a page: on") << 3 << 1 << -200.0 << 1.0 << false << 2 << true;
        QTest::newRow("quick flick forward") << 3 << 1 << -60.0 << 0.1 << true << 2 << true;
        QTest::newRow("quick flick back") << 3 << 1 << 60.0 << 0.1 << true << 0 << true;
        QTest::newRow("a flick turns one page only") << 5 << 1 << -400.0 << 0.1 << true << 2 << true;
        QTest::newRow("last page, no bounce") << 3 << 2 << -60.0 << 0.1 << true << 2 << false;
    }

    void pagingSettlesOnANeighbouringPage()
    {
        QFETCH(int, pages);
        QFETCH(int, startPage);
        QFETCH(double, dx);
        QFETCH(double, seconds);
        QFETCH(bool, fling);
        QFETCH(int, expectedPage);
        QFETCH(bool, settles);
        // As the advertisement carousel sets it up.
        auto sv = ScrollView::create(Rect(0, 100, 300, 200));
        // A content height of 0 leaves only horizontal scrolling, as in a carousel.
        sv->setContentSize({300.0 * pages, 0});
        sv->setPagingEnabled(true);
        sv->setBounces(false);
        sv->setShowsHorizontalScrollIndicator(false);
        sv->setContentOffset({300.0 * startPage, 0});
        auto recorder = std::make_shared<ScrollRecorder>();
        sv->setDelegate(recorder);
        m_window->addSubview(sv);

        ScrollDriver::drag(*sv, {dx, 0}, seconds, 10, fling);
        QVERIFY(ScrollDriver::settle(*sv));
        QCOMPARE(sv->contentOffset(), (Point{300.0 * expectedPage, 0}));
        // didEndDragging's flag must match settles. When nothing decelerates, as on the last page,
        // neither didEndDecelerating nor the indicators appear.
        QCOMPARE(recorder->calls.count("didEndDecelerating"), settles ? 1 : 0);
        QVERIFY(recorder->calls.contains(QStringLiteral("didEndDragging(%1)").arg(settles)));
        QVERIFY(!sv->scrollIndicators());
    }

    void offsetAnimationAndWheel()
    {
        auto sv = ScrollView::create(Rect(0, 100, 300, 200));
        sv->setContentSize({900, 0});
        auto recorder = std::make_shared<ScrollRecorder>();
        sv->setDelegate(recorder);
        m_window->addSubview(sv);

        // An animated offset change starts from the current offset and moves only as the clock
        // advances. At 0.15 s it must be partway, and by 0.35 s done, with
        // didEndScrollingAnimation after the collapsed didScroll run.
        sv->setContentOffset({600, 0}, true);
        QVERIFY(sv->isScrollAnimating());
        QCOMPARE(sv->contentOffset().x, 0.0);
        Clock::advance(0.15);
        QVERIFY(sv->contentOffset().x > 0 && sv->contentOffset().x < 600);
        Clock::advance(0.2);
        QCOMPARE(sv->contentOffset().x, 600.0);
        QVERIFY(!sv->isScrollAnimating());
        QCOMPARE(recorder->calls, QStringList({"didScroll", "didEndScrollingAnimation"}));

        // The wheel: a notch turns a page of a paging view, 40 points of another.
        sv->setPagingEnabled(true);
        // With paging, the wheel's sign picks the direction and the amount is one page: -40 from
        // 600 goes back to page 1 at 300. The call must report true. Without paging the delta is
        // applied at once, 300 + 40 = 340, with no clock advance needed.
        QVERIFY(sv->scrollWheel({-40, 0}));
        Clock::advance(0.5);
        QCOMPARE(sv->contentOffset().x, 300.0);
        sv->setPagingEnabled(false);
        sv->scrollWheel({40, 0});
        QCOMPARE(sv->contentOffset().x, 340.0);
    }

    void pickerColumnsTurnARowPerWheelNotch_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("notches"); // positive: turned away from the user
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<int>("row");
        // Each column has rows 0 to 9. Three notches in one event report only the row they end on.
        // Turning up from row 0 reports nothing. -8 then -5 ends at row 9, the last, instead of
        // 13.
        QTest::newRow("one down") << 1 << QList<int>{-1} << QStringList{"1:1"} << 1;
        QTest::newRow("three in one event") << 1 << QList<int>{-3} << QStringList{"1:3"} << 3;
        QTest::newRow("down and back up") << 0 << QList<int>{-2, 1} << QStringList{"0:2", "0:1"} << 1;
        QTest::newRow("up at the first row") << 0 << QList<int>{2} << QStringList{} << 0;
        QTest::newRow("past the last row") << 1 << QList<int>{-8, -5} << QStringList{"1:8", "1:9"} << 9;
    }

    void pickerColumnsTurnARowPerWheelNotch()
    {
        QFETCH(int, column);
        QFETCH(QList<int>, notches);
        QFETCH(QStringList, reported);
        QFETCH(int, row);
        auto wheels = std::make_shared<Wheels>();
        auto picker = PickerView::create(Rect(0, 400, 375, 216));
        picker->setDataSource(wheels);
        picker->setDelegate(wheels);
        m_window->addSubview(picker);
        m_window->layoutIfNeeded();

        // The wheel point is the middle of the column horizontally and 60 points down inside the
        // picker, converted to window coordinates so sendWheel delivers it over that column.
        const Rect area = picker->rectForComponent(column);
        const Point over = picker->convertPointToView({area.midX(), 60}, nullptr);
        for (int n : notches)
            sendWheel(*m_window, over, n);
        QCOMPARE(wheels->selected, reported);
        QCOMPARE(picker->selectedRowInComponent(column), long(row));
        // A wheel over one column must leave the other at row 0.
        QCOMPARE(picker->selectedRowInComponent(1 - column), 0L);
        // It rests on the row, as after a drag.
        QCOMPARE(picker->rectForRow(row, column).midY(), picker->bounds().height() / 2);
    }

    void defaultModeTimersWaitWhileDragging()
    {
        auto sv = ScrollView::create(Rect(0, 0, 375, 667));
        sv->setContentSize({375, 3000});
        m_window->addSubview(sv);
        int fired = 0;
        // A one-shot timer due after 0.1 s. It captures fired by reference, and the local handle
        // keeps it for the whole test.
        auto timer = platform::Timer::scheduledTimer(0.1, false, [&](platform::Timer&) { ++fired; });

        // The drag lasts 0.5 s, well past the timer's due time, but the run loop is in Tracking
        // mode, so default-mode timers wait. Lifting returns to Default and the overdue timer
        // fires once.
        ScrollDriver::dragAndHold(*sv, {0, -300}, 0.5, 10);
        QCOMPARE(fired, 0);
        QCOMPARE(RunLoop::main().currentMode(), RunLoopMode::Tracking);
        ScrollDriver::lift(*sv);
        QCOMPARE(fired, 1);
        // The deceleration that follows runs in the default mode like everything else.
        const double released = sv->contentOffset().y;
        // The deceleration after the lift must still move content while the run loop is in Default
        // mode.
        Clock::advance(0.2);
        QVERIFY(sv->contentOffset().y > released);
    }

    // --- table view ---------------------------------------------------------------------

    void tableMakesCellsForVisibleRowsOnly_data()
    {
        // Scrolling from rows 0 to 15 to rows 10 to 25 brings 10 new rows into view. With reuse,
        // the 10 cells that left are dequeued and made stays 16; in the other row every new row
        // adds a cell: 16 + 10 = 26.
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("madeAfterScrolling");
        QTest::newRow("reused") << "Cell" << 16;
        QTest::newRow("no reuse identifier") << "" << 26;
    }

    void tableMakesCellsForVisibleRowsOnly()
    {
        QFETCH(QString, identifier);
        QFETCH(int, madeAfterScrolling);
        m_rows->identifier = identifier;
        makeTable(Rect(0, 0, 375, 667));

        // 667 points of 44-point rows: rows 0 to 15.
        QCOMPARE(m_table->numberOfRowsInSection(0), 100L);
        // 667 / 44 = 15.16, so rows 0 to 15 are visible, 16 cells. The content is 100 × 44 = 4400
        // points tall.
        QCOMPARE(m_rows->made, 16);
        QCOMPARE(m_table->visibleCells().size(), size_t(16));
        QCOMPARE(m_table->contentSize(), (Size{375, 4400}));

        // An offset of 440 puts row 10 (440 / 44) at the top and row 25 ((440 + 667) / 44 = 25.16)
        // at the bottom. Row 0's cell is gone and row 20 sits at 20 × 44 = 880.
        m_table->setContentOffset({0, 440});
        const auto rows = m_table->indexPathsForVisibleRows();
        QCOMPARE(str(rows.front()), "0.10");
        QCOMPARE(str(rows.back()), "0.25");
        QCOMPARE(m_rows->made, madeAfterScrolling);
        QVERIFY(!m_table->cellForRowAtIndexPath({0, 0}));
        auto cell = m_table->cellForRowAtIndexPath({0, 20});
        QVERIFY(cell);
        QCOMPARE(cell->frame(), Rect(0, 880, 375, 44));
        QCOMPARE(cell->textLabel()->text(), "Row 0.20");
        QCOMPARE(m_table->indexPathForCell(*cell).has_value(), true);

        // A long fling through the list never keeps more cells than fit on screen.
        ScrollDriver::drag(*m_table, {0, -300}, 0.1);
        // After a long coast, at most 17 cells may be in view, counting partly visible rows at
        // both edges. With reuse, the total made stays within the same 17.
        QVERIFY(ScrollDriver::settle(*m_table));
        QVERIFY(m_table->contentOffset().y > 1500);
        QVERIFY(m_table->visibleCells().size() <= 17);
        if (!identifier.isEmpty()) {
            QVERIFY(m_rows->made <= 17); // a sliver of a row at both ends
            QVERIFY(static_cast<ButtonCell&>(*m_table->visibleCells().front()).reuses > 0);
        }
    }

    // A reload asks for every cell in sight again; the cells taken back for their rows stay in
    // the table rather than being taken off and put back, and the others leave it.
    void reloadKeepsTheCellsTakenBack_data()
    {
        // Cutting to 5 rows leaves only 5 cells shown, and the other 11 must leave the table.
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<long>("rowsAfter");
        QTest::addColumn<int>("shownAfter");
        QTest::newRow("same rows") << "Cell" << 100L << 16;
        QTest::newRow("fewer rows") << "Cell" << 5L << 5;
        QTest::newRow("no reuse identifier") << "" << 100L << 16;
    }

    void reloadKeepsTheCellsTakenBack()
    {
        QFETCH(QString, identifier);
        QFETCH(long, rowsAfter);
        QFETCH(int, shownAfter);
        m_rows->identifier = identifier;
        makeTable(Rect(0, 0, 375, 667));
        // The cells on screen before the reload. Their moves counts are zeroed so only superview
        // changes made during reloadData are counted.
        std::vector<std::shared_ptr<ButtonCell>> before;
        for (const auto& cell : m_table->visibleCells())
            before.push_back(std::static_pointer_cast<ButtonCell>(cell));
        QCOMPARE(before.size(), size_t(16));
        for (const auto& cell : before)
            cell->moves = 0;

        // The new configure hook sets a different text, so each shown cell's label proves it went
        // through cellForRowAtIndexPath again.
        m_rows->rows = {rowsAfter};
        m_rows->configure = [](TableViewCell& cell, const IndexPath& ip) {
            cell.textLabel()->setText(QStringLiteral("Reloaded %1").arg(str(ip)));
        };
        m_table->reloadData();

        const auto shown = m_table->visibleCells();
        QCOMPARE(int(shown.size()), shownAfter);
        int cellsInTable = 0;
        // Counting cell subviews, not just visibleCells, proves that cells no longer shown were
        // removed from the table and not merely hidden or left behind.
        for (const auto& view : m_table->subviews())
            cellsInTable += dynamic_cast<TableViewCell*>(view.get()) != nullptr;
        QCOMPARE(cellsInTable, shownAfter);
        for (const auto& cell : shown) {
            const auto row = m_table->indexPathForCell(*cell);
            QVERIFY(row);
            QCOMPARE(cell->superview(), m_table.get());
            QCOMPARE(cell->textLabel()->text(), QStringLiteral("Reloaded %1").arg(str(*row)));
        }
        for (const auto& cell : before) {
            const bool stillShown = m_table->indexPathForCell(*cell).has_value();
            QCOMPARE(cell->superview() == m_table.get(), stillShown);
            // A cell kept in sight never left the table; one no longer shown left it once.
            QCOMPARE(cell->moves, stillShown ? 0 : 1);
        }
        // A render after the reload must produce an image.
        QCOMPARE(m_window->renderToImage().isNull(), false);
    }

    void rowTapSelectsThroughHitTesting()
    {
        makeTable(Rect(0, 0, 375, 667));
        // x 100 stays left of each cell's button, so a tap there reaches the row. The row's middle
        // is converted to window coordinates for the touch driver.
        auto rowCentre = [&](long row) {
            const Rect r = m_table->rectForRowAtIndexPath({0, row});
            return m_table->convertPointToView({100, r.midY()}, nullptr);
        };

        // Highlighted while pressed, selected on release.
        TouchDriver::press(*m_window, rowCentre(2));
        // A press alone highlights; selection and the delegate call wait for the release.
        QVERIFY(m_table->cellForRowAtIndexPath({0, 2})->isHighlighted());
        TouchDriver::release(*m_window, rowCentre(2));
        QVERIFY(!m_table->cellForRowAtIndexPath({0, 2})->isHighlighted());
        QVERIFY(m_table->cellForRowAtIndexPath({0, 2})->isSelected());
        QCOMPARE(m_rows->selected, QStringList({"0.2"}));
        QCOMPARE(str(*m_table->indexPathForSelectedRow()), "0.2");

        // Tapping a second row deselects the first through the delegate before selecting the new
        // one.
        TouchDriver::tapAt(*m_window, rowCentre(3));
        QCOMPARE(m_rows->selected, QStringList({"0.2", "0.3"}));
        QCOMPARE(m_rows->deselected, QStringList({"0.2"}));
        QVERIFY(!m_table->cellForRowAtIndexPath({0, 2})->isSelected());

        // The button in a row keeps its tap.
        auto cell = std::static_pointer_cast<ButtonCell>(m_table->cellForRowAtIndexPath({0, 4}));
        // The button's own tap must not select its row; selected stays at two entries.
        QVERIFY(TouchDriver::tap(*cell->button));
        QCOMPARE(m_rows->buttonTaps, 1);
        QCOMPARE(m_rows->selected.size(), 2);

        // A drag that starts on a row scrolls; the row loses its highlight and is not selected.
        TouchDriver::drag(*m_window, rowCentre(6), rowCentre(6) - Point{0, 100}, 10, 0.5);
        // Once a drag starts on a row, the row loses its highlight and is not selected.
        QCOMPARE(m_rows->selected.size(), 2);
        for (const auto& shown : m_table->visibleCells())
            QVERIFY(!shown->isHighlighted());

        // A tap on moving content stops it and selects nothing.
        ScrollDriver::drag(*m_table, {0, -200}, 0.1);
        // A tap on decelerating content only stops it; nothing is selected.
        QVERIFY(m_table->isDecelerating());
        TouchDriver::tapAt(*m_window, {100, 300});
        QVERIFY(!m_table->isDecelerating());
        QCOMPARE(m_rows->selected.size(), 2);

        m_table->deselectRowAtIndexPath({0, 3}, true);
        QVERIFY(!m_table->indexPathForSelectedRow());
        // Scrolling row 40 to the top puts the offset at 40 × 44 = 1760.
        m_table->selectRowAtIndexPath(IndexPath{0, 40}, false, TableViewScrollPosition::Top);
        QCOMPARE(m_table->contentOffset().y, 40 * 44.0);
        QVERIFY(m_table->cellForRowAtIndexPath({0, 40})->isSelected());
        QCOMPARE(m_rows->selected.size(), 2); // selecting by code tells no delegate
    }

    void groupedLayoutKeepsFractionalHeights_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("320") << 320.0;
        QTest::newRow("375") << 375.0;
        QTest::newRow("414") << 414.0;
    }

    void groupedLayoutKeepsFractionalHeights()
    {
        QFETCH(double, width);
        // The personal page's table: a tall first header, thin bands and near-zero footers.
        const double k = width / 375;
        // Section 0 has four rows of 88k and section 1 one row of 50k, under headers of 165k and
        // 10k and footers of 0.1. At width 375, k = 1: row 0.2 starts at 165 + 176 = 341, section
        // 1's header at 165 + 352 + 0.1 = 517.1, its row at 527.1, and the content is 527.1 + 50 +
        // 0.1 = 577.2 tall. The 320 and 414 widths give fractional k, hence COMPARE_RECT.
        m_rows->rows = {4, 1};
        m_rows->rowHeight = [k](const IndexPath& ip) { return ip.section == 0 ? 88 * k : 50 * k; };
        m_rows->headerHeight = [k](long s) { return s == 0 ? 165 * k : 10 * k; };
        m_rows->footerHeight = [](long) { return 0.1; };
        m_rows->headerView = [](long) { return View::create(); };
        makeTable(Rect(0, 20, width, 647), TableViewStyle::Grouped);

        QCOMPARE(m_table->backgroundColor(), TableView::groupedBackgroundColor());
        COMPARE_RECT(m_table->rectForRowAtIndexPath({0, 2}), Rect(0, 165 * k + 2 * 88 * k, width, 88 * k));
        const double sectionOneHeader = 165 * k + 4 * 88 * k + 0.1;
        COMPARE_RECT(m_table->rectForHeaderInSection(1), Rect(0, sectionOneHeader, width, 10 * k));
        COMPARE_RECT(m_table->rectForRowAtIndexPath({1, 0}), Rect(0, sectionOneHeader + 10 * k, width, 50 * k));
        QCOMPARE(m_table->contentSize().height, sectionOneHeader + 10 * k + 50 * k + 0.1);
        QCOMPARE(m_table->cellForRowAtIndexPath({0, 1})->frame(), m_table->rectForRowAtIndexPath({0, 1}));
        QCOMPARE(m_table->headerViewForSection(0)->frame(), m_table->rectForHeaderInSection(0));
        // A point 1 below the start of row 0.1 finds it. A point at 100k is inside the 165k
        // header, where no row is found.
        QCOMPARE(str(*m_table->indexPathForRowAtPoint({10, 165 * k + 88 * k + 1})), "0.1");
        QVERIFY(!m_table->indexPathForRowAtPoint({10, 100 * k})); // in the header band

        // A table header view moves everything down by its height.
        m_table->setTableHeaderView(View::create(Rect(0, 0, 10, 30.5)));
        // A 30.5-point table header shifts every row and header down by exactly its height. Its
        // frame is widened to the table's width while keeping its own height.
        QCOMPARE(m_table->rectForRowAtIndexPath({1, 0}).y(), 30.5 + sectionOneHeader + 10 * k);
        QCOMPARE(m_table->cellForRowAtIndexPath({0, 0})->frame().y(), 30.5 + 165 * k);
        QCOMPARE(m_table->tableHeaderView()->frame(), Rect(0, 0, width, 30.5));
    }

    void plainSectionHeadersStayOnTop()
    {
        m_rows->rows = {20, 20};
        m_rows->headerHeight = [](long) { return 30.0; };
        m_rows->headerView = [](long) { return View::create(); };
        makeTable(Rect(0, 0, 375, 667));
        // Section 0 ends at 30 + 20 × 44 = 910.
        const double sectionEnd = 30 + 20 * 44.0;

        m_table->setContentOffset({0, 100});
        QCOMPARE(m_table->headerViewForSection(0)->frame().y(), 100.0);
        // At offset 900, section 1's header starts at 910 and pushes header 0 up to 880, so header
        // 0's bottom meets it. Further down, at 1110, header 0 is gone and header 1 stays pinned
        // to the top of the view.
        m_table->setContentOffset({0, sectionEnd - 10});
        QCOMPARE(m_table->headerViewForSection(0)->frame().y(), sectionEnd - 30); // pushed up by the next
        QCOMPARE(m_table->headerViewForSection(1)->frame().y(), sectionEnd);
        m_table->setContentOffset({0, sectionEnd + 200});
        QVERIFY(!m_table->headerViewForSection(0));
        QCOMPARE(m_table->headerViewForSection(1)->frame().y(), sectionEnd + 200);
    }

    void cellStylesLayOutTheirViews_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("disclosure");
        QTest::newRow("default") << int(TableViewCellStyle::Default) << false;
        QTest::newRow("value1, disclosure") << int(TableViewCellStyle::Value1) << true;
        QTest::newRow("subtitle") << int(TableViewCellStyle::Subtitle) << false;
    }

    void cellStylesLayOutTheirViews()
    {
        QFETCH(int, style);
        QFETCH(bool, disclosure);
        // A new cell has a 320 by 44 frame before the test resizes it to 375 by 60.
        auto cell = TableViewCell::create(TableViewCellStyle(style), "Cell");
        QCOMPARE(cell->frame(), Rect(0, 0, 320, 44));
        if (disclosure)
            cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        cell->setFrame(Rect(0, 0, 375, 60));
        cell->imageView()->setImage(std::make_shared<Image>(QImage(24, 24, QImage::Format_ARGB32)));
        cell->textLabel()->setText("缓存清除");
        if (cell->detailTextLabel())
            cell->detailTextLabel()->setText("1.23M");
        cell->layoutIfNeeded();

        const Rect content = cell->contentView()->frame();
        // The disclosure indicator takes 33 points from the content view's right, leaving 342.
        QCOMPARE(content, Rect(0, 0, disclosure ? 375 - 33 : 375, 60));
        // The 24-point image sits 15 from the left and is centred vertically: (60 - 24) / 2 = 18.
        // The text starts 15 beyond it, at 54.
        QCOMPARE(cell->imageView()->frame(), Rect(15, 18, 24, 24));
        const Rect text = cell->textLabel()->frame();
        QCOMPARE(text.x(), 15 + 24 + 15.0);
        switch (TableViewCellStyle(style)) {
        case TableViewCellStyle::Default:
            QVERIFY(!cell->detailTextLabel());
            QCOMPARE(text.maxX(), 375 - 15.0);
            break;
        case TableViewCellStyle::Value1: // the detail takes the right, up to the accessory
            QCOMPARE(cell->detailTextLabel()->frame().maxX(), content.maxX());
            QVERIFY(cell->detailTextLabel()->frame().x() > text.maxX());
            QCOMPARE(cell->detailTextLabel()->textAlignment(), TextAlignment::Right);
            break;
        default: // the detail under the text, the pair centred
            QCOMPARE(cell->detailTextLabel()->frame().y(), text.maxY());
            // In the subtitle style, text.y plus the detail's bottom equal to 60 means the gap
            // above the pair equals the gap below, so the stacked labels are centred.
            QCOMPARE(text.y() + cell->detailTextLabel()->frame().maxY(), 60.0);
            break;
        }
    }

    void nestedScrollViewsShareTheDirections()
    {
        // The home feed: a horizontal paging carousel in the header band of a vertical table.
        std::shared_ptr<ScrollView> carousel;
        m_rows->headerHeight = [](long) { return 175.0; };
        // The header view builder stores each carousel it creates in the captured variable, so the
        // test reaches the carousel the table actually shows. QVERIFY checks the builder ran
        // during layout.
        m_rows->headerView = [&](long) {
            auto band = View::create();
            carousel = ScrollView::create(Rect(0, 0, 375, 175));
            carousel->setContentSize({3 * 375, 0});
            carousel->setContentOffset({375, 0});
            carousel->setPagingEnabled(true);
            carousel->setBounces(false);
            band->addSubview(carousel);
            return band;
        };
        makeTable(Rect(0, 0, 375, 667), TableViewStyle::Grouped);
        QVERIFY(carousel);

        // A vertical drag that starts on the horizontal carousel moves the table by 60 and leaves
        // the carousel on its middle page.
        ScrollDriver::drag(*carousel, {0, -60}, 0.5, 10, false); // starts on the carousel, goes up
        QVERIFY(ScrollDriver::settle(*m_table));
        QCOMPARE(m_table->contentOffset().y, 60.0);
        QCOMPARE(carousel->contentOffset().x, 375.0);

        // A slow 250-point sideways drag is more than half of a 375-point page, so the carousel
        // settles on page 2 at 750 and the table stays put.
        ScrollDriver::drag(*carousel, {-250, 0}, 0.5, 10, false); // sideways
        QVERIFY(ScrollDriver::settle(*carousel));
        QCOMPARE(carousel->contentOffset().x, 750.0);
        QCOMPARE(m_table->contentOffset().y, 60.0);
    }

    // --- refresh header and footer --------------------------------------------------------

    void pullingTheHeaderRefreshes_data()
    {
        // A 200-point pull goes past the header's trigger distance and a 40-point pull does not.
        // endsAtOnce decides whether the refresh block ends the refresh itself.
        QTest::addColumn<double>("pull");
        QTest::addColumn<bool>("endsAtOnce");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("far, ended later") << 200.0 << false << 1;
        QTest::newRow("far, ended at once") << 200.0 << true << 1;
        QTest::newRow("too short") << 40.0 << false << 0;
    }

    void pullingTheHeaderRefreshes()
    {
        QFETCH(double, pull);
        QFETCH(bool, endsAtOnce);
        QFETCH(int, refreshes);
        m_rows->rows = {0}; // a table pulled before any data came
        makeTable(Rect(0, 20, 375, 667));
        // As the service list sets it up.
        auto header = std::make_shared<kit::RefreshHeader>();
        // The header sits 55 points above the content and is 65 tall. The test requires that frame
        // to survive setHeader and layout passes unchanged.
        header->lastUpdatedTimeLabel()->setHidden(true);
        header->setFrame(Rect(0, -55, 320, 65));
        int refreshed = 0;
        // The block captures refreshed and header by reference; both locals live until the test
        // returns. When endsAtOnce is set, the refresh ends inside the callback that started it.
        header->setRefreshingBlock([&] {
            ++refreshed;
            if (endsAtOnce)
                header->endRefreshing();
        });
        m_table->setHeader(header);
        // The frame given stays, through layout passes too.
        m_table->layoutIfNeeded();
        QCOMPARE(header->frame(), Rect(0, -55, 320, 65));
        QCOMPARE(header->stateLabel()->text(), "下拉可以刷新");

        // Held past the trigger distance, the header moves to Pulling and shows its release text.
        // A short pull stays Idle with the pull text.
        ScrollDriver::dragAndHold(*m_table, {0, pull}, 0.5, 10);
        QCOMPARE(header->state(), refreshes ? RefreshState::Pulling : RefreshState::Idle);
        QCOMPARE(header->stateLabel()->text(), refreshes ? "松开立即刷新" : "下拉可以刷新");
        // The refresh block runs on the lift itself, before any settling.
        ScrollDriver::lift(*m_table);
        QCOMPARE(refreshed, refreshes);
        QVERIFY(ScrollDriver::settle(*m_table));
        if (refreshes && !endsAtOnce) {
            QVERIFY(header->isRefreshing());
            QCOMPARE(header->stateLabel()->text(), "正在刷新数据中...");
            // Held down by as much as the strip lies above the content.
            QCOMPARE(m_table->contentInset().top, 55.0);
            // While refreshing, the top inset equals the 55 points the strip sits above the
            // content, which holds the content at -55.
            QCOMPARE(m_table->contentOffset().y, -55.0);
            header->endRefreshing();
            QVERIFY(ScrollDriver::settle(*m_table));
        }
        QCOMPARE(header->state(), RefreshState::Idle);
        QCOMPARE(m_table->contentInset().top, 0.0);
        QCOMPARE(m_table->contentOffset().y, 0.0);
        // lastUpdatedTime is set only by a refresh that actually happened.
        QCOMPARE(header->lastUpdatedTime().has_value(), refreshes > 0);

        // Started by code, it scrolls itself into sight.
        header->beginRefreshing();
        // beginRefreshing runs the block at once. The header scrolls into sight only when the
        // block has not already ended the refresh.
        QCOMPARE(refreshed, refreshes + 1);
        if (!endsAtOnce) {
            QVERIFY(ScrollDriver::settle(*m_table));
            QCOMPARE(m_table->contentOffset().y, -55.0);
        }
        QCOMPARE(header->frame(), Rect(0, -55, 320, 65));
    }

    void footerLoadsAtTheEnd_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("offset set") << "offset";
        QTest::newRow("fling") << "fling";
        QTest::newRow("wheel") << "wheel";
    }

    void footerLoadsAtTheEnd()
    {
        QFETCH(QString, way);
        m_rows->rows = {20};
        makeTable(Rect(0, 0, 375, 667));
        int loads = 0;
        // With 20 rows of 44, the footer goes right under the last row at 880, and 44 points of
        // bottom inset make room for it.
        auto footer = kit::AutoRefreshFooter::attach(*m_table, [&] { ++loads; });
        QCOMPARE(footer->frame(), Rect(0, 880, 375, 44));
        QCOMPARE(m_table->contentInset().bottom, 44.0);
        QCOMPARE(footer->stateLabel()->text(), "点击或上拉加载更多");

        const double end = m_table->maximumContentOffset().y;
        // The maximum offset includes the footer inset: 880 + 44 - 667 = 257.
        QCOMPARE(end, 880 + 44 - 667.0);
        // All three ways of reaching the end must start exactly one load. Setting the offset 100
        // short of the end must not.
        if (way == "offset") {
            m_table->setContentOffset({0, end - 100});
            QCOMPARE(loads, 0);
            m_table->setContentOffset({0, end});
        } else if (way == "fling") {
            ScrollDriver::drag(*m_table, {0, -150}, 0.1);
            QVERIFY(ScrollDriver::settle(*m_table));
        } else {
            // Capped at 20 notches so a wheel that stopped advancing cannot loop forever; the loop
            // stops once the end is reached.
            for (int i = 0; i < 20 && m_table->contentOffset().y < end; ++i)
                sendWheel(*m_window, {100, 300}, -1);
        }
        QCOMPARE(loads, 1);
        QVERIFY(footer->isRefreshing());
        QCOMPARE(footer->stateLabel()->text(), "正在加载更多的数据...");
    }

    void footerStatesAndRearming()
    {
        m_rows->rows = {20};
        makeTable(Rect(0, 0, 375, 667));
        int loads = 0;
        // The block reloads and ends the refresh immediately, so the footer is back to Idle before
        // the motion that started it is over.
        auto footer = kit::AutoRefreshFooter::attach(*m_table, [&] {
            ++loads;
            m_table->reloadData();
            m_table->footer()->endRefreshing(); // as the feed does, before any reply
        });
        const double end = m_table->maximumContentOffset().y;

        // Ended at once, it stays quiet for the rest of the approach (the bounce at the end)...
        ScrollDriver::drag(*m_table, {0, -250}, 0.1);
        QVERIFY(ScrollDriver::settle(*m_table));
        // The quick drag reaches the end, overshoots and bounces back across it, yet loads only
        // once: an ended footer stays quiet for the rest of that approach.
        QCOMPARE(loads, 1);
        QCOMPARE(footer->state(), RefreshState::Idle);
        // ...and loads again on a new drag towards the end.
        ScrollDriver::drag(*m_table, {0, -50}, 0.5, 10, false);
        // A new, slow drag towards the end starts a second load.
        QVERIFY(ScrollDriver::settle(*m_table));
        QCOMPARE(loads, 2);

        // No more data: nothing triggers until refreshing ends (a refresh of the list).
        footer->endRefreshingWithNoMoreData();
        QCOMPARE(footer->stateLabel()->text(), "已经全部加载完毕");
        // After no-more-data, moving away and back to the end, or tapping the footer, starts
        // nothing until endRefreshing clears the state.
        m_table->setContentOffset({0, 0});
        m_table->setContentOffset({0, end});
        QVERIFY(TouchDriver::tap(*footer));
        QCOMPARE(loads, 2);
        footer->endRefreshing();
        QCOMPARE(footer->state(), RefreshState::Idle);
        // resetNoMoreData also returns the footer to Idle, after which a tap starts the third
        // load.
        footer->endRefreshingWithNoMoreData();
        footer->resetNoMoreData();
        QCOMPARE(footer->state(), RefreshState::Idle);
        // A tap asks for more too.
        TouchDriver::tap(*footer);
        QCOMPARE(loads, 3);

        // Without rows it hides and adds no inset; with rows again it comes back under them.
        m_rows->rows = {0};
        // With no rows the footer hides and gives up its 44-point inset. With 3 rows it returns at
        // 3 × 44 = 132.
        m_table->reloadData();
        QVERIFY(footer->isHidden());
        QCOMPARE(m_table->contentInset().bottom, 0.0);
        m_rows->rows = {3};
        m_table->reloadData();
        QVERIFY(!footer->isHidden());
        QCOMPARE(footer->frame().y(), 3 * 44.0);
        // Short content: a drag released pulled up asks for more.
        m_table->setContentOffset({0, 0});
        // 132 points of rows plus the footer are far shorter than the view. Pulling up 60 and
        // releasing still loads, and the content settles back to offset 0.
        ScrollDriver::drag(*m_table, {0, -60}, 0.5, 10, false);
        QCOMPARE(loads, 4);
        QVERIFY(ScrollDriver::settle(*m_table));
        QCOMPARE(m_table->contentOffset().y, 0.0);
    }

    // --- page control -------------------------------------------------------------------

    void pageControlTapsTurnPages()
    {
        auto control = PageControl::create(Rect(0, 600, 375, 37));
        control->setNumberOfPages(3);
        control->setCurrentPage(1);
        int changes = 0;
        // ValueChanged is counted only when the page actually changes.
        control->addTarget(this, [&](Control&) { ++changes; }, ControlEvent::ValueChanged);
        m_window->addSubview(control);

        // Taps right of centre (x 300) go forward and left of it (x 50) go back, clamped at pages
        // 0 and 2. From page 1: 300 gives 2, the second 300 stays at 2, 50 gives 1, then 0, then
        // stays at 0, so three changes in total.
        const QList<std::pair<double, long>> taps{{300, 2}, {300, 2}, {50, 1}, {50, 0}, {50, 0}};
        int expectedChanges = 0;
        long page = 1;
        for (const auto& [x, expected] : taps) {
            TouchDriver::tapAt(*m_window, {x, 618});
            expectedChanges += expected != page;
            page = expected;
            QCOMPARE(control->currentPage(), expected);
            QCOMPARE(changes, expectedChanges);
        }
        // An out-of-range page clamps to the last, 2. The first dot's left edge plus the last
        // dot's right edge equalling the 375-point width means the group is centred.
        control->setCurrentPage(7);
        QCOMPARE(control->currentPage(), 2L);
        // Dots centred as a group.
        QCOMPARE(control->indicatorRect(0).minX() + control->indicatorRect(2).maxX(), 375.0);

        // A single page with hidesForSinglePage: nothing shows and touches go through.
        control->setNumberOfPages(1);
        // With one page and hidesForSinglePage set, the control draws no dots and hit testing
        // passes through it; clearing the flag makes it take touches again.
        control->setHidesForSinglePage(true);
        QVERIFY(!control->isShowingPageIndicators());
        QVERIFY(m_window->hitTest({187, 618}) != control.get());
        control->setHidesForSinglePage(false);
        QVERIFY(m_window->hitTest({187, 618}) == control.get());
    }

    // --- drawing ------------------------------------------------------------------------

    void rendersTablesAndPageControl()
    {
        // A grouped table of disclosure rows.
        m_rows->rows = {3, 2};
        // Every row gets a chevron and its button is hidden, so ink near the right edge can come
        // only from the disclosure indicator.
        m_rows->configure = [](TableViewCell& cell, const IndexPath&) {
            cell.setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
            static_cast<ButtonCell&>(cell).button->setHidden(true);
        };
        makeTable(Rect(0, 0, 375, 667), TableViewStyle::Grouped);
        QImage grouped = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);
        // The saved image is kept for inspection, and a failed save fails the test.
        QVERIFY(grouped.save("/tmp/tables-grouped.png"));
        // Pixel (200, 10) lies above the first row, so it shows the grouped background. Row 1's
        // middle is white.
        QCOMPARE(QColor(grouped.pixel(200, 10)), TableView::groupedBackgroundColor().toQColor().toRgb());
        const Rect row = m_table->rectForRowAtIndexPath({0, 1});
        QCOMPARE(QColor(grouped.pixel(200, int(row.midY()))), QColor(Qt::white));
        // A threshold of 230 also counts the chevron's light grey; 20 by 24 pixels at the right of
        // row 1 must hold more than 8 such pixels.
        QVERIFY(inkIn(grouped, QRect(345, int(row.y()) + 10, 20, 24), 230) > 8);  // the chevron
        QVERIFY(inkIn(grouped, QRect(15, int(row.y()) + 5, 100, 34)) > 30);       // the text
        // The grouped table leaves the window before the next table is added, so later pixel
        // checks see only the new one.
        m_table->removeFromSuperview();

        // A plain table, refreshing at the top, its footer under the last row.
        m_rows = std::make_shared<Rows>();
        // A new Rows object is needed because makeTable wires m_rows, and the old one carries the
        // grouped table's configure hook.
        m_rows->rows = {6};
        makeTable(Rect(0, 0, 375, 667));
        auto header = kit::RefreshHeader::attach(*m_table, [] {});
        auto footer = kit::AutoRefreshFooter::attach(*m_table, [] {});
        header->beginRefreshing();
        QVERIFY(ScrollDriver::settle(*m_table));
        QImage plain = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(plain.save("/tmp/tables-plain-refresh.png"));
        // While refreshing, the rows are expected to start 54 points down, so the header texts lie
        // above 54 and the footer under row 6 starts at 54 + 6 × 44 = 318.
        QVERIFY(inkIn(plain, QRect(100, 0, 175, 54)) > 50);                            // header texts
        QVERIFY(inkIn(plain, QRect(100, 54 + 6 * 44, 175, 44)) > 30);                   // footer text
        // The separator at the bottom of the first row spans 360 by 2 pixels; more than 300 of
        // them must be darker than 215.
        QVERIFY(inkIn(plain, QRect(15, 54 + 43, 360, 2), 215) > 300);                   // a separator
        m_table->removeFromSuperview();

        // A page control over a picture band.
        auto band = View::create(Rect(0, 100, 375, 175));
        band->setBackgroundColor(Color::fromRgb(0.2, 0.3, 0.5));
        auto control = PageControl::create(Rect(40, 155, 295, 10));
        control->setNumberOfPages(5);
        control->setCurrentPage(2);
        control->setPageIndicatorTintColor(Color::gray());
        control->setCurrentPageIndicatorTintColor(Color::white());
        band->addSubview(control);
        m_window->addSubview(band);
        QImage dots = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(dots.save("/tmp/tables-page-control.png"));
        // Indicator centres are converted to window coordinates to read the current white dot and
        // a grey one.
        const Point current = control->convertPointToView(control->indicatorRect(2).center(), nullptr);
        const Point other = control->convertPointToView(control->indicatorRect(0).center(), nullptr);
        QCOMPARE(QColor(dots.pixel(int(current.x), int(current.y))), QColor(Qt::white));
        QCOMPARE(qGray(dots.pixel(int(other.x), int(other.y))), qGray(Color::gray().toQColor().rgb()));
    }

    // The dots are copied from a drawing kept between frames: they must come out exactly as
    // circles filled in place, wherever within a pixel the control lies and at any scale of
    // the screen, and follow each change, a change of colour alone included.
    void pageControlDrawsItsCirclesExactly_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<int>("scale");
        // Fractional x and y place the control at different sub-pixel positions, and scale 2
        // doubles the device pixels. The "default colours" row sets no tint colours, so
        // translucent defaults are compared too.
        QTest::newRow("whole pixels") << 40.0 << 155.0 << false << 1;
        QTest::newRow("quarter pixel") << 40.25 << 155.6 << false << 1;
        QTest::newRow("half pixel, default colours") << 40.5 << 155.5 << true << 1;
        QTest::newRow("three quarters") << 41.75 << 154.3 << false << 1;
        QTest::newRow("scale 2, whole points") << 40.0 << 155.0 << false << 2;
        QTest::newRow("scale 2, quarter point") << 40.25 << 155.6 << false << 2;
    }

    void pageControlDrawsItsCirclesExactly()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, translucent);
        QFETCH(int, scale);
        auto band = View::create(Rect(0, 100, 375, 175));
        band->setBackgroundColor(Color::fromRgb(0.2, 0.3, 0.5));
        // The band starts at window y 100, so y - 100 inside it puts the control at window y.
        auto control = PageControl::create(Rect(x, y - 100, 295, 10));
        control->setNumberOfPages(4);
        if (!translucent) {
            control->setPageIndicatorTintColor(Color::gray());
            control->setCurrentPageIndicatorTintColor(Color::white());
        }
        band->addSubview(control);
        m_window->addSubview(band);

        // The window drawn into an image of `scale` device pixels a point.
        auto render = [&] {
            // At scale 1 the window's own render is used. Otherwise the host widget is drawn into
            // an image with that device pixel ratio after a layout pass.
            if (scale == 1)
                return m_window->renderToImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            m_window->layoutIfNeeded();
            QWidget& widget = *m_window->hostWidget();
            QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            widget.render(&image);
            return image;
        };
        // The reference: the window drawn with the control hidden, then each dot painted as an
        // antialiased ellipse in its current colour at its window rectangle. A match means the
        // control's cached drawing equals shapes filled in place.
        auto expected = [&] {
            control->setHidden(true);
            QImage image = render();
            control->setHidden(false);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            for (long page = 0; page < control->numberOfPages(); ++page) {
                const bool current = page == control->currentPage();
                painter.setBrush((current ? control->currentPageIndicatorTintColor() : control->pageIndicatorTintColor()).toQColor());
                painter.drawEllipse(control->convertRectToView(control->indicatorRect(page), nullptr).toQRectF());
            }
            return image;
        };
        // drawn is the same render function; the comparisons below pit the control's own drawing
        // against the painted reference.
        auto drawn = render;

        QCOMPARE(drawn(), expected());
        // Each step changes one thing: the current page, a 0.3-point move, the page count with a
        // new current colour, then each colour alone. Every change must show up in the next
        // render.
        control->setCurrentPage(2);
        QCOMPARE(drawn(), expected());
        control->setFrame(Rect(x + 0.3, y - 100, 295, 10));
        QCOMPARE(drawn(), expected());
        control->setNumberOfPages(6);
        control->setCurrentPageIndicatorTintColor(Color::fromRgb(1, 0, 0));
        QCOMPARE(drawn(), expected());
        control->setPageIndicatorTintColor(Color::fromRgb(0, 1, 0));
        QCOMPARE(drawn(), expected());
        control->setCurrentPageIndicatorTintColor(Color::fromRgb(0, 0, 1));
        QCOMPARE(drawn(), expected());
        // The band leaves the window, so each data row starts from a window without it.
        band->removeFromSuperview();
    }

private:
    void makeTable(const Rect& frame, TableViewStyle style = TableViewStyle::Plain)
    {
        // Any previous table is only dropped from m_table here. Tests that build a second table
        // remove the first from the window themselves.
        m_table = TableView::create(frame, style);
        m_table->setDataSource(m_rows);
        m_table->setDelegate(m_rows);
        m_window->addSubview(m_table);
        // Laying out at once makes the table ask for its cells now, so counts such as made and
        // visibleCells can be checked right after the call.
        m_window->layoutIfNeeded();
    }

    // Released in cleanup in the reverse of its creation, after the views.
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    std::shared_ptr<Window> m_window;
    std::shared_ptr<Rows> m_rows;
    // Set only by makeTable; slots that do not build a table leave it null.
    std::shared_ptr<TableView> m_table;
};

// QTEST_MAIN creates the application, calling initMain first, and runs every private slot. The moc
// output is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_UiTables)
#include "tst_ui_tables.moc"
