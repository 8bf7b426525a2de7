/*
 * Builds a legacy action sheet and shows it as a Sheet-style AlertOverlayView added straight into
 * a given view, with the other buttons first and the cancel button last. Each shown sheet is held
 * in a process-wide list, which keeps it alive until a tap; the list is cleared at application
 * teardown. A tap travels from the overlay's callback through a weak pointer to tapped(), which
 * drops the sheet from the list, tells the delegate and fades the overlay out. A sheet must be
 * owned by a shared_ptr before showInView, which calls shared_from_this.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/AlertOverlayView.h"
#include "platform/ui/Presentation.h"

#include <QCoreApplication>

#include <algorithm>

namespace ui {

namespace {

std::vector<std::shared_ptr<ActionSheet>>& shown()
{
    // A function-local static, built on first use; its strong references are what keep shown
    // sheets alive.
    static std::vector<std::shared_ptr<ActionSheet>> sheets;
    return sheets;
}

// Sheets still up when the application goes take their views with them while it exists.
void forgetShownSheets() { shown().clear(); }

} // namespace

ActionSheet::ActionSheet(const QString& title, std::weak_ptr<ActionSheetDelegate> delegate,
                         const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : m_title(title)
    , m_delegate(std::move(delegate))
    , m_buttonTitles(otherButtonTitles)
    , m_hasCancel(!cancelButtonTitle.isEmpty())
{
    // Cancel goes after the others: titles {"A", "B"} with cancel "C" give A=0, B=1, C=2, and
    // cancelButtonIndex() is 2.
    if (m_hasCancel)
        m_buttonTitles << cancelButtonTitle;
}

std::shared_ptr<ActionSheet> ActionSheet::create(const QString& title, std::weak_ptr<ActionSheetDelegate> delegate,
                                                 const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
{
    return std::make_shared<ActionSheet>(title, std::move(delegate), cancelButtonTitle, otherButtonTitles);
}

ActionSheet::~ActionSheet()
{
    // A sheet destroyed while still shown, as at teardown, takes its overlay off screen.
    if (m_overlay)
        m_overlay->removeFromSuperview();
}

QString ActionSheet::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttonTitles.size() ? m_buttonTitles[index] : QString();
}

int ActionSheet::cancelButtonIndex() const { return m_hasCancel ? numberOfButtons() - 1 : -1; }

bool ActionSheet::showInView(const std::shared_ptr<View>& view)
{
    // A second showing is refused while an overlay is up, and so is a null view.
    if (m_overlay || !view)
        return false;
    std::vector<AlertOverlayView::ButtonEntry> entries;
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        const bool cancel = i == cancelButtonIndex();
        entries.push_back({m_buttonTitles[i], cancel ? AlertOverlayView::ButtonKind::Cancel
                                                   : AlertOverlayView::ButtonKind::Default, i});
    }
    // The callback holds only a weak pointer, so the overlay, which the sheet owns, does not keep
    // the sheet alive in a cycle.
    const std::weak_ptr<ActionSheet> weak = weak_from_this();
    m_overlay = std::make_shared<AlertOverlayView>(view->bounds(), AlertOverlayView::Style::Sheet, m_title, QString(),
                                                   std::move(entries), [weak](int index) {
                                                       if (auto sheet = weak.lock())
                                                           sheet->tapped(index);
                                                   });
    // Above presented screens, as alerts stand.
    m_overlay->setAssociatedValue(Presentation::kOverlayKey, true);
    view->addSubview(m_overlay);
    // Registers the teardown clearing once per process, on the first showing.
    static const bool forgottenAtTeardown = [] {
        qAddPostRoutine(forgetShownSheets);
        return true;
    }();
    Q_UNUSED(forgottenAtTeardown);
    shown().push_back(shared_from_this());
    return true;
}

void ActionSheet::tapped(int index)
{
    if (!m_overlay)
        return;
    // Keeps the sheet alive for the rest of the call, since erasing it from the list may drop its
    // last owner.
    const auto keep = shared_from_this();
    auto& sheets = shown();
    sheets.erase(std::remove(sheets.begin(), sheets.end(), keep), sheets.end());
    // Moving the overlay out clears m_overlay first, so isVisible() is already false when the
    // delegate hears the tap, and any further tap returns early.
    const std::shared_ptr<AlertOverlayView> overlay = std::move(m_overlay);
    // One answer per showing.
    overlay->setUserInteractionEnabled(false);
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
    // The lambdas hold the overlay, so it lives until the fade ends even though the sheet no
    // longer refers to it.
    View::animateWithDuration(kFadeDuration, [overlay] { overlay->setAlpha(0); },
                              [overlay](bool) { overlay->removeFromSuperview(); });
}

View* ActionSheet::view() const { return m_overlay.get(); }

Button* ActionSheet::buttonAtIndex(int index) const { return m_overlay ? m_overlay->buttonForIndex(index) : nullptr; }

// Returns a copy, so callers may iterate while sheets are being dismissed.
std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() { return shown(); }

} // namespace ui
