#include "ProcessMemory.h"
#include "ScreenDriving.h"
#include "TestSupport.h"

#include "Server.h"
#include "app/MainTabbarController.h"
#include "content/FavorTableViewCell.h"
#include "content/MyMainViewController.h"
#include "content/MyServiceViewController.h"
#include "content/SDAdScrollView.h"
#include "content/ServiceTableViewCell.h"
#include "model/MainvcModel.h"
#include "model/SerViceModel.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/http/ImageCache.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/PictureDownload.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <optional>

using platform::AppHome;
using platform::http::ImageCache;
using platform::http::ImageLoader;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A feed picture as decoded: 640 x 400 pixels, one mebibyte.
ui::ImagePtr feedPicture()
{
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return std::make_shared<ui::Image>(image);
}

QByteArray jpegBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    feedPicture()->qimage().save(&buffer, "JPEG");
    return bytes;
}

void writeFile(const QString& path, const QByteArray& content, qint64 sparseSize, const QDateTime& modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.flush();
    if (sparseSize > 0)
        QVERIFY(file.resize(sparseSize));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString imageUrl(int n) { return QStringLiteral("http://127.0.0.1:9/pictures/article-%1.jpg").arg(n); }

// A picture of one-pixel stripes and a gradient: scaled twice it comes out visibly unlike
// scaled once.
QImage stripes()
{
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + y / 3) % 2 ? qRgb(x * 255 / 300, 40, y) : qRgb(250, 250, 250));
    return image;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QUrl backendPicture(const QString& name) { return QUrl(platform::Config::imageBaseUrl() + "pictures/" + name); }

// What a load's completion received.
struct Outcome {
    int calls = 0;
    ui::ImagePtr image;
    std::optional<platform::http::NetworkError> error;
};

// Sets the view's picture from `url` and waits for the load to end.
Outcome loadInto(ui::ImageView& view, const QUrl& url)
{
    auto outcome = std::make_shared<Outcome>();
    ImageLoader::shared().setImage(view, url, nullptr,
                                   [outcome](ui::ImagePtr image, const std::optional<platform::http::NetworkError>& error,
                                             const QUrl&) {
                                       ++outcome->calls;
                                       outcome->image = image;
                                       outcome->error = error;
                                   });
    if (!QTest::qWaitFor([&] { return outcome->calls > 0; }, 20000))
        qWarning("the load did not end");
    return *outcome;
}

} // namespace

