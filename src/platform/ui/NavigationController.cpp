/*
 * Keeps a stack of child view controllers in m_children and shows the top one's view in a
 * container, below a shared navigation bar. Push, the pops and setViewControllers each build a new
 * stack and pass it to changeStack. changeStack finds the children leaving and joining, sends the
 * parent-move callbacks and updates the bar items. When the container is on screen, it slides the
 * views horizontally while a NavigationSlide carries the bar along. Leaving children wait in
 * m_leaving until finishLeaving. The interactive pop is driven by begin, update and end calls, and
 * endSlide settles the bar's hidden state and the layout after either kind of slide.
 */
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Log.h"
#include "platform/kit/FullscreenPopGesture.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationSlide.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <utility>

namespace ui {

namespace {

// Compares controllers by pointer.
bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const std::shared_ptr<ViewController>& c)
{
    return std::find(list.begin(), list.end(), c) != list.end();
}

// Moves a view horizontally only, keeping its y and size; the transitions slide views by x alone.
void setX(View& view, double x)
{
    const Rect f = view.frame();
    view.setFrame(Rect(x, f.y(), f.width(), f.height()));
}

// Cancels any animation on the view, then puts it back at x = 0 without animating, so a removed
// view comes back unshifted when it is shown again.
void resetX(View& view)
{
    Animator::shared().removeAnimations(view);
    View::performWithoutAnimation([&] { setX(view, 0); });
}

// Gives the bar items for a stack whose top is at the index top: an index past the end gives null,
// and top 0 gives no back item. In a stack of 3 with top 2, these are the items of 2 and 1.
NavigationSlide::Items itemsOf(const std::vector<std::shared_ptr<ViewController>>& stack, size_t top)
{
    auto item = [&](size_t i) { return i < stack.size() ? stack[i]->navigationItem().shared_from_this() : nullptr; };
    return {item(top), top > 0 ? item(top - 1) : nullptr};
}

// Captures what the bar shows now, before updateBar replaces it, so the slide can start from these
// items.
NavigationSlide::Items itemsShownBy(const NavigationBar& bar)
{
    auto shared = [](NavigationItem* item) { return item ? item->shared_from_this() : nullptr; };
    return {shared(bar.topItem()), shared(bar.backItem())};
}

} // namespace

// The bar and the pop gesture recognizer exist from construction; the container view waits for
// loadView.
NavigationController::NavigationController()
    : m_bar(std::make_shared<NavigationBar>())
    , m_popGesture(std::make_shared<PanGestureRecognizer>())
{
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : NavigationController()
{
    // The root is adopted between the will and did callbacks. A null root leaves the stack empty.
    if (root) {
        root->willMoveToParentViewController(this);
        adoptChild(root);
        root->didMoveToParentViewController(this);
    }
}

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root)
{
    return makeViewController<NavigationController>(std::move(root));
}

// Children still leaving lose their parent pointer here, so it does not point to this controller
// after it is gone.
NavigationController::~NavigationController()
{
    for (auto& leaving : m_leaving) {
        if (leaving->m_parent == this)
            leaving->m_parent = nullptr;
    }
}

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return m_children.empty() ? nullptr : m_children.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    // A presented controller counts as visible before the top of the stack.
    if (auto presented = presentedViewController())
        return presented;
    return topViewController();
}

double NavigationController::width() const
{
    // Before the view loads, the main screen's width stands in.
    return isViewLoaded() ? viewIfLoaded()->bounds().width() : Screen::main().bounds().width();
}

