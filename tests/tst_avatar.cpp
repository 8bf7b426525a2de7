/*
 * Tests the avatar flow from picking a picture to the upload. One part drives
 * ImagePickerController on its own with a RecordingDelegate, a FakeCamera through the camera-feed
 * factory, and a substituted source runner. Those tests check the crop editor's square, gestures
 * and clamping, and the camera screen's shutter, retake and use buttons. Another part goes through
 * the personal page as a user would: the avatar tap shows SelectImage_forHead's sheet, then a
 * QFileDialog, then the editor, then a post to the in-process back end, whose recorded request
 * body is checked. Further cases cover refused sheets and pickers and how the page answers
 * different upload replies. Shutdown cases run a test function again in a child process and check
 * that it ends cleanly.
 */
#include "ScreenDriving.h"
#include "TestSupport.h"

#include "Server.h"
#include "Store.h"
#include "app/MainTabbarController.h"
#include "model/UserInfoManager.h"
#include "personal/PersonalViewController.h"
#include "personal/SelectImage_forHead.h"
#include "personal/SettingViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/services/CameraFeed.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/CameraCaptureView.h"
#include "platform/ui/ImageCropView.h"
#include "platform/ui/ImageEditorView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "util/compressImage.h"

#include <QApplication>
#include <QCameraDevice>
#include <QFileInfo>
#include <QFileDialog>
#include <QMediaDevices>
#include <QNativeGestureEvent>
#include <QProcess>
#include <QWheelEvent>
#include <QtTest>

#include <optional>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using platform::Clock;
using ui::ImagePickerController;
using ui::TouchDriver;

namespace {

// Both paths get the session token appended before they are looked up in the back end's request
// record.
const QString kInfoPath = QStringLiteral("/services/user/info/1.0/");
const QString kAvatarPath = QStringLiteral("/appservice/user/v1/update/");

// 800 x 600 with every pixel telling where it lies, so that a crop shows which part it took.
QImage landscapePhoto()
{
    // Red is x mod 256 and green is y mod 256; blue holds x / 256 in its high four bits and y /
    // 256 in its low four. Every pixel of 800 x 600 is therefore distinct. For example (300, 520)
    // gives red 44, green 8 and blue (1 << 4) | 2 = 18, so comparing against photo.copy(crop)
    // catches any offset or scale.
    QImage photo(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8)));
    }
    return photo;
}

class RecordingDelegate : public ui::ImagePickerControllerDelegate {
public:
    // Keeps the last hand-over, so a test can tell "nothing picked yet" (empty) from a pick.
    // Cancels are counted separately.
    void didFinishPickingMediaWithInfo(ImagePickerController&, const ui::ImagePickerInfo& picked) override
    {
        info = picked;
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancels; }

    std::optional<ui::ImagePickerInfo> info;
    int cancels = 0;
};

// A camera that shows what the test feeds it.
class FakeCamera : public platform::services::CameraFeed {
public:
    // start and stop only flip a flag the tests read. Frames arrive only through feed, which
    // passes them to the base class as a live source would.
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void feed(const QImage& frame) { deliverFrame(frame); }

private:
    bool m_active = false;
};

// Sets an environment variable for the life of the object.
class EnvironmentOverride {
public:
    // Records whether the variable was set, and its old value, before overwriting it. The
    // destructor restores that value, or unsets the variable. Only the name pointer is kept, so it
    // must outlive the object; the string literals used here do.
    EnvironmentOverride(const char* name, const QByteArray& value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace

class tst_Avatar : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        halverntest::resetPlatform();
        platform::services::LocationManager::resetStandIn();
        platform::services::LocationManager::setSimulatedLocation(std::nullopt);  // a source with no fix yet
        platform::services::Geocoder::resetStandIn();
        m_photo = landscapePhoto();
    }

