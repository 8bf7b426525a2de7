/*
 * Opens camera feeds from a factory a test has installed, or else from the system's default video
 * input. The factory lives in one function-local object that isAvailable and open check first. A
 * system feed routes frames through a capture session into a video sink and passes each non-null
 * image to deliverFrame, which drops it when no handler is set.
 */
#include "platform/services/CameraFeed.h"

#include "platform/foundation/Log.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform::services {

namespace {

CameraFeed::Factory& installedFactory()
{
    static CameraFeed::Factory factory;
    return factory;
}

// The system's default camera: its frames arrive through a video sink, which hands them over on
// the main thread (the connection's context lives there).
class SystemCameraFeed : public CameraFeed {
public:
    explicit SystemCameraFeed(const QCameraDevice& device)
        : m_camera(device)
    {
        m_session.setCamera(&m_camera);
        m_session.setVideoSink(&m_sink);
        // With m_sink as the context, the handler runs in the sink's thread and is disconnected
        // when the sink is destroyed.
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_sink, [this](const QVideoFrame& frame) {
            const QImage image = frame.toImage();
            if (!image.isNull())
                deliverFrame(image);
        });
        QObject::connect(&m_camera, &QCamera::errorOccurred, &m_camera,
                         [](QCamera::Error, const QString& text) { qCWarning(lcServices) << "camera:" << text; });
    }

    void start() override { m_camera.start(); }
    void stop() override { m_camera.stop(); }
    bool isActive() const override { return m_camera.isActive(); }

private:
    // The session refers to the camera and the sink, and members are destroyed in reverse order,
    // so m_session must stay declared after both.
    QCamera m_camera;
    QVideoSink m_sink;
    QMediaCaptureSession m_session;
};

} // namespace

bool CameraFeed::isAvailable()
{
    // Any installed factory counts as available, whatever it would return.
    if (installedFactory())
        return true;
    return !QMediaDevices::videoInputs().isEmpty();
}

std::shared_ptr<CameraFeed> CameraFeed::open()
{
    if (installedFactory())
        return installedFactory()();
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return nullptr;
    return std::make_shared<SystemCameraFeed>(device);
}

void CameraFeed::setFactory(Factory factory) { installedFactory() = std::move(factory); }

void CameraFeed::deliverFrame(const QImage& frame)
{
    if (m_frameHandler)
        m_frameHandler(frame);
}

} // namespace platform::services
