/*
 * Links a presented controller to the root of the presenter's parent chain through m_presented and
 * m_presenting, places its view on the window below overlays and runs a transition whose
 * completion closes the appearance calls. Dismissal unlinks the whole presented chain at once and
 * removes its views when the top's transition ends. A full-screen presentation also brackets the
 * covered root's appearance, taking its view off the window after presenting and back before
 * dismissing. windowRootChanged swaps roots without animation, removing what the old root
 * presented. Appearance calls come in begin/end pairs, a chain's controllers top first.
 */
#include "platform/ui/Presentation.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ui {

namespace {

using AppearanceState = ViewController::AppearanceState;

// A class's plain name, without namespaces.
QString typeName(const std::type_info& type)
{
    const char* mangled = type.name();
    int status = 0;
    // The unique_ptr frees the buffer __cxa_demangle allocates; on failure the mangled name is
    // used as is.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    // With no "::" lastIndexOf gives -1 and the whole name stays; "ui::PickerView" gives mid(3) =
    // ":PickerView", and removing colons leaves "PickerView".
    return name.mid(name.lastIndexOf(QLatin1String("::")) + 1).remove(QLatin1Char(':'));
}

// "<ClassName: 0x...>", as the platform names an object in its log lines.
QString describe(const ViewController& controller)
{
    // The address is printed in base 16 after the literal 0x.
    return QStringLiteral("<%1: 0x%2>").arg(typeName(typeid(controller))).arg(quintptr(&controller), 0, 16);
}

// Where the presented view stands before sliding or fading in (and after leaving).
void placeOffscreen(ViewController& controller, const Rect& bounds)
{
    View& view = *controller.view();
    // A cross-dissolve only fades; other styles start one window height down, e.g. bounds 375 by
    // 812 put the view at y 812.
    if (controller.modalTransitionStyle() == ModalTransitionStyle::CrossDissolve)
        view.setAlpha(0);
    else
        view.setFrame(bounds.offsetBy(0, bounds.height()));
}

void placeOnscreen(ViewController& controller, const Rect& bounds)
{
    View& view = *controller.view();
    // Both alpha and frame are restored, undoing either offscreen placement.
    view.setAlpha(1);
    view.setFrame(bounds);
}

} // namespace

ViewController& Presentation::rootOf(const ViewController& controller)
{
    // The chain ends at a controller without a parent; const is cast away so callers can change
    // that root.
    auto* root = const_cast<ViewController*>(&controller);
    while (root->m_parent)
        root = root->m_parent;
    return *root;
}

void Presentation::addBelowOverlays(Window& window, const std::shared_ptr<View>& view)
{
    for (const auto& subview : window.subviews()) {
        // The first overlay in subview order decides the place; the view itself is skipped, and
        // without overlays it goes on top.
        if (subview != view && subview->associatedValue(kOverlayKey).has_value()) {
            window.insertSubviewBelow(view, subview.get());
            return;
        }
    }
    window.addSubview(view);
}

std::vector<std::shared_ptr<ViewController>> Presentation::chainFrom(const std::shared_ptr<ViewController>& first)
{
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto c = first; c; c = c->m_presented)
        chain.push_back(c);
    return chain;
}

