/*
 * Runs one picking session. When the picker first appears, it opens the camera screen or the
 * library source (a replaceable runner, otherwise a file dialog), takes a picture through
 * didPickImage, routes it through an editor if editing is allowed, and reports to the delegate.
 * m_answered makes finishPicking and cancel tell the delegate at most once, and didPickImage
 * ignores pictures after that. Callbacks from the camera view, the dialog and the editor hold the
 * picker weakly, so a picker that has been released is not called. Leaving the editor restarts the
 * camera preview if a camera view exists, and otherwise runs the library source again.
 */
#include "platform/ui/ImagePickerController.h"

#include "platform/foundation/Log.h"
#include "platform/services/CameraFeed.h"
#include "platform/ui/CameraCaptureView.h"
#include "platform/ui/ImageEditorView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>

namespace ui {

namespace {
// One runner shared by all pickers, held in a function-local static; it is empty by default, so
// runSource falls back to the file dialog.
ImagePickerController::SourceRunner& sourceRunner()
{
    static ImagePickerController::SourceRunner runner;
    return runner;
}

// Where the library dialog opens: the user's pictures folder, or home when there is none.
QString libraryFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}
} // namespace

// Goes through setSourceType so that the presentation style matches the default source.
ImagePickerController::ImagePickerController() { setSourceType(SourceType::PhotoLibrary); }

void ImagePickerController::setSourceType(SourceType type)
{
    m_sourceType = type;
    setModalPresentationStyle(type == SourceType::Camera ? ModalPresentationStyle::FullScreen
                                                         : ModalPresentationStyle::OverFullScreen);
}

bool ImagePickerController::isSourceTypeAvailable(SourceType type)
{
    // The library needs no device, so only the camera is checked.
    return type == SourceType::PhotoLibrary || platform::services::CameraFeed::isAvailable();
}

void ImagePickerController::setSourceRunner(SourceRunner runner) { sourceRunner() = std::move(runner); }

void ImagePickerController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // See-through over the app while the library's dialog is open; the editor covers it.
    view()->setBackgroundColor(m_sourceType == SourceType::Camera ? Color::white() : Color::clear());
}

void ImagePickerController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Only the first appearance opens the source; later appearances leave the session as it is.
    if (m_started)
        return;
    m_started = true;
    if (m_sourceType == SourceType::Camera)
        openCamera();
    else
        runSource();
}

void ImagePickerController::runSource()
{
    if (sourceRunner())
        sourceRunner()(*this);
    else
        openFileDialog();
}

void ImagePickerController::openCamera()
{
    auto feed = platform::services::CameraFeed::open();
    // Without a camera the session ends as a cancel, so the delegate still gets an answer.
    if (!feed) {
        qCInfo(lcUi) << "no camera on this device";
        cancel();
        return;
    }
    m_cameraView = CameraCaptureView::create(view()->bounds(), std::move(feed));
    m_cameraView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // The callbacks hold the picker weakly and do nothing once it is gone, so the camera view does
    // not keep it alive.
    std::weak_ptr<ImagePickerController> weakSelf = sharedAs<ImagePickerController>();
    m_cameraView->setCancelAction([weakSelf] {
        if (auto self = weakSelf.lock())
            self->cancel();
    });
    m_cameraView->setUseAction([weakSelf](ImagePtr photo) {
        if (auto self = weakSelf.lock())
            self->didPickImage(photo);
    });
    view()->addSubview(m_cameraView);
    m_cameraView->startPreview();
}

void ImagePickerController::openFileDialog()
{
    // A child of the app's window: it stays over the window, which keeps drawing behind it.
    Window* window = view()->window();
    auto* dialog = new QFileDialog(window ? window->hostWidget() : nullptr, QStringLiteral("从相册选择"), libraryFolder());
    // The dialog frees itself when it closes; the connections use the dialog as their context, so
    // they go with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    std::weak_ptr<ImagePickerController> weakSelf = sharedAs<ImagePickerController>();
    // A chosen file is decoded here; a file that yields no picture ends the session as a cancel.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [weakSelf](const QString& file) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        const QImage image = QImageReader(file).read();
        if (image.isNull())
            self->cancel();
        else
            self->didPickImage(std::make_shared<Image>(image));
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->cancel();
    });
    // open() shows the dialog and returns at once; the result arrives through the connections
    // above.
    dialog->open();
}

void ImagePickerController::didPickImage(const ImagePtr& image)
{
    // After an answer, any further picture is ignored.
    if (m_answered)
        return;
    // A null picture counts as a cancel.
    if (!image) {
        cancel();
        return;
    }
    if (!m_allowsEditing) {
        // Without editing, the answer carries no edited image.
        finishPicking({image, nullptr});
        return;
    }
    // Any open editor is removed first, so a second picture replaces it instead of stacking on
    // top.
    closeEditor();
    m_editorView = ImageEditorView::create(view()->bounds(), image);
    m_editorView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    std::weak_ptr<ImagePickerController> weakSelf = sharedAs<ImagePickerController>();
    m_editorView->setCancelAction([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Back to where the picture came from: the live camera, or the library again.
        self->closeEditor();
        // The camera view stays while the picture is edited, so its presence shows which source
        // gave the picture.
        if (self->m_cameraView)
            self->m_cameraView->startPreview();
        else
            self->runSource();
    });
    // The choose callback captures the original, so the answer carries both the original and the
    // crop.
    m_editorView->setChooseAction([weakSelf, image](ImagePtr edited) {
        if (auto self = weakSelf.lock())
            self->finishPicking({image, edited});
    });
    view()->addSubview(m_editorView);
}

void ImagePickerController::closeEditor()
{
    if (!m_editorView)
        return;
    m_editorView->removeFromSuperview();
    m_editorView.reset();
}

void ImagePickerController::finishPicking(const ImagePickerInfo& info)
{
    if (m_answered)
        return;
    // The flag is set before the delegate is called, so a cancel or pick made from inside that
    // call is ignored.
    m_answered = true;
    if (auto target = delegate())
        target->didFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel()
{
    if (m_answered)
        return;
    m_answered = true;
    if (auto target = delegate())
        target->imagePickerControllerDidCancel(*this);
}

} // namespace ui
