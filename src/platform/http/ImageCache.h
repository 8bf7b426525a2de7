#pragma once

#include "platform/ui/Image.h"

#include <QByteArray>
#include <QCache>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

namespace platform::http {

// The image loader's two caches: decoded images in memory, and the downloaded bytes on disk
// in the app home's caches folder ("images", one file per URL named by its hash). Disk work
// runs in order on one background thread; its results come back on the main thread.
class ImageCache : public QObject {
    Q_OBJECT
public:
    ImageCache();
    ~ImageCache() override;

    // The disk folder; it follows the app home.
    QString diskPath() const;
    QString filePathForKey(const QString& key) const;

    ui::ImagePtr imageFromMemory(const QString& key) const;
    // Keeps the image in memory and writes its bytes to disk in the background.
    void store(const QString& key, const ui::ImagePtr& image, const QByteArray& data);
    // Reads and decodes the key's file in the background; `done` gets null when there is none.
    void queryDisk(const QString& key, std::function<void(ui::ImagePtr)> done);

    // Bytes and number of files in the disk folder, counted once queued disk work is done.
    qint64 diskSize();
    int fileCount();

    void clearMemory();
    void clearDisk(std::function<void()> completion = {});
    // Removes the files older than maxCacheAge(); the completion runs on the main thread.
    void cleanExpiredDiskCache(std::function<void()> completion = {});
    double maxCacheAge() const { return m_maxAge; }
    void setMaxCacheAge(double seconds) { m_maxAge = seconds; }

private:
    // Runs `work` on the disk thread; then `then`, if any, on the main thread.
    void onDiskThread(std::function<void()> work, std::function<void()> then = {});
    // Runs `work` on the disk thread after what is queued there, and waits for it.
    void waitOnDiskThread(std::function<void()> work);

    QCache<QString, ui::ImagePtr> m_memory;
    QThreadPool m_disk;
    double m_maxAge = 7 * 24 * 3600.0;
};

} // namespace platform::http