void Presentation::present(ViewController& presenter, std::shared_ptr<ViewController> controller, bool animated,
                           std::function<void()> completion)
{
    // Refuses null, a controller already presented, one with a parent, or the presenter's own
    // root.
    if (!controller || controller->m_presenting || controller->m_parent || &rootOf(presenter) == controller.get()) {
        qCWarning(lcUi) << "present: the controller is already shown elsewhere; ignored";
        return;
    }
    // The root presents, not the caller, so a child controller's call links the whole screen.
    ViewController* context = &rootOf(presenter);
    if (const QString refused = refusal(*context, describe(*controller)); !refused.isEmpty()) {
        qCWarning(lcUi).noquote() << refused;
        return;
    }
    // refusal has checked that this view is loaded and on a window, so window is not null.
    Window* window = context->viewIfLoaded()->window();
    controller->finishPendingTransition();
    context->m_presented = controller;
    controller->m_presenting = context;

    const Rect bounds = window->bounds();
    View::performWithoutAnimation([&] {
        placeOnscreen(*controller, bounds);
        if (animated)
            placeOffscreen(*controller, bounds);
    });
    addBelowOverlays(*window, controller->view());

    // Only full-screen presentations change the presenter's appearance and view.
    const bool covers = controller->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
    if (covers)
        context->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);

    const std::weak_ptr<ViewController> weakPresented = controller;
    // Weak captures: a controller released before the transition ends gets no end call, and the
    // covered view leaves only while both are alive.
    const std::weak_ptr<ViewController> weakContext = context->weak_from_this();
    controller->runTransition(
        animated, kDuration, [&] { placeOnscreen(*controller, bounds); },
        [weakPresented, weakContext, covers, completion = std::move(completion)] {
            const auto presented = weakPresented.lock();
            if (presented)
                presented->endAppearanceTransition();
            if (auto context = weakContext.lock(); context && covers) {
                context->endAppearanceTransition();
                if (presented)
                    takeCoveredViewOff(*context, *presented);
            }
            if (completion)
                completion();
        });
}

void Presentation::dismiss(ViewController& caller, bool animated, std::function<void()> completion)
{
    ViewController& root = rootOf(caller);
    // Dismissal works from either side: a root that presents dismisses what it presents; a
    // presented root dismisses itself through its presenter.
    ViewController* context = root.m_presented ? &root : root.m_presenting;
    if (!context) {
        qCWarning(lcUi) << "dismiss: nothing presented; ignored";
        return;
    }
    // The chain holds shared pointers, so its controllers outlive the reset link until the
    // completion has run.
    const auto chain = chainFrom(context->m_presented);
    for (const auto& c : chain)
        c->finishPendingTransition();
    // Presented again at once? The link goes now; the views leave when the transition ends.
    chain.front()->m_presenting = nullptr;
    context->m_presented.reset();

    const std::shared_ptr<ViewController> top = chain.back();
    // The lowest presented controller is the one that covered the context.
    const bool covers = chain.front()->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
    // The covered view returns before the transition, so it already lies under the leaving views.
    if (covers)
        putCoveredViewBack(*context, chain);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    if (covers)
        context->beginAppearanceTransition(true, animated);

    // Only the top view moves; a view off any superview slides by its own frame.
    const Rect bounds = top->view()->superview() ? top->view()->superview()->bounds() : top->view()->frame();
    const std::weak_ptr<ViewController> weakContext = context->weak_from_this();
    top->runTransition(
        animated, kDuration, [&] { placeOffscreen(*top, bounds); },
        [chain, weakContext, covers, completion = std::move(completion)] {
            if (auto context = weakContext.lock(); context && covers)
                context->endAppearanceTransition();
            // Each view's animations are dropped before it leaves the window, top first.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                (*it)->endAppearanceTransition();
                if (View* view = (*it)->viewIfLoaded()) {
                    Animator::shared().removeAnimations(*view);
                    view->removeFromSuperview();
                }
            }
            if (completion)
                completion();
        });
}

QString Presentation::refusal(const ViewController& context, const QString& presented)
{
    // One presentation at a time: a second one (a double tap) is refused, as the platform does.
    if (context.m_presented)
        return QStringLiteral("Warning: Attempt to present %1 on %2 which is already presenting %3")
            .arg(presented, describe(context), describe(*context.m_presented));
    // A screen that has left the window (popped, covered, closed) presents nothing.
    if (const View* view = context.viewIfLoaded(); !view || !view->window())
        return QStringLiteral("Warning: Attempt to present %1 on %2 whose view is not in the window hierarchy!")
            .arg(presented, describe(context));
    return {};
}

