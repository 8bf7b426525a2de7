#pragma once

#include "platform/ui/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace ui {

// A picture: bundle images are drawn from SVG or PNG by name; others come from encoded data.
class Image {
public:
    // Automatic: drawn as is, except where the drawing view tints it (a system button).
    // AlwaysTemplate: only the picture's alpha counts; it is filled with the tint colour.
    enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

    explicit Image(QImage image, double scale = 1.0);

    // The bundle image "name" (name.svg or name.png); null when the bundle has none.
    static std::shared_ptr<Image> imageNamed(const QString& name);
    // Decodes PNG, JPEG or any format Qt reads; null for data that is no picture.
    static std::shared_ptr<Image> imageWithData(const QByteArray& data);

    // Size in points.
    Size size() const;
    double scale() const { return m_scale; }
    const QImage& qimage() const { return m_image; }
    QString name() const { return m_name; }

    RenderingMode renderingMode() const { return m_renderingMode; }
    // The same picture drawn in another rendering mode.
    std::shared_ptr<Image> imageWithRenderingMode(RenderingMode mode) const;

    // Copies of the picture already scaled to a size in device pixels, made where scaling costs
    // no frame (the decoding thread): a view drawing at that size scales nothing. Added and read
    // on the main thread; only the latest few sizes are kept.
    void addScaledCopy(QImage picture);
    QImage scaledCopy(const QSize& pixels) const;
    // Bytes of pixels held: the picture and its scaled copies.
    qint64 pixelBytes() const;

    // JPEG encoding at a quality from 0 to 1 (as the platform's JPEG representation).
    QByteArray jpegData(double quality) const;
    QByteArray pngData() const;

private:
    QImage m_image;
    std::vector<QImage> m_scaledCopies;
    double m_scale = 1.0;
    QString m_name;
    RenderingMode m_renderingMode = RenderingMode::Automatic;
};

using ImagePtr = std::shared_ptr<Image>;

} // namespace ui
