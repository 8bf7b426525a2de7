// Baseline: an empty Qt Widgets window of the app's size, shown once. It says when its first
// frame has reached the screen (painted and flushed), as the app says when its feed has.
#include "BenchSupport.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace {
class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_painted)
            return;
        m_painted = true;
        // Flushed once the event that painted returns (exposure or update request).
        QMetaObject::invokeMethod(this, [this] { flushed(); }, Qt::QueuedConnection);
    }
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::UpdateRequest)
            flushed();
        return handled;
    }

private:
    void flushed()
    {
        if (!m_painted || m_marked)
            return;
        m_marked = true;
        std::printf("mark first-frame\n");
        std::fflush(stdout);
    }

    bool m_painted = false;
    bool m_marked = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    EmptyWindow window;
    window.resize(375, 667);
    window.show();
    return app.exec();
}
