#include "TestSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <optional>

using platform::RunLoop;
using platform::RunLoopMode;

// Input from a real window system (a virtual display, with xdotool as the hand): events carry
// the time they happened, which the app may read much later when it is busy.
class tst_WindowInput : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "this suite needs an X display (ctest runs it under xvfb-run)");
        m_sandbox.emplace(false); // the clock follows real time, as in the app
        m_window = ui::Window::create();
        m_window->setBackgroundColor(ui::Color::white());
        m_window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(m_window->hostWidget()));
    }

    void cleanup()
    {
        m_window.reset();
        RunLoop::main().setCurrentMode(RunLoopMode::Default);
        m_sandbox.reset();
    }

    void dragSpeedIsTheFingersWhenTheAppReadsItLate()
    {
        auto area = ui::View::create({0, 0, 375, 667});
        m_window->addSubview(area);
        std::optional<ui::Point> velocity;
        auto pan = ui::PanGestureRecognizer::create([&](ui::GestureRecognizer& g) {
            if (g.state() == ui::GestureRecognizer::State::Ended)
                velocity = static_cast<ui::PanGestureRecognizer&>(g).velocityInView(area.get());
        });
        area->addGestureRecognizer(pan);
        const QPoint start = m_window->hostWidget()->mapToGlobal(QPoint(187, 500));
        const QString x = QString::number(start.x());
        auto at = [&](int dy) { return QStringList{"mousemove", x, QString::number(start.y() - dy)}; };

        // The finger goes down and the app sees it at once.
        QElapsedTimer gesture;
        gesture.start();
        QCOMPARE(QProcess::execute("xdotool", at(0) << "mousedown" << "1"), 0);
        QTRY_COMPARE(RunLoop::main().currentMode(), RunLoopMode::Tracking);

        // It moves up 300 points in ten moves 30 ms apart and lifts, while the app is busy: its
        // events wait in the queue, and the app reads them all at once, a second later.
        QStringList moves;
        for (int i = 1; i <= 10; ++i)
            moves << "sleep" << "0.03" << at(30 * i);
        QCOMPARE(QProcess::execute("xdotool", moves << "mouseup" << "1"), 0);
        const double seconds = gesture.elapsed() / 1000.0;
        QThread::msleep(1000);
        QTRY_VERIFY(velocity.has_value());

        // The speed is the finger's, not the reading's: no faster than ten moves 30 ms apart
        // allow, and faster than 300 points over the gesture's time plus a quarter second (leeway
        // for a busy machine that delays the last moves). Timed by the late reading, the moves
        // would be far too fast (apart by microseconds) or too slow (the busy second included).
        const double speed = -velocity->y;
        QVERIFY2(speed > 300 / (seconds + 0.25) && speed < 1.5 * 300 / 0.3,
                 qPrintable(QStringLiteral("%1 points a second; the gesture took %2 s").arg(speed).arg(seconds)));
    }

private:
    std::optional<halverntest::AppSandbox> m_sandbox;
    std::shared_ptr<ui::Window> m_window;
};

QTEST_MAIN(tst_WindowInput)
#include "tst_window_input.moc"
