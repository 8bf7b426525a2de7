#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace ui {

class View;
class ViewController;
class Window;

// Modal presentation and the window's root controller. A presented controller's view lies on
// the window over everything except alert overlays, sized to the window; it slides up (or
// fades in) on the clock. The presenting controller is the root of the caller's parent chain
// and owns the presented one until it is dismissed. A full-screen presentation takes the
// presenter's view off the window once it has completed and puts it back on dismissal. A
// presenter that already presents one, or whose view is not on a window, refuses (logged with
// the platform's warning line).
class Presentation {
public:
    static constexpr double kDuration = 0.35;
    // Key of the associated value that marks views standing above presentations (alerts).
    static constexpr const char* kOverlayKey = "ui.aboveModals";

    static void present(ViewController& presenter, std::shared_ptr<ViewController> controller, bool animated,
                        std::function<void()> completion);
    static void dismiss(ViewController& caller, bool animated, std::function<void()> completion);

    // Whether `presenter` would accept a presentation now; when not, logs the refusal naming a
    // controller of kind `presented` that was never made.
    static bool accepts(const ViewController& presenter, const std::type_info& presented);
    // The screen that stands on top of the window: its root, or the last full-screen
    // controller presented over it. Null without a root.
    static std::shared_ptr<ViewController> topmostOn(const Window& window);

    // Installed as the window's root hook: shows the new root, takes the old one away (with
    // what it presented). A root that was presented leaves its presenter and stays on screen.
    static void windowRootChanged(Window& window, const std::shared_ptr<ViewController>& previous);

    // The end of the parent chain.
    static ViewController& rootOf(const ViewController& controller);
    // Adds a view to the window below the overlays.
    static void addBelowOverlays(Window& window, const std::shared_ptr<View>& view);

private:
    // The platform's warning line when `context` refuses to present `presented`, else empty.
    static QString refusal(const ViewController& context, const QString& presented);
    // A full-screen presentation covers its presenter; the presenter's view leaves the window.
    static void takeCoveredViewOff(ViewController& context, const ViewController& presented);
    static void putCoveredViewBack(ViewController& context, const std::vector<std::shared_ptr<ViewController>>& chain);
    // The controller and everything presented over it, bottom first.
    static std::vector<std::shared_ptr<ViewController>> chainFrom(const std::shared_ptr<ViewController>& first);
    // Takes a presented chain away at once (no appearance calls on the presenter).
    static void removeChainNow(ViewController& presenter);
};

} // namespace ui
