#include "platform/http/ImageCache.h"

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <future>

namespace platform::http {

namespace {

// Memory cost is counted in kilobytes of decoded pixels.
constexpr qsizetype kMemoryLimitKb = 64 * 1024;

qsizetype costOf(const ui::ImagePtr& image)
{
    return std::max<qsizetype>(1, image->qimage().sizeInBytes() / 1024);
}

QFileInfoList filesIn(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

ImageCache::ImageCache()
{
    m_memory.setMaxCost(kMemoryLimitKb);
    m_disk.setMaxThreadCount(1);
}

ImageCache::~ImageCache() { m_disk.waitForDone(); }

QString ImageCache::diskPath() const { return AppHome::caches() + QStringLiteral("/images"); }

QString ImageCache::filePathForKey(const QString& key) const
{
    return diskPath() + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
}

ui::ImagePtr ImageCache::imageFromMemory(const QString& key) const
{
    const ui::ImagePtr* image = m_memory.object(key);
    return image ? *image : nullptr;
}

void ImageCache::store(const QString& key, const ui::ImagePtr& image, const QByteArray& data)
{
    m_memory.insert(key, new ui::ImagePtr(image), costOf(image));
    const QString caches = AppHome::caches();
    const QString folder = diskPath();
    const QString file = filePathForKey(key);
    onDiskThread([caches, folder, file, data] {
        // A home removed meanwhile (a finished test's sandbox) is not made again.
        if (!QDir(caches).exists() || !QDir().mkpath(folder))
            return;
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
            qCWarning(lcNet).noquote() << "image cache: cannot write" << file;
    });
}

void ImageCache::queryDisk(const QString& key, std::function<void(ui::ImagePtr)> done)
{
    auto found = std::make_shared<ui::ImagePtr>();
    const QString file = filePathForKey(key);
    onDiskThread(
        [found, file] {
            QFile in(file);
            if (in.open(QIODevice::ReadOnly))
                *found = ui::Image::imageWithData(in.readAll());
        },
        [this, key, found, done = std::move(done)] {
            if (*found)
                m_memory.insert(key, new ui::ImagePtr(*found), costOf(*found));
            done(*found);
        });
}

qint64 ImageCache::diskSize()
{
    qint64 bytes = 0;
    const QString folder = diskPath();
    waitOnDiskThread([&] {
        for (const QFileInfo& info : filesIn(folder))
            bytes += info.size();
    });
    return bytes;
}

int ImageCache::fileCount()
{
    int count = 0;
    const QString folder = diskPath();
    waitOnDiskThread([&] { count = int(filesIn(folder).size()); });
    return count;
}

void ImageCache::clearMemory() { m_memory.clear(); }

void ImageCache::clearDisk(std::function<void()> completion)
{
    const QString folder = diskPath();
    onDiskThread([folder] { QDir(folder).removeRecursively(); }, std::move(completion));
}

void ImageCache::cleanExpiredDiskCache(std::function<void()> completion)
{
    const QString folder = diskPath();
    const QDateTime expiry = QDateTime::currentDateTimeUtc().addMSecs(qint64(-m_maxAge * 1000));
    onDiskThread(
        [folder, expiry] {
            for (const QFileInfo& info : filesIn(folder)) {
                if (info.lastModified().toUTC() < expiry)
                    QFile::remove(info.absoluteFilePath());
            }
        },
        std::move(completion));
}

void ImageCache::onDiskThread(std::function<void()> work, std::function<void()> then)
{
    m_disk.start([this, work = std::move(work), then = std::move(then)] {
        work();
        if (then)
            MainQueue::async(this, then);
    });
}

void ImageCache::waitOnDiskThread(std::function<void()> work)
{
    std::promise<void> finished;
    m_disk.start([&] {
        work();
        finished.set_value();
    });
    finished.get_future().wait();
}

} // namespace platform::http
