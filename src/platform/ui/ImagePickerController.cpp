#include "platform/ui/ImagePickerController.h"

#include "platform/foundation/Log.h"
#include "platform/services/CameraFeed.h"
#include "platform/ui/CameraCaptureView.h"
#include "platform/ui/ImageEditorView.h"
#include "platform/ui/View.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPointer>

namespace ui {

namespace {
ImagePickerController::SourceRunner& sourceRunner()
{
    static ImagePickerController::SourceRunner runner;
    return runner;
}
} // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType type)
{
    return type == SourceType::PhotoLibrary || platform::services::CameraFeed::isAvailable();
}

void ImagePickerController::setSourceRunner(SourceRunner runner) { sourceRunner() = std::move(runner); }

void ImagePickerController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
}

void ImagePickerController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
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
    if (!feed) {
        qCInfo(lcUi) << "no camera on this device";
        cancel();
        return;
    }
    m_cameraView = CameraCaptureView::create(view()->bounds(), std::move(feed));
    m_cameraView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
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
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("从相册选择"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    std::weak_ptr<ImagePickerController> weakSelf = sharedAs<ImagePickerController>();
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
    dialog->open();
}

void ImagePickerController::didPickImage(const ImagePtr& image)
{
    if (m_answered)
        return;
    if (!image) {
        cancel();
        return;
    }
    if (!m_allowsEditing) {
        finishPicking({image, nullptr});
        return;
    }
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
        if (self->m_cameraView)
            self->m_cameraView->startPreview();
        else
            self->runSource();
    });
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
