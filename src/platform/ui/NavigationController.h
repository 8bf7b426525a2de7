#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class NavigationBar;
class NavigationSlide;

// A stack of screens with a navigation bar. It owns its screens, shows the top one, slides
// screens in and out on push and pop (on the clock; the popped screen is released when its
// slide ends) and sends their appearance calls. The top screen's view runs under a
// translucent bar from y 0, starts below an opaque bar (y 64, 20 of status bar and 44 of
// bar), and starts at 0 when the bar is hidden. A rightward drag anywhere on a pushed screen
// pops it (kit::FullscreenPopGesture, installed with the view). While screens slide, each
// keeps its frame and the bar it had (NavigationSlide).
class NavigationController : public ViewController {
public:
    static constexpr double kStatusBarHeight = 20.0;
    static constexpr double kTransitionDuration = 0.35;

    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // What the user sees: the controller presented over the stack, else the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Null at the root: the root is never popped.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                     bool animated);

    NavigationBar* navigationBar() const { return m_bar.get(); }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The phone's edge swipe. Here the full-screen swipe-back covers it; turning this off
    // turns the swipe-back off.
    GestureRecognizer* interactivePopGestureRecognizer() const { return m_popGesture.get(); }

    // Where a screen of this stack is placed in the controller's view.
    Rect contentFrameFor(const ViewController& controller) const;

    // The interactive pop that the swipe-back drives: begin (false when nothing can pop now),
    // follow the finger (0: not moved, 1: the screen fully off), end popping or snapping back.
    bool beginInteractivePop();
    void updateInteractivePop(double fraction);
    void endInteractivePop(bool pop);
    bool isTransitioning() const override;
    // From the start of an interactive pop until the screen has slid off or back. Bars that
    // the screen below asks for meanwhile must not cover the screen that slides.
    bool isInteractivePopRunning() const;
    // Runs the block when the running interactive pop has ended (true: the screen went);
    // without one running, the block is dropped.
    void notifyWhenInteractivePopEnds(std::function<void(bool popped)> block);

    void loadView() override;

private:
    enum class Direction { Push, Pop };
    void changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated, Direction direction);
    void finishLeaving(const std::vector<std::shared_ptr<ViewController>>& leaving);
    // At the end of a slide the bar is as the screen on top wants it: a bar that would have
    // gone or come with a screen that stayed is back as it was.
    void endSlide(bool leavingWent);
    void runPopEndBlocks(bool popped);
    void updateBar();
    void layoutContent();
    void placeBar();
    double width() const;

    std::shared_ptr<NavigationBar> m_bar;
    std::shared_ptr<GestureRecognizer> m_popGesture;
    std::shared_ptr<GestureRecognizer> m_swipeBack;
    bool m_barHidden = false;
    int m_barGeneration = 0;
    // Popped controllers whose slide has not ended: they still name this as their parent.
    std::vector<std::shared_ptr<ViewController>> m_leaving;
    bool m_interactive = false;
    double m_interactiveFraction = 0;
    // The running slide, animated or interactive (until the screen has slid off or back).
    std::unique_ptr<NavigationSlide> m_slide;
    std::vector<std::function<void(bool)>> m_popEndBlocks;
};

} // namespace ui
