/*
 * Holds the reply texts shared by several routes. HttpConnection sends busy() with its 503
 * rejections and badRequest() with every other status it rejects.
 */
#pragma once

#include <QString>

namespace backend {

// The texts of replies shared by several routes.
namespace Messages {
inline QString badParameters() { return QStringLiteral("参数错误"); }
inline QString notFound() { return QStringLiteral("接口不存在"); }
inline QString methodNotAllowed() { return QStringLiteral("请求方式不支持"); }
inline QString badRequest() { return QStringLiteral("请求格式错误"); }
inline QString busy() { return QStringLiteral("服务器繁忙，请稍后再试"); }
inline QString tokenInvalid() { return QStringLiteral("登录已失效，请重新登录"); }
inline QString unknownUser() { return QStringLiteral("用户不存在"); }
inline QString saved() { return QStringLiteral("保存成功"); }
} // namespace Messages

} // namespace backend
