#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace halverntest {

// Takes the desktop's opening of URLs of the given schemes while it lives (as a URL handler of
// the desktop services), so that a test sees what the desktop was asked to open and nothing
// is launched.
class DesktopUrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit DesktopUrlRecorder(const QStringList& schemes);
    ~DesktopUrlRecorder() override;

    QList<QUrl> urls() const { return m_urls; }

public slots:
    void open(const QUrl& url) { m_urls << url; }

private:
    QStringList m_schemes;
    QList<QUrl> m_urls;
};

} // namespace halverntest
