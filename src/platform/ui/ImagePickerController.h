#pragma once

#include "platform/ui/ImagePickerControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace ui {

class CameraCaptureView;
class ImageEditorView;

// The system's picture chooser, presented as a screen. The photo library is a file dialog over
// the app's window, in the user's pictures folder, opened once the picker has appeared; the
// camera is the device's camera screen. A picture that the source gives goes to the editor
// when editing is allowed: "选取" hands over the original with the square the user framed,
// "取消" goes back to the source. What the library source runs can be replaced (tests give the
// picture through didPickImage, or answer at once through finishPicking or cancel).
class ImagePickerController : public ViewController {
public:
    enum class SourceType { PhotoLibrary, Camera };
    using SourceRunner = std::function<void(ImagePickerController&)>;

    // The library always; the camera when the device has one.
    static bool isSourceTypeAvailable(SourceType type);

    ImagePickerController();

    SourceType sourceType() const { return m_sourceType; }
    // The library's dialog opens over the app, which stays on screen behind it; the camera is
    // a full screen of its own.
    void setSourceType(SourceType type);
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // What runs when a library picker appears (and again when the editor is left); an empty
    // runner restores the file dialog.
    static void setSourceRunner(SourceRunner runner);

    // The picture the source gave: to the editor when editing is allowed, else the answer.
    void didPickImage(const ImagePtr& image);
    // The user's answer, told to the delegate once; later answers are ignored.
    void finishPicking(const ImagePickerInfo& info);
    void cancel();

    // The screens shown inside the picker now, or null.
    std::shared_ptr<CameraCaptureView> cameraView() const { return m_cameraView; }
    std::shared_ptr<ImageEditorView> editorView() const { return m_editorView; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void runSource();
    void openCamera();
    void openFileDialog();
    void closeEditor();

    SourceType m_sourceType = SourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    bool m_answered = false;
    bool m_started = false;
    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
    std::shared_ptr<CameraCaptureView> m_cameraView;
    std::shared_ptr<ImageEditorView> m_editorView;
};

} // namespace ui
