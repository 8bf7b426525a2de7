/*
 * Loads, caches and encodes bitmap pictures that carry a scale from points to pixels. A named
 * bundle picture comes from an SVG rendered at twice its size, or else from a PNG. Each name,
 * found or not, is cached for the life of the process. Data images are decoded straight from
 * encoded bytes. An image can also hold up to two resized copies of its bitmap, and these count
 * toward its byte total.
 */
#include "platform/ui/Image.h"

#include "platform/foundation/Bundle.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Bundle pictures are rendered at twice their point size, as on a retina screen.
constexpr double kBundleScale = 2.0;
} // namespace

// A zero or negative scale becomes 1, so size() never divides by zero or flips sign.
Image::Image(QImage image, double scale)
    : m_image(std::move(image))
    , m_scale(scale > 0 ? scale : 1.0)
{
}

std::shared_ptr<Image> Image::imageNamed(const QString& requested)
{
    // "img09select.png" names the same picture as "img09select".
    QString name = requested;
    // Each listed extension has four characters, so chop(4) removes exactly the suffix.
    for (const char* ext : {".png", ".svg", ".jpg"}) {
        if (name.endsWith(QLatin1String(ext)))
            name.chop(4);
    }
    static QHash<QString, std::shared_ptr<Image>> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return *it;

    std::shared_ptr<Image> result;
    const QByteArray svg = platform::Bundle::main().dataForResource(name, QStringLiteral("svg"));
    // The PNG is read only when there is no SVG data. An SVG that fails to parse leaves the result
    // null.
    if (!svg.isEmpty()) {
        QSvgRenderer renderer(svg);
        if (renderer.isValid()) {
            const QSizeF points = renderer.defaultSize();
            // A 22 by 22 point SVG becomes a 44 by 44 pixel image with scale 2, so size() still
            // reports 22 by 22.
            QImage image((points * kBundleScale).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            painter.end();
            result = std::make_shared<Image>(image, kBundleScale);
        }
    } else {
        const QByteArray png = platform::Bundle::main().dataForResource(name, QStringLiteral("png"));
        if (!png.isEmpty()) {
            QImage image;
            if (image.loadFromData(png))
                result = std::make_shared<Image>(image, kBundleScale);
        }
    }
    if (result)
        result->m_name = name;
    // Null results are cached too, so a missing name is looked up in the bundle only once. The key
    // is the name without its extension.
    cache.insert(name, result);
    return result;
}

std::shared_ptr<Image> Image::imageWithData(const QByteArray& data)
{
    QImage image;
    if (data.isEmpty() || !image.loadFromData(data))
        return nullptr;
    return std::make_shared<Image>(image);
}

std::shared_ptr<Image> Image::imageWithRenderingMode(RenderingMode mode) const
{
    // The copy takes every member, including the name and the scaled copies, and differs only in
    // its rendering mode.
    auto copy = std::make_shared<Image>(*this);
    copy->m_renderingMode = mode;
    return copy;
}

void Image::addScaledCopy(QImage picture)
{
    constexpr size_t kKept = 2;
    // A copy of the same size is replaced, and beyond two copies the oldest is dropped: with 100
    // and 200 pixel copies held, adding a 300 pixel one drops the 100.
    std::erase_if(m_scaledCopies, [&picture](const QImage& copy) { return copy.size() == picture.size(); });
    m_scaledCopies.push_back(std::move(picture));
    if (m_scaledCopies.size() > kKept)
        m_scaledCopies.erase(m_scaledCopies.begin());
}

QImage Image::scaledCopy(const QSize& pixels) const
{
    for (const QImage& copy : m_scaledCopies) {
        if (copy.size() == pixels)
            return copy;
    }
    return {};
}

qint64 Image::pixelBytes() const
{
    qint64 bytes = m_image.sizeInBytes();
    for (const QImage& copy : m_scaledCopies)
        bytes += copy.sizeInBytes();
    return bytes;
}

Size Image::size() const
{
    // Pixels are divided by the scale: an 88 by 60 bitmap at scale 2 is 44 by 30 points.
    return {m_image.width() / m_scale, m_image.height() / m_scale};
}

QByteArray Image::jpegData(double quality) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // The quality is clamped to 0 through 1 and then scaled to 0 through 100, so 0.85 becomes 85
    // and 1.5 becomes 100.
    writer.setQuality(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0)));
    QImage flat = m_image;
    // JPEG has no alpha channel, so pictures with alpha are first painted onto a white background.
    if (flat.hasAlphaChannel()) {
        flat = QImage(m_image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, m_image);
    }
    writer.write(flat);
    return bytes;
}

QByteArray Image::pngData() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "png");
    return bytes;
}

} // namespace ui
