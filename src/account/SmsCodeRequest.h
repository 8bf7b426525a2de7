#pragma once

#include <QString>

#include <memory>

class CommenView;

namespace ui {
class ViewController;
}

// The "获取验证码" step of registration and password reset: tests the number in the form's first
// field, asks the back end for a code of the given type and, once the code is on its way, counts
// a minute down on the form's code button.
class SmsCodeRequest {
public:
    SmsCodeRequest() = delete;

    static inline const QString kRegistrationType = QStringLiteral("1");
    static inline const QString kResetType = QStringLiteral("2");
    static inline const QString kBadNumberText = QStringLiteral("请输入正确的手机号码！");
    static inline const QString kCountDownFormat = QStringLiteral("%d秒后重试");
    static constexpr double kCountDownSeconds = 60;

    // `failedText` is shown over the screen when the back end refuses.
    static void send(ui::ViewController& screen, CommenView& form, const QString& type, const QString& failedText);
};
