#include "platform/ui/ImagePickerController.h"

#include "platform/foundation/Log.h"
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
    if (m_sourceType == SourceType::Camera && !isSourceTypeAvailable(SourceType::Camera)) {
        qCInfo(lcUi) << "no camera on this device";
        cancel();
        return;
    }
    if (sourceRunner())
        sourceRunner()(*this);
    else
        openFileDialog();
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
            self->finishPicking({std::make_shared<Image>(image), nullptr});
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->cancel();
    });
    dialog->open();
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