// --- the stack ----------------------------------------------------------------------------

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    // A null controller, one already in the stack, or this controller itself is logged and
    // ignored.
    if (!controller || contains(m_children, controller) || controller.get() == this) {
        qCWarning(lcUi) << "push: the controller is null or already in the stack; ignored";
        return;
    }
    auto stack = m_children;
    stack.push_back(std::move(controller));
    changeStack(std::move(stack), animated, Direction::Push);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    // The root is never popped: with fewer than two children nothing changes and null is returned.
    if (m_children.size() < 2)
        return nullptr;
    auto popped = m_children.back();
    changeStack({m_children.begin(), m_children.end() - 1}, animated, Direction::Pop);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_children.empty())
        return {};
    return popToViewController(m_children.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated)
{
    const auto it = std::find(m_children.begin(), m_children.end(), controller);
    // A controller that is not in the stack, or is already on top, changes nothing and returns an
    // empty list.
    if (it == m_children.end() || it + 1 == m_children.end())
        return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_children.end());
    changeStack({m_children.begin(), it + 1}, animated, Direction::Pop);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    std::vector<std::shared_ptr<ViewController>> stack;
    // Drops nulls, this controller and repeats, keeping each first occurrence, so [A, B, A] gives
    // [A, B].
    for (auto& c : controllers) {
        if (c && c.get() != this && !contains(stack, c))
            stack.push_back(std::move(c));
    }
    // The change animates as a pop when the new top was already in the stack. Going from [A, B, C]
    // to [A, B] is a pop; [A, D] is a push.
    const bool back = !stack.empty() && contains(m_children, stack.back());
    changeStack(std::move(stack), animated, back ? Direction::Pop : Direction::Push);
}

void NavigationController::changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated,
                                       Direction direction)
{
    // A running interactive pop is cancelled and any animated transition is finished first, so
    // this change starts from a settled stack.
    if (m_interactive)
        endInteractivePop(false);
    finishPendingTransition();

    const auto old = m_children;
    const auto from = old.empty() ? nullptr : old.back();
    const auto to = stack.empty() ? nullptr : stack.back();
    std::vector<std::shared_ptr<ViewController>> leaving, joining;
    // Leaving and joining are found by membership alone. A controller in both stacks gets no
    // callbacks, even when it moves within the stack.
    for (const auto& c : old) {
        if (!contains(stack, c))
            leaving.push_back(c);
    }
    for (const auto& c : stack) {
        if (!contains(old, c))
            joining.push_back(c);
    }
    // A joining child is told first, then taken from any other parent it still has.
    for (const auto& c : joining) {
        c->willMoveToParentViewController(this);
        if (c->m_parent && c->m_parent != this)
            c->removeFromParentViewController();
    }
    for (const auto& c : leaving)
        c->willMoveToParentViewController(nullptr);
    // The stack is replaced before the didMove calls, so children already see the new stack.
    m_children = stack;
    for (const auto& c : joining) {
        c->m_parent = this;
        c->didMoveToParentViewController(this);
    }
    // Leaving children stay in m_leaving until their views are gone, which lets layoutContent keep
    // sizing them and the destructor clear their parent.
    m_leaving.insert(m_leaving.end(), leaving.begin(), leaving.end());

    // With no view loaded, or with the same top, nothing animates: the bar is updated if the view
    // is loaded, and the leaving children finish at once.
    if (!isViewLoaded() || from == to) {
        if (isViewLoaded())
            updateBar();
        finishLeaving(leaving);
        return;
    }
    const bool onScreen = appearanceState() == AppearanceState::Appeared;
    // Animation needs the container on screen and a controller at both ends.
    animated = animated && onScreen && from && to;
    View& container = *viewIfLoaded();
    // The outgoing view is used only while it is in the container; otherwise nothing slides out.
    const auto fromView = from && from->isViewLoaded() && from->viewIfLoaded()->superview() == &container
                              ? from->view() : nullptr;
    const auto toView = to ? to->view() : nullptr;
    const auto barItemsBefore = itemsShownBy(*m_bar);
    updateBar();
    const double w = width();
    if (toView) {
        View::performWithoutAnimation([&] {
            toView->setFrame(contentFrameFor(*to));
            // On a 320-point width, a pushed view starts at x = 320 and a revealed one at about
            // -106.7, a third of the width to the left.
            if (animated)
                setX(*toView, direction == Direction::Push ? w : -w / 3);
        });
        // On a pop, the incoming view goes under the outgoing one, which slides off above it.
        // Otherwise it goes under the bar, which stays above the content.
        if (direction == Direction::Pop && fromView)
            container.insertSubviewBelow(toView, fromView.get());
        else if (m_bar->superview() == &container)
            container.insertSubviewBelow(toView, m_bar.get());
        else
            container.addSubview(toView);
    }
    // The bars that the screens ask for as they begin to appear and disappear go with them.
    if (animated && fromView && toView)
        m_slide = std::make_unique<NavigationSlide>(m_bar, fromView, toView, barItemsBefore,
                                                    itemsOf(m_children, m_children.size() - 1), m_barHidden, false);
    // Appearance callbacks begin only when the container has appeared; the completion ends them.
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    const std::weak_ptr<ViewController> weak = weak_from_this();
    // The incoming view ends at x = 0. The outgoing one ends a third of the width to the left on a
    // push, or a full width to the right on a pop.
    runTransition(
        animated, kTransitionDuration,
        [&] {
            if (toView)
                setX(*toView, 0);
            if (fromView)
                setX(*fromView, direction == Direction::Push ? -w / 3 : w);
            if (m_slide)
                m_slide->follow();
        },
        [weak, from, to, fromView, leaving, onScreen] {
            // The removed view is reset to x = 0 so it comes back unshifted the next time it is
            // shown.
            if (fromView) {
                fromView->removeFromSuperview();
                resetX(*fromView);
            }
            // The controller is held weakly, so when it is gone, only the views and the appearance
            // callbacks are settled.
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) {
                self->finishLeaving(leaving);
                self->endSlide(true);
            }
            if (onScreen) {
                if (from)
                    from->endAppearanceTransition();
                if (to)
                    to->endAppearanceTransition();
            }
        });
}

