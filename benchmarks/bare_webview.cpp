// Baseline: bare web views in a window of the app's size, in the state the app's article view
// has at a tap: the engine running, the view made at the article view's size, its page on an
// off-the-record profile with a blank document loaded, and hidden until the tap. A tap shows it
// and loads the first page; once that has loaded, a second view is made ready the same way. A
// moment later the first view goes, as the app's article screen goes when the user comes back,
// and after another moment the second view loads the second page.
//
//   bench_bare_webview URL1 URL2 WIDTHxHEIGHT
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>

namespace {

constexpr int kRestMs = 1500;

class Bench : public QObject {
public:
    Bench(const QStringList& arguments)
        : m_urls{QUrl(arguments.value(1)), QUrl(arguments.value(2))}
        , m_size(arguments.value(3).section(QLatin1Char('x'), 0, 0).toInt(),
                 arguments.value(3).section(QLatin1Char('x'), 1, 1).toInt())
    {
        m_profile = new QWebEngineProfile(this);
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        m_profile->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        m_window.resize(375, 667);
        m_window.show();
        prepare([this] { rest([this] { open(0); }); });
    }

private:
    void prepare(std::function<void()> then)
    {
        auto* view = new QWebEngineView(&m_window);
        view->hide();
        view->setGeometry(QRect(QPoint(0, 64), m_size));
        view->setPage(new QWebEnginePage(m_profile, view));
        connect(view->page(), &QWebEnginePage::loadFinished, this, [this, view, then](bool) {
            disconnect(view->page(), nullptr, this, nullptr);
            m_next = view;
            then();
        });
        view->load(QUrl(QStringLiteral("about:blank")));
    }

    void rest(std::function<void()> then) { QTimer::singleShot(kRestMs, this, then); }

    void whenReady(std::function<void()> then)
    {
        if (m_next)
            return then();
        QTimer::singleShot(20, this, [this, then] { whenReady(then); });
    }

    void open(int index)
    {
        QWebEngineView* view = std::exchange(m_next, nullptr);
        if (m_shown)
            m_shown->hide();
        m_shown = view;
        m_timer.start();
        view->show();
        view->load(m_urls[index]);
        connect(view->page(), &QWebEnginePage::loadFinished, this, [this, view, index](bool) {
            disconnect(view->page(), nullptr, this, nullptr);
            const double ms = double(m_timer.nsecsElapsed()) / 1e6;
            if (index == 0) {
                bench::report(QStringLiteral("first_tap_to_loaded_ms"), ms);
                prepare([] {});
                rest([this] {
                    delete std::exchange(m_shown, nullptr);
                    whenReady([this] { rest([this] { open(1); }); });
                });
            } else {
                bench::report(QStringLiteral("later_tap_to_loaded_ms"), ms);
                QCoreApplication::quit();
            }
        });
    }

    QUrl m_urls[2];
    QSize m_size;
    QWidget m_window;
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_next = nullptr;
    QWebEngineView* m_shown = nullptr;
    QElapsedTimer m_timer;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Bench bench(app.arguments());
    return app.exec();
}
