/*
 * Resolves the application's home folder and its standard subfolders, creating each one when it is
 * asked for. The folder is chosen in this order: an override from setPath, then HALVERN_HOME, then
 * the desktop's app data location, then ".halvern" under the user's home. contains compares
 * cleaned path text only. resolvesInside follows links through the deepest part of the path that
 * already exists.
 */
#include "platform/foundation/AppHome.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

QString& overridePath()
{
    static QString p;
    return p;
}

QString ensured(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

} // namespace

QString AppHome::path()
{
    QString p = overridePath();
    if (p.isEmpty())
        p = qEnvironmentVariable("HALVERN_HOME");
    if (p.isEmpty())
        p = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (p.isEmpty())
        p = QDir::homePath() + QStringLiteral("/.halvern");
    // A relative choice is made absolute against the current working directory and then cleaned,
    // so "a/../b" becomes "<cwd>/b".
    return ensured(QDir::cleanPath(QDir(p).absolutePath()));
}

void AppHome::setPath(const QString& path) { overridePath() = path; }

QString AppHome::documents() { return ensured(path() + QStringLiteral("/Documents")); }
QString AppHome::library() { return ensured(path() + QStringLiteral("/Library")); }
QString AppHome::caches() { return ensured(path() + QStringLiteral("/Library/Caches")); }
QString AppHome::preferences() { return ensured(path() + QStringLiteral("/Library/Preferences")); }

bool AppHome::contains(const QString& candidate)
{
    const QString home = path();
    const QString cleaned = QDir::cleanPath(QDir(home).absoluteFilePath(candidate));
    // Appending '/' before the prefix test keeps a sibling such as "/x/app2" from matching the
    // home "/x/app".
    return cleaned == home || cleaned.startsWith(home + QLatin1Char('/'));
}

bool AppHome::resolvesInside(const QString& candidate, const QString& home)
{
    const QString realHome = QFileInfo(home).canonicalFilePath();
    // A home that does not exist has no canonical path, so it is refused, and so is a home that
    // resolves to the root.
    if (realHome.isEmpty() || realHome == QLatin1String("/"))
        return false;
    QString probe = QDir::cleanPath(QDir(home).absoluteFilePath(candidate));
    // Climbs toward the root until it reaches an entry that exists or is a link. With only the
    // home existing, "home/new/dir/f" stops at the home itself.
    for (;;) {
        const QFileInfo info(probe);
        if (info.exists() || info.isSymLink())
            break;
        const QString parent = info.path();
        // info.path() of the root is the root itself, so a chain with nothing existing ends here.
        if (parent == probe)
            return false;
        probe = parent;
    }
    // A dangling link has no canonical path and counts as leading outside.
    const QString real = QFileInfo(probe).canonicalFilePath();
    if (real.isEmpty())
        return false;
    return real == realHome || real.startsWith(realHome + QLatin1Char('/'));
}

} // namespace platform
