#pragma once

#include "platform/http/ImageCache.h"
#include "platform/http/NetworkError.h"
#include "platform/http/PictureDownload.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ui {
class Button;
class ImageView;
class View;
} // namespace ui

namespace platform::http {

// Sets image views' and buttons' pictures from URLs, through a memory cache and a disk cache
// under the app home's caches folder. Downloads go through the main thread's network access;
// decoding and disk work run off the main thread and their results are applied on it. A view
// shows the placeholder (or no image) until its picture arrives; a newer request for the same
// view replaces the older one, whose result is dropped.
//
// A picture's body is read up to PictureDownload::kMaxBytes. One that failed for its size is
// not fetched again during the run: its loads fail at once with the same error until the list
// that shows it is refreshed (forgetTooLarge), so a view that asks again and again (a carousel
// turning) does not download it again and again.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    // The image, or null with the error; always on the main thread.
    using Completion = std::function<void(ui::ImagePtr image, const std::optional<NetworkError>& error,
                                          const QUrl& url)>;
    // Error codes of failures that are no transfer error.
    static constexpr int kBadUrlError = -1000;
    static constexpr int kNotAnImageError = -1001;
    // A picture stopped at PictureDownload::kMaxBytes, and its later loads until its list is
    // refreshed.
    static constexpr int kTooLargeError = PictureDownload::kTooLargeError;

    static ImageLoader& shared();

    void setImage(ui::ImageView& view, const QUrl& url, ui::ImagePtr placeholder = nullptr,
                  Completion completion = {});
    void setImage(ui::Button& button, const QUrl& url, ui::ControlState state, ui::ImagePtr placeholder = nullptr,
                  Completion completion = {});
    // Drops the view's pending request (its completion is not called).
    void cancelImageLoad(ui::ImageView& view);
    void cancelImageLoad(ui::Button& button, ui::ControlState state);

    // Loads without a view. A picture in memory completes at once (and 0 is returned);
    // otherwise the completion comes later, unless the returned load is cancelled first.
    quint64 loadImage(const QUrl& url, Completion completion);
    void cancelLoad(quint64 load);

    // The pictures at these URLs, if they failed for their size, are fetched again when next
    // asked for: the user refreshed the list that shows them.
    void forgetTooLarge(const QList<QUrl>& urls);

    ImageCache& cache() { return m_cache; }
    qint64 diskSize() { return m_cache.diskSize(); }
    int fileCount() { return m_cache.fileCount(); }
    void clearMemory() { m_cache.clearMemory(); }
    void clearDisk(std::function<void()> completion = {}) { m_cache.clearDisk(std::move(completion)); }
    void cleanExpiredDiskCache(std::function<void()> completion = {})
    {
        m_cache.cleanExpiredDiskCache(std::move(completion));
    }
    double maxCacheAge() const { return m_cache.maxCacheAge(); }
    void setMaxCacheAge(double seconds) { m_cache.setMaxCacheAge(seconds); }

    // Loads waiting for a picture (tests wait for zero).
    int pendingLoadCount() const { return int(m_loads.size()); }

    // Stops downloads and waits for the decoding and disk threads; no load starts afterwards.
    // The shared loader stops when the application is about to quit and is destroyed with the
    // application object, so no thread of its own outlives it.
    void stop();
    ~ImageLoader() override;

private:
    // Everyone waiting for one URL, and its download once the disk had nothing.
    struct Fetch {
        QUrl url;
        quint64 serial = 0;  // tells a fetch from an earlier one of the same URL
        std::vector<quint64> waiters;
        QPointer<PictureDownload> download;
        // Sizes in device pixels that views will draw the picture at: scaled copies are made
        // with the decoding, off the main thread.
        std::vector<QSize> scaledSizes;
    };

    ImageLoader();
    void setImageOn(ui::View& view, const std::string& key, const QUrl& url,
                    std::function<void(ui::View&, ui::ImagePtr)> apply, ui::ImagePtr placeholder,
                    Completion completion, QSize scaledSize = {},
                    std::function<void(ui::View&, ui::ImagePtr)> arrive = {});
    quint64 startLoad(const QUrl& url, Completion completion, QSize scaledSize);
    // A load that fails with `error` later, on the main thread, as every load ends.
    quint64 failLater(const QUrl& url, const NetworkError& error, Completion completion, bool logged);
    // Makes the fetch's scaled copies on the decoding thread, then finishes it.
    void scaleThenFinish(const QString& key, quint64 serial, ui::ImagePtr image);
    void cancelKey(ui::View& view, const std::string& key);
    void diskAnswered(const QString& key, quint64 serial, ui::ImagePtr image);
    void download(const QString& key);
    void downloaded(const QString& key, quint64 serial, const QByteArray& body, int status,
                    const std::optional<NetworkError>& error);
    void decoded(const QString& key, quint64 serial, ui::ImagePtr image, const std::vector<QImage>& scaledCopies,
                 const QByteArray& data, int status);
    void finish(const QString& key, ui::ImagePtr image, const std::optional<NetworkError>& error);

    ImageCache m_cache;
    QThreadPool m_decoding;
    bool m_stopped = false;
    quint64 m_nextLoad = 0;
    quint64 m_nextSerial = 0;
    std::map<quint64, std::pair<QString, Completion>> m_loads;
    QHash<QString, Fetch> m_fetches;
    // Keys of pictures that failed for their size, until their list is refreshed.
    QSet<QString> m_tooLarge;
};

} // namespace platform::http
