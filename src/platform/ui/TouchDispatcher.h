#pragma once

#include "platform/ui/Touch.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QInputEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;
class QWidget;

namespace ui {

class GestureRecognizer;
class View;
class Window;

// Turns the mouse on a window's widget into touches, as the phone delivers them: the press is
// hit-tested once; the touched view's gesture recognisers (and those of its superviews) see
// the touch first, then the view itself (unless a recognised gesture cancelled it). While a
// touch is tracked the main run loop is in tracking mode. A press inside a hosted native
// widget goes to that widget instead, with the moves and the release that follow, unless its
// view takes the touches itself.
class TouchDispatcher {
public:
    // Presses closer in time and place than this count as repeated taps.
    static constexpr double kMultiTapInterval = 0.35;
    static constexpr double kMultiTapDistance = 20.0;

    explicit TouchDispatcher(Window& window);
    ~TouchDispatcher();

    void mousePressed(QMouseEvent& event);
    void mouseMoved(QMouseEvent& event);
    void mouseReleased(QMouseEvent& event);
    void wheel(QWheelEvent& event);
    void nativeGesture(QNativeGestureEvent& event);

    bool isTracking() const { return m_touch.has_value(); }
    // Ends a tracked touch as cancelled (the window went away).
    void cancelTracking();

private:
    void begin(const Point& location);
    void move(const Point& location, double timestamp);
    void end(const Point& location, bool cancelled, double timestamp);
    // The clock time at which an event of the tracked touch happened.
    double timestampOf(const QInputEvent& event) const;
    void deliverToRecognizers(Touch::Phase phase);
    void cancelViewTouchesIfRecognized();
    // The hosted native widget under the point that takes a press (or the wheel), if any.
    QWidget* nativeTargetAt(const Point& location, bool press) const;
    void forward(QWidget* target, QMouseEvent& event);

    Window& m_window;
    std::optional<Touch> m_touch;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    bool m_viewReceives = false;
    QPointer<QWidget> m_nativeTarget;
    bool m_forwarding = false;
    quint64 m_nextIdentifier = 1;
    // The press of the tracked touch: its window-system time (ms) and clock time.
    quint64 m_pressEventTime = 0;
    double m_pressClockTime = 0;
    double m_lastTapTime = -1;
    Point m_lastTapLocation;
    int m_lastTapCount = 0;
};

} // namespace ui