    void cleanup()
    {
        // The source and camera hooks are cleared first, so the next test gets the default source
        // and no fake camera. Screens are released before waiting. Running connections and image
        // loads are drained before the back end they talk to is destroyed.
        ImagePickerController::setSourceRunner({});
        platform::services::CameraFeed::setFactory({});
        m_camera.reset();
        m_delegate.reset();
        m_picker.reset();
        m_page.reset();
        m_shell.reset();
        m_window.reset();
        waitForReplies();
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    // The editor shows the picture under a full-width square; a drag moves it, the wheel and a
    // pinch zoom it, always keeping the square covered; "选取" hands over the original and the
    // square under the frame, in the picture's own pixels.
    void cropsWhatTheSquareFrames_data()
    {
        // At the least zoom the 800 x 600 picture covers the 375-point square at 375 / 600 =
        // 0.625, drawn 500 x 375 at x -62.5, so the square frames x 100 to 700 (QRect 100, 0, 600,
        // 600). A 40-point drag right moves the image to -22.5, giving 22.5 / 0.625 = 36. At most
        // the image can go to -125 (right edge at 375), so a far-left drag stops at 200. There is
        // no vertical room to move. A pinch at the square's top-left corner keeps (100, 0) fixed
        // while the square halves to 300.
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QRect>("crop"); // in the 800 x 600 picture
        QTest::newRow("as framed") << "none" << 0.0 << QRect(100, 0, 600, 600);
        QTest::newRow("dragged right") << "drag x" << 40.0 << QRect(36, 0, 600, 600);
        QTest::newRow("dragged far left stops at the edge") << "drag x" << -300.0 << QRect(200, 0, 600, 600);
        QTest::newRow("dragged down: no room") << "drag y" << 80.0 << QRect(100, 0, 600, 600);
        QTest::newRow("wheel one notch in") << "wheel" << 1.0 << QRect(127, 27, 545, 545);
        QTest::newRow("wheel out stops at the least zoom") << "wheel" << -3.0 << QRect(100, 0, 600, 600);
        QTest::newRow("wheel far in stops at the most") << "wheel" << 30.0 << QRect(325, 225, 150, 150);
        QTest::newRow("pinch open at the square's corner") << "pinch" << 1.0 << QRect(100, 0, 300, 300);
        QTest::newRow("pinch closed stops at the least zoom") << "pinch" << -0.5 << QRect(100, 0, 600, 600);
    }

    void cropsWhatTheSquareFrames()
    {
        QFETCH(QString, gesture);
        QFETCH(double, amount);
        QFETCH(QRect, crop);
        int sourceRuns = 0;
        // Stands in for the photo library: it counts its runs and hands the photo back at once.
        ImagePickerController::setSourceRunner([this, &sourceRuns](ImagePickerController& picker) {
            ++sourceRuns;
            picker.didPickImage(std::make_shared<ui::Image>(m_photo));
        });
        presentPicker(ImagePickerController::SourceType::PhotoLibrary, true);
        QCOMPARE(sourceRuns, 1);
        auto editor = m_picker->editorView();
        QVERIFY(editor);
        ui::ImageCropView& cropView = *editor->cropView();
        // The square sits at y (667 - 375) / 2 = 146, and the picture is centred across it before
        // any gesture.
        QCOMPARE(cropView.cropRect(), ui::Rect(0, 146, 375, 375));
        QCOMPARE(cropView.imageFrame(), ui::Rect(-62.5, 146, 500, 375));

        ui::Window& window = *m_window;
        if (gesture == "drag x")
            TouchDriver::drag(window, {187, 300}, {187 + amount, 300});
        else if (gesture == "drag y")
            TouchDriver::drag(window, {187, 300}, {187, 300 + amount});
        else if (gesture == "wheel")
            wheel({187, 300}, int(amount));
        else if (gesture == "pinch")
            pinch({0, 146}, amount);
        // The gesture alone must hand nothing to the delegate; only "选取" does.
        QVERIFY(!m_delegate->info);

        QVERIFY(TouchDriver::tap(*editor->chooseButton()));
        QVERIFY(m_delegate->info);
        QCOMPARE(m_delegate->info->originalImage->qimage(), m_photo);
        QVERIFY(m_delegate->info->editedImage);
        QCOMPARE(m_delegate->info->editedImage->qimage(), m_photo.copy(crop));
        // Choosing hands over the result without asking the source again.
        QCOMPARE(sourceRuns, 1);
    }

    // "取消" in the editor goes back to the library, whose next picture is edited anew; a picker
    // that may not edit hands the picture over at once.
    void editorCancelGoesBackToTheSource()
    {
        int sourceRuns = 0;
        ImagePickerController::setSourceRunner([this, &sourceRuns](ImagePickerController& picker) {
            ++sourceRuns;
            // The second run returns the photo mirrored, so the crop checked at the end shows it
            // came from the second editor and not the first.
            picker.didPickImage(std::make_shared<ui::Image>(sourceRuns == 1 ? m_photo : m_photo.mirrored(true, false)));
        });
        presentPicker(ImagePickerController::SourceType::PhotoLibrary, true);
        auto first = m_picker->editorView();
        QVERIFY(first);
        QVERIFY(TouchDriver::tap(*first->cancelButton()));
        QCOMPARE(sourceRuns, 2);
        QVERIFY(!first->superview());
        QVERIFY(!m_delegate->info);
        // Cancelling the editor only returns to the source; the delegate's cancel is not called.
        QCOMPARE(m_delegate->cancels, 0);
        auto second = m_picker->editorView();
        QVERIFY(second && second != first);
        QVERIFY(TouchDriver::tap(*second->chooseButton()));
        QCOMPARE(m_delegate->info->editedImage->qimage(), m_photo.mirrored(true, false).copy(100, 0, 600, 600));
    }

    // The sheet offers "拍照" only where a camera exists, and "拍照" opens the camera screen.
    void sheetOffersTheCameraWhereOneExists_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("no camera") << false << QStringList{"从相册选择", "取消"};
        QTest::newRow("a camera") << true << QStringList{"拍照", "从相册选择", "取消"};
    }

