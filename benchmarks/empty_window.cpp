// Baseline: a Qt Widgets window of the app's size with one line of the feed's text in the app's
// font, shown once: what the app pays for its Chinese font is then the baseline's cost too. It
// says when its first frame has reached the screen (painted and flushed), as the app says when
// its feed has.
#include "BenchSupport.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {
class OneLineWindow : public QWidget {
public:
    OneLineWindow()
    {
        // The families and size of the feed's row titles.
        m_font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
        m_font.setPixelSize(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(QColor(0x333333));
        painter.drawText(QRect(10, 20, 355, 30), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("北欧风格｜客厅装修全攻略"));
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

    QFont m_font;
    bool m_painted = false;
    bool m_marked = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    OneLineWindow window;
    window.resize(375, 667);
    window.show();
    return app.exec();
}
