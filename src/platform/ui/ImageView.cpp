/*
 * Draws the image (or the highlighted image while highlighted) into the rectangle its content mode
 * gives, snapped to whole device pixels. The pixels drawn come from fitted, which scales the
 * picture to the target's pixel size and applies tint and dimming. It keeps the result both in the
 * view's own cache and in a short list shared by all image views, so repeated draws at the same
 * size reuse it. setArrivedImage relies on draw setting m_drawnSinceArrival to decide whether a
 * repaint is still needed one frame later. The other setters request a redraw, except setDimming
 * when the amount is unchanged.
 */
#include "platform/ui/ImageView.h"

#include "platform/foundation/MainQueue.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPaintDevice>

#include <cmath>
#include <deque>
#include <utility>

namespace ui {

namespace {

// Pictures fitted lately by any image view. Views that pass the same few pictures between them
// (a carousel refilling its pages) find each one already scaled rather than scaling it again.
// The source is held weakly: a picture gone is never matched, and is not kept alive here.
struct RecentFit {
    std::weak_ptr<Image> source;
    QSize pixels;
    // The tint as a packed colour, or 0 when untinted; together with pixels and dimming it forms
    // the match key.
    QRgb tint = 0;
    double dimming = 0;
    QImage picture;
};

// The newest fit is pushed to the front, and the oldest is dropped once the list holds more than
// this.
constexpr size_t kRecentFits = 6;

// One frame of the screen, in seconds.
constexpr double kFrameInterval = 1.0 / 60;

std::deque<RecentFit>& recentFits()
{
    static std::deque<RecentFit> fits;
    return fits;
}

} // namespace

// Every constructor turns user interaction off.
ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(ImagePtr image)
    : m_image(std::move(image))
{
    // When an image is given, the frame is the image's size in points at the origin.
    setUserInteractionEnabled(false);
    // Made with an image, the view takes the image's size.
    if (m_image)
        setFrame(Rect(0, 0, m_image->size().width, m_image->size().height));
}

std::shared_ptr<ImageView> ImageView::create(ImagePtr image) { return std::make_shared<ImageView>(std::move(image)); }

void ImageView::setImage(ImagePtr image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setArrivedImage(ImagePtr image)
{
    m_image = std::move(image);
    m_drawnSinceArrival = false;
    // Only one check is pending at a time: further arrivals within the interval just replace the
    // image and clear the drawn flag.
    if (std::exchange(m_arrivalCheckPending, true))
        return;
    std::weak_ptr<View> weak = weak_from_this();
    platform::MainQueue::asyncAfter(kFrameInterval, [weak] {
        // The weak reference is held as a View; the cast returns it to this view's type.
        const auto view = std::static_pointer_cast<ImageView>(weak.lock());
        if (!view)
            return;
        view->m_arrivalCheckPending = false;
        // If a frame drew the new picture in the meantime, no extra paint is requested.
        if (!view->m_drawnSinceArrival)
            view->setNeedsDisplay();
    });
}

void ImageView::setHighlightedImage(ImagePtr image)
{
    m_highlightedImage = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void ImageView::setTintsAutomaticImages(bool tints)
{
    m_tintsAutomatic = tints;
    setNeedsDisplay();
}

void ImageView::setDimming(double amount)
{
    // An unchanged amount triggers no repaint.
    if (amount == m_dimming)
        return;
    m_dimming = amount;
    setNeedsDisplay();
}

ImagePtr ImageView::displayedImage() const
{
    if (m_highlighted && m_highlightedImage)
        return m_highlightedImage;
    return m_image;
}

Size ImageView::sizeThatFits(const Size&) const
{
    return m_image ? m_image->size() : Size{0, 0};
}

Rect ImageView::imageRect(const Size& s, const Rect& b, ContentMode mode)
{
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // An empty image size would divide by zero, so the whole bounds are used.
        if (s.isEmpty())
            return b;
        const double sx = b.width() / s.width, sy = b.height() / s.height;
        // Fit takes the smaller ratio so that the whole image shows, and fill takes the larger so
        // that it covers: a 200×100 image in 100×100 gives 0.5 (100×50) or 1 (200×100).
        const double k = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const double w = s.width * k, h = s.height * k;
        return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    }
    default:
        break;
    }
    // The remaining modes draw at natural size, centred by default; the two switches below move x
    // and y to an edge separately, so a corner mode sets both.
    double x = b.midX() - s.width / 2, y = b.midY() - s.height / 2;
    switch (mode) {
    case ContentMode::Left:
    case ContentMode::TopLeft:
    case ContentMode::BottomLeft:
        x = b.minX();
        break;
    case ContentMode::Right:
    case ContentMode::TopRight:
    case ContentMode::BottomRight:
        x = b.maxX() - s.width;
        break;
    default:
        break;
    }
    switch (mode) {
    case ContentMode::Top:
    case ContentMode::TopLeft:
    case ContentMode::TopRight:
        y = b.minY();
        break;
    case ContentMode::Bottom:
    case ContentMode::BottomLeft:
    case ContentMode::BottomRight:
        y = b.maxY() - s.height;
        break;
    default:
        break;
    }
    return {x, y, s.width, s.height};
}

const QImage& ImageView::fitted(const ImagePtr& image, const QSize& pixels, bool tinted)
{
    const QRgb tint = tinted ? tintColor().toQColor().rgba() : 0;
    Fitted& f = m_fitted;
    // The view's own cache is checked first: the same image object, pixel size, tint and dimming,
    // with a picture already made.
    if (f.source == image && f.pixels == pixels && f.tint == tint && f.dimming == m_dimming && !f.picture.isNull())
        return f.picture;
    auto& recent = recentFits();
    // Entries whose image is gone are dropped before the search.
    std::erase_if(recent, [](const RecentFit& r) { return r.source.expired(); });
    for (const RecentFit& r : recent) {
        // Entries match by the identity of the Image object, not by its pixels.
        if (r.pixels == pixels && r.tint == tint && r.dimming == m_dimming && r.source.lock() == image) {
            f = Fitted{image, pixels, tint, m_dimming, r.picture};
            return f.picture;
        }
    }
    QImage picture = image->qimage();
    if (picture.size() != pixels) {
        // A prepared copy at exactly this size is used when the image has one; otherwise the
        // picture is stretched to the size now.
        const QImage prepared = image->scaledCopy(pixels);
        picture = prepared.isNull() ? picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    : prepared;
    }
    if (tinted || m_dimming > 0) {
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&picture);
        // SourceAtop paints only where the picture has alpha, so the tint recolours the shape and
        // the dimming darkens it, while transparent areas stay clear.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        if (tinted)
            p.fillRect(picture.rect(), QColor::fromRgba(tint));
        if (m_dimming > 0)
            p.fillRect(picture.rect(), QColor::fromRgbF(0, 0, 0, float(m_dimming)));
    }
    f = Fitted{image, pixels, tint, m_dimming, std::move(picture)};
    // The result also goes to the front of the shared list; QImage shares its data, so both
    // entries hold one set of pixels.
    recent.push_front(RecentFit{image, pixels, tint, m_dimming, f.picture});
    if (recent.size() > kRecentFits)
        recent.pop_back();
    return f.picture;
}

