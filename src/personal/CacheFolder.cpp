#include "personal/CacheFolder.h"

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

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

} // namespace

qint64 CacheFolder::byteSize()
{
    const QString folder = safeCachesPath();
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