// Each leaving controller leaves m_leaving. Only one whose parent is still this controller is
// cleared and told; one that joined another parent meanwhile is left alone. Its view is removed
// only while it is still in the container.
void NavigationController::finishLeaving(const std::vector<std::shared_ptr<ViewController>>& leaving)
{
    for (const auto& c : leaving) {
        m_leaving.erase(std::remove(m_leaving.begin(), m_leaving.end(), c), m_leaving.end());
        if (c->m_parent == this) {
            c->m_parent = nullptr;
            c->didMoveToParentViewController(nullptr);
        }
        if (View* view = c->viewIfLoaded(); view && view->superview() == viewIfLoaded())
            view->removeFromSuperview();
    }
}

// --- bar and layout -------------------------------------------------------------------------

void NavigationController::updateBar()
{
    // The bar shows the top controller's item, with the one below as the back item.
    const size_t n = m_children.size();
    auto itemOf = [](const std::shared_ptr<ViewController>& c) { return c->navigationItem().shared_from_this(); };
    m_bar->setItems(n > 0 ? itemOf(m_children[n - 1]) : nullptr, n > 1 ? itemOf(m_children[n - 2]) : nullptr);
}

Rect NavigationController::contentFrameFor(const ViewController& controller) const
{
    const Rect bounds = isViewLoaded() ? viewIfLoaded()->bounds() : Screen::main().bounds();
    double top = 0;
    // Content runs under the bar only when the bar is translucent and the controller extends its
    // top edge. Otherwise, on a 480-point-high container, it starts at 64 and is 416 high.
    const bool underBar = m_bar->isTranslucent() && controller.edgesForExtendedLayout().testFlag(RectEdge::Top);
    if (!m_barHidden && !underBar)
        top = kStatusBarHeight + NavigationBar::kHeight;
    return Rect(0, top, bounds.width(), bounds.height() - top);
}

void NavigationController::placeBar()
{
    // Only the width is corrected; hiding the bar moves its y.
    const Rect f = m_bar->frame();
    if (f.width() != width())
        m_bar->setFrame(Rect(f.x(), f.y(), width(), f.height()));
}