    void sheetOffersTheCameraWhereOneExists()
    {
        QFETCH(bool, camera);
        QFETCH(QStringList, titles);
        // Where a real camera exists the camera source is available anyway, so the no-camera row
        // cannot hold and is skipped.
        if (!camera && !QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        if (camera)
            installCamera();
        QCOMPARE(ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera), camera);
        signInDemoUser();
        openPage();
        auto sheet = tapAvatar();
        QVERIFY(sheet);
        QStringList shown;
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            shown << sheet->buttonTitleAtIndex(i);
        QCOMPARE(shown, titles);
        if (!camera) {
            QVERIFY(tapSheetButton(*sheet, "取消"));
            Clock::advance(1);
            // Once the sheet has gone, the shared chooser is released.
            QVERIFY(!SelectImage_forHead::shared());
            return;
        }

        QVERIFY(tapSheetButton(*sheet, "拍照"));
        Clock::advance(1);
        auto picker = std::dynamic_pointer_cast<ImagePickerController>(m_shell->presentedViewController());
        QVERIFY(picker);
        QCOMPARE(picker->sourceType(), ImagePickerController::SourceType::Camera);
        QVERIFY(picker->allowsEditing());
        QVERIFY(picker->cameraView());
        QVERIFY(m_camera.lock() && m_camera.lock()->isActive());
        QVERIFY(TouchDriver::tap(*picker->cameraView()->cancelButton()));
        // The test's own reference to the picker is dropped, so the check that the fake camera is
        // gone measures only what the app still holds.
        picker.reset();
        Clock::advance(1);
        QVERIFY(!m_shell->presentedViewController());
        QVERIFY(!SelectImage_forHead::shared());
        QVERIFY(!m_camera.lock());
    }

