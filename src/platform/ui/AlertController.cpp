/*
 * Presents actions through an AlertOverlayView that the controller loads as its own view, full
 * screen over the presenting screen with a cross-dissolve. loadView turns each action into an
 * entry carrying its index in the order added, then reorders the entries for drawing. A tap comes
 * back with that index, and tapped() dismisses the controller and runs the action's handler only
 * once the dismissal has completed.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/AlertOverlayView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace ui {

AlertController::AlertController(const QString& title, const QString& message, Style style)
    : m_message(message)
    , m_style(style)
{
    setTitle(title);
    // Over full screen leaves the presenting screen in place under the dimmed overlay.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

std::shared_ptr<AlertController> AlertController::create(const QString& title, const QString& message, Style style)
{
    return makeViewController<AlertController>(title, message, style);
}

void AlertController::addAction(std::shared_ptr<AlertAction> action)
{
    // Null actions are dropped, so indices count only the actions kept.
    if (action)
        m_actions.push_back(std::move(action));
}

Button* AlertController::buttonForActionAtIndex(int index) const
{
    auto* overlay = dynamic_cast<AlertOverlayView*>(viewIfLoaded());
    return overlay ? overlay->buttonForIndex(index) : nullptr;
}

void AlertController::loadView()
{
    using Kind = AlertOverlayView::ButtonKind;
    std::vector<AlertOverlayView::ButtonEntry> entries;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        const auto style = m_actions[i]->style();
        entries.push_back({m_actions[i]->title(),
                         style == AlertAction::Style::Cancel ? Kind::Cancel
                         : style == AlertAction::Style::Destructive ? Kind::Destructive : Kind::Default,
                         int(i)});
    }
    // The cancel action comes last when stacked, first (on the left) in a pair.
    auto cancel = std::stable_partition(entries.begin(), entries.end(), [](const auto& s) { return s.kind != Kind::Cancel; });
    // Actions {Cancel, OK} partition to {OK, Cancel}; in a two-action alert the rotate brings
    // Cancel back to the front so it stands on the left. With three actions, or in a sheet, Cancel
    // stays last.
    if (m_style == Style::Alert && entries.size() == 2 && cancel != entries.end())
        std::rotate(entries.begin(), cancel, entries.end());

    const std::weak_ptr<ViewController> weak = weak_from_this();
    setView(std::make_shared<AlertOverlayView>(
        Screen::main().bounds(), m_style == Style::Alert ? AlertOverlayView::Style::Alert : AlertOverlayView::Style::Sheet,
        title(), m_message, std::move(entries), [weak](int index) {
            // The weak pointer avoids a cycle between the controller and the view it owns.
            if (auto alert = std::static_pointer_cast<AlertController>(weak.lock()))
                alert->tapped(index);
        }));
}

void AlertController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Taps are switched back on at each appearance, since a tap switches them off.
    view()->setUserInteractionEnabled(true);
}

void AlertController::tapped(int index)
{
    // A disabled action or an index outside the list is ignored, and the alert stays up.
    if (index < 0 || index >= int(m_actions.size()) || !m_actions[size_t(index)]->isEnabled())
        return;
    const auto action = m_actions[size_t(index)];
    // Holds the controller and the action until the dismissal completes and the handler has run.
    const auto keep = shared_from_this();
    // One answer per showing.
    viewIfLoaded()->setUserInteractionEnabled(false);
    dismissViewControllerAnimated(true, [action, keep] { action->perform(); });
}

} // namespace ui
