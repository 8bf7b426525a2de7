#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollMotion.h"

#include <QPointF>

#include <memory>
#include <optional>

class QWebEnginePage;
class QWebEngineView;

namespace ui {
class DisplayLink;
class GestureRecognizer;
class PanGestureRecognizer;
class View;
} // namespace ui

namespace web {

// What a finger does on a web page, for a web view whose touches go through the layer: a drag
// scrolls the page and a quick release lets it coast on (on the layer's clock); a tap reaches
// the page as a click. The drag begins only along an axis the page can scroll, so that a
// sideways drag on an upright page is left to the recognisers above (the swipe back).
class WebTouchHandler {
public:
    WebTouchHandler(ui::View& view, QWebEngineView& engineView);
    ~WebTouchHandler();
    WebTouchHandler(const WebTouchHandler&) = delete;
    WebTouchHandler& operator=(const WebTouchHandler&) = delete;

    // The drag recogniser, for the web view to add to itself.
    std::shared_ptr<ui::PanGestureRecognizer> recognizer() const { return m_pan; }
    // A touch went down at `point` (in the view's coordinates; it stops a coasting page), and
    // it lifted at `point` without a drag taking it over: near where it went down, a tap.
    void touchDown(const ui::Point& point);
    void touchUp(const ui::Point& point);
    bool isDecelerating() const { return m_displayLink != nullptr; }

private:
    void click(const ui::Point& point);
    void handlePan(ui::PanGestureRecognizer& pan);
    bool canScroll(const ui::Point& translation) const;
    ui::Point maximumPosition() const;
    ui::Point currentPosition() const;
    void scrollTo(const ui::Point& position);
    void startDecelerating(const ui::Point& velocity);
    void stopDecelerating();
    void tick();

    ui::View& m_view;
    QWebEngineView& m_engineView;
    QWebEnginePage* page() const;
    std::shared_ptr<ui::PanGestureRecognizer> m_pan;
    // Where the page stands as this handler last put it, until the page reports on its own.
    std::optional<ui::Point> m_position;
    int m_pendingScrolls = 0;
    ui::Point m_dragStart;
    ui::Point m_touchDown;
    std::optional<ui::ScrollMotion> m_motionX;
    std::optional<ui::ScrollMotion> m_motionY;
    std::shared_ptr<ui::DisplayLink> m_displayLink;
    double m_lastFrame = 0;
    // Outlives nothing: cut off the engine's late script callbacks once the handler has gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace web
