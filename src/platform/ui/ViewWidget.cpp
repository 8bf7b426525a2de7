#include "platform/ui/ViewWidget.h"

#include "platform/ui/View.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include <cmath>

namespace ui {

namespace {

// Halves round up everywhere, so rounding after a shift by whole pixels gives the same pixels.
int roundedEdge(double v) { return int(std::floor(v + 0.5)); }

// Whole pixels for drawing; each edge is rounded on its own so neighbours stay joined. Something
// thinner than a pixel that would round to nothing keeps one pixel from its rounded start, the
// pixel where a superview that starts with it starts too.
void roundEdges(double min, double max, int& first, int& last)
{
    first = roundedEdge(min);
    last = roundedEdge(max);
    if (last <= first && max > min)
        last = first + 1;
}

QRect roundedEdges(const Rect& r)
{
    int left = 0, right = 0, top = 0, bottom = 0;
    roundEdges(r.minX(), r.maxX(), left, right);
    roundEdges(r.minY(), r.maxY(), top, bottom);
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

} // namespace

ViewWidget::ViewWidget(View& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ViewWidget* ViewWidget::parentViewWidget() const { return qobject_cast<ViewWidget*>(parentWidget()); }

Rect ViewWidget::computeExtent() const
{
    const Rect bounds = m_view.presentationBounds();
    if (m_view.layer().masksToBounds())
        return bounds;
    Rect extent = bounds;
    for (const auto& child : m_view.subviews()) {
        if (child->isHidden() || !child->widget())
            continue;
        const Rect f = child->presentationFrame(), b = child->presentationBounds();
        extent = extent.united(child->widget()->m_extent.offsetBy(f.x() - b.x(), f.y() - b.y()));
    }
    return extent;
}

void ViewWidget::attached()
{
    m_extent = computeExtent();
    placeChildren();
    if (parentWidget())
        setVisible(!m_view.isHidden());
    lookChanged();
}

void ViewWidget::geometryChanged()
{
    // A change moves this widget; the extents of the superviews may grow or shrink with it.
    bool first = true;
    for (ViewWidget* w = this; w; w = w->parentViewWidget()) {
        const Rect old = w->m_extent;
        w->m_extent = w->computeExtent();
        if (old.origin != w->m_extent.origin)
            w->placeChildren();
        if (!first && old == w->m_extent)
            break;
        w->place();
        first = false;
    }
}

void ViewWidget::childrenChanged()
{
    const Rect old = m_extent;
    m_extent = computeExtent();
    placeChildren();
    if (old != m_extent)
        geometryChanged();
    updateMask();
}

void ViewWidget::visibilityChanged()
{
    if (parentWidget() || isWindow())
        setVisible(!m_view.isHidden());
    if (ViewWidget* parent = parentViewWidget())
        parent->childrenChanged();
}

void ViewWidget::lookChanged()
{
    updateMask();
    placeNative();
    update();
}

void ViewWidget::restack()
{
    for (const auto& child : m_view.subviews()) {
        if (child->widget())
            child->widget()->raise();
    }
    if (QWidget* native = m_view.hostedNativeWidget())
        native->lower();
}

void ViewWidget::place()
{
    ViewWidget* parent = parentViewWidget();
    if (!parent)
        return;
    // The extent's exact place from the parent widget's first pixel, which is a whole pixel of
    // the window: rounding here is rounding once in window coordinates.
    const Rect f = m_view.presentationFrame(), b = m_view.presentationBounds();
    const Rect inParent = m_extent.offsetBy(parent->m_fraction.x + f.x() - b.x() - parent->m_extent.x(),
                                            parent->m_fraction.y + f.y() - b.y() - parent->m_extent.y());
    const QRect geometry = roundedEdges(inParent);
    if (geometry != this->geometry()) {
        setGeometry(geometry);
        // Whether the superview's rounded corners must cut this widget may have changed.
        parent->updateMask();
    }
    const Point fraction{inParent.x() - geometry.x(), inParent.y() - geometry.y()};
    if (fraction != m_fraction) {
        // The drawing moves within the widget, and the subviews' exact places move with it.
        m_fraction = fraction;
        update();
        placeChildren();
    }
    updateMask();
    placeNative();
}

void ViewWidget::placeChildren()
{
    for (const auto& child : m_view.subviews()) {
        if (child->widget())
            child->widget()->place();
    }
}

void ViewWidget::placeNative()
{
    QWidget* native = m_view.hostedNativeWidget();
    if (!native || native->parentWidget() != this)
        return;
    const Rect b = m_view.presentationBounds();
    native->setGeometry(roundedEdges(b.offsetBy(m_fraction.x - m_extent.x(), m_fraction.y - m_extent.y())));
    native->setVisible(effectiveAlpha() >= 0.01);
}

void ViewWidget::updateMask()
{
    const Layer& layer = m_view.layer();
    if (!layer.masksToBounds() && !m_masked)
        return;
    const Rect bounds = m_view.presentationBounds();
    const double radius = std::min({layer.cornerRadius(), bounds.width() / 2, bounds.height() / 2});
    const QPointF shift(m_fraction.x - m_extent.x(), m_fraction.y - m_extent.y());
    const QRectF shape = bounds.toQRectF().translated(shift);
    // The view's own drawing is clipped by its painter (paintEvent), and a subview's widget by
    // this widget's rectangle; only a subview that reaches into a rounded corner needs cutting.
    if (!layer.masksToBounds() || radius <= 0 || !subviewsReachCorners(shape, radius)) {
        if (m_masked) {
            setGraphicsEffect(nullptr);
            m_masked = false;
        }
        return;
    }
    if (m_masked && shape == m_maskShape && radius == m_maskRadius && size() == m_maskSize)
        return;
    // Cut by the same antialiased shape as the view's own drawing: a widget mask has one bit
    // per pixel and would leave the edge jagged.
    QImage mask(size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(shape, radius, radius);
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect;
        effect->setOpacity(1.0);
        setGraphicsEffect(effect);
    }
    effect->setOpacityMask(QBrush(mask));
    m_masked = true;
    m_maskShape = shape;
    m_maskRadius = radius;
    m_maskSize = size();
}

bool ViewWidget::subviewsReachCorners(const QRectF& shape, double radius) const
{
    const QSizeF side(radius, radius);
    const QRectF corners[] = {QRectF(shape.topLeft(), side), QRectF(shape.topRight() - QPointF(radius, 0), side),
                              QRectF(shape.bottomLeft() - QPointF(0, radius), side),
                              QRectF(shape.bottomRight() - QPointF(radius, radius), side)};
    for (const auto& child : m_view.subviews()) {
        const QWidget* widget = child->widget();
        if (!widget || widget->isHidden())
            continue;
        const QRectF area(widget->geometry());
        for (const QRectF& corner : corners) {
            if (area.intersects(corner))
                return true;
        }
    }
    return false;
}

double ViewWidget::effectiveAlpha() const
{
    double alpha = 1.0;
    for (const View* v = &m_view; v; v = v->superview())
        alpha *= std::clamp(v->presentationAlpha(), 0.0, 1.0);
    return alpha;
}

void ViewWidget::paintEvent(QPaintEvent*)
{
    const double alpha = effectiveAlpha();
    if (alpha < 0.01)
        return;
    QPainter painter(this);
    painter.setOpacity(alpha);

    // The content is drawn at its exact place; the background, clip and square border cover
    // the bounds' rounded pixels, the same pixels the window's rounding gives them.
    const Rect bounds = m_view.presentationBounds();
    const QPointF shift(m_fraction.x - m_extent.x(), m_fraction.y - m_extent.y());
    const QRectF exact = bounds.toQRectF().translated(shift);
    const QRect drawn = roundedEdges(bounds.offsetBy(shift.x(), shift.y()));
    const Layer& layer = m_view.layer();
    const double radius = std::min({layer.cornerRadius(), bounds.width() / 2, bounds.height() / 2});
    QPainterPath shape;
    if (radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        shape.addRoundedRect(exact, radius, radius);
    }
    const Color background = m_view.presentationBackgroundColor();
    if (!background.isClear()) {
        if (radius > 0)
            painter.fillPath(shape, background.toQColor());
        else
            painter.fillRect(drawn, background.toQColor());
    }

    painter.save();
    if (layer.masksToBounds()) {
        if (radius > 0)
            painter.setClipPath(shape);
        else
            painter.setClipRect(drawn);
    }
    painter.translate(shift);
    m_view.draw(painter, bounds);
    painter.restore();

    if (layer.borderWidth() > 0 && !layer.borderColor().isClear()) {
        const double w = layer.borderWidth();
        QPen pen(layer.borderColor().toQColor(), w);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF inner = (radius > 0 ? exact : QRectF(drawn)).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        if (radius > 0)
            painter.drawRoundedRect(inner, std::max(0.0, radius - w / 2), std::max(0.0, radius - w / 2));
        else
            painter.drawRect(inner);
    }
}

} // namespace ui