namespace {
// Whole device pixels, each edge rounded on its own as the view's widget does.
QRectF snappedRect(const Rect& target)
{
    const QRectF where = target.toQRectF();
    // The edges are rounded, not the width: a rect spanning 0.4 to 10.6 becomes 0 to 11.
    return QRectF(QPointF(std::round(where.left()), std::round(where.top())),
                  QPointF(std::round(where.right()), std::round(where.bottom())));
}

QSize pixelSize(const QRectF& snapped, double ratio)
{
    // At a ratio of 2, a snapped 50×30 rect needs 100×60 pixels.
    return QSize(int(std::lround(snapped.width() * ratio)), int(std::lround(snapped.height() * ratio)));
}
} // namespace

QSize ImageView::scaledPixelSize() const
{
    if (contentMode() != ContentMode::ScaleToFill)
        return {};
    // The bounds are rounded the same way draw rounds its target, and scaled by the application's
    // pixel ratio.
    const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return pixelSize(snappedRect(bounds()), ratio);
}

void ImageView::draw(QPainter& painter, const Rect& rect)
{
    // Marks the arrival as drawn, so that setArrivedImage's delayed check requests no extra paint.
    m_drawnSinceArrival = true;
    const ImagePtr image = displayedImage();
    if (!image || image->qimage().isNull()) {
        // With nothing to draw, the cached fit is dropped, releasing its image and pixels.
        m_fitted = {};
        return;
    }
    const Rect target = imageRect(image->size(), rect, contentMode());
    // Template images are always tinted; automatic ones only when the view is set to tint them.
    const bool tinted = image->renderingMode() == Image::RenderingMode::AlwaysTemplate
        || (m_tintsAutomatic && image->renderingMode() == Image::RenderingMode::Automatic);
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF snapped = snappedRect(target);
    // A target that rounds to nothing is skipped before any fit at zero size.
    if (snapped.isEmpty())
        return;
    const QSize pixels = pixelSize(snapped, ratio);
    const QImage& picture = fitted(image, pixels, tinted);
    painter.save();
    // The clip is set for fill, or when the target is larger than the drawn rect and would spill
    // past it; other draws are unclipped.
    if (contentMode() == ContentMode::ScaleAspectFill || target.width() > rect.width() || target.height() > rect.height())
        painter.setClipRect(rect.toQRectF(), Qt::IntersectClip);
    painter.drawImage(snapped, picture);
    painter.restore();
}

} // namespace ui
