// The article figures, driven as a user would in the app as it starts: once the feed has been
// drawn and the app has been idle a moment, with the web engine running, a tap on the first
// article; then the time to the page's finished load and its first paint after navigation start.
// Prints the page's address too, for the bare web view to load the same page.
#include "BenchSupport.h"

#include "app/AppMain.h"
#include "content/DetialContentViewController.h"
#include "content/FavorTableViewCell.h"
#include "content/MyMainViewController.h"
#include "platform/foundation/PerfMarks.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebProfile.h"
#include "platform/web/WebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

namespace {

std::shared_ptr<ui::NavigationController> homeStack()
{
    const auto window = ui::Window::keyWindow();
    const auto shell = window ? std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController()) : nullptr;
    if (!shell || shell->viewControllers().empty())
        return nullptr;
    return std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers()[0]);
}

class Driver : public QObject {
public:
    void start()
    {
        platform::PerfMarks::setListener([this](const QString& name, double) {
            if (name == QLatin1String("feed-drawn") && !m_feedDrawn) {
                m_feedDrawn = true;
                // Idle a moment after the first screen, as a user looks at it before tapping.
                QTimer::singleShot(1500, this, [this] { ensureEngineRunning(); });
            }
        });
    }

private:
    // The engine runs in both cases measured: a blank page is loaded on the app's profile.
    void ensureEngineRunning()
    {
        auto* page = new QWebEnginePage(web::WebProfile::shared(), this);
        connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool) {
            page->deleteLater();
            QTimer::singleShot(300, this, [this] { tapFirstArticle(); });
        });
        page->load(QUrl(QStringLiteral("about:blank")));
    }

    void tapFirstArticle()
    {
        auto navigation = homeStack();
        auto feed = navigation ? std::dynamic_pointer_cast<MyMainViewController>(navigation->topViewController()) : nullptr;
        if (!feed)
            qFatal("no feed on screen");
        auto cell = std::dynamic_pointer_cast<FavorTableViewCell>(
            feed->MyHomeTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        if (!cell)
            qFatal("no first article on screen");
        m_timer.start();
        ui::TouchDriver::tap(*cell->titleLabel());
        auto article = std::dynamic_pointer_cast<DetialContentViewController>(navigation->topViewController());
        if (!article || !article->mian_W())
            qFatal("the tap opened no article");
        std::printf("url %s\n", qPrintable(article->mian_W()->request().url().toString()));
        QWebEnginePage* page = article->mian_W()->engineView()->page();
        connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool) {
            bench::report(QStringLiteral("tap_to_loaded_ms"), double(m_timer.nsecsElapsed()) / 1e6);
            page->runJavaScript(QStringLiteral("(() => { const p = performance.getEntriesByType('paint');"
                                               " return p.length ? p[0].startTime : -1; })()"),
                                [](const QVariant& firstPaint) {
                                    bench::report(QStringLiteral("first_paint_ms"), firstPaint.toDouble());
                                    QCoreApplication::exit(0);
                                });
        });
    }

    bool m_feedDrawn = false;
    QElapsedTimer m_timer;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Driver driver;
    driver.start();
    return runApplication(QApplication::arguments().mid(1));
}
