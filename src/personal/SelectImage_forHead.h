#pragma once

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerControllerDelegate.h"

#include <QString>

#include <functional>
#include <memory>

namespace ui {
class ViewController;
} // namespace ui

// Asks where a picture should come from (camera or photo library) in an action sheet shown in
// the key window, runs the image picker (presented by the given screen) and hands the picture
// to a block. One instance at a time: it keeps itself alive while the sheet or the picker is
// on screen, since nothing else holds it, and lets go on every way out, a refused sheet or
// picker included; the application's teardown empties it too, since its block holds a screen.
class SelectImage_forHead : public ui::ActionSheetDelegate,
                            public ui::ImagePickerControllerDelegate,
                            public std::enable_shared_from_this<SelectImage_forHead> {
public:
    // Receives the chosen picture, or null when the picker is cancelled.
    using FinishAction = std::function<void(ui::ImagePtr image)>;

    // Makes the shared instance when there is none and shows the sheet.
    static void showImagePickerFromViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                                  bool allowsEditing, FinishAction finishAction);
    // The instance at work, or null.
    static std::shared_ptr<SelectImage_forHead> shared();

    // Stores the three and shows the sheet.
    void showFromViewController(const std::shared_ptr<ui::ViewController>& viewController, bool allowsEditing,
                                FinishAction finishAction);
    // The sheet's answer, by the tapped button's title.
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    std::shared_ptr<ui::ViewController> ViewController() const { return m_ViewController.lock(); }
    FinishAction SuccessFinishAction() const { return m_SuccessFinishAction; }
    bool allowsEditing() const { return m_allowsEditing; }

private:
    void presentPicker(bool camera);
    void end();

    std::weak_ptr<ui::ViewController> m_ViewController;
    FinishAction m_SuccessFinishAction;
    bool m_allowsEditing = false;
};
