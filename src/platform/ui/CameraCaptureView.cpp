/*
 * A camera screen with two modes, decided by whether a photo is held. In live mode, feed frames
 * replace the preview and the shutter takes the latest one. In reviewing mode, the feed is stopped
 * and the taken frame stays shown. startPreview installs the frame handler and starts the feed;
 * the constructor does not call it, so the owner must start the camera. Every mode change goes
 * through showControls, which picks the visible buttons from m_photo and m_latest.
 */
#include "platform/ui/CameraCaptureView.h"

#include "platform/services/CameraFeed.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoControlBar.h"

namespace ui {

CameraCaptureView::CameraCaptureView(const Rect& frame, std::shared_ptr<platform::services::CameraFeed> feed)
    : View(frame)
    , m_feed(std::move(feed))
{
    setBackgroundColor(Color::black());
    m_previewView = std::make_shared<ImageView>(bounds());
    m_previewView->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(m_previewView);

    m_bar = std::make_shared<PhotoControlBar>();
    addSubview(m_bar);
    m_cancelButton = m_bar->addTitleButton(QStringLiteral("取消"));
    m_retakeButton = m_bar->addTitleButton(QStringLiteral("重拍"));
    m_useButton = m_bar->addTitleButton(QStringLiteral("使用照片"));
    m_shutterButton = Button::create(ButtonType::Custom);
    m_shutterButton->setBackgroundColor(Color::white());
    // Half the side as radius makes the shutter round.
    m_shutterButton->layer().setCornerRadius(kShutterSize / 2);
    m_shutterButton->layer().setBorderWidth(4);
    m_shutterButton->layer().setBorderColor(Color::gray());
    m_bar->addSubview(m_shutterButton);

    // An answer may remove this view: each action runs from a copy, and nothing of the view is
    // touched after it.
    m_cancelButton->addTarget(
        this,
        [this](Control&) {
            const auto action = m_cancelAction;
            if (action)
                action();
        },
        ControlEvent::TouchUpInside);
    m_useButton->addTarget(
        this,
        [this](Control&) {
            const auto action = m_useAction;
            // Does nothing before a picture is taken.
            if (action && m_photo)
                action(m_photo);
        },
        ControlEvent::TouchUpInside);
    m_shutterButton->addTarget(this, [this](Control&) { takePicture(); }, ControlEvent::TouchUpInside);
    m_retakeButton->addTarget(this, [this](Control&) { startPreview(); }, ControlEvent::TouchUpInside);
    showControls();
    layoutSubviews();
}

CameraCaptureView::~CameraCaptureView()
{
    if (m_feed) {
        // The handler captures the raw pointer, so it is cleared before the feed is stopped.
        m_feed->setFrameHandler({});
        m_feed->stop();
    }
}

std::shared_ptr<CameraCaptureView> CameraCaptureView::create(const Rect& frame,
                                                             std::shared_ptr<platform::services::CameraFeed> feed)
{
    return std::make_shared<CameraCaptureView>(frame, std::move(feed));
}

void CameraCaptureView::startPreview()
{
    m_photo.reset();
    // Dropping the latest frame disables the shutter until the restarted feed delivers a new one.
    m_latest.reset();
    m_previewView->setImage(nullptr);
    showControls();
    if (!m_feed)
        return;
    std::weak_ptr<View> weakSelf = weak_from_this();
    m_feed->setFrameHandler([this, weakSelf](const QImage& frame) {
        // Frames are dropped once the view is no longer owned.
        if (weakSelf.lock())
            frameArrived(frame);
    });
    m_feed->start();
}

void CameraCaptureView::frameArrived(const QImage& frame)
{
    // Frames still arriving while reviewing are ignored, so the taken picture stays on screen.
    if (m_photo)
        return;
    m_latest = std::make_shared<Image>(frame);
    m_previewView->setImage(m_latest);
    // Runs on every frame so that the first frame enables the shutter.
    showControls();
}

void CameraCaptureView::takePicture()
{
    if (m_photo || !m_latest)
        return;
    // The photo shares the latest frame's image object rather than copying it.
    m_photo = m_latest;
    if (m_feed)
        m_feed->stop();
    showControls();
}

void CameraCaptureView::showControls()
{
    const bool reviewing = isReviewing();
    m_cancelButton->setHidden(reviewing);
    m_shutterButton->setHidden(reviewing);
    m_shutterButton->setEnabled(bool(m_latest));
    m_retakeButton->setHidden(!reviewing);
    m_useButton->setHidden(!reviewing);
}

void CameraCaptureView::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    m_previewView->setFrame(Rect(0, 0, b.width(), b.height() - kBarHeight));
    m_bar->setFrame(Rect(0, b.height() - kBarHeight, b.width(), kBarHeight));
    // Cancel and retake share one frame, and showControls never shows both. The shutter is
    // centred: on a 375-wide view it sits at x 154.5, y 15.
    m_cancelButton->setFrame(Rect(8, 0, 80, kBarHeight));
    m_retakeButton->setFrame(Rect(8, 0, 80, kBarHeight));
    m_useButton->setFrame(Rect(b.width() - 108, 0, 100, kBarHeight));
    m_shutterButton->setFrame(
        Rect(b.width() / 2 - kShutterSize / 2, (kBarHeight - kShutterSize) / 2, kShutterSize, kShutterSize));
}

} // namespace ui
