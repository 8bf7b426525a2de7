#pragma once

#include "platform/ui/Geometry.h"

#include <QWidget>

namespace ui {

class View;

// The widget that draws one view: the single entry point for its painting. It follows the
// view's presented geometry (rounded only here), visibility, opacity and clipping, paints the
// background, corner radius and border, and lets the view draw its content in between.
// A view that does not clip may draw beyond its bounds (its subviews do), so the widget covers
// the view's drawing extent: its bounds united with its subviews' extents.
// Child widgets never take mouse input: the window's widget dispatches touches itself.
class ViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit ViewWidget(View& view, QWidget* parent = nullptr);

    View& view() const { return m_view; }
    // The drawn area in the view's bounds coordinates.
    Rect extent() const { return m_extent; }

    // Notifications from the view.
    void attached();
    void geometryChanged();
    void childrenChanged();
    void visibilityChanged();
    void lookChanged();
    void restack();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Own geometry within the superview's widget.
    virtual void place();
    virtual Rect computeExtent() const;
    // Product of the alphas of the view and its superviews.
    double effectiveAlpha() const;

private:
    ViewWidget* parentViewWidget() const;
    void placeChildren();
    void placeNative();
    void updateMask();
    bool subviewsReachCorners(const QRectF& shape, double radius) const;

    View& m_view;
    Rect m_extent;
    // Where the extent's origin lies in window coordinates less the whole pixel this widget
    // starts at: the fraction of a pixel its drawing is shifted by.
    Point m_fraction;
    // A rounded clip: the shape its antialiased mask was made for.
    bool m_masked = false;
    QRectF m_maskShape;
    double m_maskRadius = 0;
    QSize m_maskSize;
};

} // namespace ui
