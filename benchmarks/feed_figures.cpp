// The home feed's figures, driven as a user would: a thousand articles with distinct pictures
// paged in from the stand-in back end, which runs in a process of its own (the runner's), so
// that serving and drawing pictures count in neither the frames nor the memory. Scrolled top to
// bottom with a forced paint per step; prints wall time and main-thread CPU time per frame (p50,
// p99), the steady full-window repaint, and the process's memory.
//
//   bench_feed              the figures, against the back end named by HALVERN_* variables
//   bench_feed --seed FILE  fills the back end's store FILE with a thousand articles and exits
#include "BenchSupport.h"

#include "DemoContent.h"
#include "Server.h"
#include "TestSupport.h"
#include "app/MainTabbarController.h"
#include "content/MyMainViewController.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Config.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <memory>

namespace {

constexpr int kArticles = 1000;
constexpr double kStep = 120;

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// The demo content grown to a thousand articles, each with a picture of its own.
int seed(const QString& databasePath)
{
    backend::Server::Options options;
    options.databasePath = databasePath;
    backend::Server server(options);
    backend::Store& store = server.store();
    backend::DemoContent::growArticles(store, kArticles);
    return store.articleCount() >= kArticles ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("--seed"))
        return seed(app.arguments().value(2));
    halverntest::AppSandbox sandbox(false);
    halverntest::resetPlatform();
    platform::Config::load({});
    // A home of its own: no picture cached on disk by an earlier run.
    platform::AppHome::setPath(sandbox.home());

    auto shell = MainTabbarController::create();
    auto window = ui::Window::create();
    window->setRootViewController(shell);
    window->makeKeyAndVisible();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers()[0]);
    auto feed = std::dynamic_pointer_cast<MyMainViewController>(navigation->topViewController());
    ui::TableView& table = *feed->MyHomeTableView();
    if (!waitFor([&] { return !feed->ConModelArray().empty() && !table.visibleCells().empty(); }))
        qFatal("the feed did not load");
    waitFor([] { return false; }, 500); // the first pictures come in
    QWidget* host = window->hostWidget();

    std::vector<double> repaints;
    QElapsedTimer timer;
    for (int i = 0; i < 30; ++i) {
        timer.start();
        host->repaint();
        repaints.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    bench::report(QStringLiteral("repaint_ms"), bench::median(repaints));
    const double firstScreen = bench::residentMemoryMiB();

    std::vector<double> frames;
    std::vector<double> frameCpu;
    double y = 0;
    while (true) {
        // Wall time of the frame alone; main-thread CPU time of the frame and of the events
        // handled before the next one (pictures arriving), as a frame interval costs.
        const double cpuBefore = bench::threadCpuMs();
        timer.start();
        table.setContentOffset({0, y});
        table.layoutIfNeeded();
        host->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
        frameCpu.push_back(bench::threadCpuMs() - cpuBefore);
        const double bottom = table.maximumContentOffset().y;
        if (y >= bottom) {
            if (feed->ConModelArray().size() >= size_t(kArticles))
                break;
            // At the end the footer asks for the next page; wait for it outside the frames.
            const size_t have = feed->ConModelArray().size();
            if (!waitFor([&] { return feed->ConModelArray().size() > have; }))
                qFatal("the feed stopped at %zu articles", have);
            table.layoutIfNeeded();
        }
        y = std::min(y + kStep, table.maximumContentOffset().y);
    }
    bench::report(QStringLiteral("scroll_frames"), double(frames.size()));
    bench::report(QStringLiteral("scroll_p50_ms"), bench::percentile(frames, 0.5));
    bench::report(QStringLiteral("scroll_p99_ms"), bench::percentile(frames, 0.99));
    bench::report(QStringLiteral("scroll_cpu_p50_ms"), bench::percentile(frameCpu, 0.5));
    bench::report(QStringLiteral("scroll_cpu_p99_ms"), bench::percentile(frameCpu, 0.99));
    bench::report(QStringLiteral("memory_first_screen_mib"), firstScreen);
    bench::report(QStringLiteral("memory_after_scroll_mib"), bench::residentMemoryMiB());

    window.reset();
    shell.reset();
    return 0;
}
