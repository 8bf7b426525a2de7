/*
 * Keeps a picture under a centred square so that it covers the square, and cuts out the pixels it
 * covers. The state is a scale (points per picture pixel) and an origin (the picture's top-left
 * corner in bounds coordinates). layoutSubviews resets both when the bounds size changes, a drag
 * shifts the origin, and the wheel and pinch go through zoom, which clamps the scale and keeps an
 * anchor point still. Each change ends in constrain, which slides the origin back so that the
 * picture's edges stay outside the square, and croppedImage maps the square back into picture
 * pixels with the same scale and origin.
 */
#include "platform/ui/ImageCropView.h"

#include "platform/ui/Touch.h"

#include <QPainter>

#include <cmath>

namespace ui {

namespace {

// The picture's size in pixels; a missing or null picture counts as 1×1 so that the divisions in
// minimumScale stay finite.
Size pixelSize(const ImagePtr& image)
{
    if (!image || image->qimage().isNull())
        return {1, 1};
    return {double(image->qimage().width()), double(image->qimage().height())};
}

} // namespace

ImageCropView::ImageCropView(const Rect& frame, ImagePtr image)
    : View(frame)
    , m_image(std::move(image))
{
    setBackgroundColor(Color::black());
    setClipsToBounds(true);
    layoutSubviews();
}

Rect ImageCropView::cropRect() const
{
    const Rect b = bounds();
    const double side = std::min(b.width(), b.height());
    // The largest square that fits, centred: bounds of 300×500 give a 300×300 square at y 100.
    return {b.midX() - side / 2, b.midY() - side / 2, side, side};
}

double ImageCropView::minimumScale() const
{
    const Size pixels = pixelSize(m_image);
    const double side = cropRect().width();
    // The larger ratio makes the picture's shorter side just span the square: a 600×400 picture
    // under a 300 square gives max(0.5, 0.75) = 0.75, so it is drawn at 450×300.
    return std::max(side / pixels.width, side / pixels.height);
}

Rect ImageCropView::imageFrame() const
{
    const Size pixels = pixelSize(m_image);
    return {m_origin.x, m_origin.y, pixels.width * m_scale, pixels.height * m_scale};
}

void ImageCropView::layoutSubviews()
{
    View::layoutSubviews();
    // Only a change of size resets; repeated layouts at the same size keep the user's zoom and
    // position.
    if (bounds().size == m_laidOutFor)
        return;
    // A new size starts over: the least zoom, the picture centred on the square.
    m_laidOutFor = bounds().size;
    m_scale = minimumScale();
    const Size pixels = pixelSize(m_image);
    const Point centre = cropRect().center();
    m_origin = {centre.x - pixels.width * m_scale / 2, centre.y - pixels.height * m_scale / 2};
    setNeedsDisplay();
}

void ImageCropView::zoom(double factor, const Point& anchor)
{
    // Written as a negated comparison so that zero, negative and NaN factors are all ignored.
    if (!(factor > 0))
        return;
    const double least = minimumScale();
    // The limits are relative to the minimum: with a minimum of 0.75 the scale stays between 0.75
    // and 3.0.
    const double scale = std::clamp(m_scale * factor, least, least * kMaxZoom);
    // The factor actually applied after clamping; scaling each distance from the anchor by it
    // leaves the anchor fixed. For example, anchor x 150, origin x 0 and applied 2 give origin x
    // -150.
    const double applied = scale / m_scale;
    m_origin = {anchor.x - (anchor.x - m_origin.x) * applied, anchor.y - (anchor.y - m_origin.y) * applied};
    m_scale = scale;
    constrain();
}

void ImageCropView::constrain()
{
    const Rect square = cropRect();
    const Rect picture = imageFrame();
    // The origin lies between the place where the picture's far edge meets the square's far edge
    // and the place where its near edge meets the square's near edge; this range relies on the
    // picture being at least as large as the square, which the scale floor provides.
    m_origin.x = std::clamp(m_origin.x, square.maxX() - picture.width(), square.minX());
    m_origin.y = std::clamp(m_origin.y, square.maxY() - picture.height(), square.minY());
    setNeedsDisplay();
}

ImagePtr ImageCropView::croppedImage() const
{
    if (!m_image || m_image->qimage().isNull())
        return nullptr;
    const QImage& source = m_image->qimage();
    const Rect square = cropRect();
    // The square in the picture's pixels, kept inside the picture.
    const int side = std::min({int(std::lround(square.width() / m_scale)), source.width(), source.height()});
    // The square's offset from the picture's top-left corner, in picture pixels: square x 0,
    // origin x -150 and scale 1.5 give 100.
    const int x = std::clamp(int(std::lround((square.minX() - m_origin.x) / m_scale)), 0, source.width() - side);
    const int y = std::clamp(int(std::lround((square.minY() - m_origin.y) / m_scale)), 0, source.height() - side);
    return std::make_shared<Image>(source.copy(x, y, side, side));
}

void ImageCropView::draw(QPainter& painter, const Rect&)
{
    if (m_image) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageFrame().toQRectF(), m_image->qimage());
    }
    // Outside the square the picture is dimmed; a thin white line marks the square.
    const Rect b = bounds();
    const Rect square = cropRect();
    const QColor dim(0, 0, 0, 128);
    // Four bands around the square: full width above and below, then left and right only at the
    // square's height, so no corner is dimmed twice.
    painter.fillRect(QRectF(b.minX(), b.minY(), b.width(), square.minY() - b.minY()), dim);
    painter.fillRect(QRectF(b.minX(), square.maxY(), b.width(), b.maxY() - square.maxY()), dim);
    painter.fillRect(QRectF(b.minX(), square.minY(), square.minX() - b.minX(), square.height()), dim);
    painter.fillRect(QRectF(square.maxX(), square.minY(), b.maxX() - square.maxX(), square.height()), dim);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // The rectangle is inset by half a pixel so that the 1-point line falls inside the square on
    // whole pixels.
    painter.drawRect(square.toQRectF().adjusted(0.5, 0.5, -0.5, -0.5));
}

// Nothing happens on touch down, because moves use each touch's previous location rather than a
// stored start.
void ImageCropView::touchesBegan(const std::vector<Touch>&) {}

void ImageCropView::touchesMoved(const std::vector<Touch>& touches)
{
    if (touches.empty())
        return;
    const Point now = touches.front().locationInView(this);
    const Point before = touches.front().previousLocationInView(this);
    // Only the first touch pans, by its movement since the last event.
    m_origin = m_origin + (now - before);
    constrain();
}

// Worked example: a delta of -40 zooms by 1.1, and a delta of +80 zooms by 1/1.21.
bool ImageCropView::scrollWheel(const Point& delta)
{
    // One notch is 40 points; turning the wheel away from the user (a negative delta) enlarges.
    zoom(std::pow(kWheelStep, -delta.y / 40.0), cropRect().center());
    return true;
}

bool ImageCropView::magnify(double factor, const Point& location)
{
    // The location is converted into this view's coordinates, with no source view given, before it
    // anchors the zoom.
    zoom(factor, convertPointFromView(location, nullptr));
    return true;
}

} // namespace ui
