/*
 * Decides whether a URL can be opened, remembering the answer for each lower-case scheme, and then
 * opens it through QDesktopServices. One process-wide State holds the optional lookup, the cached
 * answers and the handlers in this process. install() sends the application's canOpenURL and
 * openURL here, and open() calls canOpen() before it hands anything to the desktop.
 */
#include "platform/ui/DesktopUrls.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <map>

namespace ui {

namespace {

// Keys are lower-case schemes. The QPointer handlers become null when their receiver is destroyed,
// and a null entry no longer counts as a handler.
struct State {
    DesktopUrls::SchemeLookup lookup;
    std::map<QString, bool> answers;
    std::map<QString, QPointer<QObject>> handlers;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

bool DesktopUrls::canOpen(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return true;
    State& s = state();
    // Live handlers are checked before the cache, so setting one takes effect even for a scheme
    // that was already answered "no".
    if (const auto handler = s.handlers.find(scheme); handler != s.handlers.end() && handler->second)
        return true;
    const auto known = s.answers.find(scheme);
    if (known != s.answers.end())
        return known->second;
    // Both true and false answers are cached, so a query that timed out stays false until
    // setSchemeLookup clears the cache.
    const bool answer = s.lookup ? s.lookup(scheme) : systemHasHandler(scheme);
    s.answers.emplace(scheme, answer);
    return answer;
}

bool DesktopUrls::open(const QUrl& url) { return canOpen(url) && QDesktopServices::openUrl(url); }

void DesktopUrls::install(Application& application)
{
    application.setCanOpenURL(&DesktopUrls::canOpen);
    application.setURLOpener(&DesktopUrls::open);
}

void DesktopUrls::setUrlHandler(const QString& scheme, QObject* receiver, const char* method)
{
    // The map key is lower case, while QDesktopServices gets the scheme exactly as given.
    state().handlers[scheme.toLower()] = receiver;
    QDesktopServices::setUrlHandler(scheme, receiver, method);
}

void DesktopUrls::unsetUrlHandler(const QString& scheme)
{
    state().handlers.erase(scheme.toLower());
    QDesktopServices::unsetUrlHandler(scheme);
}

void DesktopUrls::setSchemeLookup(SchemeLookup lookup)
{
    state().lookup = std::move(lookup);
    state().answers.clear();
}

bool DesktopUrls::systemHasHandler(const QString& scheme)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // What the desktop's opener (xdg-open) would launch for the scheme; without the tool that
    // answers, there is no opener either.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return false;
    QProcess query;
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    // Waits at most three seconds. On timeout the process is killed and waited for again, so it is
    // finished before the QProcess goes out of scope.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished();
        qCInfo(lcUi).noquote() << "no answer from xdg-mime about" << scheme;
        return false;
    }
    // The answer is yes only when xdg-mime exits normally with code 0 and prints something
    // non-blank.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
        && !query.readAllStandardOutput().trimmed().isEmpty();
#else
    // The system itself answers when asked to open.
    Q_UNUSED(scheme);
    return true;
#endif
}

} // namespace ui