bool Presentation::accepts(const ViewController& presenter, const std::type_info& presented)
{
    // No instance exists yet, so the warning names the type as "<TypeName>".
    const QString refused = refusal(rootOf(presenter), QStringLiteral("<%1>").arg(typeName(presented)));
    if (!refused.isEmpty())
        qCWarning(lcUi).noquote() << refused;
    return refused.isEmpty();
}

std::shared_ptr<ViewController> Presentation::topmostOn(const Window& window)
{
    auto top = window.rootViewController();
    // Stops at the first controller that is not full-screen, since it leaves what lies under it
    // visible.
    while (top && top->m_presented && top->m_presented->modalPresentationStyle() == ModalPresentationStyle::FullScreen)
        top = top->m_presented;
    return top;
}

void Presentation::takeCoveredViewOff(ViewController& context, const ViewController& presented)
{
    // Only while it is still covered by this presentation (not dismissed meanwhile).
    if (context.m_presented.get() != &presented)
        return;
    // Only a view lying directly on its window is taken off.
    if (View* view = context.viewIfLoaded(); view && view->superview() && view->superview() == view->window())
        view->removeFromSuperview();
}

void Presentation::putCoveredViewBack(ViewController& context, const std::vector<std::shared_ptr<ViewController>>& chain)
{
    // Nothing to do when the view is unloaded or already has a superview.
    if (View* view = context.viewIfLoaded(); !view || view->superview())
        return;
    // Right under the lowest presented view still on the window.
    for (const auto& presented : chain) {
        View* above = presented->viewIfLoaded();
        // The chain runs bottom first, so this finds the lowest presented view still directly on a
        // window.
        if (Window* window = above ? above->window() : nullptr; window && above->superview() == window) {
            window->insertSubviewBelow(context.view(), above);
            return;
        }
    }
}

void Presentation::removeChainNow(ViewController& presenter)
{
    // The same unlinking and removal as dismiss, without a transition or appearance calls on the
    // presenter.
    if (!presenter.m_presented)
        return;
    const auto chain = chainFrom(presenter.m_presented);
    for (const auto& c : chain)
        c->finishPendingTransition();
    chain.front()->m_presenting = nullptr;
    presenter.m_presented.reset();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, false);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->endAppearanceTransition();
        if (View* view = (*it)->viewIfLoaded())
            view->removeFromSuperview();
    }
}

void Presentation::windowRootChanged(Window& window, const std::shared_ptr<ViewController>& previous)
{
    const std::shared_ptr<ViewController> root = window.rootViewController();
    if (root) {
        root->finishPendingTransition();
        // A root cannot keep a parent or a presenter; both links go before it is shown.
        if (root->m_parent)
            root->removeFromParentViewController();
        if (ViewController* presenter = root->m_presenting) {
            // It stays on screen as the root: it leaves its presenter without a transition.
            root->m_presenting = nullptr;
            presenter->m_presented.reset();
        }
    }
    if (previous) {
        previous->finishPendingTransition();
        // What the old root presented leaves before the old root's own disappearance begins.
        removeChainNow(*previous);
        previous->beginAppearanceTransition(false, false);
    }
    if (root) {
        const auto view = root->view();
        View::performWithoutAnimation([&] { placeOnscreen(*root, window.bounds()); });
        Animator::shared().removeAnimations(*view);
        // Index 0 puts the root under every other window subview, presentations and overlays
        // included.
        window.insertSubview(view, 0);
        root->beginAppearanceTransition(true, false);
    }
    if (previous) {
        // Only removed while still directly on this window; a view moved elsewhere stays.
        if (View* view = previous->viewIfLoaded(); view && view->superview() == &window)
            view->removeFromSuperview();
        previous->endAppearanceTransition();
    }
    // The new root's appearance ends last, after the old root's disappearance has ended.
    if (root)
        root->endAppearanceTransition();
}

} // namespace ui
