/*
 * Loads pictures for views and plain callers, merging requests for the same URL. Each request gets
 * a load number in m_loads, and each URL key has at most one Fetch, listing its waiting loads, the
 * scaled sizes wanted and a serial. A fetch asks the disk cache first, downloads when nothing is
 * there, decodes and scales on a thread pool, then finish() hands the result to every waiter still
 * registered. Each asynchronous answer is checked against the fetch's serial, so answers for a
 * cancelled or replaced fetch are dropped. Views keep their load under an associated key, so a new
 * request or a cancel stops the old one.
 */
#include "platform/http/ImageLoader.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <string>
#include <utility>

namespace platform::http {

namespace {

const std::string kViewKey = "platform.http.ImageLoader";
constexpr int kDownloadTimeoutMs = 15000;

// One key per control state, so each state of a button loads and cancels on its own.
std::string buttonKey(ui::ControlState state) { return kViewKey + ".button." + std::to_string(unsigned(state)); }

std::vector<QImage> scaledCopies(const ui::ImagePtr& image, const std::vector<QSize>& sizes)
{
    std::vector<QImage> copies;
    if (!image)
        return copies;
    for (const QSize& size : sizes) {
        // Only sizes that differ from the picture's own get a copy: a 200×200 picture asked at
        // 200×200 and 100×100 gets one copy.
        if (size != image->qimage().size())
            copies.push_back(image->qimage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return copies;
}

bool isLoadable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Anything other than http or https with a host fails through failLater.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

ImageLoader*& sharedLoader()
{
    static ImageLoader* loader = nullptr;
    return loader;
}

void destroySharedLoader()
{
    // The pointer is cleared before the delete, so the stored pointer never refers to a deleted
    // loader.
    delete std::exchange(sharedLoader(), nullptr);
}

} // namespace

ImageLoader& ImageLoader::shared()
{
    ImageLoader*& loader = sharedLoader();
    if (!loader) {
        loader = new ImageLoader();
        // Stopped before the event loop's last turn, destroyed while the application object
        // goes away: its threads never run into the process's exit.
        if (auto* application = QCoreApplication::instance())
            connect(application, &QCoreApplication::aboutToQuit, loader, &ImageLoader::stop);
        qAddPostRoutine(destroySharedLoader);
    }
    return *loader;
}

ImageLoader::ImageLoader()
{
    // Expiry and the size bound run once, at start-up, on the disk thread.
    m_cache.trimDisk();
}

ImageLoader::~ImageLoader() { stop(); }

void ImageLoader::stop()
{
    if (m_stopped)
        return;
    // Set first, so the second call (from aboutToQuit and then the destructor) returns at once,
    // and later loads get 0.
    m_stopped = true;
    for (Fetch& fetch : m_fetches) {
        if (PictureDownload* download = fetch.download)
            download->cancel();
    }
    // Pending completions are dropped unheard. Posts still queued look up their load or fetch,
    // find nothing and return.
    m_fetches.clear();
    m_loads.clear();
    // Waits for decode tasks; what they post afterwards finds no fetch.
    m_decoding.waitForDone();
    m_cache.stop();
}

void ImageLoader::setImage(ui::ImageView& view, const QUrl& url, ui::ImagePtr placeholder, Completion completion)
{
    // The image view passes its pixel size, so the scaled copy is made off the main thread, and a
    // separate setter for pictures that arrive later.
    setImageOn(view, kViewKey, url,
               [](ui::View& v, ui::ImagePtr image) { static_cast<ui::ImageView&>(v).setImage(std::move(image)); },
               std::move(placeholder), std::move(completion), view.scaledPixelSize(),
               [](ui::View& v, ui::ImagePtr image) { static_cast<ui::ImageView&>(v).setArrivedImage(std::move(image)); });
}

void ImageLoader::setImage(ui::Button& button, const QUrl& url, ui::ControlState state, ui::ImagePtr placeholder,
                           Completion completion)
{
    setImageOn(button, buttonKey(state), url,
               [state](ui::View& v, ui::ImagePtr image) { static_cast<ui::Button&>(v).setImage(std::move(image), state); },
               std::move(placeholder), std::move(completion));
}

void ImageLoader::cancelImageLoad(ui::ImageView& view) { cancelKey(view, kViewKey); }

void ImageLoader::cancelImageLoad(ui::Button& button, ui::ControlState state) { cancelKey(button, buttonKey(state)); }

void ImageLoader::setImageOn(ui::View& view, const std::string& key, const QUrl& url,
                             std::function<void(ui::View&, ui::ImagePtr)> apply, ui::ImagePtr placeholder,
                             Completion completion, QSize scaledSize,
                             std::function<void(ui::View&, ui::ImagePtr)> arrive)
{
    // The previous load under this key is cancelled first, so a reused view never gets the older
    // URL's picture.
    cancelKey(view, key);
    apply(view, std::move(placeholder));
    if (!arrive)
        arrive = apply;
    // A picture from memory is there at once; one that arrives later joins the next frame.
    auto starting = std::make_shared<bool>(true);
    // The view is held weakly: a view gone before its picture simply misses it.
    std::weak_ptr<ui::View> weak = view.weak_from_this();
    // On a memory hit the callback runs inside startLoad while `starting` is still true, so
    // `apply` is used. Later arrivals go through `arrive`.
    const quint64 load = startLoad(url, [weak, key, apply, arrive, starting, completion](ui::ImagePtr image,
                                                                      const std::optional<NetworkError>& error,
                                                                      const QUrl& loaded) {
        auto target = weak.lock();
        if (!target)
            return;
        // Cleared so a later cancel does not aim at a finished load number.
        target->setAssociatedValue(key, {});
        if (image)
            (*starting ? apply : arrive)(*target, image);
        if (completion)
            completion(image, error, loaded);
    }, scaledSize);
    *starting = false;
    // A memory hit returns 0 and leaves nothing to record. Only a load still waiting is stored, so
    // cancelKey can find it.
    if (load != 0 && m_loads.count(load))
        view.setAssociatedValue(key, load);
}

void ImageLoader::cancelKey(ui::View& view, const std::string& key)
{
    const std::any value = view.associatedValue(key);
    // The pointer form of any_cast gives null for an empty value or another type, and then nothing
    // is cancelled.
    if (const quint64* load = std::any_cast<quint64>(&value))
        cancelLoad(*load);
    view.setAssociatedValue(key, {});
}

quint64 ImageLoader::loadImage(const QUrl& url, Completion completion) { return startLoad(url, std::move(completion), {}); }

quint64 ImageLoader::startLoad(const QUrl& url, Completion completion, QSize scaledSize)
{
    if (m_stopped)
        return 0;
    if (!isLoadable(url))
        return failLater(url, NetworkError(kBadUrlError, 0, QStringLiteral("unsupported URL"), url), std::move(completion),
                         true);

    // The fully encoded URL is the one key shared by memory, disk, the fetch table and the
    // too-large set.
    const QString key = url.toString(QUrl::FullyEncoded);
    // A hit completes synchronously and returns 0, which nothing can cancel.
    if (ui::ImagePtr image = m_cache.imageFromMemory(key)) {
        if (completion)
            completion(image, std::nullopt, url);
        return 0;
    }
    // Its first failure was logged; asking again changes nothing until its list is refreshed.
    if (m_tooLarge.contains(key)) {
        const QString why = QStringLiteral("picture larger than %1 bytes; not fetched again").arg(PictureDownload::kMaxBytes);
        return failLater(url, NetworkError(kTooLargeError, 0, why, url), std::move(completion), false);
    }
    // Numbers start at 1; 0 means nothing is pending.
    const quint64 load = ++m_nextLoad;
    m_loads[load] = {key, std::move(completion)};
    std::vector<QSize> sizes;
    if (!scaledSize.isEmpty())
        sizes.push_back(scaledSize);
    // A second request for a URL already being fetched joins its waiters and adds its size if new,
    // so views at 100×100 and 50×50 share one fetch.
    if (auto it = m_fetches.find(key); it != m_fetches.end()) {
        it->waiters.push_back(load);
        if (!scaledSize.isEmpty() && std::find(it->scaledSizes.begin(), it->scaledSizes.end(), scaledSize) == it->scaledSizes.end())
            it->scaledSizes.push_back(scaledSize);
        return load;
    }
    const quint64 serial = ++m_nextSerial;
    // The serial tells this fetch apart from a later one for the same key made after a cancel.
    m_fetches.insert(key, Fetch{url, serial, {load}, nullptr, std::move(sizes)});
    m_cache.queryDisk(key, [this, key, serial](ui::ImagePtr image) { diskAnswered(key, serial, image); });
    return load;
}

quint64 ImageLoader::failLater(const QUrl& url, const NetworkError& error, Completion completion, bool logged)
{
    const quint64 load = ++m_nextLoad;
    m_loads[load] = {QString(), std::move(completion)};
    // The failure is always delivered on a later turn, never inside the call. A cancel before then
    // removes the load, and the post finds nothing.
    MainQueue::async(this, [this, load, url, error, logged] {
        auto it = m_loads.find(load);
        if (it == m_loads.end())
            return;
        Completion done = std::move(it->second.second);
        m_loads.erase(it);
        // Only a bad URL is logged here; a too-large picture was logged at its first failure.
        if (logged)
            qCInfo(lcNet).noquote() << "image failed" << error.toString();
        if (done)
            done(nullptr, error, url);
    });
    return load;
}

// The listed URLs may be fetched again.
void ImageLoader::forgetTooLarge(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls)
        m_tooLarge.remove(url.toString(QUrl::FullyEncoded));
}

void ImageLoader::cancelLoad(quint64 load)
{
    auto found = m_loads.find(load);
    if (found == m_loads.end())
        return;
    // A failLater load has an empty key, matches no fetch and stops below.
    const QString key = found->second.first;
    m_loads.erase(found);
    auto it = m_fetches.find(key);
    if (it == m_fetches.end())
        return;
    std::erase(it->waiters, load);
    // Others still wait, so the fetch goes on.
    if (!it->waiters.empty())
        return;
    // Nobody waits any more: the download stops.
    if (PictureDownload* download = it->download)
        download->cancel();
    // With the fetch erased, its pending disk, decode and download answers all fail the serial
    // check.
    m_fetches.erase(it);
}

void ImageLoader::diskAnswered(const QString& key, quint64 serial, ui::ImagePtr image)
{
    auto it = m_fetches.find(key);
    if (it == m_fetches.end() || it->serial != serial)
        return;
    if (image)
        return scaleThenFinish(key, serial, image);
    // Nothing on disk, so the picture is downloaded.
    download(key);
}

void ImageLoader::scaleThenFinish(const QString& key, quint64 serial, ui::ImagePtr image)
{
    const std::vector<QSize> sizes = m_fetches.value(key).scaledSizes;
    if (sizes.empty()) {
        // Without sizes the picture is kept and finished in this same turn.
        m_cache.keepInMemory(key, image);
        return finish(key, image, std::nullopt);
    }
    // Copies are attached on the main thread, where the picture is read; the memory cache
    // takes it with them, so that its cost counts them.
    m_decoding.start([this, key, serial, image, sizes] {
        std::vector<QImage> copies = scaledCopies(image, sizes);
        MainQueue::async(this, [this, key, serial, image, copies = std::move(copies)] {
            auto it = m_fetches.find(key);
            if (it == m_fetches.end() || it->serial != serial)
                return;
            for (const QImage& copy : copies)
                image->addScaledCopy(copy);
            m_cache.keepInMemory(key, image);
            finish(key, image, std::nullopt);
        });
    });
}

void ImageLoader::download(const QString& key)
{
    // diskAnswered has just found this entry, so operator[] does not make one.
    Fetch& fetch = m_fetches[key];
    const quint64 serial = fetch.serial;
    fetch.download = PictureDownload::start(
        fetch.url, kDownloadTimeoutMs,
        [this, key, serial](const QByteArray& body, int status, const std::optional<NetworkError>& error) {
            downloaded(key, serial, body, status, error);
        },
        this);
}

void ImageLoader::downloaded(const QString& key, quint64 serial, const QByteArray& data, int code,
                             const std::optional<NetworkError>& error)
{
    auto it = m_fetches.find(key);
    if (it == m_fetches.end() || it->serial != serial)
        return;
    if (error) {
        // A too-large URL fails without network access from now on, until forgetTooLarge.
        if (error->code == kTooLargeError)
            m_tooLarge.insert(key);
        return finish(key, nullptr, error);
    }
    const std::vector<QSize> sizes = it->scaledSizes;
    // Decoding runs off the main thread; the raw bytes travel along to be written to disk.
    m_decoding.start([this, key, serial, data, code, sizes] {
        ui::ImagePtr image = ui::Image::imageWithData(data);
        std::vector<QImage> copies = scaledCopies(image, sizes);
        MainQueue::async(this, [this, key, serial, image, copies = std::move(copies), data, code] {
            decoded(key, serial, image, copies, data, code);
        });
    });
}

void ImageLoader::decoded(const QString& key, quint64 serial, ui::ImagePtr image, const std::vector<QImage>& scaledCopies,
                          const QByteArray& data, int status)
{
    auto it = m_fetches.find(key);
    if (it == m_fetches.end() || it->serial != serial)
        return;
    // Bytes that do not decode fail with the HTTP status, and nothing is cached.
    if (!image)
        return finish(key, nullptr,
                      NetworkError(kNotAnImageError, status, QStringLiteral("downloaded data is not an image"), it->url));
    for (const QImage& copy : scaledCopies)
        image->addScaledCopy(copy);
    // Copies are attached before store, so the memory cost includes them.
    m_cache.store(key, image, data);
    finish(key, image, std::nullopt);
}

void ImageLoader::finish(const QString& key, ui::ImagePtr image, const std::optional<NetworkError>& error)
{
    auto it = m_fetches.find(key);
    if (it == m_fetches.end())
        return;
    // Copied and erased before completions run, so a completion that asks for the same URL starts
    // a fresh fetch instead of joining this one.
    const Fetch fetch = it.value();
    m_fetches.erase(it);
    if (error)
        qCInfo(lcNet).noquote() << "image failed" << error->toString();
    // Waiters are answered in the order they asked.
    for (quint64 load : fetch.waiters) {
        // A completion may cancel or start other loads; each waiter is looked up afresh.
        auto waiting = m_loads.find(load);
        if (waiting == m_loads.end())
            continue;
        Completion done = std::move(waiting->second.second);
        m_loads.erase(waiting);
        if (done)
            done(image, error, fetch.url);
    }
}

} // namespace platform::http
