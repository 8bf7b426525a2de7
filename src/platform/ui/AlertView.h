#pragma once

#include "platform/ui/AlertViewDelegate.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ui {

class AlertOverlayView;
class Button;
class View;

// The older alert: a title, a message and buttons over a dimmed key window. Button indices
// count from the cancel button (0 when there is one), then the other buttons in order. A tap
// on a button tells the delegate its index, then the alert fades out. While shown, the alert
// keeps itself alive (visibleAlerts()).
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    static constexpr double kFadeDuration = 0.2;

    AlertView(const QString& title, const QString& message, std::weak_ptr<AlertViewDelegate> delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles = {});
    static std::shared_ptr<AlertView> create(const QString& title, const QString& message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             const QString& cancelButtonTitle,
                                             const QStringList& otherButtonTitles = {});
    ~AlertView();

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }

    // Returns the new button's index.
    int addButtonWithTitle(const QString& title);
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    // Empty for an index out of range.
    QString buttonTitleAtIndex(int index) const;
    // -1 without a cancel button.
    int cancelButtonIndex() const { return m_hasCancel ? 0 : -1; }
    int firstOtherButtonIndex() const;

    // Shows the alert over everything on the key window (nothing without a key window).
    void show();
    bool isVisible() const { return m_overlay != nullptr; }
    // Takes the alert away as if the button had been chosen, without telling clickedButtonAtIndex.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // What is drawn while shown (null otherwise): the dimmed overlay and the button of an index.
    View* view() const;
    Button* buttonAtIndex(int index) const;

    // The alerts on screen, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

private:
    void tapped(int index);

    QString m_title;
    QString m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    QStringList m_buttonTitles;
    bool m_hasCancel = false;
    long m_tag = 0;
    std::shared_ptr<AlertOverlayView> m_overlay;
};

} // namespace ui