void NavigationController::layoutContent()
{
    View* container = viewIfLoaded();
    if (!container)
        return;
    placeBar();
    auto place = [&](const std::shared_ptr<ViewController>& c) {
        View* view = c->viewIfLoaded();
        // Views outside the container are skipped, and a view the slide is moving out keeps its
        // frame. The x is kept because the transitions own it.
        if (!view || view->superview() != container || (m_slide && m_slide->isLeaving(*view)))
            return;
        const Rect target = contentFrameFor(*c);
        view->setFrame(Rect(view->frame().x(), target.y(), target.width(), target.height()));
    };
    for (const auto& c : m_children)
        place(c);
    for (const auto& c : m_leaving)
        place(c);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == m_barHidden)
        return;
    m_barHidden = hidden;
    // A later change bumps the generation, so the completion of an earlier animated hide sees it
    // is stale and does not hide a bar shown since.
    const int generation = ++m_barGeneration;
    // During a slide, the slide takes over the bar's visibility, and endSlide reads back its final
    // state.
    if (m_slide) {
        m_slide->barHiddenChanged(hidden);
        layoutContent();
        return;
    }
    const Rect shown(0, kStatusBarHeight, width(), NavigationBar::kHeight);
    // Moves the shown frame up by its maxY (64 points), so the bar ends at y = -44 with its bottom
    // at the top edge.
    const Rect away = shown.offsetBy(0, -shown.maxY());
    // Animation needs the view to be in a window.
    animated = animated && isViewLoaded() && viewIfLoaded()->window();
    const std::shared_ptr<NavigationBar> bar = m_bar;
    if (hidden && animated) {
        const std::weak_ptr<ViewController> weak = weak_from_this();
        View::animateWithDuration(kTransitionDuration, [bar, away] { bar->setFrame(away); },
                                  [weak, bar, shown, generation](bool) {
                                      auto self = std::static_pointer_cast<NavigationController>(weak.lock());
                                      if (!self || self->m_barGeneration != generation)
                                          return;
                                      // After hiding, the frame goes back to the shown place, so
                                      // showing without animation finds the bar in place.
                                      bar->setHidden(true);
                                      View::performWithoutAnimation([&] { bar->setFrame(shown); });
                                  });
    } else if (hidden) {
        bar->setHidden(true);
        View::performWithoutAnimation([&] { bar->setFrame(shown); });
    } else {
        bar->setHidden(false);
        // An animated show starts from above the top edge and slides down.
        View::performWithoutAnimation([&] { bar->setFrame(animated ? away : shown); });
        if (animated)
            View::animateWithDuration(kTransitionDuration, [bar, shown] { bar->setFrame(shown); });
    }
    layoutContent();
}

void NavigationController::loadView()
{
    const std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<NavigationController>(weak.lock()); };
    // The container calls layoutContent whenever it lays out. It holds the controller weakly, so
    // the view does not keep the controller alive.
    auto container = std::make_shared<ContainerView>(Screen::main().bounds(), [self] {
        if (auto nav = self())
            nav->layoutContent();
    });
    container->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(container);

    View::performWithoutAnimation(
        [&] { m_bar->setFrame(Rect(0, kStatusBarHeight, container->bounds().width(), NavigationBar::kHeight)); });
    m_bar->setHidden(m_barHidden);
    container->addSubview(m_bar);
    m_bar->setBackAction([self] {
        if (auto nav = self())
            nav->popViewControllerAnimated(true);
    });
    m_bar->setTranslucencyHandler([self] {
        if (auto nav = self())
            nav->layoutContent();
    });
    m_swipeBack = kit::FullscreenPopGesture::install(*this);

    // Only the top controller's view is loaded into the container here.
    if (auto top = topViewController()) {
        const auto view = top->view();
        view->setFrame(contentFrameFor(*top));
        container->insertSubviewBelow(view, m_bar.get());
    }
    updateBar();
}

// --- interactive pop ------------------------------------------------------------------------

bool NavigationController::isTransitioning() const { return m_interactive || ViewController::isTransitioning(); }

bool NavigationController::beginInteractivePop()
{
    // The pop is refused while another transition runs, at the root, before the view loads, or
    // while the gesture is disabled.
    if (isTransitioning() || m_children.size() < 2 || !isViewLoaded() || !m_popGesture->isEnabled())
        return false;
    const auto from = m_children.back();
    const auto to = m_children[m_children.size() - 2];
    View* fromView = from->viewIfLoaded();
    // The top view must be in the container to be dragged.
    if (!fromView || fromView->superview() != viewIfLoaded())
        return false;
    m_interactive = true;
    m_interactiveFraction = 0;
    const auto toView = to->view();
    // The slide runs from the bar's current items to those with the second-to-top controller on
    // top.
    m_slide = std::make_unique<NavigationSlide>(m_bar, from->view(), toView, itemsShownBy(*m_bar),
                                                itemsOf(m_children, m_children.size() - 2), m_barHidden, true);
    View::performWithoutAnimation([&] {
        toView->setFrame(contentFrameFor(*to));
        setX(*toView, -width() / 3);
    });
    viewIfLoaded()->insertSubviewBelow(toView, fromView);
    // Appearance begins, but the stack stays as it is until endInteractivePop.
    if (appearanceState() == AppearanceState::Appeared) {
        from->beginAppearanceTransition(false, true);
        to->beginAppearanceTransition(true, true);
    }
    return true;
}

