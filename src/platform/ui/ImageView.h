#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

// Shows an image fitted into its bounds by the content mode (scale to fill by default).
// Template images are filled with the tint colour.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(ImagePtr image);
    static std::shared_ptr<ImageView> create(ImagePtr image = nullptr);

    ImagePtr image() const { return m_image; }
    void setImage(ImagePtr image);
    // Sets a picture that arrived while frames may be drawn anyway (a list scrolling): the next
    // frame draws it, and the view asks for a drawing of its own only if no frame has drawn it
    // within a frame interval. Arrivals then cost no paint of their own.
    void setArrivedImage(ImagePtr image);
    ImagePtr highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(ImagePtr image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // Tint images of automatic rendering mode too (the images of a system button).
    bool tintsAutomaticImages() const { return m_tintsAutomatic; }
    void setTintsAutomaticImages(bool tints);
    // A darkening overlay from 0 (none) to 1 (black), as a pressed custom button shows.
    void setDimming(double amount);

    // The image shown now.
    ImagePtr displayedImage() const;
    // Where the image is drawn inside `bounds` by the content mode.
    static Rect imageRect(const Size& imageSize, const Rect& bounds, ContentMode mode);

    // The size in device pixels that a picture fills when drawn now, for content modes that
    // scale it to the bounds whatever its size (scale to fill); empty for the others.
    QSize scaledPixelSize() const;

    Size sizeThatFits(const Size& size) const override;
    void draw(QPainter& painter, const Rect& rect) override;

private:
    // The picture as last drawn: fitted to its pixel size, tinted and dimmed. Drawing it again
    // at that size is a plain copy; scaling the decoded picture is done once per size.
    struct Fitted {
        ImagePtr source;
        QSize pixels;
        QRgb tint = 0;
        double dimming = 0;
        QImage picture;
    };
    const QImage& fitted(const ImagePtr& image, const QSize& pixels, bool tinted);

    ImagePtr m_image;
    ImagePtr m_highlightedImage;
    bool m_highlighted = false;
    bool m_tintsAutomatic = false;
    double m_dimming = 0;
    Fitted m_fitted;
    bool m_drawnSinceArrival = true;
    bool m_arrivalCheckPending = false;
};

} // namespace ui
