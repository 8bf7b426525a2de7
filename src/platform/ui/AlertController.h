#pragma once

#include "platform/ui/AlertAction.h"
#include "platform/ui/ViewController.h"

#include <vector>

namespace ui {

class Button;

// An alert or action sheet as a controller: presented with presentViewController over the
// screen (which stays appeared under it), it fades in; a tap on an action's button dismisses
// it, and the action's handler runs once it has gone. In an alert, two actions stand side by
// side; a sheet stacks its actions at the bottom with the cancel action apart.
class AlertController : public ViewController {
public:
    enum class Style { ActionSheet, Alert };

    AlertController(const QString& title, const QString& message, Style style);
    static std::shared_ptr<AlertController> create(const QString& title, const QString& message, Style style);

    QString message() const { return m_message; }
    Style preferredStyle() const { return m_style; }
    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return m_actions; }

    // The button drawn for the action at `index` (in the order added), once the view is loaded.
    Button* buttonForActionAtIndex(int index) const;

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void tapped(int index);

    QString m_message;
    Style m_style;
    std::vector<std::shared_ptr<AlertAction>> m_actions;
};

} // namespace ui
