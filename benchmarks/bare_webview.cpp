// Baseline: a bare web view with the engine already running (a blank page loaded first) loads
// the page given on the command line. Prints the time from the load call to the finished load,
// and the page's first paint after its navigation started.
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QUrl url(app.arguments().value(1));

    auto* profile = new QWebEngineProfile(&app);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    QWebEngineView view;
    auto* page = new QWebEnginePage(profile, &view);
    view.setPage(page);
    view.resize(375, 603);
    view.show();

    QElapsedTimer timer;
    bool warm = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, &app, [&](bool) {
        if (!warm) {
            warm = true;
            timer.start();
            page->load(url);
            return;
        }
        bench::report(QStringLiteral("tap_to_loaded_ms"), double(timer.nsecsElapsed()) / 1e6);
        page->runJavaScript(QStringLiteral("(() => { const p = performance.getEntriesByType('paint');"
                                           " return p.length ? p[0].startTime : -1; })()"),
                            [&](const QVariant& firstPaint) {
                                bench::report(QStringLiteral("first_paint_ms"), firstPaint.toDouble());
                                app.quit();
                            });
    });
    page->load(QUrl(QStringLiteral("about:blank")));
    return app.exec();
}
