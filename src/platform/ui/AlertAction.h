#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace ui {

// One button of an alert controller: its title, its look and what it does once the alert
// has gone.
class AlertAction {
public:
    enum class Style { Default, Cancel, Destructive };
    using Handler = std::function<void(AlertAction&)>;

    AlertAction(const QString& title, Style style, Handler handler = {})
        : m_title(title)
        , m_style(style)
        , m_handler(std::move(handler))
    {
    }
    static std::shared_ptr<AlertAction> create(const QString& title, Style style, Handler handler = {})
    {
        return std::make_shared<AlertAction>(title, style, std::move(handler));
    }

    QString title() const { return m_title; }
    Style style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void perform()
    {
        if (m_handler)
            m_handler(*this);
    }

private:
    QString m_title;
    Style m_style;
    Handler m_handler;
    bool m_enabled = true;
};

} // namespace ui