    // The camera screen: the preview follows the frames; the shutter keeps one and stops the
    // camera; "重拍" starts it again; "使用照片" goes to the editor when editing is allowed (whose
    // "取消" is the live camera again), or is the answer.
    void takesAPicture_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("with the editor") << true;
        QTest::newRow("without") << false;
    }

    void takesAPicture()
    {
        QFETCH(bool, editing);
        installCamera();
        presentPicker(ImagePickerController::SourceType::Camera, editing);
        auto camera = m_picker->cameraView();
        QVERIFY(camera);
        auto feed = m_camera.lock();
        QVERIFY(feed && feed->isActive());
        // The shutter stays disabled until a frame arrives, so this first tap must not start a
        // review.
        QVERIFY(!camera->shutterButton()->isEnabled());
        TouchDriver::tap(*camera->shutterButton());
        QVERIFY(!camera->isReviewing());

        QImage first(640, 480, QImage::Format_RGB32);
        first.fill(Qt::red);
        feed->feed(first);
        QCOMPARE(camera->previewView()->image()->qimage(), first);
        QVERIFY(TouchDriver::tap(*camera->shutterButton()));
        QVERIFY(camera->isReviewing());
        QVERIFY(!feed->isActive());
        QVERIFY(camera->shutterButton()->isHidden() && camera->cancelButton()->isHidden());
        // After the shutter the camera is stopped and the kept frame is fixed; a frame fed now
        // must not replace it.
        feed->feed(m_photo); // a late frame does not replace the picture taken
        QCOMPARE(camera->previewView()->image()->qimage(), first);

        QVERIFY(TouchDriver::tap(*camera->retakeButton()));
        QVERIFY(!camera->isReviewing());
        QVERIFY(feed->isActive());
        QVERIFY(!camera->shutterButton()->isEnabled());
        feed->feed(m_photo);
        QVERIFY(TouchDriver::tap(*camera->shutterButton()));
        QVERIFY(TouchDriver::tap(*camera->useButton()));

        // Without editing, "使用照片" is the answer itself: the original is handed over and there is
        // no edited image.
        if (!editing) {
            QVERIFY(!m_picker->editorView());
            QVERIFY(m_delegate->info);
            QCOMPARE(m_delegate->info->originalImage->qimage(), m_photo);
            QVERIFY(!m_delegate->info->editedImage);
            return;
        }
        auto editor = m_picker->editorView();
        QVERIFY(editor);
        QVERIFY(!m_delegate->info);
        // The editor's "取消" returns to the live camera, which starts again, instead of handing
        // anything over.
        QVERIFY(TouchDriver::tap(*editor->cancelButton()));
        QVERIFY(!m_picker->editorView());
        QVERIFY(!camera->isReviewing());
        QVERIFY(feed->isActive());
        feed->feed(m_photo);
        QVERIFY(TouchDriver::tap(*camera->shutterButton()));
        QVERIFY(TouchDriver::tap(*camera->useButton()));
        QVERIFY(TouchDriver::tap(*m_picker->editorView()->chooseButton()));
        QVERIFY(m_delegate->info);
        QCOMPARE(m_delegate->info->editedImage->qimage(), m_photo.copy(100, 0, 600, 600));
    }

    // From the avatar to the upload as a user goes: the library's file dialog, the editor, and
    // the square that the user framed is what is posted.
    void uploadsTheFramedSquare()
    {
        // Signs in with a token issued by the store, so the request paths below carry the same
        // token.
        signInDemoUser();
        openPage();
        auto sheet = tapAvatar();
        QVERIFY(sheet);
        QVERIFY(tapSheetButton(*sheet, "从相册选择"));
        Clock::advance(1);
        // A 40-point drag frames picture x 36, as in the "dragged right" row.
        QVERIFY(chooseFileAndFrame(40));

        QTRY_COMPARE((*m_backend)->requestsTo(kAvatarPath + m_token).size(), 1);
        const QByteArray body = (*m_backend)->requestsTo(kAvatarPath + m_token).first().body;
        const auto edited = std::make_shared<ui::Image>(m_photo.copy(36, 0, 600, 600));
        // The expected bytes go through the same compressImage call with a limit of 120 as the
        // upload. The test requires them to appear somewhere in the posted body.
        const QByteArray expected = compressImage().compressImageToMaxFileSize(edited, 120)->pngData();
        QVERIFY(body.contains(expected));
        QImage sent;
        QVERIFY(sent.loadFromData(expected, "PNG"));
        QCOMPARE(sent.size(), QSize(600, 600));
        waitForReplies();
    }

    // The library's dialog is a child of the app's window, which stays on screen behind it, and
    // opens in the user's pictures folder, or at home when there is none.
    void libraryDialogOverTheWindow_data()
    {
        QTest::addColumn<bool>("hasPictures");
        QTest::newRow("pictures folder") << true;
        QTest::newRow("no pictures folder") << false;
    }

    void libraryDialogOverTheWindow()
    {
        QFETCH(bool, hasPictures);
        QTemporaryDir userHome;
        // HOME and XDG_CONFIG_HOME are moved into a temporary folder, so the dialog's start folder
        // depends only on whether "Pictures" exists there.
        const EnvironmentOverride home("HOME", QFile::encodeName(userHome.path()));
        const EnvironmentOverride config("XDG_CONFIG_HOME", QFile::encodeName(userHome.path() + "/.config"));
        if (hasPictures)
            QVERIFY(QDir(userHome.path()).mkdir("Pictures"));
        QFileDialog* dialog = openLibraryFromThePage();
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), m_window->hostWidget());
        // Canonical paths are compared, so a symbolic link in the temporary path cannot make equal
        // folders look different.
        QCOMPARE(QFileInfo(dialog->directory().path()).canonicalFilePath(),
                 QFileInfo(userHome.path() + (hasPictures ? "/Pictures" : "")).canonicalFilePath());
        // The picker lies over the page, which stays on the window behind it.
        QVERIFY(!m_shell->presentedViewController()->isTransitioning());
        QCOMPARE(m_page->view()->window(), m_window.get());
        // The personal page is still drawn, seen through the picker.
        const QImage shown = m_window->renderToImage().convertToFormat(QImage::Format_RGB32);
        int drawn = 0;
        for (int y = 0; y < shown.height(); y += 3)
            for (int x = 0; x < shown.width(); x += 3)
                drawn += shown.pixel(x, y) != qRgb(255, 255, 255);
        QVERIFY2(drawn > 1000, qPrintable(QString::number(drawn)));

        // Rejecting the dialog must dismiss the picker and release the chooser.
        dialog->reject();
        Clock::advance(1);
        QTRY_VERIFY(!m_shell->presentedViewController());
        QVERIFY(!SelectImage_forHead::shared());
    }

    // A sheet that cannot be shown (there is no key window) leaves no chooser behind and never
    // calls the block.
    void refusedSheetLeavesTheChooserEmpty()
    {
        // No window is created in this test, so no key window exists to hold the sheet.
        QVERIFY(!ui::Window::keyWindow());
        int calls = 0;
        SelectImage_forHead::showImagePickerFromViewController(ui::makeViewController<ui::ViewController>(), true,
                                                               [&calls](ui::ImagePtr) { ++calls; });
        QVERIFY(ui::ActionSheet::visibleSheets().empty());
        QVERIFY(!SelectImage_forHead::shared());
        QCOMPARE(calls, 0);
    }

    // A screen presented while the sheet is up comes in below it: the sheet still shows on top
    // and still answers.
    void sheetStaysAboveAScreenPresentedMeanwhile()
    {
        signInDemoUser();
        openPage();
        auto sheet = tapAvatar();
        QVERIFY(sheet);
        auto other = ui::makeViewController<ui::ViewController>();
        m_shell->presentViewController(other, true);
        Clock::advance(1);
        QCOMPARE(m_shell->presentedViewController(), other);
        // Later subviews lie above earlier ones, so the presented screen's view must come before
        // the sheet's view on the window.
        const auto& onWindow = m_window->subviews();
        const auto at = [&onWindow](const ui::View* view) {
            return std::find_if(onWindow.begin(), onWindow.end(), [view](const auto& v) { return v.get() == view; });
        };
        QVERIFY(at(other->view().get()) != onWindow.end());
        QVERIFY(at(sheet->view()) != onWindow.end());
        QVERIFY(at(other->view().get()) < at(sheet->view()));
        QVERIFY(tapSheetButton(*sheet, "取消"));
        Clock::advance(1);
        QVERIFY(ui::ActionSheet::visibleSheets().empty());
        QVERIFY(!SelectImage_forHead::shared());
    }

    // A picker that its screen cannot present (it presents another one already, or has left
    // the window) leaves no chooser behind; the block is not called.
    void refusedPickerLeavesTheChooserEmpty_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("another screen presented") << "present" << "which is already presenting";
        QTest::newRow("shell replaced") << "replace" << "whose view is not in the window hierarchy";
    }

    void refusedPickerLeavesTheChooserEmpty()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        signInDemoUser();
        openPage();
        int calls = 0;
        SelectImage_forHead::showImagePickerFromViewController(m_page, true, [&calls](ui::ImagePtr) { ++calls; });
        QCOMPARE(ui::ActionSheet::visibleSheets().size(), size_t(1));
        auto sheet = ui::ActionSheet::visibleSheets().front();
        // Either the shell is already presenting another screen, or the window's root is replaced
        // so that the page's shell leaves the window. In both cases the picker cannot be
        // presented.
        if (meanwhile == "present")
            m_shell->presentViewController(ui::makeViewController<ui::ViewController>(), true);
        else
            m_window->setRootViewController(MainTabbarController::create());
        Clock::advance(1);
        // The refusal warning is expected, so Qt Test does not count it as an unexpected message.
        // Its ending names which of the two refusals happened.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Warning: Attempt to present <ImagePickerController: 0x[0-9a-f]+> on .*"
                                                              + refusal));
        QVERIFY(tapSheetButton(*sheet, "从相册选择"));
        Clock::advance(1);
        QVERIFY(!SelectImage_forHead::shared());
        QCOMPARE(calls, 0);
        waitForReplies();
    }

    // However the user signed in, also on a fresh tab shell presented over the first one, the
    // avatar's sheet shows in the window, and the picture chosen there is uploaded.
    void avatarAfterEachSignIn_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("from a feed heart") << "favourite";
        QTest::newRow("registration") << "registration";
        QTest::newRow("password reset") << "reset";
    }

    void avatarAfterEachSignIn()
    {
        QFETCH(QString, way);
        m_shell = halverntest::showShell(m_window);
        auto fresh = halverntest::signInToFreshShell(way, *m_shell, m_backend->server());
        QVERIFY(fresh);
        m_token = UserInfoManager::sharedManager().userToken();
        QVERIFY(!m_token.isEmpty());
        waitForReplies();
        // The third tab button opens the personal stack on the fresh shell.
        QVERIFY(TouchDriver::tap(*fresh->buttonArray()[2]));
        Clock::advance(1);
        QCOMPARE(fresh->selectedIndex(), 2);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(fresh->viewControllers()[2]);
        m_page = std::dynamic_pointer_cast<PersonalViewController>(stack->topViewController());
        QVERIFY(m_page);
        waitForReplies();
        m_page->mineTableView()->layoutIfNeeded();

        auto sheet = tapAvatar();
        QVERIFY(sheet);
        QVERIFY(tapSheetButton(*sheet, "从相册选择"));
        Clock::advance(1);
        QVERIFY(std::dynamic_pointer_cast<ImagePickerController>(fresh->presentedViewController()));
        // An undragged frame, so the upload carries the default square, QRect 100, 0, 600, 600.
        QVERIFY(chooseFileAndFrame(0));
        QTRY_COMPARE((*m_backend)->requestsTo(kAvatarPath + m_token).size(), 1);
        const auto edited = std::make_shared<ui::Image>(m_photo.copy(100, 0, 600, 600));
        QVERIFY((*m_backend)->requestsTo(kAvatarPath + m_token).first().body.contains(
            compressImage().compressImageToMaxFileSize(edited, 120)->pngData()));
        waitForReplies();
    }

    // A user who opened the avatar's sheet on a fresh shell, then signed out and closed the
    // window: the process ends cleanly, with no screen left to outlive the application.
    void closingAfterSignOutEndsCleanly() { verifyChildEndsCleanly("childSignsOutAndCloses"); }

    void childSignsOutAndCloses()
    {
        // Runs only inside the child that verifyChildEndsCleanly starts. In an ordinary run it is
        // skipped.
        if (!qEnvironmentVariableIsSet("TST_AVATAR_CHILD"))
            QSKIP("run by closingAfterSignOutEndsCleanly in a process of its own");
        m_shell = halverntest::showShell(m_window);
        auto fresh = halverntest::signInToFreshShell("favourite", *m_shell, m_backend->server());
        QVERIFY(fresh);
        waitForReplies();
        QVERIFY(TouchDriver::tap(*fresh->buttonArray()[2]));
        Clock::advance(1);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(fresh->viewControllers()[2]);
        m_page = std::dynamic_pointer_cast<PersonalViewController>(stack->topViewController());
        QVERIFY(m_page);
        waitForReplies();
        m_page->mineTableView()->layoutIfNeeded();
        if (auto sheet = tapAvatar())
            QVERIFY(tapSheetButton(*sheet, "取消"));
        Clock::advance(1);

        // Row {1, 0} of the personal table opens settings. Row {1, 0} of settings raises an alert,
        // whose button 1 signs out, as the isLogin check confirms.
        QVERIFY(tapRow(*m_page->mineTableView(), {1, 0}));
        auto settings = std::dynamic_pointer_cast<SettingViewController>(stack->topViewController());
        QVERIFY(settings);
        settings->settingTB()->layoutIfNeeded();
        QVERIFY(tapRow(*settings->settingTB(), {1, 0}));
        QVERIFY(halverntest::tapAlertButton(halverntest::onlyVisibleAlert(), 1));
        QTRY_VERIFY(!UserInfoManager::sharedManager().isLogin());
        waitForReplies();
        Clock::advance(1);
        settings.reset();
        // The host window is closed with the session gone. Whether the process then ends cleanly
        // is judged by the parent.
        m_window->hostWidget()->close();
    }

    // Closing the window while the source sheet or the crop editor is up, in real time as in
    // the app: the chooser still holds the page, which must go while the application exists.
    void closingWithTheChooserUpEndsCleanly_data() { chooserStages(); }

    void closingWithTheChooserUpEndsCleanly()
    {
        QFETCH(QString, stage);
        verifyChildEndsCleanly("childClosesWithTheChooserUp:" + stage);
    }

    void childClosesWithTheChooserUp_data() { chooserStages(); }

    void childClosesWithTheChooserUp()
    {
        if (!qEnvironmentVariableIsSet("TST_AVATAR_CHILD"))
            QSKIP("run by closingWithTheChooserUpEndsCleanly in a process of its own");
        QFETCH(QString, stage);
        // A real clock here, so closing happens with timers running as in the app.
        Clock::setManual(false);
        ImagePickerController::setSourceRunner([this](ImagePickerController& picker) {
            picker.didPickImage(std::make_shared<ui::Image>(m_photo));
        });
        signInDemoUser();
        openPage();
        auto sheet = tapAvatar();
        QVERIFY(sheet);
        // In the crop-editor stage the test waits until the picker is presented and shows its
        // editor before closing.
        if (stage == "crop editor") {
            QVERIFY(tapSheetButton(*sheet, "从相册选择"));
            std::shared_ptr<ImagePickerController> picker;
            QTRY_VERIFY((picker = std::dynamic_pointer_cast<ImagePickerController>(m_shell->presentedViewController()))
                        && picker->editorView());
        }
        // The chooser must still be alive when the window closes, since that is the case under
        // test.
        QVERIFY(SelectImage_forHead::shared());
        m_window->hostWidget()->close();
    }

    // Only a reply whose status is 1 (a number or a text) touches the session and the page;
    // one that is refused changes nothing even when it carries another user; an accepted one
    // without "data" redraws the page but keeps the session.
    void uploadReplyStatus_data()
    {
        QTest::addColumn<QByteArray>("status"); // JSON text of "status", or empty for none
        QTest::addColumn<bool>("withData");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("refused, another user") << QByteArray("0") << true << false;
        QTest::newRow("refused as text 2") << QByteArray("\"2\"") << true << false;
        QTest::newRow("refused as text") << QByteArray("\"ok\"") << true << false;
        QTest::newRow("no status") << QByteArray() << true << false;
        QTest::newRow("1") << QByteArray("1") << true << true;
        QTest::newRow("text 1") << QByteArray("\"1\"") << true << true;
        QTest::newRow("1 without data") << QByteArray("1") << false << true;
    }

    void uploadReplyStatus()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, withData);
        QFETCH(bool, accepted);
        signInDemoUser();
        PersonalViewController& page = openPage();
        UserInfoManager& session = UserInfoManager::sharedManager();
        const QVariant storedBefore = platform::UserDefaults::standard().objectForKey(UserInfoManager::kUserMessageKey);
        const QString iconBefore = session.userIcon();
        const QString phoneBefore = session.userPhone();
        const auto headerBefore = page.Head_button();
        // The page asks for the record again when the picker goes; that answer must change nothing.
        backend::Fault refusedRecord;
        // The page asks for the user record again when the picker goes. Refusing that request
        // keeps it from changing the session, so only the upload reply can.
        refusedRecord.body = R"({"status":0,"msg":""})";
        (*m_backend)->setFault(kInfoPath + m_token, refusedRecord);

        // For example, status "1" with data builds {"msg":"","status":1,"data":{...}}. An empty
        // status omits the key entirely.
        QByteArray reply = "{\"msg\":\"\"";
        if (!status.isEmpty())
            reply += ",\"status\":" + status;
        if (withData) {
            reply += ",\"data\":{\"userID\":\"1\",\"userToken\":\"" + m_token.toUtf8()
                + "\",\"userPhone\":\"13900139000\",\"userIcon\":\"avatars/other.png\"}";
        }
        reply += "}";
        backend::Fault fault;
        fault.body = reply;
        (*m_backend)->setFault(kAvatarPath + m_token, fault);
        ImagePickerController::setSourceRunner([this](ImagePickerController& picker) {
            // Hands over an original with no edited image, skipping the sheet's file dialog and
            // editor.
            picker.finishPicking({std::make_shared<ui::Image>(m_photo), nullptr});
        });
        auto sheet = tapAvatar();
        QVERIFY(sheet);
        QVERIFY(tapSheetButton(*sheet, "从相册选择"));
        Clock::advance(1);
        QTRY_COMPARE((*m_backend)->requestsTo(kAvatarPath + m_token).size(), 1);
        waitForReplies();
        page.mineTableView()->layoutIfNeeded();

        QVERIFY(session.isLogin());
        // The session changes only when the reply is accepted and carries data. Its icon then
        // becomes the image base URL followed by the reply's path.
        const bool sessionChanges = accepted && withData;
        QCOMPARE(session.userIcon(),
                 sessionChanges ? platform::Config::imageBaseUrl() + "avatars/other.png" : iconBefore);
        QCOMPARE(session.userPhone(), sessionChanges ? QString("13900139000") : phoneBefore);
        if (!sessionChanges)
            QCOMPARE(platform::UserDefaults::standard().objectForKey(UserInfoManager::kUserMessageKey), storedBefore);
        // Only an accepted reply redraws the page and loads the avatar it names.
        QCOMPARE(page.Head_button() != headerBefore, accepted);
        if (sessionChanges)
            QTRY_VERIFY(!(*m_backend)->requestsTo("avatars/other.png").isEmpty());
        else
            QVERIFY((*m_backend)->requestsTo("avatars/other.png").isEmpty());
    }

