/*
 * Holds the child controllers shown as tabs and keeps the list of children, the selected index and
 * the child view inside the container in step. setViewControllers and setSelectedIndex change the
 * list or index and push the items and selection to the tab bar; once the view is loaded, they
 * call switchTo to swap the child views. A tap on the bar comes back through the selection handler
 * into setSelectedIndex. layoutContent refits the selected view and the bar whenever the container
 * lays out.
 */
#include "platform/ui/TabBarController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"

#include <algorithm>

namespace ui {

namespace {

bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const std::shared_ptr<ViewController>& c)
{
    return std::find(list.begin(), list.end(), c) != list.end();
}

} // namespace

TabBarController::TabBarController()
    : m_tabBar(std::make_shared<TabBar>())
{
}

std::shared_ptr<TabBarController> TabBarController::create() { return makeViewController<TabBarController>(); }

void TabBarController::init()
{
    ViewController::init();
    // Loads the view at once, so the tab bar is in place and later selections swap child views
    // straight away.
    view();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const
{
    return m_selected >= 0 && m_selected < int(m_children.size()) ? m_children[size_t(m_selected)] : nullptr;
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool)
{
    std::vector<std::shared_ptr<ViewController>> list;
    for (auto& c : controllers) {
        // Nulls, this controller itself and repeats are dropped, and the first occurrence keeps
        // its place: [A, null, A, B] becomes [A, B].
        if (c && c.get() != this && !contains(list, c))
            list.push_back(std::move(c));
    }
    // Taken from the old list before m_children is replaced, so switchTo can take its view out.
    const auto from = selectedViewController();
    const auto old = m_children;
    std::vector<std::shared_ptr<ViewController>> leaving, joining;
    for (const auto& c : old) {
        if (!contains(list, c))
            leaving.push_back(c);
    }
    for (const auto& c : list) {
        if (!contains(old, c))
            joining.push_back(c);
    }
    for (const auto& c : leaving)
        c->willMoveToParentViewController(nullptr);
    for (const auto& c : joining) {
        c->willMoveToParentViewController(this);
        // A child still held by another container is taken from it before it is adopted here.
        if (c->m_parent && c->m_parent != this)
            c->removeFromParentViewController();
    }
    m_children = list;
    for (const auto& c : joining) {
        c->m_parent = this;
        c->didMoveToParentViewController(this);
    }
    // An index still in range is kept even if it now names another controller.
    if (m_selected < 0 || m_selected >= int(list.size()))
        m_selected = list.empty() ? -1 : 0;

    std::vector<std::shared_ptr<TabBarItem>> items;
    for (const auto& c : list)
        items.push_back(c->m_tabBarItem);
    m_tabBar->setItems(std::move(items));
    m_tabBar->setSelectedIndex(m_selected);
    // The old view is switched away before leaving children are detached, so it gets its
    // appearance calls while still a child.
    if (isViewLoaded())
        switchTo(from, selectedViewController());

    for (const auto& c : leaving) {
        // A parent pointer that no longer points here is left alone.
        if (c->m_parent == this)
            c->m_parent = nullptr;
        if (View* view = c->viewIfLoaded(); view && view->superview() == viewIfLoaded())
            view->removeFromSuperview();
        c->didMoveToParentViewController(nullptr);
    }
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= int(m_children.size())) {
        qCWarning(lcUi) << "setSelectedIndex: no tab" << index;
        return;
    }
    // Reselecting the current tab sends no appearance calls.
    if (index == m_selected)
        return;
    const auto from = selectedViewController();
    m_selected = index;
    m_tabBar->setSelectedIndex(index);
    if (isViewLoaded())
        switchTo(from, selectedViewController());
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller)
{
    const auto it = std::find(m_children.begin(), m_children.end(), controller);
    if (it != m_children.end())
        setSelectedIndex(int(it - m_children.begin()));
}

void TabBarController::switchTo(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to)
{
    // Every caller has checked or just set the loaded view.
    View& container = *viewIfLoaded();
    const bool onScreen = appearanceState() == AppearanceState::Appeared;
    if (to) {
        // The child's view is refitted and reinserted at the bottom even when from == to, as from
        // loadView or from a list change that keeps the selection.
        const auto view = to->view();
        view->setFrame(container.bounds());
        // The content lies under everything else of this view (the tab bar, a subclass's bar).
        container.insertSubview(view, 0);
    }
    if (from == to)
        return;
    // Appearance calls go out only while this controller is on screen, and they bracket the
    // removal below.
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, false);
        if (to)
            to->beginAppearanceTransition(true, false);
    }
    // The old view is removed only while it is still in this container.
    if (View* view = from ? from->viewIfLoaded() : nullptr; view && view->superview() == &container)
        view->removeFromSuperview();
    if (onScreen) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
}

void TabBarController::layoutContent()
{
    View* container = viewIfLoaded();
    if (!container)
        return;
    const Rect b = container->bounds();
    if (auto selected = selectedViewController()) {
        if (View* view = selected->viewIfLoaded(); view && view->superview() == container)
            view->setFrame(b);
    }
    // The bar is pinned to the bottom at its fixed height: in a 667-point container, y = 618.
    if (m_tabBar->superview() == container)
        m_tabBar->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
}

void TabBarController::loadView()
{
    const std::weak_ptr<ViewController> weak = weak_from_this();
    // The layout and selection closures reach the controller weakly, so the container and the bar
    // do not keep it alive.
    auto self = [weak] { return std::static_pointer_cast<TabBarController>(weak.lock()); };
    auto container = std::make_shared<ContainerView>(Screen::main().bounds(), [self] {
        if (auto tabs = self())
            tabs->layoutContent();
    });
    container->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(container);
    const Rect b = container->bounds();
    m_tabBar->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    container->addSubview(m_tabBar);
    m_tabBar->setSelectionHandler([self](int index) {
        if (auto tabs = self())
            tabs->setSelectedIndex(index);
    });
    // There is no earlier child here, so only the selected view is inserted.
    switchTo(nullptr, selectedViewController());
}

} // namespace ui