class tst_ImageCache : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        if (qEnvironmentVariableIsSet("TST_IMAGE_CACHE_CHILD"))
            return;
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        halverntest::resetPlatform();
    }
    void cleanup()
    {
        if (m_sandbox) {
            // Loads and disk writes end inside this test's home.
            QTRY_COMPARE(ImageLoader::shared().pendingLoadCount(), 0);
            ImageLoader::shared().fileCount();
        }
        m_sandbox.reset();
    }

    // Scrolling through many pictures keeps in memory those still shown and a few screens'
    // worth of the latest; the rest is left to the disk.
    void memoryHoldsWhatIsOnAndNearTheScreen()
    {
        ImageCache cache;
        std::vector<ui::ImagePtr> onScreen;
        ui::ImagePtr keptAllAlong;
        for (int n = 0; n < 60; ++n) {
            const ui::ImagePtr picture = feedPicture();
            cache.store(imageUrl(n), picture, "x");
            // Three cells on screen hold their pictures; older cells were reused.
            onScreen.push_back(picture);
            if (onScreen.size() > 3)
                onScreen.erase(onScreen.begin());
            if (n == 10)
                keptAllAlong = picture;
        }
        QVERIFY2(cache.memoryCost() <= cache.memoryLimit(), qPrintable(QString::number(cache.memoryCost())));
        QVERIFY(cache.memoryCost() <= 40 * kMiB);
        // Shown pictures are found, and so are the latest; one scrolled far away is not.
        QCOMPARE(cache.imageFromMemory(imageUrl(10)), keptAllAlong);
        for (int n = 57; n < 60; ++n)
            QCOMPARE(cache.imageFromMemory(imageUrl(n)), onScreen[size_t(n - 57)]);
        onScreen.clear();
        QVERIFY(cache.imageFromMemory(imageUrl(59)));
        QVERIFY(!cache.imageFromMemory(imageUrl(20)));
        cache.fileCount(); // lets the disk writes end inside this home
    }

    // With the caches folder, or its images folder, a link out of the home, the disk cache
    // writes, reads and removes nothing there.
    void diskCacheStaysInsideTheHome_data()
    {
        QTest::addColumn<QString>("linked");
        QTest::newRow("caches folder") << "Library/Caches";
        QTest::newRow("images folder") << "Library/Caches/images";
    }

    void diskCacheStaysInsideTheHome()
    {
        QFETCH(QString, linked);
        QTemporaryDir outside;
        const QString link = AppHome::path() + "/" + linked;
        QVERIFY(QDir(link).removeRecursively());
        QDir().mkpath(QFileInfo(link).absolutePath());
        QVERIFY(QFile::link(outside.path(), link));
        // What the link reaches: an old file where the cache would look for its own.
        const QString victimFolder = linked.endsWith("images") ? outside.path() : outside.path() + "/images";
        writeFile(victimFolder + "/0123456789abcdef0123456789abcdef", "keep", 0,
                  QDateTime::currentDateTime().addDays(-30));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("image cache: off"));
        ImageCache cache;
        cache.setMaxDiskSize(1);
        cache.store(imageUrl(1), feedPicture(), jpegBytes());
        bool done = false;
        cache.cleanExpiredDiskCache();
        cache.trimDisk();
        cache.clearDisk([&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(cache.fileCount(), 0);
        QCOMPARE(namesIn(victimFolder), QStringList{"0123456789abcdef0123456789abcdef"});
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    }

    // At start-up the loader removes expired files and, past its size bound, the oldest ones,
    // on its disk thread.
    void startUpExpiresAndBoundsTheDiskCache()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QString folder = AppHome::caches() + "/images";
        const QByteArray jpeg = jpegBytes();
        writeFile(folder + "/expired", jpeg, 0, now.addDays(-8));
        // The shared loader is left to the child: made here, it would trim this folder itself.
        // Two large files (sparse: sized, not written) that pass the bound together.
        writeFile(folder + "/large-older", QByteArray(), 60 * kMiB, now.addSecs(-7200));
        writeFile(folder + "/large-newer", QByteArray(), 60 * kMiB, now.addSecs(-3600));
        QStringList recent;
        for (int n = 0; n < 20; ++n) {
            const QString file = ImageCache().filePathForKey(imageUrl(n));
            writeFile(file, jpeg, 0, now);
            recent << QFileInfo(file).fileName();
        }
        recent.sort();

        const QByteArray output = runChild();
        QVERIFY2(output.contains("CHILD started"), output.constData());
        QCOMPARE(namesIn(folder), recent);
    }

    // Quitting while disk reads are in flight: the loader stops its threads and goes with the
    // application object, and the process exits cleanly.
    void quitWhileDiskReadsAreInFlight()
    {
        const QByteArray jpeg = jpegBytes();
        for (int n = 0; n < 60; ++n)
            writeFile(ImageCache().filePathForKey(imageUrl(n)), jpeg, 0, QDateTime::currentDateTime());
        const QByteArray output = runChild();
        QVERIFY2(output.contains("CHILD loader destroyed"), output.constData());
    }

    // A picture whose body passes the limit is not read on: it fails as a transfer cut short
    // does (no picture shown, nothing kept), and it is not fetched again until its list is
    // refreshed. A picture cut short is fetched again the next time it is asked for.
    void oversizedPictureFailsLikeACutShortOne_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("length announced past the limit") << "announced";
        QTest::newRow("no length, body past the limit") << "unannounced";
        QTest::newRow("body cut short") << "cut";
    }

    void oversizedPictureFailsLikeACutShortOne()
    {
        QFETCH(QString, reply);
        const bool tooLarge = reply != "cut";
        constexpr qint64 kPictureBytes = 100 * kMiB;
        halverntest::BackendFixture backend;
        backend::Fault fault;
        fault.cutMidBody = !tooLarge;
        fault.streamedBodyBytes = tooLarge ? kPictureBytes : 0;
        fault.streamedWithoutLength = reply == "unannounced";
        backend->setFault(".jpg", fault);
        const QUrl url = backendPicture("article-1.jpg");
        auto requests = [&] { return backend->requestsTo(".jpg").size(); };
        auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 355, 175));
        platform::LogCapture log;
        const bool measured = halverntest::resetPeakResident();
        const qint64 before = halverntest::peakResidentBytes();

        const Outcome first = loadInto(*view, url);
        const qint64 growth = halverntest::peakResidentBytes() - before;
        QCOMPARE(first.calls, 1);
        QVERIFY(!first.image);
        QVERIFY(first.error);
        QVERIFY(!view->image());
        QCOMPARE(requests(), 1);
        QCOMPARE(ImageLoader::shared().fileCount(), 0);
        if (tooLarge) {
            QCOMPARE(first.error->code, ImageLoader::kTooLargeError);
            const QString why = QString::number(platform::http::PictureDownload::kMaxBytes);
            QVERIFY2(log.lines().filter(why).size() == 1, qPrintable(log.lines().join('\n')));
            // Reading stopped at the limit: memory grew by a fraction of the body.
            if (measured && !halverntest::underAddressSanitizer())
                QVERIFY2(growth < 32 * kMiB, qPrintable(QString("peak grew by %1 MB").arg(growth >> 20)));
        }

        // Asked for again, as a carousel's next turn or a row scrolled back into sight asks.
        const Outcome second = loadInto(*view, url);
        QCOMPARE(second.calls, 1);
        QVERIFY(!second.image);
        QVERIFY(second.error);
        QCOMPARE(second.error->code, first.error->code);
        QCOMPARE(requests(), tooLarge ? 1 : 2);

        // The list that shows it refreshed: it is fetched once more.
        ImageLoader::shared().forgetTooLarge({url});
        QVERIFY(loadInto(*view, url).error);
        QCOMPARE(requests(), tooLarge ? 2 : 3);
    }

    // Every picture of the home feed or the service list is far past the limit. Each is fetched
    // once, however often the carousel turns or rows come back into sight, and memory grows by
    // tens of megabytes at most; a pull to refresh fetches the list's pictures once more.
    void oversizedPicturesWaitForTheirListsRefresh_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("realTime");
        QTest::newRow("home feed, length announced") << 0 << true << false;
        QTest::newRow("home feed, no length") << 0 << false << false;
        QTest::newRow("home feed, real time") << 0 << false << true;
        QTest::newRow("service list") << 1 << true << false;
    }

    void oversizedPicturesWaitForTheirListsRefresh()
    {
        QFETCH(int, tab);
        QFETCH(bool, announced);
        QFETCH(bool, realTime);
        if (realTime) {
            m_sandbox.reset();
            m_sandbox = std::make_unique<halverntest::AppSandbox>(false);
        }
        constexpr qint64 kPictureBytes = 100 * kMiB;
        halverntest::BackendFixture backend;
        backend::Fault fault;
        fault.streamedBodyBytes = kPictureBytes;
        fault.streamedWithoutLength = !announced;
        backend->setFault(".jpg", fault);
        auto fetched = [&] {
            QStringList paths;
            for (const backend::RecordedRequest& request : backend->requestsTo(".jpg"))
                paths << request.path;
            return paths;
        };
        auto once = [](QStringList paths) { return paths.removeDuplicates() == 0; };
        const bool measured = halverntest::resetPeakResident();
        const qint64 before = halverntest::peakResidentBytes();

        std::shared_ptr<ui::Window> window;
        auto shell = halverntest::showShell(window);
        if (tab == 1) {
            QVERIFY(ui::TouchDriver::tap(*shell->buttonArray()[1]));
            platform::Clock::advance(1);
        }
        auto screen = std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers()[size_t(tab)])
                          ->topViewController();
        auto feed = std::dynamic_pointer_cast<MyMainViewController>(screen);
        auto services = std::dynamic_pointer_cast<MyServiceViewController>(screen);
        ui::TableView& table = feed ? *feed->MyHomeTableView() : *services->ServiceTableView();
        auto listed = [&] { return feed ? feed->ConModelArray().size() : services->SerViceModelArray().size(); };
        const size_t pageSize = feed ? 10 : 5;
        QTRY_COMPARE(listed(), pageSize);
        QTRY_COMPARE_WITH_TIMEOUT(ImageLoader::shared().pendingLoadCount(), 0, 20000);

        // The carousel turns through all its advertisements; rows leave the screen and return.
        if (feed) {
            auto carousel = std::dynamic_pointer_cast<SDAdScrollView>(table.headerViewForSection(0));
            QVERIFY(carousel);
            for (long turn = 1; turn <= 5; ++turn) {
                if (!realTime) {
                    platform::Clock::advance(2);
                    QVERIFY(ui::ScrollDriver::settle(*carousel->scrollView()));
                }
                QTRY_COMPARE_WITH_TIMEOUT(carousel->currentPage(), turn % 4, 5000);
            }
            QVERIFY(!carousel->currentImageView()->image());
        }
        if (!realTime) {
            ui::ScrollDriver::drag(table, {0, -400}, 0.3, 10, false);
            QVERIFY(ui::ScrollDriver::settle(table));
            ui::ScrollDriver::drag(table, {0, 400}, 0.3, 10, false);
            QVERIFY(ui::ScrollDriver::settle(table));
        }
        QTRY_COMPARE_WITH_TIMEOUT(ImageLoader::shared().pendingLoadCount(), 0, 20000);
        const QStringList first = fetched();
        QVERIFY2(once(first), qPrintable(first.join(' ')));
        if (feed)
            QCOMPARE(first.filter("advert-").size(), 4);
        QVERIFY(first.size() > (feed ? 4 : 1));
        const qint64 growth = halverntest::peakResidentBytes() - before;
        qInfo("peak growth with %d pictures of %lld MB: %lld MB", int(first.size()), kPictureBytes >> 20, growth >> 20);
        if (measured && !halverntest::underAddressSanitizer())
            QVERIFY2(growth < 80 * kMiB, qPrintable(QString("peak grew by %1 MB").arg(growth >> 20)));
        const std::shared_ptr<ui::ImageView> rowPicture =
            feed ? std::dynamic_pointer_cast<FavorTableViewCell>(table.cellForRowAtIndexPath({0, 0}))->imgView()
                 : std::dynamic_pointer_cast<ServiceTableViewCell>(table.cellForRowAtIndexPath({0, 0}))->SBG_Imageview();
        QVERIFY(!rowPicture->image());
        if (realTime)
            return;

        // A pull to refresh: the new list's pictures are fetched again, once each.
        ui::ScrollDriver::dragAndHold(table, {0, 200}, 0.5, 10);
        ui::ScrollDriver::lift(table);
        QTRY_COMPARE(listed(), pageSize);
        QVERIFY(ui::ScrollDriver::settle(table));
        QTRY_COMPARE_WITH_TIMEOUT(ImageLoader::shared().pendingLoadCount(), 0, 20000);
        const QStringList again = fetched().mid(first.size());
        QVERIFY2(once(again), qPrintable(again.join(' ')));
        const QString firstRow = QUrl(feed ? feed->ConModelArray()[0]->BGImageUrl()
                                           : services->SerViceModelArray()[0]->pictureUrl()).path();
        QVERIFY2(again.contains(firstRow), qPrintable(again.join(' ')));
        for (const QString& path : again)
            QVERIFY2(first.contains(path), qPrintable(path));
    }

    // One picture shown at two sizes: each is drawn scaled to its own size, whether two views
    // asked at once or one after the other, or one view was resized.
    void pictureDrawnAtTwoSizesDrawsEachAtItsOwnSize_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("two views at once") << "together";
        QTest::newRow("second view from memory") << "later";
        QTest::newRow("one view resized") << "resized";
    }

    void pictureDrawnAtTwoSizesDrawsEachAtItsOwnSize()
    {
        QFETCH(QString, how);
        halverntest::BackendFixture backend;
        backend::Fault fault;
        fault.body = pngBytes(stripes());
        backend->setFault(".jpg", fault);
        ImageLoader::shared().clearMemory();
        auto window = ui::Window::create();
        window->setBackgroundColor(ui::Color::white());
        window->makeKeyAndVisible();
        const QUrl url = backendPicture("article-1.jpg");
        auto small = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 100, 60));
        auto large = std::make_shared<ui::ImageView>(ui::Rect(10, 100, 230, 150));
        window->addSubview(small);

        auto drawnAtItsSize = [&](const ui::ImageView& view) {
            const QImage shot = window->renderToImage().convertToFormat(QImage::Format_RGB32);
            const ui::Rect f = view.frame();
            const QImage drawn = shot.copy(QRect(int(f.x()), int(f.y()), int(f.width()), int(f.height())));
            const QImage expected = stripes().scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return drawn == expected.convertToFormat(QImage::Format_RGB32);
        };

        if (how == "resized") {
            QVERIFY(loadInto(*small, url).image);
            QVERIFY(drawnAtItsSize(*small));
            small->setFrame(large->frame());
            QVERIFY(drawnAtItsSize(*small));
            return;
        }
        window->addSubview(large);
        if (how == "together") {
            ImageLoader::shared().setImage(*small, url);
            QVERIFY(loadInto(*large, url).image);
            QTRY_VERIFY(small->image());
        } else {
            QVERIFY(loadInto(*small, url).image);
            QVERIFY(loadInto(*large, url).image);
        }
        QCOMPARE(small->image(), large->image());
        QVERIFY(drawnAtItsSize(*small));
        QVERIFY(drawnAtItsSize(*large));
    }

    // The memory cache's cost is what its pictures hold, their scaled copies included, whether
    // a picture was downloaded or read back from the disk.
    void memoryCostCountsScaledCopies_data()
    {
        QTest::addColumn<bool>("fromDisk");
        QTest::newRow("downloaded") << false;
        QTest::newRow("from the disk") << true;
    }

    void memoryCostCountsScaledCopies()
    {
        QFETCH(bool, fromDisk);
        halverntest::BackendFixture backend;
        backend::Fault fault;
        fault.body = pngBytes(stripes());
        backend->setFault(".jpg", fault);
        ImageLoader& loader = ImageLoader::shared();
        const QUrl url = backendPicture("article-1.jpg");
        if (fromDisk) {
            bool loaded = false;
            loader.loadImage(url, [&](ui::ImagePtr image, const auto&, const QUrl&) { loaded = bool(image); });
            QTRY_VERIFY(loaded);
            QCOMPARE(loader.fileCount(), 1);
        }
        loader.clearMemory();
        QCOMPARE(loader.cache().memoryCost(), 0);

        auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 100, 60));
        const ui::ImagePtr image = loadInto(*view, url).image;
        QVERIFY(image);
        QCOMPARE(backend->requestsTo(".jpg").size(), 1);
        const QImage copy = image->scaledCopy(QSize(100, 60));
        QVERIFY(!copy.isNull());
        // Counted in whole kilobytes.
        QCOMPARE(loader.cache().memoryCost(), (image->qimage().sizeInBytes() + copy.sizeInBytes()) / 1024 * 1024);
    }

    // The child process of the two tests above: starts the loader, asks for the pictures that
    // the disk holds and quits at once.
    void childStartsLoadsAndQuits()
    {
        if (!qEnvironmentVariableIsSet("TST_IMAGE_CACHE_CHILD"))
            QSKIP("runs only as the child of the start-up and quit tests");
        AppHome::setPath(qEnvironmentVariable("HALVERN_HOME"));
        ImageLoader& loader = ImageLoader::shared();
        connect(&loader, &QObject::destroyed, QCoreApplication::instance(), [] {
            std::fputs("CHILD loader destroyed\n", stdout);
            std::fflush(stdout);
        });
        std::fputs("CHILD started\n", stdout);
        std::fflush(stdout);
        for (int n = 0; n < 60; ++n)
            loader.loadImage(QUrl(imageUrl(n)), {});
    }

private:
    QByteArray runChild()
    {
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HALVERN_HOME", m_sandbox->home());
        env.insert("TST_IMAGE_CACHE_CHILD", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"childStartsLoadsAndQuits"});
        if (!child.waitForFinished(30000))
            return "child did not finish";
        const QByteArray output = child.readAll();
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return "child failed: " + output;
        return output;
    }

    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
};

QTEST_MAIN(tst_ImageCache)
#include "tst_image_cache.moc"
