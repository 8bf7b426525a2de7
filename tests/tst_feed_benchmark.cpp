// Loads a thousand articles into the home feed and scrolls from top to bottom, printing the time
// per frame and how many cells are alive. Not a timed test: it only checks that the table keeps
// about as many cells as fit on the screen.
#include "TestSupport.h"

#include "Server.h"
#include "app/MainTabbarController.h"
#include "content/MyMainViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

constexpr int kArticles = 1000;

QByteArray thousandArticles()
{
    QJsonArray list;
    for (int i = 1; i <= kArticles; ++i) {
        list.append(QJsonObject{{"id", QString::number(i)},
                                {"title", QStringLiteral("第%1篇 家居灵感").arg(i)},
                                {"introduction", QStringLiteral("从配色到收纳，一步步打造舒适的家。")},
                                {"isCollection", "0"},
                                {"targetUrl", "http://127.0.0.1/pages/article/1.html"},
                                {"url", "pictures/article-1.jpg"}});
    }
    const QJsonObject data{{"advertList", QJsonArray{}},
                           {"pageData", QJsonObject{{"dataList", list}, {"pageInfo", QJsonObject{{"total", kArticles}}}}}};
    return QJsonDocument(QJsonObject{{"status", "1"}, {"data", data}}).toJson(QJsonDocument::Compact);
}

} // namespace

class tst_FeedBenchmark : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void scrollThroughAThousandArticles()
    {
        halverntest::AppSandbox sandbox;
        halverntest::BackendFixture backend;
        halverntest::resetPlatform();
        backend::Fault fault;
        fault.body = thousandArticles();
        backend->setFault("/appArticle/v1/indexAdver", fault);

        auto shell = MainTabbarController::create();
        auto window = ui::Window::create();
        window->setRootViewController(shell);
        window->makeKeyAndVisible();
        platform::Clock::advance(1);
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers()[0]);
        auto feed = std::dynamic_pointer_cast<MyMainViewController>(navigation->topViewController());
        QTRY_COMPARE(feed->ConModelArray().size(), size_t(kArticles));
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);

        ui::TableView& table = *feed->MyHomeTableView();
        table.layoutIfNeeded();
        const double bottom = table.maximumContentOffset().y;
        const double step = 120;
        std::vector<std::weak_ptr<ui::TableViewCell>> seen;
        size_t mostAlive = 0;
        size_t mostVisible = 0;
        int frames = 0;
        QElapsedTimer timer;
        timer.start();
        for (double y = 0; y <= bottom; y += step, ++frames) {
            table.setContentOffset({0, y});
            table.layoutIfNeeded();
            QCoreApplication::processEvents();
            const auto visible = table.visibleCells();
            mostVisible = std::max(mostVisible, visible.size());
            for (const auto& cell : visible) {
                const bool known = std::any_of(seen.begin(), seen.end(),
                                               [&](const auto& w) { return w.lock() == cell; });
                if (!known)
                    seen.push_back(cell);
            }
            const size_t alive = size_t(std::count_if(seen.begin(), seen.end(), [](const auto& w) { return !w.expired(); }));
            mostAlive = std::max(mostAlive, alive);
        }
        const double perFrameMs = double(timer.nsecsElapsed()) / 1e6 / std::max(frames, 1);
        qInfo().noquote() << QStringLiteral("feed benchmark: %1 articles, %2 frames, %3 ms per frame, "
                                            "at most %4 cells visible and %5 alive")
                                 .arg(kArticles).arg(frames).arg(perFrameMs, 0, 'f', 2).arg(mostVisible).arg(mostAlive);
        QVERIFY(frames > 100);
        // Cells are made for the rows on screen and reused: a handful beyond those that fit.
        QVERIFY2(mostAlive <= mostVisible + 4, qPrintable(QStringLiteral("%1 cells alive").arg(mostAlive)));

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
