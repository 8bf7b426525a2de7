/*
 * Holds decoded images in a cost-bounded QCache plus a weak-pointer index, and image bytes in one
 * file per key under the caches folder. All file work is queued on a one-thread pool, so reads,
 * writes, expiry and trimming run in the order they were submitted. onDiskThread posts its
 * continuation back to the main thread, while waitOnDiskThread blocks the caller until its work
 * has run. Each disk task first checks that the app home still exists and that the folder resolves
 * inside it. stop() refuses further work and waits for queued tasks.
 */
#include "platform/http/ImageCache.h"

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Screen.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <future>

namespace platform::http {

namespace {

// Screens' worth of pixels that the recency cache keeps beyond what views show.
constexpr double kNearScreens = 2;
// The weak index is swept of pictures nobody shows once it grows past this.
constexpr qsizetype kShownSweep = 256;

// Memory cost is counted in kilobytes of decoded pixels.
qsizetype costOf(const ui::ImagePtr& image)
{
    // Cost is in whole kilobytes, and never below 1: 40000 pixel bytes cost 39, and 500 bytes cost
    // 1.
    return std::max<qsizetype>(1, qsizetype(image->pixelBytes() / 1024));
}

QFileInfoList filesIn(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

void removeExpired(const QString& folder, const QDateTime& expiry)
{
    for (const QFileInfo& info : filesIn(folder)) {
        // Both sides of the comparison are in UTC.
        if (info.lastModified().toUTC() < expiry)
            QFile::remove(info.absoluteFilePath());
    }
}

// Oldest first, until the folder holds no more than half of `limit`.
void bound(const QString& folder, qint64 limit)
{
    QFileInfoList files = filesIn(folder);
    qint64 total = 0;
    for (const QFileInfo& info : files)
        total += info.size();
    // With a limit of 100 MB and 130 MB present, the oldest files go until at most 50 MB remain. A
    // file that cannot be removed is not subtracted, and the loop moves on to the next one.
    if (total <= limit)
        return;
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo& info : files) {
        if (total <= limit / 2)
            break;
        if (QFile::remove(info.absoluteFilePath()))
            total -= info.size();
    }
}

} // namespace

ImageCache::ImageCache()
{
    // The limit is in the same kilobyte units as costOf.
    m_memory.setMaxCost(qsizetype(memoryLimit() / 1024));
    // One thread, so tasks run one at a time in queue order: a write queued before a read of the
    // same key is done before the read.
    m_disk.setMaxThreadCount(1);
}

ImageCache::~ImageCache() { stop(); }

void ImageCache::stop()
{
    m_stopped = true;
    // The flag is set before waiting, so nothing new is queued from the main thread while queued
    // tasks drain.
    m_disk.waitForDone();
}

qint64 ImageCache::memoryLimit()
{
    const ui::Screen& screen = ui::Screen::main();
    const ui::Rect bounds = screen.bounds();
    const double pixels = bounds.width() * bounds.height() * screen.scale() * screen.scale();
    // A 390×844 screen at scale 3 has 2,962,440 pixels. At 4 bytes each, two screens give
    // 23,699,520 bytes, which is 23,144 KB of cost.
    return qint64(kNearScreens * pixels * 4);
}

QString ImageCache::diskPath() const { return AppHome::caches() + QStringLiteral("/images"); }

QString ImageCache::filePathForKey(const QString& key) const
{
    // The file name is the 32-character hex MD5 of the UTF-8 key, so any URL maps to a flat name
    // in one folder.
    return diskPath() + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
}

ui::ImagePtr ImageCache::imageFromMemory(const QString& key) const
{
    // The recency cache comes first. Otherwise the weak index yields the image only while
    // something else still holds it, and null after that.
    if (const ui::ImagePtr* image = m_memory.object(key))
        return *image;
    return m_shown.value(key).lock();
}

void ImageCache::keepInMemory(const QString& key, const ui::ImagePtr& image)
{
    // The screen's size may have changed since the last picture.
    m_memory.setMaxCost(qsizetype(memoryLimit() / 1024));
    // QCache owns the new ImagePtr. It may evict older entries, or drop this one at once if its
    // cost exceeds the whole limit; the weak index below still finds it while views hold it.
    m_memory.insert(key, new ui::ImagePtr(image), costOf(image));
    // Entries whose images are gone build up until the index passes 256, then all of them are
    // swept at once.
    if (m_shown.size() > kShownSweep)
        m_shown.removeIf([](QHash<QString, std::weak_ptr<ui::Image>>::iterator it) { return it.value().expired(); });
    m_shown.insert(key, image);
}

void ImageCache::store(const QString& key, const ui::ImagePtr& image, const QByteArray& data)
{
    keepInMemory(key, image);
    const QString file = filePathForKey(key);
    // mkpath remakes the folder on demand, since clearDisk removes it whole.
    onDiskThread([file, data](const QString& folder) {
        if (!QDir().mkpath(folder))
            return;
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
            qCWarning(lcNet).noquote() << "image cache: cannot write" << file;
    });
}

void ImageCache::queryDisk(const QString& key, std::function<void(ui::ImagePtr)> done)
{
    // Shared so the disk task and the main-thread continuation use the same slot. A missing or
    // unreadable file, or a skipped task, leaves it null, and `done` gets null.
    auto found = std::make_shared<ui::ImagePtr>();
    const QString file = filePathForKey(key);
    onDiskThread(
        [found, file](const QString&) {
            QFile in(file);
            if (in.open(QIODevice::ReadOnly))
                *found = ui::Image::imageWithData(in.readAll());
        },
        [found, done = std::move(done)] { done(*found); });
}

qint64 ImageCache::diskSize()
{
    qint64 bytes = 0;
    // Capturing by reference holds because the wait returns only after the task ran. After stop()
    // nothing runs and the result is 0.
    waitOnDiskThread([&](const QString& folder) {
        for (const QFileInfo& info : filesIn(folder))
            bytes += info.size();
    });
    return bytes;
}

int ImageCache::fileCount()
{
    int count = 0;
    waitOnDiskThread([&](const QString& folder) { count = int(filesIn(folder).size()); });
    return count;
}

void ImageCache::clearMemory()
{
    m_memory.clear();
    // The weak index is cleared too, so pictures still on screen are no longer found by key.
    m_shown.clear();
}

void ImageCache::clearDisk(std::function<void()> completion)
{
    // The folder itself goes; the next store makes it again.
    onDiskThread([](const QString& folder) { QDir(folder).removeRecursively(); }, std::move(completion));
}

void ImageCache::cleanExpiredDiskCache(std::function<void()> completion)
{
    // m_maxAge is in seconds (7 days by default) and is read now, so a later setMaxCacheAge does
    // not change an already queued task.
    const QDateTime expiry = QDateTime::currentDateTimeUtc().addMSecs(qint64(-m_maxAge * 1000));
    onDiskThread([expiry](const QString& folder) { removeExpired(folder, expiry); }, std::move(completion));
}

void ImageCache::trimDisk(std::function<void()> completion)
{
    const QDateTime expiry = QDateTime::currentDateTimeUtc().addMSecs(qint64(-m_maxAge * 1000));
    const qint64 limit = m_maxDiskSize;
    onDiskThread(
        [expiry, limit](const QString& folder) {
            removeExpired(folder, expiry);
            // Expired files go first, so the size bound counts only what survived expiry.
            bound(folder, limit);
        },
        std::move(completion));
}

void ImageCache::onDiskThread(std::function<void(const QString&)> work, std::function<void()> then)
{
    if (m_stopped)
        return;
    // The home is read here, on the main thread; the disk thread only checks the files.
    const QString home = AppHome::path();
    const QString folder = diskPath();
    m_disk.start([this, home, folder, work = std::move(work), then = std::move(then)] {
        // A home removed meanwhile (a finished test's sandbox) is not made again, and a folder
        // that a link leads out of the home is left alone.
        if (QDir(home).exists() && AppHome::resolvesInside(folder, home))
            work(folder);
        else if (QDir(home).exists() && !m_warnedOutside.exchange(true))
            qCWarning(lcNet).noquote() << "image cache: off, its folder leads out of the app home";
        // The continuation is posted even when the work was skipped, so callers always hear back.
        if (then)
            MainQueue::async(this, then);
    });
}

void ImageCache::waitOnDiskThread(std::function<void(const QString&)> work)
{
    const QString home = AppHome::path();
    const QString folder = diskPath();
    if (m_stopped)
        return;
    std::promise<void> finished;
    // No continuation and no warning here. References stay valid because get_future().wait()
    // blocks until set_value.
    m_disk.start([&] {
        if (QDir(home).exists() && AppHome::resolvesInside(folder, home))
            work(folder);
        finished.set_value();
    });
    finished.get_future().wait();
}

} // namespace platform::http
