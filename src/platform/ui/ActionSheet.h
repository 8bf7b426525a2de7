#pragma once

#include "platform/ui/ActionSheetDelegate.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ui {

class AlertOverlayView;
class Button;
class View;

// The older action sheet: stacked buttons at the bottom of a dimmed view, the cancel button
// apart. It is shown in a view (the key window, as a rule) rather than presented, so no
// screen has to be free to present it. Button indices count the other buttons in order, then
// the cancel button. A tap tells the delegate the index, then the sheet fades out. While
// shown, the sheet keeps itself alive.
class ActionSheet : public std::enable_shared_from_this<ActionSheet> {
public:
    static constexpr double kFadeDuration = 0.2;

    ActionSheet(const QString& title, std::weak_ptr<ActionSheetDelegate> delegate, const QString& cancelButtonTitle,
                const QStringList& otherButtonTitles);
    static std::shared_ptr<ActionSheet> create(const QString& title, std::weak_ptr<ActionSheetDelegate> delegate,
                                               const QString& cancelButtonTitle,
                                               const QStringList& otherButtonTitles = {});
    ~ActionSheet();

    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    // Empty for an index out of range.
    QString buttonTitleAtIndex(int index) const;
    // -1 without a cancel button.
    int cancelButtonIndex() const;

    // Shows the sheet over everything in `view`; false (and nothing shown) without one.
    bool showInView(const std::shared_ptr<View>& view);
    bool isVisible() const { return m_overlay != nullptr; }

    // What is drawn while shown (null otherwise), and the button of an index.
    View* view() const;
    Button* buttonAtIndex(int index) const;

    // The sheets on screen, oldest first.
    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

private:
    void tapped(int index);

    QString m_title;
    std::weak_ptr<ActionSheetDelegate> m_delegate;
    QStringList m_buttonTitles;
    bool m_hasCancel = false;
    std::shared_ptr<AlertOverlayView> m_overlay;
};

} // namespace ui
