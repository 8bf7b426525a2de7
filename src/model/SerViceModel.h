#pragma once

#include <QString>

// One service of the catalogue, as the service list received it (text fields; a number in the
// reply is kept as its decimal text).
class SerViceModel {
public:
    QString ServiceId() const { return m_serviceId; }
    void setServiceId(const QString& value) { m_serviceId = value; }
    // The image base URL followed by the reply's picture path.
    QString pictureUrl() const { return m_pictureUrl; }
    void setPictureUrl(const QString& value) { m_pictureUrl = value; }
    QString targetUrl() const { return m_targetUrl; }
    void setTargetUrl(const QString& value) { m_targetUrl = value; }
    QString title() const { return m_title; }
    void setTitle(const QString& value) { m_title = value; }
    QString remarks() const { return m_remarks; }
    void setRemarks(const QString& value) { m_remarks = value; }

private:
    QString m_serviceId;
    QString m_pictureUrl;
    QString m_targetUrl;
    QString m_title;
    QString m_remarks;
};
