#pragma once

#include "platform/ui/ImagePickerControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace ui {

// The system's picture chooser, presented as a screen. This desktop has no camera; the photo
// library is a file dialog opened once the picker has appeared. Whatever runs when it appears
// can be replaced (tests choose the picture themselves through finishPicking or cancel).
class ImagePickerController : public ViewController {
public:
    enum class SourceType { PhotoLibrary, Camera };
    using SourceRunner = std::function<void(ImagePickerController&)>;

    static bool isSourceTypeAvailable(SourceType type) { return type == SourceType::PhotoLibrary; }

    SourceType sourceType() const { return m_sourceType; }
    void setSourceType(SourceType type) { m_sourceType = type; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // What runs when a picker appears; an empty runner restores the file dialog.
    static void setSourceRunner(SourceRunner runner);

    // The user's answer, told to the delegate once; later answers are ignored.
    void finishPicking(const ImagePickerInfo& info);
    void cancel();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void openFileDialog();

    SourceType m_sourceType = SourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    bool m_answered = false;
    bool m_started = false;
    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
};

} // namespace ui
