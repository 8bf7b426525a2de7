/*
 * Shows a legacy alert as an Alert-style AlertOverlayView added to the key window, and tracks each
 * shown alert in a process-wide list that keeps it alive. Button indices put the cancel button
 * first; show() reorders the drawn entries while each keeps its index. A tap calls the delegate's
 * clickedButtonAtIndex, then dismissWithClickedButtonIndex, which drops the alert from the list,
 * sends willDismiss, fades the overlay out and sends didDismiss once it has gone.
 */
#include "platform/ui/AlertView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertOverlayView.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

std::vector<std::shared_ptr<AlertView>>& shown()
{
    // Strong references: an alert stays alive while it is in this list.
    static std::vector<std::shared_ptr<AlertView>> alerts;
    return alerts;
}

} // namespace

AlertView::AlertView(const QString& title, const QString& message, std::weak_ptr<AlertViewDelegate> delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : m_title(title)
    , m_message(message)
    , m_delegate(std::move(delegate))
    , m_hasCancel(!cancelButtonTitle.isEmpty())
{
    // Cancel goes first: cancel "No" with others {"Yes", "Maybe"} gives No=0, Yes=1, Maybe=2.
    if (m_hasCancel)
        m_buttonTitles << cancelButtonTitle;
    m_buttonTitles << otherButtonTitles;
}

std::shared_ptr<AlertView> AlertView::create(const QString& title, const QString& message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
{
    return std::make_shared<AlertView>(title, message, std::move(delegate), cancelButtonTitle, otherButtonTitles);
}

AlertView::~AlertView()
{
    if (m_overlay)
        m_overlay->removeFromSuperview();
}

int AlertView::addButtonWithTitle(const QString& title)
{
    m_buttonTitles << title;
    // Added buttons go after all the others, so the returned index is always the last one.
    return int(m_buttonTitles.size()) - 1;
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttonTitles.size() ? m_buttonTitles[index] : QString();
}

int AlertView::firstOtherButtonIndex() const
{
    const int first = m_hasCancel ? 1 : 0;
    // -1 when there is no button besides the cancel one.
    return first < m_buttonTitles.size() ? first : -1;
}

void AlertView::show()
{
    if (m_overlay)
        return;
    const auto window = Window::keyWindow();
    if (!window) {
        qCWarning(lcUi) << "AlertView::show: no key window; not shown";
        return;
    }
    // Two buttons side by side, cancel on the left; otherwise stacked with cancel last.
    std::vector<AlertOverlayView::ButtonEntry> entries;
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        const bool cancel = i == cancelButtonIndex();
        entries.push_back({m_buttonTitles[i], cancel ? AlertOverlayView::ButtonKind::Cancel
                                                   : AlertOverlayView::ButtonKind::Default, i});
    }
    // With a cancel button and two others, {Cancel, A, B} rotates to {A, B, Cancel}; with exactly
    // two buttons, cancel stays on the left.
    if (entries.size() != 2 && m_hasCancel)
        std::rotate(entries.begin(), entries.begin() + 1, entries.end());

    // Only a weak pointer goes into the callback, so the overlay the alert holds does not in turn
    // hold the alert.
    const std::weak_ptr<AlertView> weak = weak_from_this();
    m_overlay = std::make_shared<AlertOverlayView>(window->bounds(), AlertOverlayView::Style::Alert, m_title,
                                                   m_message, std::move(entries), [weak](int index) {
                                                       if (auto alert = weak.lock())
                                                           alert->tapped(index);
                                                   });
    m_overlay->setAssociatedValue(Presentation::kOverlayKey, true);
    window->addSubview(m_overlay);
    // weak is empty when the alert is not owned by a shared_ptr; it is then shown but not added to
    // the list, so the list does not keep it alive.
    if (auto self = weak.lock())
        shown().push_back(self);
    else
        qCWarning(lcUi) << "AlertView::show: make alerts with create() so they can keep themselves alive";
}

void AlertView::tapped(int index)
{
    // Keeps the alert alive through both calls, even if the delegate lets go of it.
    const auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated)
{
    if (!m_overlay)
        return;
    // weak_from_this rather than shared_from_this, so dismissing an alert not owned by a
    // shared_ptr still works; keep is then null.
    const std::shared_ptr<AlertView> keep = weak_from_this().lock();
    auto& alerts = shown();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), keep), alerts.end());
    if (auto delegate = m_delegate.lock())
        delegate->willDismissWithButtonIndex(*this, index);
    // Clearing m_overlay before the fade makes isVisible() false at once and makes a repeated
    // dismissal return early.
    const std::shared_ptr<AlertOverlayView> overlay = std::move(m_overlay);
    overlay->setUserInteractionEnabled(false);
    auto finish = [keep, overlay, index](bool) {
        overlay->removeFromSuperview();
        // Without an owning pointer there is no alert to hand to didDismiss, so only the overlay
        // is removed.
        if (!keep)
            return;
        if (auto delegate = keep->m_delegate.lock())
            delegate->didDismissWithButtonIndex(*keep, index);
    };
    // An unanimated dismissal removes the overlay and sends didDismiss before returning.
    if (animated)
        View::animateWithDuration(kFadeDuration, [overlay] { overlay->setAlpha(0); }, finish);
    else
        finish(true);
}

View* AlertView::view() const { return m_overlay.get(); }

Button* AlertView::buttonAtIndex(int index) const { return m_overlay ? m_overlay->buttonForIndex(index) : nullptr; }

// A copy, so callers can dismiss alerts while iterating over it.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shown(); }

} // namespace ui
