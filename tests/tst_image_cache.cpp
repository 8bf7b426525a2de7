#include "TestSupport.h"

#include "platform/foundation/AppHome.h"
#include "platform/http/ImageCache.h"
#include "platform/http/ImageLoader.h"
#include "platform/ui/Image.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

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
    void cleanup() { m_sandbox.reset(); }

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
