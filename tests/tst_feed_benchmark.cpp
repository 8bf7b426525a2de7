// Pages a long feed in from the stand-in back end, every article with its own picture, and
// scrolls it from top to bottom with a paint forced at every step, printing p50 and p99 per
// frame and how many cells are alive. Not a timed test: feed cells are not reused (each row
// asks for an identifier of its own, so a new cell is made whenever a row comes into sight),
// and the check is that a cell is released once its row has left the screen.
#include "TestSupport.h"

#include "DemoContent.h"
#include "Server.h"
#include "app/MainTabbarController.h"
#include "content/MyMainViewController.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>

namespace {

// Enough pages to pass many screens of rows through the table and many pictures through the
// loader, few enough that the suite stays quick.
constexpr int kArticles = 300;

double percentile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(q * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

} // namespace

class tst_FeedBenchmark : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void scrollThroughALongFeed()
    {
        halverntest::AppSandbox sandbox(false);
        halverntest::BackendFixture backend;
        halverntest::resetPlatform();
        backend::DemoContent::growArticles(backend->store(), kArticles);

        auto shell = MainTabbarController::create();
        auto window = ui::Window::create();
        window->setRootViewController(shell);
        window->makeKeyAndVisible();
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers()[0]);
        auto feed = std::dynamic_pointer_cast<MyMainViewController>(navigation->topViewController());
        QTRY_VERIFY(!feed->ConModelArray().empty());

        ui::TableView& table = *feed->MyHomeTableView();
        QWidget* host = window->hostWidget();
        const double step = 120;
        std::vector<std::weak_ptr<ui::TableViewCell>> seen;
        std::vector<double> frames;
        size_t mostAlive = 0;
        size_t mostVisible = 0;
        QElapsedTimer timer;
        for (double y = 0;; y = std::min(y + step, table.maximumContentOffset().y)) {
            timer.start();
            table.setContentOffset({0, y});
            table.layoutIfNeeded();
            host->repaint();
            frames.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();

            const auto visible = table.visibleCells();
            mostVisible = std::max(mostVisible, visible.size());
            for (const auto& cell : visible) {
                if (std::none_of(seen.begin(), seen.end(), [&](const auto& w) { return w.lock() == cell; }))
                    seen.push_back(cell);
            }
            seen.erase(std::remove_if(seen.begin(), seen.end(), [](const auto& w) { return w.expired(); }), seen.end());
            mostAlive = std::max(mostAlive, seen.size());

            if (y < table.maximumContentOffset().y)
                continue;
            if (feed->ConModelArray().size() >= size_t(kArticles))
                break;
            // At the end the footer asks for the next page of the back end.
            const size_t have = feed->ConModelArray().size();
            QTRY_VERIFY(feed->ConModelArray().size() > have);
            table.layoutIfNeeded();
        }
        qInfo().noquote() << QStringLiteral("feed benchmark: %1 articles, %2 frames, per frame p50 %3 ms, p99 %4 ms; "
                                            "at most %5 cells visible and %6 alive")
                                 .arg(kArticles).arg(frames.size())
                                 .arg(percentile(frames, 0.5), 0, 'f', 2).arg(percentile(frames, 0.99), 0, 'f', 2)
                                 .arg(mostVisible).arg(mostAlive);
        QCOMPARE(feed->ConModelArray().size(), size_t(kArticles));
        QVERIFY(frames.size() > size_t(kArticles) * 280 / step / 2);
        QVERIFY2(mostAlive <= mostVisible + 2, qPrintable(QStringLiteral("%1 cells alive").arg(mostAlive)));

        window.reset();
        shell.reset();
        feed.reset();
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        platform::http::ImageLoader::shared().fileCount();
    }
};

QTEST_MAIN(tst_FeedBenchmark)
#include "tst_feed_benchmark.moc"
