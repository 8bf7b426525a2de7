// The article figures, driven as a user would in the app as it starts: once the feed has been
// drawn and the app's warm-up has its spare web view ready, a moment of rest and a tap on the
// first article, and the time to its page's finished load; then back to the feed, and once the
// next spare view is ready, a moment of rest and a tap on the second article.
// Prints the pages' addresses and the web view's size, for the bare web view to do the same.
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
#include "platform/web/WebWarmUp.h"
#include "platform/web/WebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

namespace {

// A user looks at a screen a moment before tapping.
constexpr int kRestMs = 1500;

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
                whenSpareReady([this] { tapArticle(0); });
            }
        });
    }

private:
    // The web view is in the same state in both cases measured: made at its size, hidden, with
    // a blank document loaded; then the user rests a moment.
    void whenSpareReady(std::function<void()> then)
    {
        if (!web::WebWarmUp::isSpareReady()) {
            QTimer::singleShot(20, this, [this, then] { whenSpareReady(then); });
            return;
        }
        QTimer::singleShot(kRestMs, this, then);
    }

    void tapArticle(int row)
    {
        auto navigation = homeStack();
        auto feed = navigation ? std::dynamic_pointer_cast<MyMainViewController>(navigation->topViewController()) : nullptr;
        if (!feed)
            qFatal("no feed on screen");
        auto cell = std::dynamic_pointer_cast<FavorTableViewCell>(
            feed->MyHomeTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
        if (!cell)
            qFatal("no article %d on screen", row);
        m_timer.start();
        ui::TouchDriver::tap(*cell->titleLabel());
        auto article = std::dynamic_pointer_cast<DetialContentViewController>(navigation->topViewController());
        if (!article || !article->mian_W())
            qFatal("the tap opened no article");
        const ui::Rect frame = article->mian_W()->frame();
        std::printf("url %s\nsize %dx%d\n", qPrintable(article->mian_W()->request().url().toString()),
                    int(frame.width()), int(frame.height()));
        QWebEnginePage* page = article->mian_W()->engineView()->page();
        connect(page, &QWebEnginePage::loadFinished, this, [this, page, row, navigation](bool) {
            disconnect(page, nullptr, this, nullptr);
            const double ms = double(m_timer.nsecsElapsed()) / 1e6;
            if (row == 0) {
                bench::report(QStringLiteral("first_tap_to_loaded_ms"), ms);
                QTimer::singleShot(kRestMs, this, [this, navigation] {
                    navigation->popViewControllerAnimated(false);
                    whenSpareReady([this] { tapArticle(1); });
                });
            } else {
                bench::report(QStringLiteral("later_tap_to_loaded_ms"), ms);
                QCoreApplication::exit(0);
            }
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
