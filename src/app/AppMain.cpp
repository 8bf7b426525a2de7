#include "app/AppMain.h"

#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "content/MyMainViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PerfMarks.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopUrls.h"
#include "platform/ui/Window.h"
#include "platform/web/WebProfile.h"
#include "platform/web/WebWarmUp.h"

#include <QApplication>
#include <QTimer>

namespace {

// "--screenshot FILE": saves the first screen once it has settled, then quits (for machines
// without a display).
QString takeScreenshotOption(QStringList& arguments)
{
    const int index = arguments.indexOf(QStringLiteral("--screenshot"));
    if (index < 0 || index + 1 >= arguments.size())
        return {};
    const QString path = arguments.at(index + 1);
    arguments.remove(index, 2);
    return path;
}

} // namespace

int runApplication(const QStringList& commandLine)
{
    QStringList arguments = platform::Config::load(commandLine);
    const QString screenshot = takeScreenshotOption(arguments);

    ui::Application& application = ui::Application::shared();
    ui::DesktopUrls::install(application);

    auto window = ui::Window::create();
    window->setRootViewController(ui::makeViewController<ViewController>());
    auto delegate = AppDelegate::create();
    delegate->setWindow(window);
    application.setDelegate(delegate);
    application.followGuiApplicationState();
    application.launch();
    window->makeKeyAndVisible();
    platform::PerfMarks::markAfterNextFrame(QStringLiteral("first-frame"));
    // The web engine gets ready once the feed has been drawn, in steps while the user does not
    // touch or scroll, so that neither the first screen nor the first article waits for it.
    platform::NotificationCenter::defaultCenter().addObserver(
        delegate, HomeFeedDidDrawNotification, [](const platform::Notification&) { web::WebWarmUp::start(); });

    if (!screenshot.isEmpty()) {
        QTimer::singleShot(4000, qApp, [weakWindow = std::weak_ptr<ui::Window>(window), screenshot] {
            const auto window = weakWindow.lock();
            const bool saved = window && window->renderToImage().save(screenshot);
            qCInfo(lcApp).noquote() << (saved ? "saved the first screen to" : "could not save") << screenshot;
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    const int code = QCoreApplication::exec();

    // The screens go while the application object is still there, and with them their web
    // pages, which the engine wants gone before the profile they use.
    application.setDelegate(nullptr);
    delegate.reset();
    window.reset();
    web::WebProfile::release();
    return code;
}
