#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

// A picture under a square frame that the user moves and zooms: a drag moves it, the wheel
// zooms about the frame's centre, a pinch about the fingers. The picture always covers the
// frame, so the crop is never empty; it can be enlarged up to kMaxZoom times that.
class ImageCropView : public View {
public:
    static constexpr double kMaxZoom = 4.0;
    // The zoom of one notch of the wheel.
    static constexpr double kWheelStep = 1.1;

    ImageCropView(const Rect& frame, ImagePtr image);

    ImagePtr image() const { return m_image; }
    // The square, full width and centred, in bounds coordinates.
    Rect cropRect() const;
    // Where the picture is drawn, in bounds coordinates.
    Rect imageFrame() const;
    // Points per pixel of the picture; between minimumScale() and kMaxZoom times it.
    double scale() const { return m_scale; }
    double minimumScale() const;

    // Zooms by `factor` keeping `anchor` (bounds coordinates) where it is.
    void zoom(double factor, const Point& anchor);
    // The pixels of the picture under the square.
    ImagePtr croppedImage() const;

    void layoutSubviews() override;
    void draw(QPainter& painter, const Rect& rect) override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    bool scrollWheel(const Point& delta) override;
    bool magnify(double factor, const Point& location) override;

private:
    // Brings the scale into range and the picture back over the square.
    void constrain();

    ImagePtr m_image;
    double m_scale = 0;
    Point m_origin;
    Size m_laidOutFor;
};

} // namespace ui
