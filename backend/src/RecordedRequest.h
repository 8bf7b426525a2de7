#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace backend {

// One HTTP request as it arrived: what tests inspect and what the handlers read.
struct RecordedRequest {
    QByteArray method;
    QString path;     // percent-decoded
    QUrlQuery query;  // as sent; values decode with QUrl::FullyDecoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;  // raw, exactly as received

    // First header of that name, compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body read as application/x-www-form-urlencoded ("+" is a space).
    QUrlQuery form() const { return m_form ? *m_form : decodeForm(body); }
    // Decodes a form body once, so that each field read after it is cheap.
    void readForm();

    // A parameter of the request: from a form body (a body without a content type counts as
    // one), otherwise from the query. Absent keys give nullopt.
    std::optional<QString> field(const QString& key) const;
    bool hasFormBody() const;

    static QUrlQuery decodeForm(const QByteArray& encoded);

private:
    std::optional<QUrlQuery> m_form;
};

} // namespace backend

Q_DECLARE_METATYPE(backend::RecordedRequest)
