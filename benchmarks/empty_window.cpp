// Baseline: an empty Qt Widgets window of the app's size, shown once. It says when its first
// frame has been painted, as the app says when its feed has been drawn.
#include "BenchSupport.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {
class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_painted) {
            m_painted = true;
            std::printf("mark first-frame\n");
            std::fflush(stdout);
        }
    }

private:
    bool m_painted = false;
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