void NavigationController::updateInteractivePop(double fraction)
{
    if (!m_interactive)
        return;
    // The fraction is clamped to [0, 1]. At 0.5 on a 320-point width, the top view sits at 160 and
    // the one below at -53.3.
    m_interactiveFraction = std::clamp(fraction, 0.0, 1.0);
    const double w = width();
    View::performWithoutAnimation([&] {
        setX(*m_children.back()->view(), w * m_interactiveFraction);
        setX(*m_children[m_children.size() - 2]->view(), -w / 3 * (1 - m_interactiveFraction));
        m_slide->follow();
    });
}

void NavigationController::endInteractivePop(bool pop)
{
    if (!m_interactive)
        return;
    m_interactive = false;
    const auto from = m_children.back();
    const auto to = m_children[m_children.size() - 2];
    const auto fromView = from->view(), toView = to->view();
    const bool onScreen = appearanceState() == AppearanceState::Appeared;
    const double w = width();
    // The duration scales with the distance still to go, down to a tenth. A pop released at 0.95
    // runs 10% of the full duration.
    const double remaining = pop ? 1 - m_interactiveFraction : m_interactiveFraction;
    const std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<NavigationController>(weak.lock()); };

    // On a cancel, the views return to where they were and the revealed view is removed. The
    // appearance transitions that began are met by opposite ones before all of them end.
    if (!pop) {
        runTransition(
            true, kTransitionDuration * std::max(remaining, 0.1),
            [&] {
                setX(*fromView, 0);
                setX(*toView, -w / 3);
                m_slide->follow();
            },
            [self, from, to, toView, onScreen] {
                toView->removeFromSuperview();
                resetX(*toView);
                if (auto nav = self())
                    nav->endSlide(false);
                if (onScreen) {
                    to->beginAppearanceTransition(false, true);
                    from->beginAppearanceTransition(true, true);
                    to->endAppearanceTransition();
                    from->endAppearanceTransition();
                }
                if (auto nav = self())
                    nav->runPopEndBlocks(false);
            });
        return;
    }
    runTransition(
        true, kTransitionDuration * std::max(remaining, 0.1),
        [&] {
            setX(*fromView, w);
            setX(*toView, 0);
            m_slide->follow();
        },
        [self, from, to, fromView, onScreen] {
            auto nav = self();
            // The stack changes only if from is still on top when the animation ends, so a stack
            // changed meanwhile is not popped a second time.
            if (nav && nav->topViewController() == from) {
                // The pop goes through the same will, m_leaving, bar and finishLeaving steps as
                // changeStack.
                from->willMoveToParentViewController(nullptr);
                nav->m_children.pop_back();
                nav->m_leaving.push_back(from);
                nav->updateBar();
                nav->finishLeaving({from});
            }
            fromView->removeFromSuperview();
            resetX(*fromView);
            if (nav)
                nav->endSlide(true);
            if (onScreen) {
                from->endAppearanceTransition();
                to->endAppearanceTransition();
            }
            // The pop-end blocks run last, once the stack and the appearance callbacks have
            // settled.
            if (nav)
                nav->runPopEndBlocks(true);
        });
}

// The slide keeps its interactive flag until endSlide, so this stays true through the finishing
// animation after m_interactive is cleared.
bool NavigationController::isInteractivePopRunning() const { return m_slide && m_slide->isInteractive(); }

void NavigationController::endSlide(bool leavingWent)
{
    // The slide is taken out before it ends, so calls made meanwhile find none.
    const auto slide = std::exchange(m_slide, nullptr);
    if (!slide)
        return;
    // The slide may have been told of bar-hidden changes; its final state is adopted, and the
    // generation bump makes pending hide completions stale.
    if (const bool hidden = slide->end(leavingWent); hidden != m_barHidden) {
        m_barHidden = hidden;
        ++m_barGeneration;
    }
    updateBar();
    layoutContent();
}

void NavigationController::notifyWhenInteractivePopEnds(std::function<void(bool popped)> block)
{
    // With no interactive pop running, the block is dropped without being called.
    if (block && isInteractivePopRunning())
        m_popEndBlocks.push_back(std::move(block));
}

void NavigationController::runPopEndBlocks(bool popped)
{
    // The list is swapped out before the calls, so blocks registered by a block do not run in this
    // batch.
    const auto blocks = std::exchange(m_popEndBlocks, {});
    for (const auto& block : blocks)
        block(popped);
}

} // namespace ui
