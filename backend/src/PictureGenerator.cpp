/*
 * Draws and encodes the demo pictures without keeping any state. sizeFor picks a size from the
 * prefix of the file name. render paints a room scene onto an RGB32 image, taking its hue from the
 * hash of the path, and then lays an optional label band over the bottom. cover and jpeg turn any
 * image into a centred crop and into JPEG bytes, and thumbnailJpeg chains the two for the 80x80
 * thumbnails.
 */
#include "PictureGenerator.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace backend {

namespace {
// Text needs a font database, which only a GUI application has (offscreen is enough).
bool canDrawText()
{
    // qobject_cast gives null for a plain QCoreApplication, so a console-only process still gets
    // pictures, only without labels.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void drawRoom(QPainter& painter, const QRectF& area, int hue)
{
    // Every coordinate below is a fraction of w and h measured from (0,0), so area is taken to
    // start at the origin, as render passes it.
    const qreal w = area.width();
    const qreal h = area.height();
    const QColor wall = QColor::fromHsv(hue, 60, 235);
    // Hues wrap at 360: with hue 350 the floor gets hue 15 and the accent gets hue 170.
    const QColor floor = QColor::fromHsv((hue + 25) % 360, 90, 170);
    const QColor accent = QColor::fromHsv((hue + 180) % 360, 150, 200);

    QLinearGradient wallGradient(area.topLeft(), area.bottomLeft());
    wallGradient.setColorAt(0, wall.lighter(110));
    wallGradient.setColorAt(1, wall.darker(105));
    painter.fillRect(area, wallGradient);
    // The floor fills the bottom 28%: on a 400-pixel-high picture it covers y 288 to 400.
    painter.fillRect(QRectF(0, h * 0.72, w, h * 0.28), floor);

    // A window with four panes.
    const QRectF window(w * 0.62, h * 0.12, w * 0.26, h * 0.36);
    // The frame is w/120 wide but never under 2 pixels: 640 wide gives about 5.3, and 80 wide
    // falls back to 2.
    painter.setPen(QPen(Qt::white, qMax(2.0, w / 120)));
    painter.setBrush(QColor::fromHsv(200, 80, 245));
    painter.drawRect(window);
    painter.drawLine(QPointF(window.center().x(), window.top()), QPointF(window.center().x(), window.bottom()));
    painter.drawLine(QPointF(window.left(), window.center().y()), QPointF(window.right(), window.center().y()));

    // A lamp: shade and stem, behind the sofa.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(45, 120, 250));
    QPainterPath shade;
    shade.moveTo(w * 0.04, h * 0.40);
    shade.lineTo(w * 0.10, h * 0.22);
    shade.lineTo(w * 0.16, h * 0.22);
    shade.lineTo(w * 0.22, h * 0.40);
    shade.closeSubpath();
    painter.drawPath(shade);
    painter.fillRect(QRectF(w * 0.125, h * 0.40, w * 0.01, h * 0.32), QColor(80, 80, 80));

    // A sofa.
    painter.setBrush(accent);
    // The backrest is painted before the seat so that the seat overlaps its lower edge.
    painter.drawRoundedRect(QRectF(w * 0.12, h * 0.50, w * 0.42, h * 0.16), h * 0.03, h * 0.03);
    painter.setBrush(accent.darker(115));
    painter.drawRoundedRect(QRectF(w * 0.10, h * 0.60, w * 0.46, h * 0.14), h * 0.03, h * 0.03);

    // A plant.
    painter.setBrush(QColor::fromHsv(120, 140, 150));
    painter.drawEllipse(QRectF(w * 0.70, h * 0.52, w * 0.12, h * 0.14));
    painter.setBrush(QColor::fromHsv(20, 120, 150));
    painter.drawRect(QRectF(w * 0.72, h * 0.64, w * 0.08, h * 0.10));
}

void drawLabel(QPainter& painter, const QRectF& area, const QString& label)
{
    if (label.isEmpty() || !canDrawText())
        return;
    // The band is 20% of the height, at least 14 pixels: 350 pixels high gives a 70-pixel band and
    // a 35-pixel font.
    const qreal band = qMax(14.0, area.height() * 0.2);
    const QRectF bandRect(0, area.height() - band, area.width(), band);
    painter.fillRect(bandRect, QColor(0, 0, 0, 120));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(qMax(8, int(band * 0.5)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF textRect = bandRect.adjusted(band * 0.3, 0, -band * 0.3, 0);
    // A label too long for the band, less a margin of 0.3 band on each side, is cut at the right
    // with an ellipsis.
    const QString text = QFontMetrics(font).elidedText(label, Qt::ElideRight, int(textRect.width()));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
}
} // namespace

QSize PictureGenerator::sizeFor(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Only the file name is tested, so folders in the path do not matter: "advert_1.jpg" gives
    // 750x350, and unknown names give 400x400.
    if (name.startsWith(QLatin1String("advert")))
        return {750, 350};
    if (name.startsWith(QLatin1String("service")))
        return {750, 300};
    if (name.startsWith(QLatin1String("article")))
        return {640, 400};
    return {400, 400};
}

QImage PictureGenerator::render(const QString& path, const QString& label, QSize size)
{
    // The image starts uninitialised; drawRoom's first fill covers the whole area, so every pixel
    // gets painted.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    drawRoom(painter, area, int(qHash(path) % 360));
    drawLabel(painter, area, label);
    // The painter is ended before the image is returned, so all painting is finished by then.
    painter.end();
    return image;
}

QImage PictureGenerator::cover(const QImage& source, QSize size)
{
    const QImage scaled = source.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The expanding scale makes both sides at least the target. For example, 750x350 scaled to
    // cover 80x80 becomes about 171x80, so the crop starts at x = 45.
    const QPoint offset((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2);
    return scaled.copy(QRect(offset, size));
}

QByteArray PictureGenerator::jpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

QByteArray PictureGenerator::thumbnailJpeg(const QImage& source)
{
    return jpeg(cover(source, kThumbnailSize));
}

} // namespace backend
