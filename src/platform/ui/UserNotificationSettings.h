/*
 * Plain value types describing which notifications an application asks to present: a bit set of
 * alert types, plus a list of categories that each map an action context to its ordered list of
 * buttons. Every type compares by value through a defaulted operator==, so two settings are equal
 * only when their types, category order, identifiers and every action match.
 */
#pragma once

#include <QFlags>
#include <QString>

#include <map>
#include <vector>

namespace ui {

// Each type is one bit, so NotificationTypes can hold any combination; None is the empty set, and
// Badge | Sound is 3.
enum class NotificationType : unsigned { None = 0, Badge = 1u << 0, Sound = 1u << 1, Alert = 1u << 2 };
Q_DECLARE_FLAGS(NotificationTypes, NotificationType)

enum class UserNotificationActivationMode { Foreground, Background };
enum class UserNotificationActionContext { Default, Minimal };

// A button of an actionable notification.
struct UserNotificationAction {
    QString identifier;
    QString title;
    UserNotificationActivationMode activationMode = UserNotificationActivationMode::Foreground;
    bool destructive = false;
    bool authenticationRequired = false;
    bool operator==(const UserNotificationAction&) const = default;
};

// A named group of actions, set per context (the full alert, or the minimal banner).
class UserNotificationCategory {
public:
    UserNotificationCategory() = default;
    explicit UserNotificationCategory(QString identifier)
        : m_identifier(std::move(identifier))
    {
    }

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    void setActions(std::vector<UserNotificationAction> actions, UserNotificationActionContext context)
    {
        // Setting a context again replaces its whole list rather than appending to it.
        m_actions[context] = std::move(actions);
    }
    std::vector<UserNotificationAction> actionsForContext(UserNotificationActionContext context) const
    {
        auto it = m_actions.find(context);
        // An unset context yields an empty list, and the result is returned by value, so callers
        // cannot change the stored actions through it.
        return it == m_actions.end() ? std::vector<UserNotificationAction>{} : it->second;
    }
    bool operator==(const UserNotificationCategory&) const = default;

private:
    QString m_identifier;
    std::map<UserNotificationActionContext, std::vector<UserNotificationAction>> m_actions;
};

// What the application asks to present: the alert types and the action categories.
struct UserNotificationSettings {
    NotificationTypes types;
    std::vector<UserNotificationCategory> categories;

    static UserNotificationSettings settingsForTypes(NotificationTypes types,
                                                     std::vector<UserNotificationCategory> categories = {})
    {
        return {types, std::move(categories)};
    }
    bool operator==(const UserNotificationSettings&) const = default;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::NotificationTypes)
