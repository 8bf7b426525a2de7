#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform::services {
class CameraFeed;
} // namespace platform::services

namespace ui {

class PhotoControlBar;

class Button;
class ImageView;

// The picker's camera: the live preview over a bar with "取消" and the round shutter. The
// shutter keeps the frame on screen and stops the camera; then "重拍" goes back to the live
// preview and "使用照片" hands the picture over.
class CameraCaptureView : public View {
public:
    static constexpr double kBarHeight = 96;
    static constexpr double kShutterSize = 66;

    CameraCaptureView(const Rect& frame, std::shared_ptr<platform::services::CameraFeed> feed);
    ~CameraCaptureView() override;
    static std::shared_ptr<CameraCaptureView> create(const Rect& frame,
                                                     std::shared_ptr<platform::services::CameraFeed> feed);

    void setCancelAction(std::function<void()> action) { m_cancelAction = std::move(action); }
    void setUseAction(std::function<void(ImagePtr photo)> action) { m_useAction = std::move(action); }

    // Starts the camera with the live preview (also after a picture was taken).
    void startPreview();
    // The shutter: keeps the latest frame; nothing before the first frame has come.
    void takePicture();
    bool isReviewing() const { return bool(m_photo); }
    ImagePtr photo() const { return m_photo; }

    std::shared_ptr<ImageView> previewView() const { return m_previewView; }
    std::shared_ptr<Button> cancelButton() const { return m_cancelButton; }
    std::shared_ptr<Button> shutterButton() const { return m_shutterButton; }
    std::shared_ptr<Button> retakeButton() const { return m_retakeButton; }
    std::shared_ptr<Button> useButton() const { return m_useButton; }

    void layoutSubviews() override;

private:
    void frameArrived(const QImage& frame);
    void showControls();

    std::shared_ptr<platform::services::CameraFeed> m_feed;
    std::shared_ptr<ImageView> m_previewView;
    std::shared_ptr<PhotoControlBar> m_bar;
    std::shared_ptr<Button> m_cancelButton;
    std::shared_ptr<Button> m_shutterButton;
    std::shared_ptr<Button> m_retakeButton;
    std::shared_ptr<Button> m_useButton;
    ImagePtr m_latest;
    ImagePtr m_photo;
    std::function<void()> m_cancelAction;
    std::function<void(ImagePtr)> m_useAction;
};

} // namespace ui
