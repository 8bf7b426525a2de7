// Baseline: a stock QListView whose delegate paints the feed's row (a grey band, the title, a
// rounded picture with the favourite mark, the introduction), scrolled through a thousand rows
// with its whole viewport painted per step, as the feed figure paints its whole window. Its pictures are the feed's thousand,
// fetched from the same back end as rows come into sight, each decoded and scaled to its drawn
// size once on a pool thread. Prints wall time and main-thread CPU time per frame (p50, p99).
#include "BenchSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QThreadPool>

#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kStep = 120;
constexpr int kRowHeight = 280;
const QSize kPictureSize(355, 175);

QFont font(int pixels)
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixels);
    return f;
}

class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(QString imageBase, QListView& list)
        : m_title(font(16))
        , m_subtitle(font(13))
        , m_imageBase(std::move(imageBase))
        , m_list(&list)
    {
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
        const QRect pictureRect(QPoint(r.x() + 10, r.y() + 60), kPictureSize);
        rounded.addRoundedRect(pictureRect, 4, 4);
        painter->setClipPath(rounded);
        if (const auto it = m_pictures.constFind(index.row()); it != m_pictures.cend())
            painter->drawImage(pictureRect.topLeft(), *it);
        else
            fetch(index.row());
        painter->setClipping(false);
        painter->drawPixmap(pictureRect.right() - 35, pictureRect.y() + 5, m_heart);
        painter->setFont(m_subtitle);
        painter->setPen(QColor(0x666666));
        painter->drawText(QRect(r.x() + 10, r.y() + 250, 355, 20), Qt::AlignVCenter | Qt::AlignLeft,
                          QStringLiteral("从配色到收纳，一步步打造舒适的家。第%1篇").arg(index.row() + 1));
        painter->restore();
    }

    int pictureCount() const { return int(m_pictures.size()); }

private:
    void fetch(int row) const
    {
        if (m_requested.contains(row))
            return;
        m_requested.insert(row);
        const QUrl url(m_imageBase + QStringLiteral("pictures/article-%1.jpg").arg(row + 1));
        QNetworkReply* reply = m_network.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, m_list, [this, reply, row] {
            reply->deleteLater();
            const QByteArray data = reply->readAll();
            QPointer<QListView> list = m_list;
            QThreadPool::globalInstance()->start([this, data, row, list] {
                QImage picture = QImage::fromData(data).scaled(kPictureSize, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation);
                QMetaObject::invokeMethod(list, [this, row, picture = std::move(picture), list] {
                    m_pictures.insert(row, picture);
                    list->viewport()->update(list->visualRect(list->model()->index(row, 0)));
                });
            });
        });
    }

    QFont m_title;
    QFont m_subtitle;
    QString m_imageBase;
    QPointer<QListView> m_list;
    QPixmap m_heart;
    mutable QNetworkAccessManager m_network;
    mutable QSet<int> m_requested;
    mutable QHash<int, QImage> m_pictures;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList titles;
    for (int i = 1; i <= kRows; ++i)
        titles << QStringLiteral("第%1篇 家居灵感").arg(i);
    QStringListModel model(titles);
    QListView list;
    RowDelegate delegate(qEnvironmentVariable("HALVERN_IMAGE_BASE_URL"), list);
    list.setModel(&model);
    list.setItemDelegate(&delegate);
    list.setUniformItemSizes(true);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setFrameShape(QFrame::NoFrame);
    list.resize(375, 667);
    list.show();
    // The first pictures come in, as the feed figure waits for its own.
    QDeadlineTimer settle(500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    QScrollBar* bar = list.verticalScrollBar();
    std::vector<double> frames;
    std::vector<double> frameCpu;
    QElapsedTimer timer;
    for (int y = 0; y <= bar->maximum(); y += kStep) {
        const double cpuBefore = bench::threadCpuMs();
        timer.start();
        bar->setValue(y);
        // The whole viewport: scrolling alone would move the pixels and paint only the strip
        // that came into sight (the viewport is opaque), while the app paints every view.
        list.viewport()->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
        frameCpu.push_back(bench::threadCpuMs() - cpuBefore);
    }
    bench::report(QStringLiteral("scroll_frames"), double(frames.size()));
    bench::report(QStringLiteral("scroll_p50_ms"), bench::percentile(frames, 0.5));
    bench::report(QStringLiteral("scroll_p99_ms"), bench::percentile(frames, 0.99));
    bench::report(QStringLiteral("scroll_cpu_p50_ms"), bench::percentile(frameCpu, 0.5));
    bench::report(QStringLiteral("scroll_cpu_p99_ms"), bench::percentile(frameCpu, 0.99));
    bench::report(QStringLiteral("pictures_shown"), delegate.pictureCount());
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
