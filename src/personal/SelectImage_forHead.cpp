/*
 * Runs one picture pick at a time through a process-wide instance. The static entry point creates
 * or reuses that instance, stores the presenting screen, the editing flag and the block, and shows
 * the action sheet. The title of the tapped sheet button chooses camera or album and presents the
 * picker. When the picker finishes or is cancelled, it calls the block and is dismissed. Every way
 * out ends in end(), which drops the shared pointer, so the instance dies once the last local hold
 * on it goes.
 */
#include "personal/SelectImage_forHead.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>

namespace {

const QString kTakePhoto = QStringLiteral("拍照");
const QString kFromAlbum = QStringLiteral("从相册选择");
const QString kCancel = QStringLiteral("取消");

// Function-local static: the pointer exists from the first call on and starts null. Null means no
// pick is under way.
std::shared_ptr<SelectImage_forHead>& sharedInstance()
{
    static std::shared_ptr<SelectImage_forHead> instance;
    return instance;
}

// The block holds the presenting screen, whose views must go while the application exists.
void emptySharedInstance() { sharedInstance().reset(); }

} // namespace

void SelectImage_forHead::showImagePickerFromViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                                            bool allowsEditing, FinishAction finishAction)
{
    // The lambda runs only on the first call, so the post routine is added once however many picks
    // follow.
    static const bool emptiedAtTeardown = [] {
        qAddPostRoutine(emptySharedInstance);
        return true;
    }();
    Q_UNUSED(emptiedAtTeardown);
    // An instance still at work is reused, and this call overwrites its screen, flag and block.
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

    QStringList others;
    // The camera entry is offered only when a camera is present, while the album entry always is,
    // so with the cancel button the sheet never has fewer than two buttons.
    if (ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::SourceType::Camera))
        others << kTakePhoto;
    others << kFromAlbum;
    // The sheet gets a weak pointer, so the shared pointer alone keeps this instance alive. A
    // sheet that fails to show ends the pick at once.
    auto sheet = ui::ActionSheet::create(QString(), weak_from_this(), kCancel, others);
    if (!sheet->showInView(ui::Window::keyWindow()))
        end();
}

void SelectImage_forHead::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex)
{
    const QString title = actionSheet.buttonTitleAtIndex(buttonIndex);
    // Matching by title works whether or not the camera entry is present. The cancel button, or
    // any other title, ends the pick.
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
        // Only the camera follows the caller's flag; the album branch always allows editing.
        picker->setAllowsEditing(m_allowsEditing);
    } else {
        picker->setAllowsEditing(true);
    }
    // ViewController() locks a weak pointer: if the screen has gone it is null, nothing is
    // presented and the check below ends the pick.
    auto presenter = ViewController();
    if (presenter)
        presenter->presentViewController(picker, true);
    // Refused (the screen has gone or presents something else): nothing will answer.
    if (!picker->presentingViewController())
        end();
}

void SelectImage_forHead::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::ImagePickerInfo& info)
{
    // An edited picture wins when there is one, else the original.
    const ui::ImagePtr image = info.editedImage ? info.editedImage : info.originalImage;
    // The instance may go with end(): keep it for the rest of this call.
    auto keep = shared_from_this();
    // The block runs before the picker is dismissed.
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
    // Only the current instance clears the slot, so an older instance finishing late leaves a
    // newer pick alone.
    if (sharedInstance().get() == this)
        sharedInstance().reset();
}
