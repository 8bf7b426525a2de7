#include "personal/CacheFolder.h"

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThreadPool>

namespace {

QString cachesPath() { return platform::AppHome::path() + QStringLiteral("/Library/Caches"); }

// The caches folder's real location, or empty when it is missing or leads outside the home.
QString safeCachesPath()
{
    const QString home = QFileInfo(platform::AppHome::path()).canonicalFilePath();
    const QString caches = QFileInfo(cachesPath()).canonicalFilePath();
    if (home.isEmpty() || home == QStringLiteral("/") || caches.isEmpty())
        return {};
    if (!caches.startsWith(home + QLatin1Char('/')))
        return {};
    return caches;
}

qint64 walk(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            total += info.size();
    }
    return total;
}

} // namespace

qint64 CacheFolder::byteSize() { return walk(safeCachesPath()); }

void CacheFolder::measure(std::function<void(qint64)> done)
{
    // The folder is resolved here; the walk, which may take long, runs on a pool thread.
    const QString folder = safeCachesPath();
    QThreadPool::globalInstance()->start([folder, done = std::move(done)] {
        const qint64 bytes = walk(folder);
        platform::MainQueue::async([done, bytes] { done(bytes); });
    });
}

QString CacheFolder::sizeText(qint64 bytes)
{
    const qint64 thousands = qMax<qint64>(bytes, 0) / 1000;
    const float megabytes = float(thousands) / 1000.0f;
    return QString::asprintf("%.2fM", double(megabytes));
}

bool CacheFolder::remove()
{
    const QString folder = safeCachesPath();
    if (folder.isEmpty()) {
        qCWarning(lcPersonal) << "caches folder not cleared: it does not lie inside the app home";
        return false;
    }
    // Links inside are removed as links; their targets stay.
    return QDir(folder).removeRecursively();
}
