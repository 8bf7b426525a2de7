/*
 * Serves the app-level routes: the version record, which is returned as it was last set, and the
 * feedback form, whose text is stored through Store. The constructor installs a default record
 * with status 1, and setVersionRecord can replace it at any time; later version calls then answer
 * with the new data and status.
 */
#include "AppHandlers.h"

#include "Messages.h"
#include "Router.h"
#include "Store.h"

#include <QJsonObject>

namespace backend {

namespace {
constexpr qsizetype kMaxSuggestionLength = 2000;
}

AppHandlers::AppHandlers(Store& store)
    : m_store(store)
{
    // The default record: version 1.0.0, no forced update and a short release note, with status 1.
    setVersionRecord({{"appVersion", QStringLiteral("1.0.0")},
                      {"forceUpdate", 0},
                      {"appInfo", QStringLiteral("1. 优化首页加载速度\n2. 修复已知问题")}},
                     1);
}

void AppHandlers::addRoutes(Router& router)
{
    router.get(QStringLiteral("/appservice/app/getVersion"),
               [this](const RecordedRequest& request, const QStringList&) { return version(request); });
    router.post(QStringLiteral("/appservice/suggestion/v1/add"),
                [this](const RecordedRequest& request, const QStringList&) { return addSuggestion(request); });
}

void AppHandlers::setVersionRecord(const QVariantMap& data, const QVariant& status)
{
    m_versionData = data;
    m_versionStatus = status;
}

HttpResponse AppHandlers::version(const RecordedRequest& request) const
{
    // Both query items are fully decoded; an absent item and an empty value are treated alike as
    // bad parameters.
    const QString appId = request.query.queryItemValue(QStringLiteral("appId"), QUrl::FullyDecoded);
    const QString device = request.query.queryItemValue(QStringLiteral("device"), QUrl::FullyDecoded);
    if (appId.isEmpty() || device.isEmpty())
        return HttpResponse::failure(Messages::badParameters());
    // fromVariant passes the status on in its own type, so the default int 1 becomes the JSON
    // number 1.
    return HttpResponse::envelope(QJsonValue::fromVariant(m_versionStatus), QStringLiteral("成功"),
                                  QJsonObject::fromVariantMap(m_versionData));
}

HttpResponse AppHandlers::addSuggestion(const RecordedRequest& request)
{
    const QString content = request.field(QStringLiteral("content")).value_or(QString());
    if (content.trimmed().isEmpty())
        return HttpResponse::failure(QStringLiteral("请输入反馈内容"));
    // The limit is taken on the untrimmed text, counted in QString units, and the text is also
    // stored untrimmed.
    if (content.size() > kMaxSuggestionLength)
        return HttpResponse::failure(QStringLiteral("反馈内容过长"));
    // The user id is trimmed but not validated; it may be empty.
    m_store.addSuggestion(request.field(QStringLiteral("userId")).value_or(QString()).trimmed(), content);
    return HttpResponse::success(QJsonValue::Null, QStringLiteral("提交成功，感谢您的反馈"));
}

} // namespace backend
