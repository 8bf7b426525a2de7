// The home feed's figures, driven as a user would: a thousand articles with distinct pictures
// paged in from the stand-in back end (served on a thread of its own, so that serving does not
// land in the app's frames), scrolled top to bottom with a forced paint per step.
// Prints the steady full-window repaint, p50 and p99 per scroll frame, and memory.
#include "BenchSupport.h"

#include "Server.h"
#include "TestSupport.h"
#include "app/MainTabbarController.h"
#include "content/MyMainViewController.h"
#include "platform/foundation/Config.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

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

// The back end on its own thread, with the demo content grown to a thousand articles.
class BackendThread {
public:
    BackendThread()
    {
        m_thread.start();
        QMetaObject::invokeMethod(
            m_context, [this] {
                m_server = std::make_unique<backend::Server>();
                const int have = m_server->store().articleCount();
                m_server->store().inTransaction([this, have] {
                    for (int id = have + 1; id <= kArticles; ++id) {
                        backend::ArticleRecord article;
                        article.title = QStringLiteral("第%1篇 家居灵感").arg(id);
                        article.introduction = QStringLiteral("从配色到收纳，一步步打造舒适的家。");
                        article.pictureUrl = QStringLiteral("pictures/article-%1.jpg").arg(id);
                        article.targetUrl = QStringLiteral("pages/article/%1.html").arg(id);
                        m_server->store().addArticle(article);
                    }
                });
                m_server->listen(0);
            },
            Qt::BlockingQueuedConnection);
        platform::Config::setServiceBaseUrl(m_server->baseUrl());
        platform::Config::setUserBaseUrl(m_server->userBaseUrl());
        platform::Config::setImageBaseUrl(m_server->imageBaseUrl());
        platform::Config::setKefuUrl(m_server->kefuUrl());
    }
    ~BackendThread()
    {
        QMetaObject::invokeMethod(m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }

private:
    QThread m_thread;
    QObject* m_context = [this] {
        auto* o = new QObject;
        o->moveToThread(&m_thread);
        return o;
    }();
    std::unique_ptr<backend::Server> m_server;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    halverntest::AppSandbox sandbox(false);
    halverntest::resetPlatform();
    BackendThread backend;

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
    double y = 0;
    while (true) {
        timer.start();
        table.setContentOffset({0, y});
        table.layoutIfNeeded();
        host->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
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
    bench::report(QStringLiteral("memory_first_screen_mib"), firstScreen);
    bench::report(QStringLiteral("memory_after_scroll_mib"), bench::residentMemoryMiB());

    window.reset();
    shell.reset();
    return 0;
}
