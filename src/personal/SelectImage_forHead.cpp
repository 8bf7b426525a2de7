#include "personal/SelectImage_forHead.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Window.h"

namespace {

const QString kTakePhoto = QStringLiteral("拍照");
const QString kFromAlbum = QStringLiteral("从相册选择");
const QString kCancel = QStringLiteral("取消");

std::shared_ptr<SelectImage_forHead>& sharedInstance()
{
    static std::shared_ptr<SelectImage_forHead> instance;
    return instance;
}

} // namespace

void SelectImage_forHead::showImagePickerFromViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                                            bool allowsEditing, FinishAction finishAction)
{
    if (!sharedInstance())
        sharedInstance() = std::make_shared<SelectImage_forHead>();
    sharedInstance()->showFromViewController(viewController, allowsEditing, std::move(finishAction));
}

std::shared_ptr<SelectImage_forHead> SelectImage_forHead::shared() { return sharedInstance(); }

void SelectImage_forHead::showFromViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                                 bool allowsEditing, FinishAction finishAction)
{
    m_ViewController = viewController;
    m_SuccessFinishAction = std::move(finishAction);
    m_allowsEditing = allowsEditing;

    auto sheet = ui::AlertController::create(QString(), QString(), ui::AlertController::Style::ActionSheet);
    std::weak_ptr<SelectImage_forHead> weakSelf = shared_from_this();
    const auto answer = [weakSelf](ui::AlertAction& action) {
        if (auto self = weakSelf.lock())
            self->clickedButtonWithTitle(action.title());
    };
    sheet->addAction(ui::AlertAction::create(kCancel, ui::AlertAction::Style::Cancel, answer));
    if (ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::SourceType::Camera))
        sheet->addAction(ui::AlertAction::create(kTakePhoto, ui::AlertAction::Style::Default, answer));
    sheet->addAction(ui::AlertAction::create(kFromAlbum, ui::AlertAction::Style::Default, answer));

    // Shown over whatever the key window shows.
    std::shared_ptr<ui::ViewController> presenter;
    if (auto window = ui::Window::keyWindow())
        presenter = window->rootViewController();
    if (!presenter)
        presenter = viewController;
    if (presenter)
        presenter->presentViewController(sheet, true);
    else
        end();
}

void SelectImage_forHead::clickedButtonWithTitle(const QString& title)
{
    if (title == kTakePhoto)
        presentPicker(true);
    else if (title == kFromAlbum)
        presentPicker(false);
    else
        end();
}

void SelectImage_forHead::presentPicker(bool camera)
{
    auto picker = ui::makeViewController<ui::ImagePickerController>();
    picker->setDelegate(shared_from_this());
    if (camera) {
        picker->setSourceType(ui::ImagePickerController::SourceType::Camera);
        picker->setAllowsEditing(m_allowsEditing);
    } else {
        picker->setAllowsEditing(true);
    }
    auto presenter = ViewController();
    if (!presenter) {
        end();
        return;
    }
    presenter->presentViewController(picker, true);
}

void SelectImage_forHead::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::ImagePickerInfo& info)
{
    const ui::ImagePtr image = info.editedImage ? info.editedImage : info.originalImage;
    // The instance may go with end(): keep it for the rest of this call.
    auto keep = shared_from_this();
    if (m_SuccessFinishAction)
        m_SuccessFinishAction(image);
    picker.dismissViewControllerAnimated(true, [] {});
    end();
}

void SelectImage_forHead::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    auto keep = shared_from_this();
    if (m_SuccessFinishAction)
        m_SuccessFinishAction(nullptr);
    picker.dismissViewControllerAnimated(true, [] {});
    end();
}

void SelectImage_forHead::end()
{
    if (sharedInstance().get() == this)
        sharedInstance().reset();
}
