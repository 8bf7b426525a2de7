/*
 * Holds what the refresh strips share: a state label, the titles for each state, and the
 * bookkeeping that ties a strip to the scroll view it is a subview of. When the strip moves into a
 * scroll view, it registers as that view's scroll observer and places itself. When it moves away,
 * it withdraws the inset it added and unregisters. Subclasses change the state through setState,
 * which updates the label text and asks for layout and redraw, and they size their share of the
 * inset through setInsetContribution.
 */
#include "platform/kit/RefreshComponent.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kit {

// The strip starts zero wide; the subclass's placeIn gives it a width once it is in a scroll view.
RefreshComponent::RefreshComponent(double height)
    : ui::View(ui::Rect(0, 0, 0, height))
    , m_stateLabel(std::make_shared<ui::Label>())
{
    m_stateLabel->setFont(ui::Font::boldSystemFontOfSize(14));
    m_stateLabel->setTextColor(ui::Color::fromRgb(0.35, 0.35, 0.35));
    m_stateLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(m_stateLabel);
}

RefreshComponent::~RefreshComponent() = default;

void RefreshComponent::setTitle(const QString& title, RefreshState state)
{
    m_titles[state] = title;
    // A title for the current state shows at once; titles for other states wait until setState
    // reaches them.
    if (state == m_state)
        m_stateLabel->setText(title);
}

QString RefreshComponent::titleForState(RefreshState state) const
{
    auto it = m_titles.find(state);
    // A state with no title shows an empty label.
    return it == m_titles.end() ? QString() : it->second;
}

ui::ScrollView* RefreshComponent::scrollView() const { return dynamic_cast<ui::ScrollView*>(superview()); }

void RefreshComponent::setState(RefreshState state)
{
    m_state = state;
    m_stateLabel->setText(titleForState(state));
    setNeedsLayout();
    setNeedsDisplay();
}

void RefreshComponent::willMoveToSuperview(ui::View* newSuperview)
{
    ui::View::willMoveToSuperview(newSuperview);
    // This runs before the move, while superview is still the old scroll view, so the inset can be
    // returned to it before scrollView() stops finding it. A move within the same scroll view
    // keeps the inset and the registration.
    if (ui::ScrollView* old = scrollView(); old && old != newSuperview) {
        setInsetContribution(0, 0);
        old->removeScrollObserver(this);
    }
}

void RefreshComponent::didMoveToSuperview()
{
    ui::View::didMoveToSuperview();
    ui::ScrollView* sv = scrollView();
    if (!sv)
        return;
    // The view's own ownership, seen through its observer side.
    const std::shared_ptr<ui::View> self = shared_from_this();
    // The aliasing constructor lets the observer pointer share the view's own ownership.
    sv->addScrollObserver(std::shared_ptr<ui::ScrollViewObserver>(self, static_cast<ui::ScrollViewObserver*>(this)));
    placeIn(*sv);
}

void RefreshComponent::scrollViewDidLayout(ui::ScrollView& scrollView) { placeIn(scrollView); }

void RefreshComponent::setInsetContribution(double top, double bottom)
{
    ui::ScrollView* sv = scrollView();
    // Does nothing when there is no scroll view or the share is unchanged.
    if (!sv || (top == m_insetTop && bottom == m_insetBottom))
        return;
    ui::EdgeInsets inset = sv->contentInset();
    // Only the difference is applied, so insets that others set survive. With a top inset of 10
    // and a share of 0, a share of 54 makes it 64, and a later 0 brings it back to 10.
    inset.top += top - m_insetTop;
    inset.bottom += bottom - m_insetBottom;
    m_insetTop = top;
    m_insetBottom = bottom;
    sv->setContentInset(inset);
}

void RefreshComponent::runRefreshingBlock()
{
    // Keeps the component alive through the action, in case the action detaches or releases it.
    const auto keep = weak_from_this().lock();
    // The action is copied, so it stays intact even if it replaces the refreshing block while it
    // runs.
    if (const Action action = m_action)
        action();
}

void RefreshComponent::drawSpinner(QPainter& painter, const ui::Point& centre, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre.toQPointF());
    for (int i = 0; i < 12; ++i) {
        QColor color(110, 110, 110);
        // Alpha goes from 0.25 on the first spoke to 1 on the twelfth; turning 30 degrees after
        // each spoke closes the circle.
        color.setAlphaF(0.25f + 0.75f * float(i) / 11);
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius));
        painter.rotate(30);
    }
    painter.restore();
}

double RefreshComponent::textWidth(const ui::Label& label)
{
    // An empty or hidden label takes no width, which moves the header's icon nearer the centre.
    if (label.text().isEmpty() || label.isHidden())
        return 0;
    return QFontMetricsF(label.font().toQFont()).horizontalAdvance(label.text());
}

} // namespace kit
