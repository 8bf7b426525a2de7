// Baseline: a stock QListView whose delegate paints the feed's row (a grey band, the title, a
// rounded picture with the favourite mark, the introduction), scrolled through a thousand rows
// with a forced paint per step, as the feed figure does. Prints p50 and p99 per frame.
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kStep = 120;
constexpr int kRowHeight = 280;

QFont font(int pixels)
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixels);
    return f;
}

class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate()
        : m_title(font(16))
        , m_subtitle(font(13))
    {
        // A few distinct pictures, already at the size they are drawn.
        for (int i = 0; i < 16; ++i) {
            QImage picture(355, 175, QImage::Format_RGB32);
            QPainter p(&picture);
            QLinearGradient gradient(0, 0, 355, 175);
            gradient.setColorAt(0, QColor::fromHsv(i * 22, 90, 230));
            gradient.setColorAt(1, QColor::fromHsv(i * 22 + 40, 120, 160));
            p.fillRect(picture.rect(), gradient);
            m_pictures.push_back(QPixmap::fromImage(picture));
        }
        QImage heart(25, 25, QImage::Format_ARGB32_Premultiplied);
        heart.fill(Qt::transparent);
        QPainter p(&heart);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.drawEllipse(heart.rect().adjusted(2, 2, -2, -2));
        m_heart = QPixmap::fromImage(heart);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {375, kRowHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        painter->save();
        painter->fillRect(r, Qt::white);
        painter->fillRect(QRect(r.x(), r.y(), r.width(), 10), QColor(0xf0f0f0));
        painter->setPen(QPen(QColor(0xd1d1d1), 0.5));
        painter->drawLine(r.x(), r.y(), r.right(), r.y());
        painter->drawLine(r.x(), r.y() + 10, r.right(), r.y() + 10);
        painter->setFont(m_title);
        painter->setPen(QColor(0x333333));
        painter->drawText(QRect(r.x() + 10, r.y() + 20, 365, 30), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data().toString());
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        const QRect pictureRect(r.x() + 10, r.y() + 60, 355, 175);
        rounded.addRoundedRect(pictureRect, 4, 4);
        painter->setClipPath(rounded);
        painter->drawPixmap(pictureRect.topLeft(), m_pictures[size_t(index.row()) % m_pictures.size()]);
        painter->setClipping(false);
        painter->drawPixmap(pictureRect.right() - 35, pictureRect.y() + 5, m_heart);
        painter->setFont(m_subtitle);
        painter->setPen(QColor(0x666666));
        painter->drawText(QRect(r.x() + 10, r.y() + 250, 355, 20), Qt::AlignVCenter | Qt::AlignLeft,
                          QStringLiteral("从配色到收纳，一步步打造舒适的家。第%1篇").arg(index.row() + 1));
        painter->restore();
    }

private:
    QFont m_title;
    QFont m_subtitle;
    std::vector<QPixmap> m_pictures;
    QPixmap m_heart;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList titles;
    for (int i = 1; i <= kRows; ++i)
        titles << QStringLiteral("第%1篇 家居灵感").arg(i);
    QStringListModel model(titles);
    RowDelegate delegate;
    QListView list;
    list.setModel(&model);
    list.setItemDelegate(&delegate);
    list.setUniformItemSizes(true);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setFrameShape(QFrame::NoFrame);
    list.resize(375, 667);
    list.show();
    QCoreApplication::processEvents();

    QScrollBar* bar = list.verticalScrollBar();
    std::vector<double> frames;
    QElapsedTimer timer;
    for (int y = 0; y <= bar->maximum(); y += kStep) {
        timer.start();
        bar->setValue(y);
        list.repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    bench::report(QStringLiteral("scroll_frames"), double(frames.size()));
    bench::report(QStringLiteral("scroll_p50_ms"), bench::percentile(frames, 0.5));
    bench::report(QStringLiteral("scroll_p99_ms"), bench::percentile(frames, 0.99));
    return 0;
}
