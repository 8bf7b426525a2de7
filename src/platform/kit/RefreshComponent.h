#pragma once

#include "platform/ui/ScrollViewObserver.h"
#include "platform/ui/View.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace ui {
class Label;
class ScrollView;
}

namespace kit {

enum class RefreshState { Idle, Pulling, Refreshing, NoMoreData };

// What the pull-to-refresh header and the auto-loading footer share: a strip that lives in a
// scroll view (as its subview, attached through ScrollView::setHeader or setFooter), follows
// the scroll view's offset and size, shows its state in a label and runs its action, at once,
// when it starts refreshing. The inset it adds to the scroll view it gives back when it goes.
class RefreshComponent : public ui::View, public ui::ScrollViewObserver {
public:
    using Action = std::function<void()>;

    ~RefreshComponent() override;

    RefreshState state() const { return m_state; }
    bool isRefreshing() const { return m_state == RefreshState::Refreshing; }
    Action refreshingBlock() const { return m_action; }
    void setRefreshingBlock(Action action) { m_action = std::move(action); }
    virtual void beginRefreshing() = 0;
    virtual void endRefreshing() = 0;

    ui::Label* stateLabel() const { return m_stateLabel.get(); }
    void setTitle(const QString& title, RefreshState state);
    QString titleForState(RefreshState state) const;

    // The scroll view it lives in, or null.
    ui::ScrollView* scrollView() const;

    void willMoveToSuperview(ui::View* newSuperview) override;
    void didMoveToSuperview() override;
    void scrollViewDidLayout(ui::ScrollView& scrollView) override;

protected:
    explicit RefreshComponent(double height);

    virtual void setState(RefreshState state);
    // Puts the strip in its place in the scroll view.
    virtual void placeIn(ui::ScrollView& scrollView) = 0;
    // Sets how much this strip adds to the scroll view's top and bottom content inset.
    void setInsetContribution(double top, double bottom);
    double insetTopContribution() const { return m_insetTop; }
    double insetBottomContribution() const { return m_insetBottom; }
    void runRefreshingBlock();
    // The turning wheel of a refresh under way.
    static void drawSpinner(QPainter& painter, const ui::Point& centre, double radius);
    // How wide the text of a label is as set.
    static double textWidth(const ui::Label& label);

private:
    RefreshState m_state = RefreshState::Idle;
    Action m_action;
    std::shared_ptr<ui::Label> m_stateLabel;
    std::map<RefreshState, QString> m_titles;
    double m_insetTop = 0;
    double m_insetBottom = 0;
};

} // namespace kit
