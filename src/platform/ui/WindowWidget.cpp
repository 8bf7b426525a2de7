#include "platform/ui/WindowWidget.h"

#include "platform/foundation/FrameFlush.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutQueue.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QQuickWidget>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <utility>

namespace ui {

WindowWidget::WindowWidget(Window& window)
    : ViewWidget(window)
    , m_window(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setFocusPolicy(Qt::StrongFocus);
    // The web engine draws through a texture-backed child widget, which needs a top-level
    // surface of its kind: a top-level made without it would be destroyed and made anew when
    // the first web page comes (a new native window, a flash). A hidden child of that kind
    // makes the window with that surface from the start.
    auto* surfaceKind = new QQuickWidget(this);
    surfaceKind->setAttribute(Qt::WA_TransparentForMouseEvents);
    surfaceKind->hide();
}

void WindowWidget::place()
{
    const Rect frame = m_window.presentationFrame();
    setFixedSize(int(std::lround(frame.width())), int(std::lround(frame.height())));
}

Rect WindowWidget::computeExtent() const { return m_window.presentationBounds(); }

void WindowWidget::paintEvent(QPaintEvent* event)
{
    {
        // Nothing shows through a window.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
    }
    ViewWidget::paintEvent(event);
    // The subviews' widgets paint after this one, and the window's pixels are flushed after
    // them: the frame has reached the screen once the event that paints returns.
    if (!m_framePending) {
        m_framePending = true;
        platform::FrameFlush::frameBegins();
        // A window's first frame comes from its exposure, not from an update request.
        QMetaObject::invokeMethod(this, [this] { frameFlushed(); }, Qt::QueuedConnection);
    }
}

void WindowWidget::frameFlushed()
{
    if (!std::exchange(m_framePending, false))
        return;
    platform::FrameFlush::flushed();
}

void WindowWidget::mousePressEvent(QMouseEvent* event) { m_window.touchDispatcher().mousePressed(*event); }

void WindowWidget::mouseMoveEvent(QMouseEvent* event) { m_window.touchDispatcher().mouseMoved(*event); }

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) { m_window.touchDispatcher().mouseReleased(*event); }

void WindowWidget::wheelEvent(QWheelEvent* event) { m_window.touchDispatcher().wheel(*event); }

bool WindowWidget::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        m_window.touchDispatcher().nativeGesture(*static_cast<QNativeGestureEvent*>(event));
        return true;
    }
    // An update request paints what is dirty in the window, children included, and flushes it;
    // the views that asked for layout are laid out first, so that the frame shows them in place.
    const bool frame = event->type() == QEvent::UpdateRequest && windowHandle() && windowHandle()->isExposed();
    if (frame) {
        LayoutQueue::flush();
        m_framePending = true;
        platform::FrameFlush::frameBegins();
    }
    const bool handled = ViewWidget::event(event);
    if (frame)
        frameFlushed();
    return handled;
}

bool WindowWidget::eventFilter(QObject* watched, QEvent* event)
{
    // An exposure paints the window at once, with no update request: the views that asked for
    // layout are laid out before it. (An exposure that hides the window paints nothing.)
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        LayoutQueue::flush();
    return ViewWidget::eventFilter(watched, event);
}

void WindowWidget::showEvent(QShowEvent* event)
{
    // The native window exists once the widget is shown; installing the filter again changes
    // nothing.
    if (QWindow* handle = windowHandle())
        handle->installEventFilter(this);
    ViewWidget::showEvent(event);
    Application::shared().windowVisibilityChanged();
}

void WindowWidget::hideEvent(QHideEvent* event)
{
    ViewWidget::hideEvent(event);
    Application::shared().windowVisibilityChanged();
}

void WindowWidget::changeEvent(QEvent* event)
{
    ViewWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Application::shared().windowVisibilityChanged();
}

} // namespace ui
