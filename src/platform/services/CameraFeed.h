#pragma once

#include <QImage>

#include <functional>
#include <memory>

namespace platform::services {

// The device's camera as a stream of preview frames. The device's own camera is the system's
// default video input, read through Qt Multimedia; a test installs a source of its own and
// feeds it frames.
class CameraFeed {
public:
    using FrameHandler = std::function<void(const QImage& frame)>;
    using Factory = std::function<std::shared_ptr<CameraFeed>()>;

    virtual ~CameraFeed() = default;

    // True when a camera can be opened: an installed source, else a video input the system lists.
    static bool isAvailable();
    // A feed from the installed source or from the system's default camera; null when there is none.
    static std::shared_ptr<CameraFeed> open();
    // Replaces the system's cameras (tests); an empty factory restores them.
    static void setFactory(Factory factory);

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // Told each new preview frame, on the main thread.
    void setFrameHandler(FrameHandler handler) { m_frameHandler = std::move(handler); }

protected:
    void deliverFrame(const QImage& frame);

private:
    FrameHandler m_frameHandler;
};

} // namespace platform::services
