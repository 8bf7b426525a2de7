#pragma once

#include <QString>

namespace backend {

// The addresses under which the server answers, once it knows its port.
class ServerUrls
{
public:
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString baseUrl() const { return origin() + QLatin1Char('/'); }
    QString userBaseUrl() const { return origin(); }
    QString imageBaseUrl() const { return origin() + QStringLiteral("/images/"); }
    QString kefuUrl() const { return origin() + QStringLiteral("/appservice/resource/app/clientserver.html"); }

    // A stored link made absolute: relative ones are paths under the service base.
    QString absolute(const QString& link) const
    {
        if (link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://")))
            return link;
        return baseUrl() + (link.startsWith(QLatin1Char('/')) ? link.mid(1) : link);
    }

private:
    quint16 m_port = 0;
};

} // namespace backend
