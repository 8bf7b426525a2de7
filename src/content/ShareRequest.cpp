#include "content/ShareRequest.h"

#include "content/ContentPageUrl.h"
#include "content/ShareWebView.h"
#include "platform/http/SessionClient.h"
#include "platform/services/MessagingClient.h"
#include "platform/ui/Image.h"

#include <memory>

using platform::services::MessagingClient;
using platform::services::SendMessageRequest;

void ShareRequest::send(const Content& content, long tag)
{
    auto pending = std::make_shared<SendMessageRequest>(request(content, tag));
    const QUrl thumbnail = thumbnailUrl(content.picture);
    if (thumbnail.isEmpty()) {
        MessagingClient::shared().sendReq(*pending);
        return;
    }
    // The session client has no cache, so the picture is fetched anew at every share; the
    // task keeps itself alive until one of the two blocks has run. The answer of the
    // messaging client is not needed.
    platform::http::SessionClient::manager()->GET(
        thumbnail.toString(QUrl::FullyEncoded), {}, {},
        [pending](platform::http::SessionTask&, const QByteArray& body) {
            pending->message.setThumbImage(ui::Image::imageWithData(body));
            MessagingClient::shared().sendReq(*pending);
        },
        [pending](platform::http::SessionTask&, const platform::http::NetworkError&) {
            MessagingClient::shared().sendReq(*pending);
        });
}

SendMessageRequest ShareRequest::request(const Content& content, long tag)
{
    SendMessageRequest request;
    request.bText = false;
    request.scene = sceneForTag(tag);
    request.message.title = content.title;
    request.message.description = content.description;
    request.message.mediaObject.webpageUrl = ContentPageUrl::shareLink(content.itemUrl);
    return request;
}

int ShareRequest::sceneForTag(long tag)
{
    return tag == ShareWebView::kFriendTag ? platform::services::SceneSession : platform::services::SceneTimeline;
}

QUrl ShareRequest::thumbnailUrl(const QString& picture)
{
    const QUrl url(picture + kThumbnailSuffix);
    const QString scheme = url.scheme().toLower();
    // Only web addresses are fetched: a relative path has nothing to fetch, and a local file
    // is no picture of the item.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}
