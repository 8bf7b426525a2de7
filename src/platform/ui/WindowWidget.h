#pragma once

#include "platform/ui/ViewWidget.h"

namespace ui {

class Window;

// The top-level widget of a window: it takes the size of the window's frame, paints the
// window and receives every mouse event over it, handing them to the window's touch
// dispatcher as touches.
class WindowWidget : public ViewWidget {
    Q_OBJECT
public:
    explicit WindowWidget(Window& window);

protected:
    void place() override;
    Rect computeExtent() const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shown, hidden or minimised: the application's state follows (not called while the widget
    // is being destroyed, which is not the user leaving).
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void frameFlushed();

    Window& m_window;
    bool m_framePending = false;
};

} // namespace ui
