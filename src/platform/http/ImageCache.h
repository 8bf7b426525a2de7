#pragma once

#include "platform/ui/Image.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace platform::http {

// The image loader's two caches: decoded images in memory, and the downloaded bytes on disk
// in the app home's caches folder ("images", one file per URL named by its hash). Disk work
// runs in order on one background thread; its results come back on the main thread.
//
// Memory holds what is on and near the screen: pictures that views still show are found
// through a weak index at no cost, and a small recency cache (a couple of screens' worth of
// pixels) keeps the ones just scrolled away.
//
// The disk cache is off while its folder leads out of the app home through a link: nothing is
// read, written or removed there.
class ImageCache : public QObject {
    Q_OBJECT
public:
    ImageCache();
    ~ImageCache() override;

    // The disk folder; it follows the app home.
    QString diskPath() const;
    QString filePathForKey(const QString& key) const;

    ui::ImagePtr imageFromMemory(const QString& key) const;
    // Keeps the image in memory at the cost of the pixels it holds now, its scaled copies
    // included: it is given once they are attached.
    void keepInMemory(const QString& key, const ui::ImagePtr& image);
    // Keeps the image in memory and writes its bytes to disk in the background.
    void store(const QString& key, const ui::ImagePtr& image, const QByteArray& data);
    // Reads and decodes the key's file in the background; `done` gets null when there is none.
    // The image is not kept in memory: its reader does that once its scaled copies are made.
    void queryDisk(const QString& key, std::function<void(ui::ImagePtr)> done);

    // Bytes of decoded pixels that the recency cache holds, and its limit.
    qint64 memoryCost() const { return qint64(m_memory.totalCost()) * 1024; }
    static qint64 memoryLimit();

    // Bytes and number of files in the disk folder, counted once queued disk work is done.
    qint64 diskSize();
    int fileCount();

    void clearMemory();
    void clearDisk(std::function<void()> completion = {});
    // Removes the files older than maxCacheAge(); the completion runs on the main thread.
    void cleanExpiredDiskCache(std::function<void()> completion = {});
    // In the background: removes the expired files, then, while the folder holds more than
    // maxDiskSize(), the oldest ones until it holds half of that.
    void trimDisk(std::function<void()> completion = {});
    double maxCacheAge() const { return m_maxAge; }
    void setMaxCacheAge(double seconds) { m_maxAge = seconds; }
    qint64 maxDiskSize() const { return m_maxDiskSize; }
    void setMaxDiskSize(qint64 bytes) { m_maxDiskSize = bytes; }

    // Waits for the queued disk work and takes no more (the application is going away).
    void stop();

private:
    // Runs `work` on the disk thread with the folder, when it lies inside the app home; then
    // `then`, if any, on the main thread.
    void onDiskThread(std::function<void(const QString& folder)> work, std::function<void()> then = {});
    // Runs `work` on the disk thread after what is queued there, and waits for it.
    void waitOnDiskThread(std::function<void(const QString& folder)> work);

    QCache<QString, ui::ImagePtr> m_memory;
    QHash<QString, std::weak_ptr<ui::Image>> m_shown;
    QThreadPool m_disk;
    bool m_stopped = false;
    std::atomic<bool> m_warnedOutside = false;
    double m_maxAge = 7 * 24 * 3600.0;
    qint64 m_maxDiskSize = 100 * 1024 * 1024;
};

} // namespace platform::http
