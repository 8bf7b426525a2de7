#pragma once

#include "platform/ui/AnimationOptions.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

#include <QFlags>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace ui {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;

enum class RectEdge : unsigned { None = 0, Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15 };
Q_DECLARE_FLAGS(RectEdges, RectEdge)

// FullScreen covers the presenter, which disappears; OverFullScreen lays the presented screen
// over it (alerts) and the presenter stays appeared.
enum class ModalPresentationStyle { FullScreen, OverFullScreen };
enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

// One screen: it owns its view (made on first use), its navigation and tab bar items, its
// child controllers and the controller it presents, and hears the appearance calls in the
// phone's order from whoever shows it (window, navigation, tabs, presentation).
//
// Creation is two-phase, because set-up code needs shared_from_this() and virtual calls,
// neither of which works inside a constructor:
//
//     auto screen = ui::makeViewController<MyScreen>(args...); // make_shared, then init()
//
// init() runs once, right after construction. The plain controller does nothing there; a tab
// bar controller loads its view there (so its viewDidLoad runs during creation, as on the
// phone). A subclass that needs more at creation overrides init() and calls the base first,
// or writes a static create() that calls makeViewController and then continues, e.g.
//
//     static std::shared_ptr<Shell> create() {
//         auto shell = ui::makeViewController<Shell>(); // view loaded, viewDidLoad has run
//         shell->setViewControllers({...});
//         shell->buildBar();
//         return shell;
//     }
//
// Views are set up in viewDidLoad (override it and call the base first); loadView may be
// overridden to make a different root view.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

    ViewController();
    ~ViewController() override;

    virtual void init();

    // The root view, loaded on first use: loadView, then viewDidLoad.
    std::shared_ptr<View> view();
    View* viewIfLoaded() const { return m_view.get(); }
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Makes a plain view of the screen's size, resizing with its superview.
    virtual void loadView();
    virtual void viewDidLoad();

    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void didReceiveMemoryWarning();

    // Setting the title also titles the navigation item and the tab bar item.
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    NavigationItem& navigationItem() const { return *m_navigationItem; }
    TabBarItem& tabBarItem() const { return *m_tabBarItem; }
    void setTabBarItem(std::shared_ptr<TabBarItem> item);

    // Containment. A parent owns its children.
    std::shared_ptr<ViewController> parentViewController() const;
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent);
    virtual void didMoveToParentViewController(ViewController* parent);
    // The nearest ancestor of that kind, or null.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Presentation. The presented controller covers the window above everything but alerts;
    // it is owned by the presenting one (the root of this controller's parent chain) until
    // dismissed. A controller that already presents one, or whose view is not on a window,
    // refuses (with the platform's warning).
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Presents what `make` returns, calling it only when the presentation will be accepted: a
    // refused controller is never made, so it never loads its view nor sends what loading
    // sends. False when refused (the refusal is logged as above).
    template <typename Make>
    bool presentNewViewController(Make make, bool animated, std::function<void()> completion = {})
    {
        using Made = typename std::invoke_result_t<Make>::element_type;
        if (!acceptsPresentation(typeid(Made)))
            return false;
        presentViewController(make(), animated, std::move(completion));
        return true;
    }
    // Whether a presentation asked of this controller now would be accepted; logs the refusal
    // of a controller of kind `presented` otherwise.
    bool acceptsPresentation(const std::type_info& presented) const;
    // Dismisses what this controller (or its root ancestor) presents, or else the presented
    // controller this one belongs to. The completion runs when the transition has ended.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }
    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }

    // Layout wishes read by containers.
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }
    RectEdges edgesForExtendedLayout() const { return m_extendedEdges; }
    void setEdgesForExtendedLayout(RectEdges edges);
    bool automaticallyAdjustsScrollViewInsets() const { return m_adjustsScrollViewInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { m_adjustsScrollViewInsets = adjusts; }

    // Appearance, driven by containers and presentation. Each begin is matched by an end;
    // repeated calls towards the state already reached do nothing. Children whose views lie
    // inside this view follow.
    AppearanceState appearanceState() const { return m_appearance; }
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // A transition of this controller (push, pop, presentation...): `animations` run in an
    // animation block of `duration` on the clock (or at once), then `finish` runs. Starting
    // another transition first finishes the running one at once.
    void runTransition(bool animated, double duration, const std::function<void()>& animations,
                       std::function<void()> finish);
    void finishPendingTransition();
    virtual bool isTransitioning() const { return bool(m_pendingTransition); }

    // Next after the root view: its superview, else the parent, else the presenter.
    Responder* nextResponder() const override;

    // This controller as one of its own types (or null).
    template <typename T>
    std::shared_ptr<T> sharedAs()
    {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

protected:
    // Children that follow this controller's appearance calls: those whose views are inside
    // this controller's view.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;
    // Adds without the move notifications (containers send those themselves).
    void adoptChild(const std::shared_ptr<ViewController>& child);

private:
    // The containers keep their children's parent links themselves.
    friend class NavigationController;
    friend class Presentation;
    friend class TabBarController;

    QString m_title;
    std::shared_ptr<View> m_view;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::shared_ptr<TabBarItem> m_tabBarItem;
    ViewController* m_parent = nullptr;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::shared_ptr<ViewController> m_presented;
    ViewController* m_presenting = nullptr;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle m_transitionStyle = ModalTransitionStyle::CoverVertical;
    bool m_hidesBottomBarWhenPushed = false;
    RectEdges m_extendedEdges = RectEdge::All;
    bool m_adjustsScrollViewInsets = true;
    AppearanceState m_appearance = AppearanceState::Disappeared;
    bool m_appearanceAnimated = false;
    std::function<void()> m_pendingTransition;
    int m_transitionGeneration = 0;
};

// Makes a controller and runs its init() (see ViewController).
template <typename T, typename... Args>
std::shared_ptr<T> makeViewController(Args&&... args)
{
    auto controller = std::make_shared<T>(std::forward<Args>(args)...);
    controller->init();
    return controller;
}

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::RectEdges)