private:
    static void chooserStages()
    {
        // The same two stages feed both the parent test and the child test, so their data tags
        // match.
        QTest::addColumn<QString>("stage");
        QTest::newRow("sheet") << "sheet";
        QTest::newRow("crop editor") << "crop editor";
    }

    // Runs one test function of this program in a process of its own and checks that the
    // process passed it and ended cleanly, the application's teardown included.
    static void verifyChildEndsCleanly(const QString& testFunction)
    {
        // Inside the child this is skipped, so the child cannot start children of its own.
        if (qEnvironmentVariableIsSet("TST_AVATAR_CHILD"))
            QSKIP("the parent's part");
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TST_AVATAR_CHILD", "1");
        child.setProcessEnvironment(env);
        // The argument names the function, with a data tag after ":" where there is one.
        child.start(QCoreApplication::applicationFilePath(), {testFunction});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, (output + errors).constData());
        // Only the part before ":" is matched. For example "childClosesWithTheChooserUp:sheet"
        // must produce a PASS line for tst_Avatar::childClosesWithTheChooserUp(. Any SKIP means
        // the child test did not really run.
        QVERIFY2(output.contains("PASS   : tst_Avatar::" + testFunction.section(':', 0, 0).toUtf8() + "("),
                 output.constData());
        QVERIFY2(!output.contains("SKIP"), output.constData());
        // This message in the error output would mean a screen outlived the application.
        QVERIFY2(!errors.contains("no QGuiApplication instance"), errors.constData());
    }

    void presentPicker(ImagePickerController::SourceType source, bool editing)
    {
        // A bare root in a new key window presents the picker. One clock second lets each
        // presentation finish before the layout is forced.
        auto root = ui::makeViewController<ui::ViewController>();
        m_window = ui::Window::create();
        m_window->setRootViewController(root);
        m_window->makeKeyAndVisible();
        Clock::advance(1);
        m_delegate = std::make_shared<RecordingDelegate>();
        m_picker = ui::makeViewController<ImagePickerController>();
        m_picker->setSourceType(source);
        m_picker->setAllowsEditing(editing);
        m_picker->setDelegate(m_delegate);
        root->presentViewController(m_picker, true);
        Clock::advance(1);
        m_window->layoutIfNeeded();
    }

    void installCamera()
    {
        // Records a weak reference to each camera it makes, so tests can both drive it and see
        // whether the app still holds it.
        platform::services::CameraFeed::setFactory([this] {
            auto camera = std::make_shared<FakeCamera>();
            m_camera = camera;
            return camera;
        });
    }

    void wheel(const ui::Point& at, int notches)
    {
        QWidget* widget = m_window->hostWidget();
        const QPointF local = at.toQPointF();
        // Each notch is 120 units of vertical angle delta, and a positive count zooms in.
        QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget, &event);
    }

    void pinch(const ui::Point& at, double value)
    {
        QWidget* widget = m_window->hostWidget();
        const QPointF local = at.toQPointF();
        // The value is the native zoom amount; the test rows use 1.0 to zoom in and -0.5 to zoom
        // out.
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, local, local,
                                  widget->mapToGlobal(local), value, QPointF());
        QCoreApplication::sendEvent(widget, &event);
    }

    // Signed in, on the personal page: the avatar, then "从相册选择"; the dialog that opens.
    QFileDialog* openLibraryFromThePage()
    {
        signInDemoUser();
        openPage();
        auto sheet = tapAvatar();
        if (!sheet || !tapSheetButton(*sheet, "从相册选择"))
            return nullptr;
        Clock::advance(1);
        QFileDialog* dialog = nullptr;
        // The dialog may appear a little later, so the test polls for it. Null is returned if none
        // shows in time.
        QTest::qWaitFor([&dialog] { return (dialog = openFileDialog()) != nullptr; });
        return dialog;
    }

    static QFileDialog* openFileDialog()
    {
        // Returns the first visible top-level file dialog.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    void signInDemoUser()
    {
        // A token for user 1 is issued by the back end's store, so requests made with the
        // session's token are accepted and can be looked up by path.
        m_token = (*m_backend)->store().issueToken(1);
        halverntest::signIn({{"userID", "1"}, {"userToken", m_token}, {"userPhone", "13800138000"}});
    }

    PersonalViewController& openPage()
    {
        // Builds a new shell and window on every call and selects the third tab.
        m_shell = MainTabbarController::create();
        m_window = ui::Window::create();
        m_window->setRootViewController(m_shell);
        m_window->makeKeyAndVisible();
        Clock::advance(1);
        m_shell->setSelectedButton(2);
        Clock::advance(1);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[2]);
        m_page = std::dynamic_pointer_cast<PersonalViewController>(stack->topViewController());
        // Waits for the page's user-record request and the replies. A missing request only warns,
        // so the test's own checks report the fault.
        if (!QTest::qWaitFor([this] { return !(*m_backend)->requestsTo(kInfoPath + m_token).isEmpty(); }))
            qWarning("the user record was not asked for");
        waitForReplies();
        m_page->mineTableView()->layoutIfNeeded();
        return *m_page;
    }

    static bool tapRow(ui::TableView& table, const ui::IndexPath& path)
    {
        auto cell = table.cellForRowAtIndexPath(path);
        if (!cell || !TouchDriver::tap(*cell))
            return false;
        Clock::advance(1);
        return true;
    }

    // The source sheet that a tap on the avatar shows in the window.
    std::shared_ptr<ui::ActionSheet> tapAvatar()
    {
        // Returns a sheet only when exactly one is visible and it sits in this test's window.
        if (!TouchDriver::tap(*m_page->Head_button()))
            return nullptr;
        Clock::advance(1);
        const auto sheets = ui::ActionSheet::visibleSheets();
        return sheets.size() == 1 && sheets.front()->view()->window() == m_window.get() ? sheets.front() : nullptr;
    }

    static bool tapSheetButton(const ui::ActionSheet& sheet, const QString& title)
    {
        // Buttons are found by title, not by index, because the camera entry is present only on
        // some machines.
        for (int i = 0; i < sheet.numberOfButtons(); ++i) {
            if (sheet.buttonTitleAtIndex(i) == title)
                return TouchDriver::tap(*sheet.buttonAtIndex(i));
        }
        return false;
    }

    // With the library's picker up: picks the photo in the file dialog, drags it `dragX` points
    // in the editor and chooses; true once the chooser has let go.
    bool chooseFileAndFrame(double dragX)
    {
        const QString file = m_sandbox->home() + "/photo.png";
        // The photo is written once per sandbox and reused by later calls.
        if (!QFileInfo::exists(file) && !m_photo.save(file))
            return false;
        QFileDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&dialog] { return (dialog = openFileDialog()) != nullptr; }))
            return false;
        dialog->selectFile(file);
        // The dialog is accepted through its slot, as if the user had chosen the file.
        QMetaObject::invokeMethod(dialog, "accept");
        // The picker is reached through the chooser's screen. Without a chooser there is none, and
        // false is returned.
        auto picker = SelectImage_forHead::shared() ? std::dynamic_pointer_cast<ImagePickerController>(
                          SelectImage_forHead::shared()->ViewController()->presentedViewController())
                                                    : nullptr;
        if (!picker || !QTest::qWaitFor([&picker] { return picker->editorView() != nullptr; }))
            return false;
        if (dragX != 0)
            TouchDriver::drag(*m_window, {187, 300}, {187 + dragX, 300});
        if (!TouchDriver::tap(*picker->editorView()->chooseButton()))
            return false;
        Clock::advance(1);
        // Success means the chooser has released itself after "选取".
        return !SelectImage_forHead::shared();
    }

    void waitForReplies()
    {
        // Only warns, so cleanup and later checks still run.
        if (!QTest::qWaitFor([] { return platform::http::UrlConnection::runningCount() == 0; }))
            qWarning("replies still running");
    }

    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<PersonalViewController> m_page;
    std::shared_ptr<ImagePickerController> m_picker;
    std::shared_ptr<RecordingDelegate> m_delegate;
    // Weak, so the test can tell when the app has let the camera go.
    std::weak_ptr<FakeCamera> m_camera;
    QImage m_photo;
    // The token issued in signInDemoUser, or read from the session after a fresh-shell sign-in.
    // The request paths are built from it.
    QString m_token;
};

QTEST_MAIN(tst_Avatar)
#include "tst_avatar.moc"
