/*
 * Implements the screen controller. Its view loads lazily and is linked back to this controller,
 * and its title is passed on to its navigation and tab bar items. Containment uses raw parent
 * pointers, while each parent owns its children through shared pointers. Presentation is handed to
 * Presentation, appearance callbacks spread to children whose views lie inside this view, and
 * transitions allow one pending finish at a time. A generation counter makes an animation
 * completion from a transition that has been replaced do nothing.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/InteractionBlock.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

ViewController::ViewController()
    : m_navigationItem(std::make_shared<NavigationItem>())
    , m_tabBarItem(std::make_shared<TabBarItem>())
{
    // The window hands its root controller to this layer; installed with the first controller.
    static const bool hooked = [] {
        // The function-local static runs this lambda only for the first controller constructed, so
        // the hook is installed once however many controllers are made.
        Window::setRootViewControllerHook(&Presentation::windowRootChanged);
        return true;
    }();
    Q_UNUSED(hooked);
}

ViewController::~ViewController()
{
    // Other owners can keep a child alive after this parent is gone, so its raw back-pointer is
    // cleared here instead of being left dangling. A child that now points to another parent is
    // left alone.
    for (auto& child : m_children) {
        if (child->m_parent == this)
            child->m_parent = nullptr;
    }
    // Clears the presented controller's raw link back to this presenter, for the same reason as
    // the children above.
    if (m_presented && m_presented->m_presenting == this)
        m_presented->m_presenting = nullptr;
}

void ViewController::init() {}

// --- view -------------------------------------------------------------------------------

std::shared_ptr<View> ViewController::view()
{
    if (!m_view) {
        // If an overriding loadView leaves m_view null, the base version makes the default view.
        // The owning link and viewDidLoad then follow, and viewDidLoad runs only on the call that
        // loads the view.
        loadView();
        if (!m_view)
            ViewController::loadView();
        m_view->setOwningController(weak_from_this());
        viewDidLoad();
    } else if (!m_view->owningController()) {
        // Loaded before this controller was owned (from a constructor): link it now.
        m_view->setOwningController(weak_from_this());
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // The old view is unlinked only if it still names this controller, so a view already taken
    // over by another controller keeps its new owner.
    if (m_view && m_view->owningController().get() == this)
        m_view->setOwningController({});
    m_view = std::move(view);
    if (m_view)
        m_view->setOwningController(weak_from_this());
}

void ViewController::loadView()
{
    // Sized to the main screen's bounds. The flexible width and height let it follow its superview
    // when that superview is resized.
    auto view = View::create(Screen::main().bounds());
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(view);
}

void ViewController::viewDidLoad() {}
void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}
void ViewController::didReceiveMemoryWarning() {}

void ViewController::setTitle(const QString& title)
{
    m_title = title;
    m_navigationItem->setTitle(title);
    m_tabBarItem->setTitle(title);
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item)
{
    // A null item is replaced by a fresh one, so tabBarItem() always has an object to return.
    // Setting a tab bar controller's list to the same list makes it take up the new item.
    m_tabBarItem = item ? std::move(item) : std::make_shared<TabBarItem>();
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parentViewController()))
        tabs->setViewControllers(tabs->viewControllers());
}

void ViewController::setEdgesForExtendedLayout(RectEdges edges)
{
    m_extendedEdges = edges;
    // The container places this view again.
    if (m_view && m_view->superview())
        m_view->superview()->setNeedsLayout();
}

// --- containment --------------------------------------------------------------------------

std::shared_ptr<ViewController> ViewController::parentViewController() const
{
    // m_parent is a raw pointer, and locking its weak self returns a strong pointer, or null when
    // the parent is not held by a shared_ptr.
    return m_parent ? m_parent->weak_from_this().lock() : nullptr;
}

void ViewController::adoptChild(const std::shared_ptr<ViewController>& child)
{
    // A child that belongs to a different parent is detached first, and that detach sends it
    // didMoveToParentViewController(nullptr). The find below keeps the list free of duplicates, so
    // adopting the same child twice still leaves one entry.
    if (auto old = child->parentViewController(); old && old.get() != this)
        child->removeFromParentViewController();
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        m_children.push_back(child);
    child->m_parent = this;
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child)
{
    // Null and self are ignored. Only willMove is sent here, and didMove is left to the caller.
    if (!child || child.get() == this)
        return;
    child->willMoveToParentViewController(this);
    adoptChild(child);
}

void ViewController::removeFromParentViewController()
{
    ViewController* parent = m_parent;
    if (!parent)
        return;
    // Erasing from the parent's list may drop the last owner of this controller. This strong
    // reference keeps it alive until the method returns.
    const auto keep = shared_from_this();
    auto& siblings = parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    m_parent = nullptr;
    didMoveToParentViewController(nullptr);
}

void ViewController::willMoveToParentViewController(ViewController*) {}
void ViewController::didMoveToParentViewController(ViewController*) {}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    // Walks the raw parent chain upward and returns the first navigation controller found. An
    // ancestor not held by a shared_ptr gives null.
    for (ViewController* p = m_parent; p; p = p->m_parent) {
        if (auto* nav = dynamic_cast<NavigationController*>(p))
            return std::static_pointer_cast<NavigationController>(nav->weak_from_this().lock());
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const
{
    for (ViewController* p = m_parent; p; p = p->m_parent) {
        if (auto* tabs = dynamic_cast<TabBarController*>(p))
            return std::static_pointer_cast<TabBarController>(tabs->weak_from_this().lock());
    }
    return nullptr;
}

// --- presentation -------------------------------------------------------------------------

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion)
{
    Presentation::present(*this, std::move(controller), animated, std::move(completion));
}

bool ViewController::acceptsPresentation(const std::type_info& presented) const
{
    return Presentation::accepts(*this, presented);
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    Presentation::dismiss(*this, animated, std::move(completion));
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const
{
    // Asked of the root of this controller's chain, so a child reports what its root ancestor
    // presents.
    return Presentation::rootOf(*this).m_presented;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    ViewController* presenter = Presentation::rootOf(*this).m_presenting;
    return presenter ? presenter->weak_from_this().lock() : nullptr;
}

// --- appearance ---------------------------------------------------------------------------

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const
{
    // Only children whose views are loaded and inside this controller's loaded view are returned.
    // Child views are never loaded here.
    std::vector<std::shared_ptr<ViewController>> result;
    for (const auto& child : m_children) {
        if (child->m_view && m_view && child->m_view->isDescendantOfView(m_view.get()))
            result.push_back(child);
    }
    return result;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // Callbacks may release the last owner, so a strong reference is held through the whole
    // cascade. lock() is used because, unlike shared_from_this, it does not throw when nothing
    // owns this controller.
    const auto keep = weak_from_this().lock();
    if (appearing) {
        // A repeated call in the same direction returns before any callback or child is touched. A
        // call in the opposite direction turns the transition around, for example from Appearing
        // to Disappearing.
        if (m_appearance == AppearanceState::Appeared || m_appearance == AppearanceState::Appearing)
            return;
        m_appearance = AppearanceState::Appearing;
        m_appearanceAnimated = animated;
        // Loading the view first ensures viewDidLoad always comes before viewWillAppear.
        view();
        viewWillAppear(animated);
    } else {
        if (m_appearance == AppearanceState::Disappeared || m_appearance == AppearanceState::Disappearing)
            return;
        m_appearance = AppearanceState::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    // The child list is taken after the callbacks, so a child view added in viewWillAppear follows
    // too.
    for (const auto& child : childrenForAppearance())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    const auto keep = weak_from_this().lock();
    const bool animated = m_appearanceAnimated;
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        viewDidAppear(animated);
        // A child still Appearing skips the begin and only ends. A child that is Disappeared, such
        // as one added during the transition, gets both its begin and its end.
        for (const auto& child : childrenForAppearance()) {
            // A child shown while this one was appearing has not begun yet.
            child->beginAppearanceTransition(true, animated);
            child->endAppearanceTransition();
        }
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        viewDidDisappear(animated);
        // A child that never began is Disappeared already, so its end does nothing.
        for (const auto& child : childrenForAppearance())
            child->endAppearanceTransition();
    }
}

// --- transitions --------------------------------------------------------------------------

void ViewController::runTransition(bool animated, double duration, const std::function<void()>& animations,
                                   std::function<void()> finish)
{
    // Any running transition is finished at once, before the new generation is taken.
    finishPendingTransition();
    const int generation = ++m_transitionGeneration;
    // A null finish becomes a no-op, so isTransitioning() reports true until this transition ends.
    m_pendingTransition = finish ? std::move(finish) : [] {};
    const std::weak_ptr<ViewController> weak = weak_from_this();
    // Without animation, or when no shared_ptr owns this controller so no callback could reach it,
    // the changes apply at once and the finish runs synchronously.
    if (!animated || weak.expired()) {
        View::performWithoutAnimation(animations);
        finishPendingTransition();
        return;
    }
    // New touches wait for the screens to stand still.
    m_pendingTransition = [finish = std::move(m_pendingTransition), block = InteractionBlock::begin()] { finish(); };
    // A completion counts only if its generation is still current. For example, if transition 4
    // started while 3 was animating, 3's completion sees generation 4 and does nothing, because 3
    // was already finished when 4 started.
    View::animateWithDuration(duration, 0, AnimationOption::CurveEaseInOut, animations, [weak, generation](bool) {
        if (auto self = weak.lock(); self && self->m_transitionGeneration == generation)
            self->finishPendingTransition();
    });
}

void ViewController::finishPendingTransition()
{
    // The finish is moved out and the member cleared before it runs. This lets the finish start a
    // new transition without losing it, and makes a second call do nothing.
    auto finish = std::move(m_pendingTransition);
    m_pendingTransition = nullptr;
    if (finish)
        finish();
}

Responder* ViewController::nextResponder() const
{
    if (m_view && m_view->superview())
        return m_view->superview();
    if (m_parent)
        return m_parent;
    return m_presenting;
}

} // namespace ui
